/*
 * Keeps the code table in memory as trimmed text lines and splits a line only while a code is
 * looked up. A load has to come first: until then descriptions are empty, though rows are still
 * built from the code list alone.
 */
#include "FailureCodes.h"

#include "BlankTrim.h"
#include "filehelpers.h"

bool FailureCodes::Load(const std::string& path) {
  std::string text;
  // Cleared before the read, so a failed load leaves an empty table instead of the previous one.
  lines_.clear();
  if (!ReadTextFile(path, text)) return false;
  size_t pos = 0;
  for (size_t nl = text.find('\n'); nl != std::string::npos; pos = nl + 1, nl = text.find('\n', pos)) {
    std::string line = TrimBlanks(text.substr(pos, nl - pos));
    if (line.find(';') != std::string::npos) lines_.push_back(line);
  }
  return true;
}

bool FailureCodes::LoadDefault() { return Load(GetInitDataPath("FailureCodes.ini")); }

std::string FailureCodes::LookupDescription(const std::string& code) const {
  for (const std::string& line : lines_) {
    size_t semicolon = line.find(';');
    if (line.compare(0, semicolon, code) == 0 && semicolon == code.size()) return line.substr(semicolon + 1);
  }
  return std::string();
}

std::vector<FailureCodes::Row> FailureCodes::Rows(const std::string& codeList) const {
  std::vector<Row> rows;
  size_t pos = 0;
  for (size_t semicolon = codeList.find(';'); semicolon != std::string::npos;
       pos = semicolon + 1, semicolon = codeList.find(';', pos)) {
    std::string code = TrimBlanks(codeList.substr(pos, semicolon - pos));
    // The first dash splits the code: "9-0" gives group "9" and number "0", while the lookup still
    // uses the whole "9-0".
    size_t dash = code.find('-');
    if (dash == std::string::npos) continue;
    rows.push_back({code.substr(0, dash), "-", code.substr(dash + 1), LookupDescription(code)});
  }
  return rows;
}
