#include "tools/resultsort/resultsort.h"

#include <filesystem>
#include <utility>

#include "platform/profile/atomicfile.h"

namespace resultsort {

std::vector<std::string> readRecords(const std::string& text) {
  std::vector<std::string> records;
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::string line = text.substr(lineStart, lineEnd - lineStart);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lineStart = lineEnd + 1;
    size_t pos = 0;
    for (;;) {
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      std::string record;
      if (pos < line.size() && line[pos] == '"') {
        const size_t close = line.find('"', pos + 1);
        record = line.substr(pos + 1, close == std::string::npos ? std::string::npos : close - pos - 1);
        pos = close == std::string::npos ? line.size() : close + 1;
        // Whatever follows the closing quote up to the next comma is not part of the record.
        pos = std::min(line.find(',', pos), line.size());
      } else {
        const size_t comma = std::min(line.find(',', pos), line.size());
        record = line.substr(pos, comma - pos);
        pos = comma;
      }
      records.push_back(record);
      if (pos >= line.size()) break;
      ++pos;  // past the comma
    }
  }
  return records;
}

std::string withoutBlanksAfterSemicolons(const std::string& record) {
  // Replacing the first "; " by ";" until none is left drops exactly the blanks that follow a
  // semicolon in the kept text: one pass keeps every other character.
  std::string out;
  out.reserve(record.size());
  for (const char c : record)
    if (c != ' ' || out.empty() || out.back() != ';') out += c;
  return out;
}

std::string sortRecords(const std::vector<std::string>& records) {
  std::vector<std::string> top;
  std::vector<std::string> rest;
  for (const std::string& read : records) {
    std::string record = withoutBlanksAfterSemicolons(read);
    (record.rfind("A00", 0) == 0 ? top : rest).push_back(std::move(record));
  }
  const auto group = [](const std::string& r) {
    return r.size() >= 5 && r[3] >= '1' && r[3] <= '9' && r[4] == ';' ? r[3] - '0' : 0;
  };
  std::string out;
  for (int d = 1; d <= 9; ++d)
    for (const std::string& r : top)
      if (group(r) == d) out += r + "\r\n";
  for (const std::string& r : top)
    if (group(r) == 0) out += r + "\r\n";
  for (const std::string& r : rest) out += r + "\r\n";
  return out;
}

bool sortResultFile(std::string name) {
  if (name.rfind(".\\", 0) == 0) name.erase(0, 2);
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(name, ec)) return false;
  std::string text;
  if (!platform::readWholeFile(name, text)) return false;
  return platform::writeFileAtomically(name, sortRecords(readRecords(text)));
}

}  // namespace resultsort
