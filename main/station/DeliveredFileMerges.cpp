#include "DeliveredFileMerges.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "filehelpers.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace deliveredmerges {

namespace fs = std::filesystem;

void removeQuietly(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
}

// The question text with "%s" replaced by the part's name.
std::string format(const std::string& question, const std::string& part) {
  const size_t at = question.find("%s");
  return at == std::string::npos ? question : question.substr(0, at) + part + question.substr(at + 2);
}

bool beginsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

std::string trimmed(const std::string& line) {
  size_t first = 0, last = line.size();
  while (first < last && (line[first] == ' ' || line[first] == '\t' || line[first] == '\r')) ++first;
  while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t' || line[last - 1] == '\r')) --last;
  return line.substr(first, last - first);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    out.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return out;
}

// The TAC of a line: the text before its first comma, without blanks.
std::string tacOf(const std::string& line) { return trimmed(line.substr(0, line.find(','))); }

bool sameTac(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Puts each delivered line into the working part [begin, end): a line with the same TAC gets the
// delivered model text, a new TAC goes at the end of the part. end moves with the insertions.
void mergePart(std::vector<std::string>& working, size_t begin, size_t& end,
               const std::vector<std::string>& delivered) {
  for (const auto& line : delivered) {
    const size_t comma = line.find(',');
    if (line.empty() || comma == std::string::npos) continue;
    const std::string tac = tacOf(line);
    bool found = false;
    for (size_t i = begin; i < end && !found; ++i) {
      if (working[i].find(',') == std::string::npos || !sameTac(tacOf(working[i]), tac)) continue;
      working[i] = working[i].substr(0, working[i].find(',') + 1) + line.substr(comma + 1);
      found = true;
    }
    if (!found) working.insert(working.begin() + static_cast<long>(end++), line);
  }
}

}  // namespace deliveredmerges

struct DeliveredFileMerges::SectionFile {
  std::string folder;  // "Init" or "CPL_DB"
  std::string working, delivered, temporary;
  bool scrambled;
  bool keepRemarks;
  std::string question;
};

DeliveredFileMerges::DeliveredFileMerges(MergeQuestions ask, std::function<void(const std::string&)> inform)
    : ask_(std::move(ask)), inform_(std::move(inform)) {}

bool DeliveredFileMerges::agreed(const std::string& question, const std::string& part, bool& ownFlag) {
  if (overwriteAgreed || ownFlag) return true;
  if (!ask_ || !ask_(deliveredmerges::format(question, part))) return false;
  overwriteAgreed = ownFlag = true;
  return true;
}

bool DeliveredFileMerges::sectionMerge(const SectionFile& file, bool& ownFlag) {
  namespace fs = std::filesystem;
  auto path = [&](const std::string& name) {
    return file.folder == "Init" ? GetInitDataPath(name) : GetCplDbPath(name);
  };
  const std::string workingPath = path(file.working), deliveredPath = path(file.delivered),
                    temporaryPath = path(file.temporary);
  std::string delivered;
  if (!ReadTextFile(deliveredPath, delivered)) return true;
  std::error_code error;
  fs::copy_file(workingPath, temporaryPath, fs::copy_options::overwrite_existing, error);
  std::string working;
  if (!ReadTextFile(temporaryPath, working)) working.clear();
  if (file.scrambled) {
    delivered = descrambleTextLines(delivered);
    working = descrambleTextLines(working);
  }
  if (working != delivered) {
    // A header at the very start loses the blanks inside its bracket too (the marker search leaves
    // a marker at position 0 as it is).
    if (!delivered.empty() && delivered[0] == '[')
      delivered.erase(1, delivered.find_first_not_of(' ', 1) == std::string::npos
                             ? std::string::npos
                             : delivered.find_first_not_of(' ', 1) - 1);
    std::vector<std::string> headers;
    int position = 0;
    for (;;) {
      int open = -1, close = -1;
      if (!FindSeparator(delivered, "[", position, open)) break;
      if (!FindSeparator(delivered, "]", open, close)) break;
      const std::string header = delivered.substr(static_cast<size_t>(open), static_cast<size_t>(close - open + 1));
      if (!(file.keepRemarks && header == "[REMARKS]")) headers.push_back(header);
      position = close;
    }
    for (const auto& header : headers) {
      const std::string section = GetTextFromMarker(header, "[", delivered, 0);
      if (working.find(header) == std::string::npos) {
        working += section;
        continue;
      }
      if (section == GetTextFromMarker(header, "[", working, 0)) continue;
      if (!agreed(file.question, header, ownFlag)) {
        deliveredmerges::removeQuietly(temporaryPath);
        deliveredmerges::removeQuietly(deliveredPath);
        return false;
      }
      working = ReplaceBetween(header, "[", section, working);
    }
  }
  if (file.scrambled) working = descrambleTextLines(working);
  deliveredmerges::removeQuietly(temporaryPath);
  if (!WriteTextFile(workingPath, working)) return false;
  deliveredmerges::removeQuietly(deliveredPath);
  return true;
}

bool DeliveredFileMerges::braceMerge(const std::string& workingName, const std::string& deliveredName,
                                     const std::string& question, bool& ownFlag) {
  const std::string workingPath = GetCplDbPath(workingName), deliveredPath = GetCplDbPath(deliveredName);
  std::string delivered, working;
  if (!ReadTextFile(deliveredPath, delivered)) return true;
  if (!ReadTextFile(workingPath, working)) working.clear();
  size_t position = 0;
  for (;;) {
    const size_t open = delivered.find('{', position);
    if (open == std::string::npos) break;
    const size_t close = delivered.find('}', open);
    const std::string key = delivered.substr(open, close == std::string::npos ? std::string::npos : close - open);
    const size_t next = delivered.find('{', open + 1);
    const std::string record = delivered.substr(open, next == std::string::npos ? std::string::npos : next - open);
    position = open + 1;
    // The key is matched with its closing brace, so "{AB" does not find "{ABC}".
    const std::string match = close == std::string::npos ? key : key + "}";
    const size_t at = working.find(match);
    if (at == std::string::npos) {
      working += record;
      continue;
    }
    const size_t workingNext = working.find('{', at + 1);
    const size_t workingEnd = workingNext == std::string::npos ? working.size() : workingNext;
    if (working.compare(at, workingEnd - at, record) == 0) continue;
    if (!agreed(question, key, ownFlag)) {
      deliveredmerges::removeQuietly(deliveredPath);
      return false;
    }
    working = working.substr(0, at) + record + working.substr(workingEnd);
  }
  if (!WriteTextFile(workingPath, working)) return false;
  deliveredmerges::removeQuietly(deliveredPath);
  return true;
}

bool DeliveredFileMerges::MergeCarrierSettings() {
  return sectionMerge({"Init", "carrier.ini", "carrier.new", "carrier.save", true, false,
                       "Carrier %s is already available with different settings, overwrite the whole carrier.ini "
                       "- File?"},
                      carrierAgreed_);
}

bool DeliveredFileMerges::MergeChannelSettings() {
  return sectionMerge({"Init", "channelsettings.ini", "channelsettings.new", "channelsettings.save", true, false,
                       "Channelsettings %s is already available with different settings, overwrite the whole "
                       "channelsettings.ini - File?"},
                      channelAgreed_);
}

bool DeliveredFileMerges::MergeMobileSettings() {
  return sectionMerge({"Init", "mobilesettings.ini", "mobilesettings.new", "mobilesettings.save", true, false,
                       "Group %s is already available with different settings, overwrite the whole "
                       "mobilesettings.ini - File?"},
                      mobileAgreed_);
}

bool DeliveredFileMerges::MergeUserCoupling() {
  if (!sectionMerge({"CPL_DB", "MPUSER.DAT", "MPUSER.new", "MPUSER.save", false, true,
                     "Subgroup %s is already available with different settings, overwrite the whole MPUSER.DAT - "
                     "File?"},
                    userAgreed_))
    return false;
  if (reloadCplDatabases) reloadCplDatabases();
  MergeUserTacList();
  return true;
}

bool DeliveredFileMerges::MergeCdmaUserCoupling() {
  return braceMerge("MPCUSER.DAT", "MPCUSER.new",
                    "Subgroup %s is already available with different settings, overwrite the whole MPCUSER.DAT - "
                    "File?",
                    cdmaAgreed_);
}

bool DeliveredFileMerges::MergeTetraUserCoupling() {
  return braceMerge("MPTUSER.DAT", "MPTUSER.new",
                    "Subgroup %s is already available with different settings, overwrite the whole MPTUSER.DAT - "
                    "File?",
                    tetraAgreed_);
}

void DeliveredFileMerges::MergeUserTacList() {
  namespace fs = std::filesystem;
  const std::string deliveredPath = GetCplDbPath("TAC6USER.new"), workingPath = GetCplDbPath("TAC6USER.DAT");
  std::string delivered, working;
  if (!ReadTextFile(deliveredPath, delivered)) {
    deliveredmerges::removeQuietly(deliveredPath);
    return;
  }
  if (!ReadTextFile(workingPath, working)) {
    std::error_code error;
    if (fs::copy_file(deliveredPath, workingPath, fs::copy_options::overwrite_existing, error) && !error)
      deliveredmerges::removeQuietly(deliveredPath);
    return;
  }
  if (working == delivered) {
    deliveredmerges::removeQuietly(deliveredPath);
    return;
  }
  std::vector<std::string> eight, six;
  bool sixPart = false;
  for (const auto& raw : deliveredmerges::lines(delivered)) {
    const std::string line = deliveredmerges::trimmed(raw);
    if (deliveredmerges::beginsWith(line, "-6")) sixPart = true;
    if (sixPart && deliveredmerges::beginsWith(line, "-9")) break;
    if (line.empty() || line[0] == '-') continue;
    (sixPart ? six : eight).push_back(line);
  }
  std::vector<std::string> rows = deliveredmerges::lines(working);
  size_t sixMarker = rows.size(), nineMarker = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string line = deliveredmerges::trimmed(rows[i]);
    if (sixMarker == rows.size() && deliveredmerges::beginsWith(line, "-6")) sixMarker = i;
    if (sixMarker < i && deliveredmerges::beginsWith(line, "-9")) {
      nineMarker = i;
      break;
    }
  }
  if (sixMarker == rows.size() || nineMarker == rows.size()) {
    if (inform_) inform_("TAC6USER.DAT has no \"-6\" and \"-9\" marker lines, so TAC6USER.new was not merged into it.");
    return;
  }
  size_t eightEnd = sixMarker;
  deliveredmerges::mergePart(rows, 0, eightEnd, eight);
  size_t sixEnd = nineMarker + (eightEnd - sixMarker);
  deliveredmerges::mergePart(rows, eightEnd + 1, sixEnd, six);
  std::string text;
  for (const auto& row : rows) text += row + "\n";
  if (WriteTextFile(workingPath, text)) deliveredmerges::removeQuietly(deliveredPath);
}

bool DeliveredFileMerges::MergeAll() {
  overwriteAgreed = false;
  carrierAgreed_ = channelAgreed_ = mobileAgreed_ = userAgreed_ = cdmaAgreed_ = tetraAgreed_ = false;
  return MergeCarrierSettings() && MergeChannelSettings() && MergeMobileSettings() && MergeUserCoupling() &&
         MergeCdmaUserCoupling() && MergeTetraUserCoupling();
}
