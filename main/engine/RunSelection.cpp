#include "RunSelection.h"

#include <algorithm>
#include <cstdlib>

#include "PhoneCatalogue.h"
#include "filehelpers.h"
#include "platform/profile/profile.h"
#include "stringhelpers.h"

namespace {

constexpr const char* kDefaultComboSettings =
    "[MANUFACTOR]\nCOMBOSETTING= 0\n[MODEL]\nCOMBOSETTING= 0\n[TEST]\nCOMBOSETTING= 0";

std::string fileNamePart(const std::string& item) {
  size_t slash = item.rfind('\\');
  return slash == std::string::npos ? item : item.substr(slash + 1);
}

// Sorted lists keep their entries in order as they are added (equal entries after each other).
void addSorted(std::vector<std::string>& list, const std::string& entry) {
  list.insert(std::upper_bound(list.begin(), list.end(), entry), entry);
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
  if (!phonecatalogue::ReadCatalogue(files_.phoneList, phoneListText_)) return false;

  FillGroupCombo();
  SetGroupIndex(0);
  FillSubgroupCombo();
  SetSubgroupIndex(0);
  FillScriptCombo();
  SetScriptIndex(0);

  if (ReadIniText(files_.comboSettings, comboSettingsText_)) {
    comboSettingsText_ = AsciiUpper(comboSettingsText_);
    std::erase(comboSettingsText_, '\r');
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
  if (!phonecatalogue::KeyValue(section, "COMBOSETTING=", value)) return 0;
  return std::atoi(value.c_str());
}

void RunSelection::ResetComboSettings() {
  WriteTextFile(files_.comboSettings, kDefaultComboSettings);
  runEnabled_ = false;
  LoadPhoneList(true);
}

void RunSelection::FillGroupCombo() {
  groups_.clear();
  for (const std::string& name : phonecatalogue::MarkedNames(phoneListText_, "[", "]")) addSorted(groups_, name);
}

bool RunSelection::FillSubgroupCombo() {
  subgroups_.clear();
  subgroupIndex_ = -1;
  groupSection_.clear();
  if (groups_.empty()) {
    runEnabled_ = false;
    return false;
  }
  groupSection_ = phonecatalogue::GroupSection(phoneListText_, GetGroup());
  if (groupSection_.empty()) {
    runEnabled_ = false;
    return false;
  }
  for (const std::string& name : phonecatalogue::MarkedNames(groupSection_, "(", ")")) addSorted(subgroups_, name);
  return true;
}

std::string RunSelection::selectedEntry() const {
  std::string entry = phonecatalogue::SubgroupEntry(groupSection_, GetSubgroup());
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
  if (phonecatalogue::KeyValue(entry, "TST=", value))
    for (const std::string& item : phonecatalogue::ListItems(value)) scripts_.push_back(fileNamePart(item));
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
  if (phonecatalogue::KeyValue(entry, "PIC=", value)) {
    for (const std::string& item : phonecatalogue::ListItems(value)) {
      std::string path = item.find('\\') != std::string::npos ? item : files_.pictureFolder + "\\" + item;
      if (picture.empty()) picture = path;
      pictureList += (pictureList.empty() ? "" : ",") + path;
    }
  }
  std::string info;
  phonecatalogue::KeyValue(entry, "INF$=", info);
  if (showPhone) showPhone(picture, pictureList);
  if (!keepInfo && showPhoneInfo) showPhoneInfo(info);

  std::string bluetooth, carrier;
  phonecatalogue::KeyValue(entry, "BLUE$=", bluetooth);
  if (!phonecatalogue::KeyValue(entry, "CAR=", carrier)) phonecatalogue::KeyValue(entry, "CHSET=", carrier);

  if (phonecatalogue::KeyValue(entry, "TST=", value)) {
    if (scripts_.empty()) return false;
    std::string name = GetScript();
    std::erase(name, '\n');
    // Only the item that the Script(s) list shows is run: a name that no item carries clears the
    // choice instead of leaving the previous script in place.
    scriptPath_.clear();
    testEntry_.clear();
    for (const std::string& item : phonecatalogue::ListItems(value)) {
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
