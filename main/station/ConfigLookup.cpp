#include "ConfigLookup.h"

#include <climits>

#include "platform/text/numtext.h"
#include "stringhelpers.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One line of a body as a field; false for a line without "=" or without a name. Blanks around the
// name and its marker are dropped, so lines written with a blank before "=" stay readable.
bool parseLine(const std::string& line, size_t section, ConfigField& field) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  std::string name = TrimBlanksAndTabs(line.substr(0, equals));
  char marker = '\0';
  if (!name.empty() && isConfigMarker(name.back())) {
    marker = name.back();
    name = TrimBlanksAndTabs(name.substr(0, name.size() - 1));
  }
  if (name.empty()) return false;
  std::string raw = line.substr(equals + 1);
  size_t comma = raw.find(',');
  field.section = section;
  field.name = name;
  field.marker = marker;
  field.value = comma == std::string::npos ? raw : raw.substr(0, comma);
  field.choices = comma == std::string::npos ? std::string() : raw.substr(comma + 1);
  return true;
}

bool names(const ConfigField& field, const std::string& key) {
  if (key == field.name) return true;
  return field.marker != '\0' && key.size() == field.name.size() + 1 && key.back() == field.marker &&
         key.compare(0, field.name.size(), field.name) == 0;
}

}  // namespace

bool isConfigMarker(char c) { return c == '$' || c == '%' || c == '&' || c == '\xA7' || c == '?'; }

std::string keepPrintable(const std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E) out.push_back(c);
  return out;
}

double leadingNumber(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  const size_t start = at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digits = 0;
  while (at < text.size() && isDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return 0.0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && isDigit(text[exponent])) {
      at = exponent;
      while (at < text.size() && isDigit(text[at])) ++at;
    }
  }
  return platform::parseDoubleC(std::string_view(text).substr(start, at - start));
}

int leadingInteger(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at)
    if (value <= INT_MAX) value = value * 10 + (text[at] - '0');
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

const ConfigTable& ConfigTable::refreshed(const std::vector<std::string>& bodies) const {
  if (parsed_ && bodies == source_) return *this;
  source_ = bodies;
  fields_.clear();
  for (size_t section = 0; section < bodies.size(); ++section) {
    const std::string& body = bodies[section];
    size_t from = 0;
    while (from < body.size()) {
      size_t end = body.find('\n', from);
      if (end == std::string::npos) end = body.size();
      ConfigField field;
      if (parseLine(body.substr(from, end - from), section, field)) fields_.push_back(std::move(field));
      from = end + 1;
    }
  }
  parsed_ = true;
  return *this;
}

std::string ConfigTable::lookup(const std::string& key, bool secondOccurrence) const {
  size_t section = 0;
  int seen = 0;
  for (const ConfigField& field : fields_) {
    if (field.section != section) section = field.section, seen = 0;
    if (!names(field, key)) continue;
    if (++seen < (secondOccurrence ? 2 : 1)) continue;
    return key == "Password" ? field.value : keepPrintable(field.value);
  }
  return std::string();
}
