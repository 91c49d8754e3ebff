#pragma once
#include <optional>
#include <string>
#include <vector>

#include "services/valuechecks.h"

// Typed setting lists: sections of INI-like files whose field names carry a type marker ("$" text,
// "%" folder, "&" choice, the section sign 0xA7 real number, "?" password, none integer). A page
// shows one section as rows "type,name,values" and edits one row at a time through the Edit
// dialog; the edit flows here depend only on the dialog's answers, which FieldEditor supplies.

namespace typedrows {
constexpr int kInteger = 0;
constexpr int kText = 1;
constexpr int kFolder = 2;
constexpr int kChoice = 3;
constexpr int kReal = 4;
constexpr int kPassword = 5;
}  // namespace typedrows

// One list row as the page shows it: the name without its marker and the first value.
struct ShownField {
  std::string name;
  std::string value;
};

// The rows of a section text: one row per line that holds "=" and ends with a line feed. Blanks
// around line feeds, "=", "," and the marker are dropped.
void ReadSectionRows(const std::string& sectionText, std::vector<std::string>& rows, std::vector<ShownField>& shown);
// The section text of the rows: a line feed, then name + marker + "=" + values + line feed each.
std::string StoreSectionRows(const std::vector<std::string>& rows);
// Type code, name and values of a row; false for a row with fewer than two commas or a type
// code outside 0..5.
bool SplitRow(const std::string& row, int& type, std::string& name, std::string& values);
// The Value column of a row: its first value.
std::string ShownValue(const std::string& row);
// The marker of a type code ("" for integers).
std::string TypeMarker(int type);

// What the Edit dialog (CEditListItem) is given and, after OK, gives back.
struct EditRequest {
  std::string caption;
  int mode = 0;
  int value = 0;
  editing::IntegerRange range{-1, -1};  // both bounds negative: no range
  double realMinimum = 0, realMaximum = 0;
  std::string text;     // text, password and real-number modes: the text typed
  std::string choices;  // choice mode: current choice first; after OK the chosen entry first
};

// The dialogs an edit opens; each returns false when the technician cancels.
class FieldEditor {
 public:
  virtual ~FieldEditor() = default;
  // The Edit dialog; request holds the answers after OK.
  virtual bool editValue(EditRequest& request) = 0;
  // The folder chooser; an empty result is a cancel.
  virtual std::string chooseFolder(const std::string& startFolder, const std::string& title) = 0;
  virtual void information(const std::string& text) = 0;
};

// How a password row is stored: the General page's key-text scrambling (with the mismatch
// message), or the Test Channels page's positional scrambling (silent).
enum class PasswordScheme { Keyed, Positional };

// Edits one row; the new row when it is to be stored, nothing when nothing changes. programFolder
// ends with a separator; ".\" values are relative to it.
std::optional<std::string> EditFieldRow(const std::string& row, FieldEditor& editor, const std::string& programFolder,
                                        PasswordScheme scheme);

// A stored password form that the file's syntax would break (",", "=", "[", "]", control
// characters) is refused.
bool StoredPasswordUsable(const std::string& stored);
