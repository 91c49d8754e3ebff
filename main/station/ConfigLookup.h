#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The loaded configuration (config.ini or another configuration file) in parsed form. A field line
// is the field name, an optional one-character type marker ("$", "%", "&", the section sign 0xA7 or
// "?"), "=", the current value and, for a choice field, a comma and the list of choices.
struct ConfigField {
  size_t section = 0;   // place of the section body in the file, from 0
  std::string name;     // without the marker
  char marker = '\0';   // '\0' when the line has none
  std::string value;    // the text after "=" up to the first comma, as written
  std::string choices;  // the text after that comma (empty without one)
};

// The fields of the section bodies, parsed once per load. A lookup names a field by its whole name,
// with or without its marker: "LOW Channel Uplink_Bd1" never reads the line of
// "LOW Channel Uplink_Bd10" or of "LTE LOW Channel Uplink_Bd1".
class ConfigTable {
 public:
  // Parses the bodies again when they differ from those parsed last.
  const ConfigTable& refreshed(const std::vector<std::string>& bodies) const;
  const std::vector<ConfigField>& fields() const { return fields_; }
  // The current value of the field named key, from the first body that holds it (the second
  // matching line of a body when asked for: a body with only one gives nothing). Values keep only
  // the printable characters 0x20-0x7E, except that "Password" keeps every character. Empty when no
  // body has the field.
  std::string lookup(const std::string& key, bool secondOccurrence) const;

 private:
  mutable std::vector<std::string> source_;
  mutable std::vector<ConfigField> fields_;
  mutable bool parsed_ = false;
};

bool isConfigMarker(char c);
// A copy with only the characters 0x20 to 0x7E (space to '~').
std::string keepPrintable(const std::string& text);
// The longest leading decimal floating-point number (leading blanks skipped; sign, digits, point,
// fraction, exponent); 0 for an empty or non-numeric text.
double leadingNumber(const std::string& text);
// The longest leading decimal integer (leading blanks skipped, optional sign), clamped to the int
// range; 0 for an empty or non-numeric text.
int leadingInteger(const std::string& text);
