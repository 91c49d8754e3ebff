// The CDMA phone's identity as the test set reports it: ESN and MEID forms, the null and all-ones
// identities, the phone number's form in the mobile information and its area code. Free functions,
// shared by the CDMA and EV-DO routines of every model with CDMA.
#include "CdmaIdentity.h"

#include <cctype>
#include <cstdlib>

#include "CdmaCommon.h"
#include "DriverUtils.h"

namespace cdma {

bool nullIdentity(const std::string& id) {
  if (id == "A0000000000000" || id == "268435456000000000") return true;
  for (char c : id)
    if (c != '0') return false;
  return true;  // an empty identity counts as null too
}

bool allOnesIdentity(const std::string& id) {
  return oneOf(
      id, {"FFFFFFFFFFFFFF", "429496729516777215", "AFFFFFFFFFFFFF", "295279001516777215", "FFFFFFFF", "25516777215"});
}

std::string zeroPadded(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

std::string lastChars(const std::string& text, size_t n) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

std::string unquoted(const std::string& answer) {
  return answer.size() >= 2 ? answer.substr(1, answer.size() - 2) : std::string();
}

std::string withoutSeparators(const std::string& id) {
  std::string out;
  for (char c : id)
    if (c != ' ' && c != '-') out += c;
  return out;
}

std::string esnFromInfoAnswer(const std::string& answer) {
  std::vector<std::string> fields;
  tokenize(answer, ",", fields);
  const std::string maker = fields.size() >= 9 ? fields[8] : std::string();
  const std::string serial = fields.size() >= 10 ? fields[9] : std::string();
  return zeroPadded(lastChars(maker, 3), 3) + zeroPadded(lastChars(serial, 8), 8);
}

std::vector<std::string> fieldsOf(const std::string& text) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

std::string joinedFields(const std::vector<std::string>& fields, size_t count) {
  std::string out;
  for (size_t i = 0; i < fields.size() && i < count; ++i) out += (i ? "," : "") + fields[i];
  return out;
}

namespace {

// The quoted number form: "(ddd) ddd-dddd" in quotes, 16 characters.
bool quotedMinForm(const std::string& field) {
  static const char kPattern[] = "\"(ddd) ddd-dddd\"";
  if (field.size() != 16) return false;
  for (size_t i = 0; i < 16; ++i) {
    const char p = kPattern[i];
    const bool digit = std::isdigit(static_cast<unsigned char>(field[i])) != 0;
    if (p == 'd' ? !digit : field[i] != p) return false;
  }
  return true;
}

}  // namespace

std::string formattedMin(const std::string& answer, std::string* newField) {
  std::vector<std::string> fields = fieldsOf(answer);
  if (fields.size() < 2 || fields[1].empty() || quotedMinForm(fields[1])) return answer;
  std::string digits;
  for (char c : fields[1])
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() < 13) return answer;
  const int country = std::atoi(digits.substr(0, 3).c_str());
  if (country < 310 || country > 316) return answer;
  const std::string d = digits.substr(digits.size() - 10);
  fields[1] = "\"(" + d.substr(0, 3) + ") " + d.substr(3, 3) + "-" + d.substr(6, 4) + "\"";
  if (newField != nullptr) *newField = fields[1];
  return joinedFields(fields, fields.size());
}

std::string areaCodeOfImsi(const std::string& a) {
  if (a.find('(') != std::string::npos) return a.size() > 2 ? a.substr(2, 3) : std::string();
  if (a.size() >= 10) return a.substr(6, 3);
  if (a.size() >= 8) return a.substr(6, a.size() - 7);
  return unquoted(a);
}

}  // namespace cdma
