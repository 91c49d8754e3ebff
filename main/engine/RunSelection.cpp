#include "RunSelection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "filehelpers.h"
#include "platform/profile/profile.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace {

constexpr const char* kDefaultComboSettings =
    "[MANUFACTOR]\nCOMBOSETTING= 0\n[MODEL]\nCOMBOSETTING= 0\n[TEST]\nCOMBOSETTING= 0";

std::string upperCasedWithoutCr(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

std::string trimmedBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The value of a key: the text after its first occurrence up to the end of that line.
bool keyValue(const std::string& entry, const std::string& key, std::string& value) {
  size_t at = entry.find(key);
  if (at == std::string::npos) return false;
  size_t start = at + key.size();
  size_t end = entry.find('\n', start);
  value = entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

// The comma-separated items of a value, blanks around the commas removed, empty items dropped.
std::vector<std::string> valueItems(const std::string& value) {
  std::vector<std::string> pieces, items;
  SplitAtAnyChar(value, pieces, ",");
  for (const std::string& piece : pieces) {
    std::string item = trimmedBlanks(piece);
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

std::string fileNamePart(const std::string& item) {
  size_t slash = item.rfind('\\');
  return slash == std::string::npos ? item : item.substr(slash + 1);
}

// Sorted lists keep their entries in order as they are added (equal entries after each other).
void addSorted(std::vector<std::string>& list, const std::string& entry) {
  list.insert(std::upper_bound(list.begin(), list.end(), entry), entry);
}

// The texts between each opening and the next closing marker, from the start of text (the
// separator finder removes the blanks around every marker it finds).
std::vector<std::string> markedNames(std::string& text, const std::string& open, const std::string& close) {
  std::vector<std::string> names;
  int position = 0;
  while (FindSeparator(text, open, position, position)) {
    int closing = 0;
    if (!FindSeparator(text, close, position + 1, closing)) break;
    // Only blanks behind the opening marker were removed: it keeps its place.
    names.push_back(text.substr(static_cast<size_t>(position) + open.size(),
                                static_cast<size_t>(closing - position) - open.size()));
    position = closing + static_cast<int>(close.size());
  }
  return names;
}

}  // namespace

RunSelection::Files RunSelection::stationFiles() {
  std::string folder;
  GetAppDirectory(folder);
  return {GetInitDataPath("phones.ini"), GetInitDataPath("run_combo.ini"), folder + "Data\\Scripts",
          folder + "Data\\CPL_DB\\Pictures"};
}

RunSelection::RunSelection(Files files) : files_(std::move(files)) {}

int RunSelection::clampIndex(const std::vector<std::string>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? index : -1;
}

std::string RunSelection::selected(const std::vector<std::string>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : std::string();
}

bool RunSelection::LoadPhoneList(bool keepInfo) {
  phoneListText_.clear();
  comboSettingsText_.clear();
  std::string raw;
  if (!ReadTextFile(files_.phoneList, raw)) return false;
  phoneListText_ = upperCasedWithoutCr(descrambleTextLines(raw));

  FillGroupCombo();
  SetGroupIndex(0);
  FillSubgroupCombo();
  SetSubgroupIndex(0);
  FillScriptCombo();
  SetScriptIndex(0);

  if (ReadIniText(files_.comboSettings, comboSettingsText_)) {
    comboSettingsText_ = upperCasedWithoutCr(comboSettingsText_);
    int group = storedIndex("[MANUFACTOR]", "[MODEL]");
    int subgroup = storedIndex("[MODEL]", "[TEST]");
    int script = storedIndex("[TEST]", "END");
    if (group < 0 || subgroup < 0 || script < 0) group = subgroup = script = 0;
    SetGroupIndex(group);
    FillSubgroupCombo();
    SetSubgroupIndex(subgroup);
    FillScriptCombo();
    SetScriptIndex(script);
  }
  return LoadPhoneEntry(keepInfo);
}

int RunSelection::storedIndex(const std::string& startMarker, const std::string& endMarker) const {
  std::string section = GetTextBetween(startMarker, endMarker, comboSettingsText_, 0);
  std::string value;
  if (!keyValue(section, "COMBOSETTING=", value)) return 0;
  return std::atoi(value.c_str());
}

void RunSelection::ResetComboSettings() {
  WriteTextFile(files_.comboSettings, kDefaultComboSettings);
  runEnabled_ = false;
  LoadPhoneList(true);
}

void RunSelection::FillGroupCombo() {
  groups_.clear();
  for (const std::string& name : markedNames(phoneListText_, "[", "]")) addSorted(groups_, name);
}

bool RunSelection::FillSubgroupCombo() {
  subgroups_.clear();
  subgroupIndex_ = -1;
  groupSection_.clear();
  if (groups_.empty()) {
    runEnabled_ = false;
    return false;
  }
  groupSection_ = GetTextBetween("[" + GetGroup() + "]", "[", phoneListText_, 0);
  if (groupSection_.empty()) {
    runEnabled_ = false;
    return false;
  }
  for (const std::string& name : markedNames(groupSection_, "(", ")")) addSorted(subgroups_, name);
  return true;
}

std::string RunSelection::selectedEntry() const {
  std::string entry = GetTextBetween("(" + GetSubgroup() + ")", "(", groupSection_, 0);
  StripBlanksAroundEquals(entry);
  return entry;
}

bool RunSelection::FillScriptCombo() {
  scripts_.clear();
  scriptIndex_ = -1;
  if (subgroups_.empty()) {
    runEnabled_ = false;
    return false;
  }
  std::string entry = selectedEntry();
  if (entry.empty()) {
    runEnabled_ = false;
    return false;
  }
  std::string value;
  if (keyValue(entry, "TST=", value))
    for (const std::string& item : valueItems(value)) scripts_.push_back(fileNamePart(item));
  runEnabled_ = !scripts_.empty();
  return true;
}

bool RunSelection::LoadPhoneEntry(bool keepInfo) {
  if (groups_.empty() || subgroups_.empty() || groupSection_.empty()) {
    if (showPhone) showPhone("", "");
    if (showPhoneInfo) showPhoneInfo("");
    return false;
  }
  const std::string entry = selectedEntry();

  std::string value, picture, pictureList;
  if (keyValue(entry, "PIC=", value)) {
    for (const std::string& item : valueItems(value)) {
      std::string path = item.find('\\') != std::string::npos ? item : files_.pictureFolder + "\\" + item;
      if (picture.empty()) picture = path;
      pictureList += (pictureList.empty() ? "" : ",") + path;
    }
  }
  std::string info;
  keyValue(entry, "INF$=", info);
  if (showPhone) showPhone(picture, pictureList);
  if (!keepInfo && showPhoneInfo) showPhoneInfo(info);

  std::string bluetooth, carrier;
  keyValue(entry, "BLUE$=", bluetooth);
  if (!keyValue(entry, "CAR=", carrier)) keyValue(entry, "CHSET=", carrier);

  if (keyValue(entry, "TST=", value)) {
    if (scripts_.empty()) return false;
    std::string name = GetScript();
    std::erase(name, '\n');
    // Only the item that the Script(s) list shows is run: a name that no item carries clears the
    // choice instead of leaving the previous script in place.
    scriptPath_.clear();
    testEntry_.clear();
    for (const std::string& item : valueItems(value)) {
      if (fileNamePart(item) != name) continue;
      if (item.find(".\\") != std::string::npos) {
        std::string path = item;
        for (size_t at = path.find(".\\"); at != std::string::npos; at = path.find(".\\", at + 1))
          path.replace(at, 2, "\\");
        scriptPath_ = files_.scriptFolder + path;
      } else if (item.find('\\') != std::string::npos) {
        scriptPath_ = item;
      } else {
        scriptPath_ = files_.scriptFolder + "\\" + item;
      }
      break;
    }
    if (scriptPath_.empty()) {
      runEnabled_ = false;
      return false;
    }
    testEntry_ = scriptPath_ + "," + GetGroup() + "," + GetSubgroup() + "," + bluetooth + "," + carrier;
  }
  return true;
}

void RunSelection::OnSelchangeGroup() {
  FillSubgroupCombo();
  SetSubgroupIndex(0);
  OnSelchangeSubgroup();
}

void RunSelection::OnSelchangeSubgroup() {
  FillScriptCombo();
  SetScriptIndex(0);
  LoadPhoneEntry(false);
}

bool RunSelection::stopNeedsQuestion() {
  return std::atoi(platform::getProfileString("UserbreakQuery", "Remember", "0", GetInitDataPath("updatesetting.ini"))
                       .c_str()) == 0;
}
