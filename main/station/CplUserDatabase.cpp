#include "CplUserDatabase.h"

#include <algorithm>

#include "PhoneDbText.h"
#include "stringhelpers.h"

namespace cpluserdb {

namespace {

// Where the line holding key starts and ends (its "\n" excluded) in text; false when none.
bool lineWith(const std::string& text, const std::string& key, size_t& lineStart, size_t& valueStart, size_t& lineEnd) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  const size_t newline = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
  lineStart = newline == std::string::npos ? 0 : newline + 1;
  valueStart = at + key.size();
  lineEnd = text.find('\n', at);
  if (lineEnd == std::string::npos) lineEnd = text.size();
  return true;
}

bool replaceValue(std::string& record, const std::string& key, const std::string& value) {
  size_t start = 0, valueStart = 0, end = 0;
  if (!lineWith(record, key, start, valueStart, end)) return false;
  record.replace(valueStart, end - valueStart, value);
  return true;
}

// Inserts line (with its "\n") after the first line that contains marker; false when none does.
bool insertAfterLineWith(std::string& record, const std::string& marker, const std::string& line) {
  size_t start = 0, valueStart = 0, end = 0;
  if (!lineWith(record, marker, start, valueStart, end)) return false;
  if (end == record.size()) {
    record += "\n" + line;
    return true;
  }
  record.insert(end + 1, line + "\n");
  return true;
}

}  // namespace

}  // namespace cpluserdb

std::vector<std::string> CplPhoneNames(const std::string& databaseText) {
  std::vector<std::string> names = RecordNames(databaseText);
  std::sort(names.begin(), names.end());
  return names;
}

std::string CplRecordText(const std::string& databaseText, const std::string& name) {
  std::string record = GetTextBetween("[" + name + "]", "[", databaseText, 0);
  StripBlanksAroundEquals(record);
  return record;
}

std::string CplRecordValue(const std::string& recordText, const std::string& key) {
  size_t start = 0, valueStart = 0, end = 0;
  if (!cpluserdb::lineWith(recordText, key, start, valueStart, end)) return std::string();
  return recordText.substr(valueStart, end - valueStart);
}

std::vector<std::string> CplPictureNames(const std::string& pictureText) {
  std::vector<std::string> names;
  for (size_t start = 0; start <= pictureText.size();) {
    size_t comma = pictureText.find(',', start);
    if (comma == std::string::npos) comma = pictureText.size();
    const std::string name = pictureText.substr(start, comma - start);
    if (!name.empty()) names.push_back(name);
    start = comma + 1;
  }
  return names;
}

CplSaveOutcome CplSaveRecord(std::string& text, const std::string& name, const CplRecordEdits& edits) {
  RecordSpan span;
  if (!FindRecord(text, name, span)) return CplSaveOutcome::PhoneMissing;
  const size_t headerEnd = text.find(']', span.begin) + 1;
  const std::string head = text.substr(0, headerEnd);
  std::string record = text.substr(headerEnd, span.end - headerEnd);
  const std::string tail = text.substr(span.end);
  cpluserdb::replaceValue(record, "BANDS=", edits.bandList);
  const bool hasPictures = cpluserdb::replaceValue(record, "NORMALPIC=", edits.pictures);
  if (!cpluserdb::replaceValue(record, "USERINSTRUCT=", edits.instruction) &&
      !cpluserdb::insertAfterLineWith(record, "AUDIO", "USERINSTRUCT=" + edits.instruction))
    return CplSaveOutcome::NotWritten;
  if (!cpluserdb::replaceValue(record, "COMMENT=", edits.comment))
    cpluserdb::insertAfterLineWith(record, "USERINSTRUCT", "COMMENT=" + edits.comment);
  const size_t firstTag = record.find('(');
  if (firstTag == std::string::npos) return CplSaveOutcome::NotWritten;
  text = head + record.substr(0, firstTag) + (hasPictures ? std::string() : "NORMALPIC=" + edits.pictures + "\n") +
         edits.blocksText + tail;
  return CplSaveOutcome::Changed;
}

CplSaveOutcome CplDeleteCoupler(std::string& text, const std::string& name, const std::string& tag,
                                const std::string& pictures, bool& phoneDeleted) {
  phoneDeleted = false;
  RecordSpan span;
  if (!FindRecord(text, name, span)) return CplSaveOutcome::PhoneMissing;
  const std::string head = text.substr(0, span.begin);
  std::string record = text.substr(span.begin, span.end - span.begin);
  const std::string tail = text.substr(span.end);
  cpluserdb::replaceValue(record, "NORMALPIC=", pictures);
  const size_t tagAt = record.find("(" + tag + ")");
  if (tagAt != std::string::npos) {
    const size_t next = record.find('(', tagAt + 1);
    record.erase(tagAt, next == std::string::npos ? std::string::npos : next - tagAt);
  }
  if (record.find('(') != std::string::npos) {
    text = head + record + tail;
  } else {
    text = head + tail;
    phoneDeleted = true;
  }
  return CplSaveOutcome::Changed;
}

std::string CplRemoveTacLines(const std::string& text, const std::string& name) {
  const std::string ending = "," + name;
  std::string kept;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool ends =
        line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
    if (!ends) kept += line + "\n";
    start = end + 1;
  }
  return kept;
}
