#include "DataFileMerge.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "filehelpers.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace datamerge {

// The body of a section: the text after its header up to the next "[" or the end.
std::string bodyAt(const std::string& text, size_t bodyStart) {
  size_t next = text.find('[', bodyStart);
  return text.substr(bodyStart, next == std::string::npos ? std::string::npos : next - bodyStart);
}

// The body that follows the first occurrence of header in text at or after from; empty without one.
std::string bodyAfter(const std::string& text, const std::string& header, size_t from) {
  size_t at = text.find(header, from);
  return at == std::string::npos ? std::string() : bodyAt(text, at + header.size());
}

// Walks the sections of the merge text (its blanks around the brackets removed as they are found).
void forEachSection(std::string& merge,
                    const std::function<void(const std::string& header, const std::string& body)>& visit) {
  int position = 0;
  for (;;) {
    int open = 0, close = 0;
    if (!FindSeparator(merge, "[", position, open)) return;
    if (!FindSeparator(merge, "]", open, close)) return;
    std::string header = merge.substr(static_cast<size_t>(open), static_cast<size_t>(close - open + 1));
    position = close;
    visit(header, bodyAfter(merge, header, static_cast<size_t>(open)));
  }
}

// The lines of a body, each with its "\n"; text after the last "\n" is dropped.
std::vector<std::string> linesOf(const std::string& body) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = body.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(body.substr(start, end - start + 1));
  return lines;
}

std::string keyOf(const std::string& line) { return line.substr(0, line.find('=')); }

// The working line with exactly this key (the whole key, at a line start), without its "\n".
bool findKeyLine(const std::string& body, const std::string& key, std::string* line) {
  for (const std::string& candidate : linesOf(body)) {
    if (candidate.find('=') == std::string::npos || keyOf(candidate) != key) continue;
    *line = candidate.substr(0, candidate.size() - 1);
    return true;
  }
  return false;
}

// The value list of a line: after the key, every "=" removed, split at "," (empty fields skipped).
std::vector<std::string> valuesOf(const std::string& line, const std::string& key) {
  std::string values = line.substr(key.size());
  if (!values.empty() && values.back() == '\n') values.pop_back();
  std::string cleaned;
  for (char c : values)
    if (c != '=') cleaned.push_back(c);
  std::vector<std::string> list;
  int count = 0;
  SplitString(cleaned, list, ',', count);
  return list;
}

std::string beforeFirstSection(const std::string& text) { return text.substr(0, text.find('[')); }

}  // namespace datamerge

std::string MergePhoneList(std::string merge, const std::string& working) {
  std::string out = working;
  datamerge::forEachSection(merge, [&](const std::string& header, const std::string& mergeBody) {
    const std::string workBody = datamerge::bodyAfter(working, header, 0);
    if (workBody.empty()) {
      out += header + mergeBody;
      return;
    }
    if (mergeBody == workBody) return;
    std::string section = header + workBody;
    std::string body = mergeBody;
    int position = 0;
    for (;;) {
      int open = 0, close = 0;
      if (!FindSeparator(body, "(", position, open)) break;
      if (!FindSeparator(body, ")", open, close)) break;
      std::string tag = body.substr(static_cast<size_t>(open), static_cast<size_t>(close - open + 1));
      position = close;
      if (workBody.find(tag) != std::string::npos) continue;
      size_t next = body.find('(', static_cast<size_t>(close));
      section += body.substr(static_cast<size_t>(open),
                             next == std::string::npos ? std::string::npos : next - static_cast<size_t>(open));
    }
    out = ReplaceBetween(header, "[", section, out);
  });
  return out;
}

std::string MergeConfiguration(std::string merge, const std::string& working) {
  std::string out = datamerge::beforeFirstSection(merge);
  datamerge::forEachSection(merge, [&](const std::string& header, const std::string& mergeBody) {
    out += header + "\n";
    const std::string workBody = datamerge::bodyAfter(working, header, 0);
    if (workBody.empty()) {
      out += mergeBody;
      return;
    }
    if (mergeBody == workBody) {
      out += workBody[0] == '\n' ? workBody.substr(1) : workBody;
      return;
    }
    for (const std::string& line : datamerge::linesOf(mergeBody)) {
      if (line.find('=') == std::string::npos) {
        if (line != "\n") out += line;
        continue;
      }
      const std::string key = datamerge::keyOf(line);
      std::string workLine;
      if (!datamerge::findKeyLine(workBody, key, &workLine)) {
        out += line;
        continue;
      }
      std::vector<std::string> workValues = datamerge::valuesOf(workLine, key);
      std::vector<std::string> mergeValues = datamerge::valuesOf(line, key);
      if (workValues.size() == mergeValues.size()) {
        out += workLine + "\n";
      } else if (!workValues.empty() && (mergeValues.empty() || workValues[0] != mergeValues[0])) {
        out += key + "=" + workValues[0];
        for (const std::string& value : mergeValues)
          if (value != workValues[0]) out += "," + value;
        out += "\n";
      } else {
        out += line;
      }
    }
  });
  return out;
}

std::string MergeUserEntries(std::string merge, const std::string& working) {
  std::string out = datamerge::beforeFirstSection(merge);
  datamerge::forEachSection(merge, [&](const std::string& header, const std::string& mergeBody) {
    out += header;
    const std::string workBody = datamerge::bodyAfter(working, header, 0);
    if (workBody.empty()) {
      if (mergeBody.empty() || mergeBody[0] != '\n') out += "\n";
      out += mergeBody;
      return;
    }
    out += "\n";
    const std::string rest = workBody[0] == '\n' ? workBody.substr(1) : workBody;
    if (mergeBody != workBody) {
      std::string unused;
      for (const std::string& line : datamerge::linesOf(mergeBody))
        if (line.find('=') != std::string::npos && !datamerge::findKeyLine(workBody, datamerge::keyOf(line), &unused))
          out += line;
    }
    out += rest;
  });
  return out;
}

std::string WithTacUserHeader(const std::string& text) {
  if (text.find("-9,SUWN") != std::string::npos) return text;
  size_t at = text.find("-2,USERTAC.DAT");
  std::string out = text;
  out.insert(at == std::string::npos ? 0 : at, "-9,SUWN\n");
  return out;
}

namespace datamerge {

// One pair: false only when the working file could not be written (the merge file then stays).
bool mergePair(const std::string& mergeName, const std::string& workingPath, bool scrambled,
               std::string (*rule)(std::string, const std::string&)) {
  const std::filesystem::path mergePath = std::filesystem::path(GetMergeDataPath(mergeName));
  std::error_code error;
  if (!std::filesystem::exists(mergePath, error)) return true;
  std::string merge, working;
  if (!ReadTextFile(mergePath.string(), merge)) {
    std::filesystem::remove(mergePath, error);
    return true;
  }
  const std::filesystem::path workPath = std::filesystem::path(workingPath);
  if (std::filesystem::exists(workPath, error) && !ReadTextFile(workPath.string(), working)) working.clear();
  if (scrambled) {
    merge = descrambleTextLines(merge);
    working = descrambleTextLines(working);
  }
  if (merge != working) {
    std::string out = rule(merge, working);
    if (scrambled) out = descrambleTextLines(out);
    if (!WriteTextFile(workPath.string(), out)) return false;
  }
  std::filesystem::remove(mergePath, error);
  return true;
}

}  // namespace datamerge

void MergeDataFiles() {
  bool written = datamerge::mergePair("phones.ini", GetInitDataPath("phonesall.ini"), true, MergePhoneList);
  written = datamerge::mergePair("config.ini", GetInitDataPath("config.ini"), true, MergeConfiguration) && written;
  written = datamerge::mergePair("SpecialUserEntries.ini", GetInitDataPath("SpecialUserEntries.ini"), false,
                                 MergeUserEntries) &&
            written;
  if (!written) return;
  const std::filesystem::path folder = std::filesystem::path(GetMergeDataPath(""));
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) return;
  DeleteDirectoryContents(folder.string());
  std::filesystem::remove(folder, error);
}

void CheckTacUserFiles() {
  const std::filesystem::path path = std::filesystem::path(GetCplDbPath("TAC6USER.DAT"));
  std::error_code error;
  std::string text;
  if (!std::filesystem::exists(path, error) || !ReadTextFile(path.string(), text)) return;
  std::string updated = WithTacUserHeader(text);
  if (updated != text) WriteTextFile(path.string(), updated);
}
