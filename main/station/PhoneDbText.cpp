#include "PhoneDbText.h"

#include <filesystem>
#include <system_error>

#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "stringhelpers.h"

namespace {

std::string compact(const std::string& text) {
  std::string out;
  for (char c : AsciiUpper(text))
    if (c != ' ') out.push_back(c);
  return out;
}

std::string trimmedBlanks(const std::string& text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return std::string();
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

bool lineStartsWith(const std::string& text, size_t lineStart, const std::string& prefix) {
  size_t at = lineStart;
  while (at < text.size() && text[at] == ' ') ++at;
  return text.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

bool isUserDatabase(const std::string& fileName) {
  const std::string name = compact(fileName);
  return name == "MPUSER.DAT" || name == "MPCUSER.DAT" || name == "MPTUSER.DAT";
}

std::string phoneDbCompact(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

std::string phoneDbCouplerTag(const std::string& couplerType) {
  auto has = [&couplerType](const char* part) { return couplerType.find(part) != std::string::npos; };
  if (has("C721") && has("XY") && has("C714")) return "C714SBC721XY";
  if (has("C721") && has("XY") && has("C718")) return "C718SBC721XY";
  if (has("C721") && has("XY")) return "C716SBC721XY";
  if (has("C721")) return "C716SBC721";
  if (has("C716") && has("XY")) return "C716XY";
  if (has("C714") && has("XY")) return "C714XY";
  if (has("C716")) return "C716";
  // The configuration's coupler text says "User", its tag "(USER)".
  if (has("User") || has("USER")) return "USER";
  if (has("C733")) return "SBC733";
  if (has("C73132TCK")) return "SBC73132TCK";
  return std::string();
}

std::vector<std::string> RecordNames(const std::string& text) {
  std::vector<std::string> names;
  for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
    const size_t close = text.find(']', open);
    if (close == std::string::npos) break;
    const std::string name = trimmedBlanks(text.substr(open + 1, close - open - 1));
    if (name != "REMARKS") names.push_back(name);
    open = close;
  }
  return names;
}

std::string GroupBlock(const std::string& text, const std::string& opening) {
  const size_t start = opening.empty() ? std::string::npos : text.find(opening);
  if (start == std::string::npos) return std::string();
  const size_t next = text.find('{', start + 1);
  return text.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

UserFileState ReadUserFileForRewrite(const std::string& path, std::string& text) {
  text.clear();
  std::error_code error;
  if (!std::filesystem::exists(platform::resolvePath(path), error)) return UserFileState::Missing;
  if (!ReadIniText(path, text)) return UserFileState::Unreadable;
  std::string plain;
  for (char c : text)
    if (c != '\r') plain.push_back(c);
  text = AsciiUpper(plain);
  return UserFileState::Read;
}

bool FindRecord(std::string& text, const std::string& name, RecordSpan& span, size_t from, size_t to) {
  const std::string wanted = AsciiUpper(name);
  int pos = static_cast<int>(from), open = 0, close = 0;
  while (FindSeparator(text, "[", pos, open) && (to == std::string::npos || static_cast<size_t>(open) < to)) {
    // The marker search keeps the blanks behind a "[" at the very start of the text.
    const size_t firstName = text.find_first_not_of(' ', static_cast<size_t>(open) + 1);
    if (open == 0 && firstName != std::string::npos && firstName > 1) text.erase(1, firstName - 1);
    const size_t before = text.size();
    if (!FindSeparator(text, "]", open, close)) return false;
    if (to != std::string::npos) to -= before - text.size();
    if (AsciiUpper(text.substr(static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1))) == wanted) {
      const size_t lineEnd = text.find('\n', static_cast<size_t>(close));
      span.begin = static_cast<size_t>(open);
      span.keys = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
      size_t next = text.find('[', static_cast<size_t>(close));
      if (to != std::string::npos && (next == std::string::npos || next > to)) next = to;
      span.end = next == std::string::npos ? text.size() : next;
      if (span.keys > span.end) span.keys = span.end;
      return true;
    }
    pos = close;
  }
  return false;
}

std::string InsertTacEntry(const std::string& text, const std::string& tac, const std::string& model) {
  const std::string entry = tac + "," + model + "\n";
  size_t sixDigits = std::string::npos;
  for (size_t line = 0; line < text.size();) {
    const size_t end = text.find('\n', line);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (!tac.empty() && lineStartsWith(text, line, tac + ",")) return text.substr(0, line) + entry + text.substr(next);
    if (sixDigits == std::string::npos && lineStartsWith(text, line, "-6,")) sixDigits = line;
    line = next;
  }
  if (sixDigits == std::string::npos) return entry + text;
  return text.substr(0, sixDigits) + entry + text.substr(sixDigits);
}
