#pragma once
#include <functional>
#include <string>
#include <vector>

// The run panel's choice without its window: the groups, subgroups and scripts of the phone list
// (Data\Init\phones.ini, stored scrambled), the selection stored in Data\Init\run_combo.ini, the
// phone's picture and information text, and the test entry the run start reads (script path,
// group, subgroup, "BLUE$=" value, "CAR="/"CHSET=" value joined by ","). The panel window shows the
// three lists and the run button's enabled state and hands its selection changes in here.
//
// The phone list is upper-cased with CRs removed, so every name and key is upper case. A group is
// "[NAME]" up to the next "[", an entry in it "(NAME)" up to the next "(".
class RunSelection {
 public:
  struct Files {
    std::string phoneList;      // phones.ini
    std::string comboSettings;  // run_combo.ini
    std::string scriptFolder;   // folder of scripts given without a folder part, no trailing '\'
    std::string pictureFolder;  // folder of pictures given without a folder part, no trailing '\'
  };
  // The station's files under the program folder.
  static Files stationFiles();

  explicit RunSelection(Files files = stationFiles());

  // What a phone entry shows: the picture to show (empty: the default picture) and the whole
  // picture list joined by ","; the information text (only when the update is allowed).
  std::function<void(const std::string& picture, const std::string& pictureList)> showPhone;
  std::function<void(const std::string& text)> showPhoneInfo;

  // Reads the phone list and the stored selection and fills the three lists; false when the phone
  // list cannot be read (the lists keep what they held) or no phone entry could be shown.
  bool LoadPhoneList(bool keepInfo);
  // Writes the default run_combo.ini, disables the run button and loads the phone list again
  // without updating the information text.
  void ResetComboSettings();
  // The phone entry of the selection: picture, information text and the test entry.
  bool LoadPhoneEntry(bool keepInfo);

  // The selection handlers: a new group fills its subgroups and selects the first; a new subgroup
  // fills its scripts, selects the first and shows its phone entry.
  void OnSelchangeGroup();
  void OnSelchangeSubgroup();

  const std::vector<std::string>& groups() const { return groups_; }
  const std::vector<std::string>& subgroups() const { return subgroups_; }
  const std::vector<std::string>& scripts() const { return scripts_; }
  int GetGroupIndex() const { return groupIndex_; }
  int GetSubgroupIndex() const { return subgroupIndex_; }
  int GetScriptIndex() const { return scriptIndex_; }
  // Selects by index (-1 for an index outside the list), without running a handler.
  void SetGroupIndex(int index) { groupIndex_ = clampIndex(groups_, index); }
  void SetSubgroupIndex(int index) { subgroupIndex_ = clampIndex(subgroups_, index); }
  void SetScriptIndex(int index) { scriptIndex_ = clampIndex(scripts_, index); }
  // The selected text, "" when nothing is selected.
  std::string GetGroup() const { return selected(groups_, groupIndex_); }
  std::string GetSubgroup() const { return selected(subgroups_, subgroupIndex_); }
  std::string GetScript() const { return selected(scripts_, scriptIndex_); }

  const std::string& GetTestEntry() const { return testEntry_; }
  // The compact panel's test entry is copied into the main panel's.
  void SetTestEntry(const std::string& entry) { testEntry_ = entry; }
  const std::string& scriptPath() const { return scriptPath_; }
  bool runEnabled() const { return runEnabled_; }
  void setRunEnabled(bool enabled) { runEnabled_ = enabled; }

  // Whether a Stop click asks before it breaks the run off: [UserbreakQuery] "Remember" of
  // updatesetting.ini is 0 (the default).
  static bool stopNeedsQuestion();

 private:
  static int clampIndex(const std::vector<std::string>& list, int index);
  static std::string selected(const std::vector<std::string>& list, int index);
  void FillGroupCombo();
  bool FillSubgroupCombo();
  bool FillScriptCombo();
  // The entry of the selected subgroup in the group's text, blanks around "=" removed.
  std::string selectedEntry() const;
  int storedIndex(const std::string& startMarker, const std::string& endMarker) const;

  Files files_;
  std::string phoneListText_;
  std::string groupSection_;
  std::string scriptPath_;
  std::string comboSettingsText_;
  std::string testEntry_;
  std::vector<std::string> groups_, subgroups_, scripts_;
  int groupIndex_ = -1, subgroupIndex_ = -1, scriptIndex_ = -1;
  bool runEnabled_ = false;
};
