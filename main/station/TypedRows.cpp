#include "TypedRows.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

#include "platform/text/numtext.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace {

std::vector<std::string> commaPieces(const std::string& text) {
  std::vector<std::string> pieces;
  int count = 0;
  SplitStringKeepEmpty(text, pieces, ',', count);
  if (pieces.empty()) pieces.push_back(std::string());
  return pieces;
}

std::string joined(const std::vector<std::string>& pieces, size_t from) {
  std::string text;
  for (size_t i = from; i < pieces.size(); ++i) text += (i > from ? "," : "") + pieces[i];
  return text;
}

// Control characters would break the file's line syntax: they become blanks.
std::string withoutControls(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  return text;
}

std::string row(int type, const std::string& name, const std::string& values) {
  return std::to_string(type) + "," + name + "," + values;
}

std::optional<std::string> editInteger(const std::string& name, const std::string& values, FieldEditor& editor) {
  const std::vector<std::string> fields = commaPieces(values);
  EditRequest request;
  request.caption = "Edit " + name;
  request.mode = typedrows::kInteger;
  request.value = std::atoi(fields[0].c_str());
  editing::IntegerRange& range = request.range;
  if (fields.size() >= 3) {
    range.min = std::atoi(fields[1].c_str());
    range.max = std::atoi(fields[2].c_str());
  }
  if (fields.size() >= 4) {
    range.extraRangeCount = std::clamp(std::atoi(fields[3].c_str()), 0, editing::kMaxExtraRanges);
    for (size_t i = 0; i < static_cast<size_t>(range.extraRangeCount); ++i) {
      const size_t low = 4 + 2 * i;
      range.lows[i] = low < fields.size() ? std::atoi(fields[low].c_str()) : 0;
      range.highs[i] = low + 1 < fields.size() ? std::atoi(fields[low + 1].c_str()) : 0;
    }
  }
  if (!editor.editValue(request)) return std::nullopt;
  const std::string value = std::to_string(request.value);
  switch (fields.size()) {
    case 1:  // a value without range: stored with the "no range" bounds
      return row(typedrows::kInteger, name, value + ",-1,-1");
    case 2:  // a value and a minimum only: no bounds apply, the minimum is kept as written
      return row(typedrows::kInteger, name, value + "," + fields[1]);
    case 3:
      return row(typedrows::kInteger, name, value + "," + std::to_string(range.min) + "," + std::to_string(range.max));
    default:
      return row(typedrows::kInteger, name,
                 value + "," + std::to_string(range.min) + "," + std::to_string(range.max) + "," + joined(fields, 3));
  }
}

std::optional<std::string> editReal(const std::string& name, const std::string& values, FieldEditor& editor) {
  const std::vector<std::string> fields = commaPieces(values);
  const bool bounded = fields.size() >= 3;
  EditRequest request;
  request.caption = "Edit " + name;
  request.mode = typedrows::kReal;
  request.text = fields[0];
  request.realMinimum = bounded ? platform::atofC(fields[1].c_str()) : -DBL_MAX;
  request.realMaximum = bounded ? platform::atofC(fields[2].c_str()) : DBL_MAX;
  if (!editor.editValue(request)) return std::nullopt;
  const double typed = editing::listItemRealValue(request.text);
  if (!bounded) return row(typedrows::kReal, name, platform::formatC("%.2f", typed));
  return row(typedrows::kReal, name,
             platform::formatC("%.2f,%.2f,%.2f", typed, request.realMinimum, request.realMaximum));
}

std::optional<std::string> editFolder(const std::string& name, const std::string& values, FieldEditor& editor,
                                      const std::string& programFolder) {
  std::string start = values;
  if (!start.empty() && start[0] == '.') {
    start = programFolder + (start.size() > 2 ? start.substr(2) : std::string());
    std::replace(start.begin(), start.end(), '\\', '/');
  }
  std::string chosen = editor.chooseFolder(start, "Select " + name);
  if (chosen.empty()) return std::nullopt;
  const std::string folder = programFolder.empty() || programFolder.back() != '/' ? programFolder + "/" : programFolder;
  if (chosen + "/" == folder) {
    chosen = ".\\";
  } else if (chosen.compare(0, folder.size(), folder) == 0) {
    chosen = ".\\" + chosen.substr(folder.size());
    std::replace(chosen.begin(), chosen.end(), '/', '\\');
  }
  return row(typedrows::kFolder, name, chosen);
}

std::string scrambled(const std::string& entry, PasswordScheme scheme) {
  const std::string typed = withoutControls(entry);
  return scheme == PasswordScheme::Keyed ? ScrambleLockPassword(typed) : ScramblePositionalPassword(typed);
}

std::optional<std::string> editPassword(const std::string& rowText, const std::string& name, const std::string& stored,
                                        FieldEditor& editor, PasswordScheme scheme) {
  // One masked Edit dialog; false on cancel.
  auto ask = [&editor](const std::string& caption, std::string& typed) {
    EditRequest request;
    request.mode = typedrows::kPassword;
    request.caption = caption;
    if (!editor.editValue(request)) return false;
    typed = request.text;
    return true;
  };
  std::string entered, confirmed;
  if (!ask(stored.empty() ? "Enter " + name : "Enter current " + name, entered)) {
    if (stored.empty()) return rowText;  // stored again unchanged
    return std::nullopt;
  }
  if (!stored.empty()) {
    if (scrambled(entered, scheme) != stored) return std::nullopt;
    if (!ask("Enter new " + name, entered)) return std::nullopt;
  }
  // A cancelled or mismatched confirmation keeps the stored password.
  if (!ask("Enter " + name + " confirmation", confirmed)) return std::nullopt;
  if (confirmed != entered) {
    if (scheme == PasswordScheme::Keyed)
      editor.information("The password confirmation does not match. Please enter the password again.");
    return std::nullopt;
  }
  const std::string value = scrambled(entered, scheme);
  if (!StoredPasswordUsable(value)) {
    editor.information("Please choose another password.");
    return std::nullopt;
  }
  return row(typedrows::kPassword, name, value);
}

}  // namespace

void ReadSectionRows(const std::string& sectionText, std::vector<std::string>& rows, std::vector<ShownField>& shown) {
  rows.clear();
  shown.clear();
  std::string text = sectionText;
  int from = 0, lineEnd = 0;
  while (FindSeparator(text, "\n", from, lineEnd)) {
    std::string line = text.substr(static_cast<size_t>(from), static_cast<size_t>(lineEnd - from));
    from = lineEnd + 1;
    int equals = 0;
    if (!FindSeparator(line, "=", 0, equals)) continue;
    std::string name;
    const int type = GetFieldTypeMarker(line.substr(0, static_cast<size_t>(equals)), name);
    std::string values = line.substr(static_cast<size_t>(equals) + 1);
    for (int comma = 0, at = 0; FindSeparator(values, ",", at, comma);) at = comma + 1;
    const size_t comma = values.find(',');
    shown.push_back({name, comma == std::string::npos ? values : values.substr(0, comma)});
    rows.push_back(row(type, name, values));
  }
}

std::string StoreSectionRows(const std::vector<std::string>& rows) {
  std::string text = "\n";
  for (const std::string& r : rows) {
    int type = 0;
    std::string name, values;
    const size_t first = r.find(',');
    if (first == std::string::npos) continue;
    type = std::atoi(r.c_str());
    const size_t second = r.find(',', first + 1);
    name = r.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    values = second == std::string::npos ? std::string() : r.substr(second + 1);
    text += name + TypeMarker(type) + "=" + values + "\n";
  }
  return text;
}

bool SplitRow(const std::string& r, int& type, std::string& name, std::string& values) {
  const size_t first = r.find(',');
  if (first == std::string::npos) return false;
  const size_t second = r.find(',', first + 1);
  if (second == std::string::npos) return false;
  type = std::atoi(r.c_str());
  if (type < 0 || type > typedrows::kPassword) return false;
  name = r.substr(first + 1, second - first - 1);
  values = r.substr(second + 1);
  return true;
}

std::string ShownValue(const std::string& r) {
  int type = 0;
  std::string name, values;
  if (!SplitRow(r, type, name, values)) return std::string();
  return values.substr(0, values.find(','));
}

std::string TypeMarker(int type) {
  static const char* const kMarkers[] = {"", "$", "%", "&", "\xA7", "?"};
  return type >= 0 && type <= typedrows::kPassword ? kMarkers[type] : "";
}

bool StoredPasswordUsable(const std::string& stored) {
  for (char c : stored) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ',' || c == '=' || c == '[' || c == ']' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::optional<std::string> EditFieldRow(const std::string& rowText, FieldEditor& editor,
                                        const std::string& programFolder, PasswordScheme scheme) {
  int type = 0;
  std::string name, values;
  if (!SplitRow(rowText, type, name, values)) return std::nullopt;
  switch (type) {
    case typedrows::kInteger:
      return editInteger(name, values, editor);
    case typedrows::kText: {
      EditRequest request;
      request.caption = "Edit " + name;
      request.mode = typedrows::kText;
      request.text = values;
      if (!editor.editValue(request)) return std::nullopt;
      return row(type, name, withoutControls(request.text));
    }
    case typedrows::kFolder:
      return editFolder(name, values, editor, programFolder);
    case typedrows::kChoice: {
      EditRequest request;
      request.caption = "Edit " + name;
      request.mode = typedrows::kChoice;
      request.choices = values;
      if (!editor.editValue(request)) return std::nullopt;
      return row(type, name, request.choices);
    }
    case typedrows::kReal:
      return editReal(name, values, editor);
    default:
      return editPassword(rowText, name, values, editor, scheme);
  }
}
