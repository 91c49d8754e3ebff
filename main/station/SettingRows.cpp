#include "SettingRows.h"

#include <cstdlib>

#include "TypedRows.h"
#include "stringhelpers.h"

const char* const kReservedNameMessage =
    "The following characters [] and () and {} and , and : mustn't be used for filenames, group names, carrier "
    "names, channel names or subgroup names!";

namespace {

std::string trimmedLine(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string dbmShown(std::string value) {
  for (size_t at = value.find("DBM"); at != std::string::npos; at = value.find("DBM", at + 3))
    value.replace(at, 3, "dBm");
  return value;
}

}  // namespace

void SettingRows::clear() {
  lines.clear();
  rows.clear();
  shown.clear();
}

void SettingRows::addLine(const std::string& line, bool showDbm) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) {
    lines.push_back(line);
    return;
  }
  const std::string key = trimmedLine(line.substr(0, equals));
  std::string value = trimmedLine(line.substr(equals + 1));
  lines.push_back(key + "=" + value);
  std::string name;
  const int type = GetFieldTypeMarker(key, name);
  if (showDbm) value = dbmShown(value);
  rows.push_back(std::to_string(type) + "," + name + "," + value);
  shown.push_back({name, ShownValueText(value)});
}

void SettingRows::addHeader(const std::string& name) {
  lines.push_back("[" + name + "]");
  rows.push_back("[" + name + "]");
  shown.push_back({"Name", name});
}

void SettingRows::rebuildLines() {
  lines.clear();
  for (const std::string& row : rows) lines.push_back(StoredLineOfRow(row));
}

std::string StoredLineOfRow(const std::string& row) {
  const size_t first = row.find(',');
  if (first == std::string::npos) return row;
  const size_t second = row.find(',', first + 1);
  const int type = std::atoi(row.substr(0, first).c_str());
  const std::string field = row.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  return field + TypeMarker(type) + "=" + (second == std::string::npos ? std::string() : row.substr(second + 1));
}

std::string ShownValueText(const std::string& value) { return value.substr(0, value.find(',')); }

std::vector<std::string> TrimmedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      const std::string last = trimmedLine(text.substr(start));
      if (!last.empty()) lines.push_back(last);
      break;
    }
    lines.push_back(trimmedLine(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

bool HasReservedNameCharacter(const std::string& name) { return name.find_first_of("[](){},:") != std::string::npos; }
