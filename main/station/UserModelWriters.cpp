#include "UserModelWriters.h"

#include <cstdio>
#include <cstdlib>

#include "PhoneDbText.h"
#include "filehelpers.h"
#include "stringhelpers.h"

namespace usermodels {

namespace {

bool isXyKind(int kind) { return kind == 1 || kind == 3 || kind == 5 || kind == 6 || kind == 7; }

std::string positionText(const CouplingRecord& record) {
  char text[32];
  if (isXyKind(record.couplerKind))
    std::snprintf(text, sizeof text, "%d%c", record.positionNumber, 'A' + record.positionLetter);
  else
    std::snprintf(text, sizeof text, "%d", record.positionNumber);
  return text;
}

// The position line of a manual position setting, "" otherwise.
std::string positionLine(const CouplingRecord& record) {
  if (!record.manualPosition) return std::string();
  if (record.couplerKind == 8 || record.couplerKind == 9) return "POSITION = \n";
  return "POSITION = " + positionText(record) + "\n";
}

// A new record gets the manual position line only when the measurement did not find the
// position itself.
std::string newRecordPositionLine(const CouplingRecord& record) {
  for (const std::string& line : record.singleValueLines)
    if (line.find("POS") != std::string::npos) return std::string();
  return positionLine(record);
}

std::string tagLine(const CouplingRecord& record) {
  return "(" + UserModelWriters::CouplerTag(record.couplerKind) + ")\n";
}

// Record lines 2 to 8: the general keys after BANDS and the tag line.
std::string recordTail(const CouplingRecord& record, const std::string& dataModes) {
  return "AUDIO = 1\nUSERINSTRUCT=" + record.instructions + "\nCOMMENT=" + record.comment +
         "\nNORMALPIC = " + record.picture + "\nSPECIALPIC =\n" +
         (dataModes.empty() ? std::string("DATAMODES =\n") : "DATAMODES = " + dataModes + "\n") + tagLine(record);
}

std::string recordLines(const CouplingRecord& record, const std::string& dataModes) {
  return "BANDS = " + record.bands + "\n" + recordTail(record, dataModes);
}

void endLine(std::string& text) {
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
}

// The line of a coupling text that starts with key + "=" (whole keys only), with its "\n".
std::string keyLine(const std::string& text, const std::string& key) {
  const std::string wanted = key + "=";
  for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
    if (at != 0 && text[at - 1] != '\n') continue;
    const size_t end = text.find('\n', at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at) + "\n";
  }
  return std::string();
}

// The text from the first occurrence of key to its line end ("" when missing).
std::string lineFrom(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return std::string();
  const size_t end = text.find('\n', at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The value after key + "=" in the lines of text, trimmed; "" when missing.
std::string keyValue(const std::string& text, const std::string& key) {
  const std::string line = keyLine(text, key);
  if (line.empty()) return std::string();
  return TrimBlanksAndTabs(line.substr(key.size() + 1, line.size() - key.size() - 2));
}

std::string keyOf(const std::string& line) {
  const size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : TrimBlanksAndTabs(line.substr(0, equals));
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Reads a user file for a rewrite; an existing file that cannot be read is not rewritten.
bool readUserFile(const std::string& path, std::string& text, CouplingWriteResult& result) {
  if (ReadUserFileForRewrite(path, text) != UserFileState::Unreadable) return true;
  result = {false, "Can't write " + path};
  return false;
}

CouplingWriteResult writeUserFile(const std::string& path, const std::string& text) {
  if (WriteTextFile(path, text)) return {true, std::string()};
  return {false, "Can't write " + path};
}

// The record named name inside text: its header's "]" and the end of its lines.
struct FoundRecord {
  size_t begin = 0, headerEnd = 0, end = 0;
};
bool findNamedRecord(std::string& text, const std::string& name, FoundRecord& found) {
  RecordSpan span;
  if (!FindRecord(text, name, span)) return false;
  found = {span.begin, text.find(']', span.begin) + 1, span.end};
  return true;
}

// A text split around the group block "{group}": a missing block is a new one at the end.
struct GroupSplit {
  std::string before, block, after;
};
GroupSplit splitAtGroup(const std::string& text, const std::string& group) {
  const std::string opening = "{" + group + "}";
  const size_t at = text.find(opening);
  if (at == std::string::npos) {
    GroupSplit split{text, opening + "\n", std::string()};
    endLine(split.before);
    return split;
  }
  const size_t next = text.find('{', at + 1);
  return {text.substr(0, at), text.substr(at, next == std::string::npos ? std::string::npos : next - at),
          next == std::string::npos ? std::string() : text.substr(next)};
}

// The stored record being added to: its body parts and the block of the wizard's coupler.
struct StoredRecord {
  std::string head, bands, couplerPart, block, rest;
};

void splitStored(const std::string& text, const FoundRecord& found, const std::string& tag, StoredRecord& stored) {
  stored.head = text.substr(0, found.headerEnd);
  const std::string body = text.substr(found.headerEnd, found.end - found.headerEnd);
  stored.rest = text.substr(found.end);
  stored.bands = keyValue(!body.empty() && body.front() == '\n' ? body.substr(1) : body, "BANDS");
  const size_t couplers = body.find('(');
  stored.couplerPart = couplers == std::string::npos ? std::string() : body.substr(couplers);
  const size_t own = stored.couplerPart.find("(" + tag + ")");
  if (own == std::string::npos) return;
  const size_t next = stored.couplerPart.find('(', own + 1);
  stored.block = stored.couplerPart.substr(own, next == std::string::npos ? std::string::npos : next - own);
  stored.couplerPart.erase(own, stored.block.size());
}

// Whether the stored block's position differs from the measurement's: XY couplers compare number
// and letter, the others the number.
bool positionDiffers(const CouplingRecord& record, const std::string& storedBlock) {
  const std::string stored = keyValue(storedBlock, "POSITION");
  std::string measured;
  if (record.manualPosition) {
    if (record.couplerKind == 8) return false;
    measured = positionText(record);
  } else {
    measured = keyValue(record.couplingText, "POSITION");
  }
  const int measuredNumber = std::atoi(measured.c_str()), storedNumber = std::atoi(stored.c_str());
  if (!isXyKind(record.couplerKind) || (measuredNumber == 0 && storedNumber == 0))
    return measuredNumber != storedNumber;
  return measured != stored;
}

// The stored block without its tag line, its position line and the lines of every key the
// coupling text brings.
std::string leftOfStoredBlock(const std::string& block, const std::string& couplingText) {
  std::vector<std::string> keys;
  for (const std::string& line : linesOf(couplingText))
    if (!keyOf(line).empty()) keys.push_back(keyOf(line));
  std::string left;
  const std::vector<std::string> lines = linesOf(block);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string key = keyOf(lines[i]);
    bool replaced = key == "POSITION";
    for (const std::string& newKey : keys) replaced = replaced || key == newKey;
    if (!replaced) left += lines[i] + "\n";
  }
  return left;
}

std::string mergedBands(const std::string& stored, const std::string& selected) {
  std::vector<std::string> have, add;
  int count = 0;
  SplitString(stored, have, ',', count);
  SplitString(selected, add, ',', count);
  std::string merged = stored;
  for (const std::string& band : add) {
    bool listed = false;
    for (const std::string& item : have) listed = listed || TrimBlanksAndTabs(item) == TrimBlanksAndTabs(band);
    if (listed) continue;
    merged += "," + band;
    have.push_back(band);
  }
  return merged;
}

const char* const kPositionMessage = "The couplerposition in the database and the measurement is different!";

}  // namespace

}  // namespace usermodels

UserModelWriters::UserModelWriters(std::string folder) : folder_(std::move(folder)) {}

std::string UserModelWriters::path(const char* name) const { return folder_ + "\\" + name; }

std::string UserModelWriters::CouplerTag(int kind) {
  static const char* const kTags[] = {"C716",   "C716XY",       "C716SBC721",   "C716SBC721XY", "USER",
                                      "C714XY", "C714SBC721XY", "C718SBC721XY", "SBC733",       "SBC73132TCK"};
  return kind >= 0 && kind < 10 ? kTags[kind] : "USER";
}

std::string UserModelWriters::GetLteCouplingLines(const std::string& couplingText) {
  static const int kBands[] = {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 17, 18, 19, 20, 21, 25, 26, 28, 38, 40, 41};
  std::string lines;
  for (int band : kBands)
    for (const char* direction : {"DLLTE", "ULLTE"})
      lines += usermodels::keyLine(couplingText, direction + std::to_string(band));
  return lines;
}

std::string UserModelWriters::GetCdmaCouplingLines(const std::string& couplingText) {
  std::string lines;
  for (const char* band : {"US800", "USPCS", "KPCS", "NMT450", "IMT2000", "AWS"}) {
    const std::string b = band;
    if (couplingText.find("TX" + b) == std::string::npos) continue;
    const bool evdo = couplingText.find("EVDOTX" + b) != std::string::npos;
    const std::string prefix = evdo ? "EVDO" : "";
    lines +=
        usermodels::keyLine(couplingText, prefix + "RX" + b) + usermodels::keyLine(couplingText, prefix + "TX" + b);
  }
  return lines;
}

CouplingWriteResult UserModelWriters::SaveValues(CouplingRecord& record) {
  if (record.wizardMode == 1) return SaveUserModel(record);
  if ((record.wizardMode == 2 || record.wizardMode == 3) && record.technology == "CDMA / LTE")
    return SaveCdmaLteModel(record);
  return SaveGroupedModel(record);
}

CouplingWriteResult UserModelWriters::AddValues(CouplingRecord& record) {
  return record.wizardMode == 1 ? AddValuesToUserModel(record) : AddValuesToGroupedModel(record);
}

namespace usermodels {
namespace {

CouplingWriteResult saveTac(const std::string& path, CouplingRecord& record) {
  CouplingWriteResult result;
  std::string text;
  if (!readUserFile(path, text, result)) return result;
  return writeUserFile(path, InsertTacEntry(text, record.tac, record.modelName));
}

}  // namespace
}  // namespace usermodels

CouplingWriteResult UserModelWriters::SaveUserModel(CouplingRecord& record) {
  record.modelName = AsciiUpper(record.modelName);
  CouplingWriteResult result = usermodels::saveTac(path("TAC6USER.DAT"), record);
  if (!result.written) return result;
  std::string text;
  if (!usermodels::readUserFile(path("MPUSER.DAT"), text, result)) return result;
  usermodels::FoundRecord found;
  const std::string lines = usermodels::recordLines(record, record.dataModes);
  if (usermodels::findNamedRecord(text, record.modelName, found)) {
    text = text.substr(0, found.headerEnd) + "\n" + lines + usermodels::positionLine(record) + record.couplingText +
           text.substr(found.end);
  } else {
    usermodels::endLine(text);
    text += "[" + record.modelName + "]\n" + lines + usermodels::newRecordPositionLine(record) + record.couplingText;
  }
  return usermodels::writeUserFile(path("MPUSER.DAT"), text);
}

CouplingWriteResult UserModelWriters::SaveGroupedModel(CouplingRecord& record) {
  const std::string file = path(record.cdma ? "MPCUSER.DAT" : "MPTUSER.DAT");
  CouplingWriteResult result;
  std::string text;
  if (!usermodels::readUserFile(file, text, result)) return result;
  usermodels::GroupSplit split = usermodels::splitAtGroup(text, AsciiUpper(record.group));
  const std::string subgroup = AsciiUpper(record.subgroup);
  const std::string lines = usermodels::recordLines(record, record.dataModes);
  usermodels::FoundRecord found;
  if (usermodels::findNamedRecord(split.block, subgroup, found)) {
    split.block = split.block.substr(0, found.headerEnd) + "\n" + lines + usermodels::positionLine(record) +
                  record.couplingText + split.block.substr(found.end);
  } else {
    usermodels::endLine(split.block);
    split.block += "[" + subgroup + "]\n" + lines + usermodels::newRecordPositionLine(record) + record.couplingText;
  }
  return usermodels::writeUserFile(file, split.before + split.block + split.after);
}

CouplingWriteResult UserModelWriters::SaveCdmaLteModel(CouplingRecord& record) {
  record.modelName = AsciiUpper(record.modelName);
  CouplingWriteResult result = usermodels::saveTac(path("TAC6USER.DAT"), record);
  if (!result.written) return result;
  std::string lteText, cdmaText;
  if (!usermodels::readUserFile(path("MPUSER.DAT"), lteText, result) ||
      !usermodels::readUserFile(path("MPCUSER.DAT"), cdmaText, result))
    return result;
  const std::string position = usermodels::lineFrom(record.couplingText, "POSITION") + "\n";
  const std::string powerClass = usermodels::lineFrom(record.couplingText, "UEPWRCLS") + "\n";
  const std::string lteLines = GetLteCouplingLines(record.couplingText);
  const std::string cdmaLines = GetCdmaCouplingLines(record.couplingText);

  usermodels::FoundRecord found;
  if (usermodels::findNamedRecord(lteText, record.modelName, found)) {
    lteText = lteText.substr(0, found.headerEnd) + "\n" + usermodels::recordLines(record, "") + position + powerClass +
              lteLines + lteText.substr(found.end);
  } else {
    usermodels::endLine(lteText);
    lteText += "[" + record.modelName + "]\n" + usermodels::recordLines(record, "") +
               usermodels::newRecordPositionLine(record) + position + powerClass + lteLines;
  }

  usermodels::GroupSplit split = usermodels::splitAtGroup(cdmaText, AsciiUpper(record.group));
  const std::string subgroup = AsciiUpper(record.subgroup);
  const std::string cdmaRecord = usermodels::recordLines(record, record.dataModes);
  if (usermodels::findNamedRecord(split.block, subgroup, found)) {
    split.block = split.block.substr(0, found.headerEnd) + "\n" + cdmaRecord + position + cdmaLines +
                  split.block.substr(found.end);
  } else {
    usermodels::endLine(split.block);
    split.block +=
        "[" + subgroup + "]\n" + cdmaRecord + usermodels::newRecordPositionLine(record) + position + cdmaLines;
  }
  result = usermodels::writeUserFile(path("MPCUSER.DAT"), split.before + split.block + split.after);
  if (!result.written) return result;
  return usermodels::writeUserFile(path("MPUSER.DAT"), lteText);
}

CouplingWriteResult UserModelWriters::AddValuesToUserModel(CouplingRecord& record) {
  record.couplingText = AsciiUpper(record.couplingText);
  record.modelName = AsciiUpper(record.modelName);
  CouplingWriteResult result;
  std::string text;
  if (!usermodels::readUserFile(path("MPUSER.DAT"), text, result)) return result;
  usermodels::FoundRecord found;
  if (!usermodels::findNamedRecord(text, record.modelName, found))
    return {false, "Phonename not available in MPUSER.DAT!"};
  usermodels::StoredRecord stored;
  usermodels::splitStored(text, found, CouplerTag(record.couplerKind), stored);
  std::string left;
  if (!stored.block.empty()) {
    const int storedClass = std::atoi(usermodels::keyValue(stored.block, "UEPWRCLS").c_str());
    const int measuredClass = std::atoi(usermodels::keyValue(record.couplingText, "UEPWRCLS").c_str());
    if (storedClass != 0 && measuredClass > 0 && measuredClass != storedClass)
      return {false, "The UePwrCLs value in the database and the measurement is different!"};
    if (usermodels::positionDiffers(record, stored.block)) return {false, usermodels::kPositionMessage};
    left = usermodels::leftOfStoredBlock(stored.block, record.couplingText);
  }
  text = stored.head + "\nBANDS = " + usermodels::mergedBands(stored.bands, record.bands) + "\n" +
         usermodels::recordTail(record, record.dataModes) + usermodels::positionLine(record) + record.couplingText +
         left + stored.couplerPart + stored.rest;
  return usermodels::writeUserFile(path("MPUSER.DAT"), text);
}

CouplingWriteResult UserModelWriters::AddValuesToGroupedModel(CouplingRecord& record) {
  const std::string file = path(record.cdma ? "MPCUSER.DAT" : "MPTUSER.DAT");
  CouplingWriteResult result;
  std::string text;
  if (!usermodels::readUserFile(file, text, result)) return result;
  const std::string group = AsciiUpper(record.group);
  usermodels::FoundRecord found;
  usermodels::GroupSplit split = usermodels::splitAtGroup(text, group);
  const bool groupFound = text.find("{" + group + "}") != std::string::npos;
  if (!groupFound || !usermodels::findNamedRecord(split.block, AsciiUpper(record.subgroup), found)) {
    // Values entered by hand for a model without a record make a new record.
    if (record.wizardMode == 3 || record.wizardMode == 5) return SaveGroupedModel(record);
    return {false, std::string()};
  }
  usermodels::StoredRecord stored;
  usermodels::splitStored(split.block, found, CouplerTag(record.couplerKind), stored);
  std::string left;
  if (!stored.block.empty()) {
    if (usermodels::positionDiffers(record, stored.block)) return {false, usermodels::kPositionMessage};
    left = usermodels::leftOfStoredBlock(stored.block, record.couplingText);
  }
  std::string dataModes = record.dataModes;
  for (size_t at = dataModes.find(",AGPS"); at != std::string::npos; at = dataModes.find(",AGPS", at))
    dataModes.erase(at, 5);
  std::string coupling = record.couplingText;
  std::string agpsLine;
  const size_t agps = coupling.find("AGPS");
  if (agps != std::string::npos) {
    // The A-GPS value stands after the position; only its own line leaves the coupling lines.
    const size_t end = coupling.find('\n', agps);
    agpsLine = coupling.substr(agps, end == std::string::npos ? std::string::npos : end - agps) + "\n";
    coupling.erase(agps, end == std::string::npos ? std::string::npos : end + 1 - agps);
  }
  text = split.before + stored.head + "\nBANDS = " + usermodels::mergedBands(stored.bands, record.bands) + "\n" +
         usermodels::recordTail(record, dataModes) + usermodels::positionLine(record) + agpsLine + left + coupling +
         stored.couplerPart + stored.rest + split.after;
  return usermodels::writeUserFile(file, text);
}
