#include "X2tFile.h"

#include <fstream>
#include <iterator>

#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"

namespace {

const char* const kKindWords[] = {"TAC2TEST", "MEID2TEST", "TECH2TEST", "HEALTH2TEST"};
const char* const kKindLabels[] = {"TAC2TEST  (GSM/WCDMA/LTE)", "CODE2TEST (GSM/WCDMA/CDMA2000/LTE)",
                                   "TECH2TEST (GSM/WCDMA/LTE)", "HEALTH2TEST (GSM/WCDMA)"};
constexpr const char* kScopeMarker = "-7,TESTSCOPE";

bool validKind(int kind) { return kind >= kTac2Test && kind <= kHealth2Test; }

std::string withSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string programFolder() {
  std::string folder;
  GetModuleDirectory(folder);
  return folder;
}

}  // namespace

std::string X2tKindLine(int kind) { return validKind(kind) ? std::string("-7,") + kKindWords[kind] : std::string(); }

std::string GetKindLabel(int kind) { return kKindLabels[validKind(kind) ? kind : kTac2Test]; }

bool WriteX2THeader(const std::string& path, int kind, const std::string& scope) {
  if (!validKind(kind)) return false;
  std::string kindLine = X2tKindLine(kind);
  std::string text = kindLine + "\n";
  if (kind == kTech2Test || kind == kHealth2Test) text += kScopeMarker + scope + "\n";
  text += "-5,The first line MUST be \"" + kindLine + "\" to identify this file as '" + kKindWords[kind] + "'\n";
  return WriteTextFile(path, text);
}

std::string MakeRelativePath(const std::string& path) {
  const std::string folder = withSlashes(programFolder());
  size_t at = withSlashes(path).find(folder);
  if (folder.empty() || at == std::string::npos) return path;
  std::string rest = path.substr(at + folder.size());
  for (char& c : rest)
    if (c == '/') c = '\\';
  return path.substr(0, at) + ".\\" + rest;
}

std::string MakeAbsolutePath(const std::string& path) {
  const std::string folder = programFolder();
  std::string result;
  size_t start = 0;
  for (size_t at; (at = path.find(".\\", start)) != std::string::npos; start = at + 2)
    result += path.substr(start, at - start) + folder;
  return result + path.substr(start);
}

X2tDocument::LineKind X2tDocument::addLine(const std::string& line) {
  size_t comma = line.find(',');
  // A line without a comma has an empty first field, so it is never a header line.
  std::string first = comma == std::string::npos ? std::string() : line.substr(0, comma);
  if (first == "-7") {
    headerText += line + "\n";
    columns.clear();
    for (int k = kTac2Test; k <= kHealth2Test; ++k)
      if (line == X2tKindLine(k)) kind = k;
    if (line == X2tKindLine(kTac2Test)) columns = {{"Number", 200}, {"Test Script", 500}};
    if (line == X2tKindLine(kMeid2Test))
      columns = {{"Number", 100}, {"Group", 150}, {"Subgroup", 150}, {"Test Script", 300}};
    if (line.find(kScopeMarker) != std::string::npos) {
      std::string scope = line;
      for (size_t at; (at = scope.find(kScopeMarker)) != std::string::npos;)
        scope.erase(at, std::char_traits<char>::length(kScopeMarker));
      scopeText = scope;
      columns = {{scope, 400}, {"Test Script", 300}};
    }
    return LineKind::Header;
  }
  if (first == "-5") {
    headerText += line + "\n";
    return LineKind::Header;
  }
  std::vector<std::string> row;
  size_t start = 0;
  for (size_t i = 0;; ++i) {
    size_t end = line.find(',', start);
    if (i == 0 || i < columns.size()) row.push_back(line.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  rows.push_back(std::move(row));
  return LineKind::Entry;
}

bool X2tDocument::load(const std::string& path) {
  rows.clear();
  headerText.clear();
  std::string bytes;
  if (!platform::readWholeFile(platform::resolvePath(path), bytes)) return false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    std::string line = bytes.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    addLine(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

std::string X2tDocument::text() const {
  std::string out = headerText;
  const size_t fields = kind == kTac2Test ? 2 : 4;
  for (const auto& row : rows) {
    for (size_t i = 0; i < fields; ++i) {
      if (i > 0) out += ",";
      if (i < row.size()) out += row[i];
    }
    out += "\n";
  }
  return out;
}

bool X2tDocument::save(const std::string& path) const { return WriteTextFile(path, text()); }
