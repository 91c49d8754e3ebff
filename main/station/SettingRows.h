#pragma once
#include <string>
#include <vector>

// The rows of the Model Editor's setting lists in their two forms: the stored lines as the file
// holds them ("FIELD<marker>=value") and the typed rows the page edits ("type,FIELD,value"), with
// the row the list shows (field and the value up to its first ","). Header lines ("[NAME]") are
// carried in both forms unchanged.
struct SettingRows {
  std::vector<std::string> lines;  // stored lines
  std::vector<std::string> rows;   // typed rows
  struct Shown {
    std::string field, value;
  };
  std::vector<Shown> shown;  // the list rows of the typed rows

  void clear();
  // Adds a stored line; a line holding "=" also gives a typed row and a list row. With
  // showDbm, "DBM" in the value reads "dBm" in the typed and the list row.
  void addLine(const std::string& line, bool showDbm = false);
  // Adds a header "[NAME]" to both forms and the list row "Name" | NAME.
  void addHeader(const std::string& name);
  // Regenerates every stored line from its typed row (rows without "," are copied).
  void rebuildLines();
};

// The stored line of a typed row: field + its type's marker + "=" + everything after the second
// ","; a row without "," unchanged.
std::string StoredLineOfRow(const std::string& row);
// The text of a value up to its first ",".
std::string ShownValueText(const std::string& value);
// The lines of a text, each without the blanks at its ends; the text after the last line break
// is a line only when it is not empty.
std::vector<std::string> TrimmedLines(const std::string& text);
// Whether a name holds a character that the catalogue's syntax reserves ("[](){},:").
bool HasReservedNameCharacter(const std::string& name);
// The refusal of such a name.
extern const char* const kReservedNameMessage;
