#include "ScriptParser.h"

#include <log4cxx/logger.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/fs/paths.h"
#include "protectedscrambler.h"

namespace {

log4cxx::LoggerPtr menueLogger() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}

// The file's lines as a text-mode read gives them: every CR LF becomes LF, and each piece holds at
// most kMaxPiece characters up to and including its line feed.
std::vector<std::string> readPieces(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t length = end == std::string::npos ? text.size() - start : end - start + 1;
    if (length > ScriptParser::kMaxPiece) length = ScriptParser::kMaxPiece;
    pieces.push_back(text.substr(start, length));
    start += length;
  }
  return pieces;
}

std::string cutAtLineEnd(const std::string& line) {
  size_t end = line.find_first_of("\r\n");
  return end == std::string::npos ? line : line.substr(0, end);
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
  std::ifstream in(platform::resolvePath(path_), std::ios::binary);
  if (!in) return 0;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> pieces = readPieces(bytes);

  bool isProtected = hasProtectedExtension(path_);
  if (!pieces.empty() && cutAtLineEnd(pieces[0]) == kProtectedFileHeader && pieces[0].size() > 0 &&
      pieces[0].back() == '\n')
    isProtected = true;

  signed char state = 1;
  int index = 0;
  for (size_t n = 0; n < pieces.size(); ++n) {
    std::string line = pieces[n];
    LOG4CXX_INFO(menueLogger(), "Script line(" << index << "):" << cutAtLineEnd(line));
    if (index != 0 && isProtected) descrambleProtectedLine(line, state);
    size_t last = line.find_last_not_of(' ');
    line.erase(last == std::string::npos ? 0 : last + 1);
    // A blank last line without a line end yields no step.
    if (line.empty() && n + 1 == pieces.size()) break;
    ScriptStep step;
    if (!line.empty() && line[0] == ',') {
      step.command = "USER_COMMENT";
    } else {
      size_t lf = line.rfind('\n');
      if (lf != std::string::npos) line.erase(lf);
      size_t start = 0;
      std::vector<std::string> fields;
      for (;;) {
        size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      step.command = fields[0];
      step.parameters.assign(fields.begin() + 1, fields.end());
    }
    steps.emplace(index, std::move(step));
    ++index;
  }
  return 1;
}
