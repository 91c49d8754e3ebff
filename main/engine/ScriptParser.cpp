#include "ScriptParser.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string_view>

#include "MenueLogger.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "protectedscrambler.h"

namespace {

// The file's lines in the pieces a text-mode read gives: every CR LF becomes LF, and each piece
// holds at most kMaxPiece characters up to and including its line feed. Reads through the stream's
// buffer, so a line of any length costs one pass.
class PieceReader {
 public:
  explicit PieceReader(std::streambuf& buffer) : buffer_(buffer) {}

  // The next piece into piece (its old content dropped); false at the end of the file.
  bool next(std::string& piece) {
    piece.clear();
    while (piece.size() < ScriptParser::kMaxPiece) {
      int c = buffer_.sbumpc();
      if (c == Traits::eof()) break;
      if (c == '\r' && buffer_.sgetc() == '\n') continue;
      piece.push_back(Traits::to_char_type(c));
      if (c == '\n') break;
    }
    return !piece.empty();
  }

  bool atEnd() { return buffer_.sgetc() == Traits::eof(); }

 private:
  using Traits = std::char_traits<char>;
  std::streambuf& buffer_;
};

std::string_view cutAtLineEnd(std::string_view line) {
  size_t end = line.find_first_of("\r\n");
  return end == std::string_view::npos ? line : line.substr(0, end);
}

// A command line split at every comma: field 0 the command word, the rest its parameters.
void splitFields(std::string_view line, ScriptStep& step) {
  // The step keeps its parameters for the whole run: room for exactly as many as the line holds.
  step.parameters.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), ',')));
  size_t comma = line.find(',');
  step.command.assign(line.substr(0, comma));
  while (comma != std::string_view::npos) {
    size_t start = comma + 1;
    comma = line.find(',', start);
    step.parameters.emplace_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
  }
}

}  // namespace

ScriptParser::ScriptParser(std::string path) : path_(std::move(path)) {}

bool ScriptParser::hasProtectedExtension(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot);
  if (extension.size() != 4) return false;
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".RBE";
}

int ScriptParser::ParseScript(ScriptStepMap& steps) {
  std::string bytes;
  errno = 0;
  if (!platform::readWholeFile(platform::resolvePath(path_), bytes)) {
    if (errno != ENOENT) LOG4CXX_ERROR(menueLogger(), platform::lastReadError());
    return 0;
  }
  std::istringstream in(bytes);
  PieceReader reader(*in.rdbuf());

  const bool protectedName = hasProtectedExtension(path_);
  bool isProtected = protectedName;
  signed char state = 1;
  int index = 0;
  std::string line;
  while (reader.next(line)) {
    if (index == 0 && !protectedName) isProtected = line.back() == '\n' && cutAtLineEnd(line) == kProtectedFileHeader;
    LOG4CXX_INFO(menueLogger(), "Script line(" << index << "):" << cutAtLineEnd(line));
    if (index != 0 && isProtected) descrambleProtectedLine(line, state);
    size_t last = line.find_last_not_of(' ');
    line.erase(last == std::string::npos ? 0 : last + 1);
    // A blank last line without a line end yields no step.
    if (line.empty() && reader.atEnd()) break;
    ScriptStep step;
    if (!line.empty() && line[0] == ',') {
      step.command = "USER_COMMENT";
    } else {
      std::string_view text = line;
      size_t lf = text.rfind('\n');
      if (lf != std::string_view::npos) text = text.substr(0, lf);
      splitFields(text, step);
    }
    steps.emplace(index, std::move(step));
    ++index;
  }
  return 1;
}
