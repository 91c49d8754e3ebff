#pragma once
#include <string>
#include <vector>

#include "RunSelection.h"

// The phone-list choice of a MEID2TEST entry: the groups, subgroups and scripts of phones.ini as
// the run panel reads them (one reader, RunSelection), chosen by index or found by their whole
// text, and the script path the entry stores. A "TST=" item is resolved as the run panel resolves
// it and stored relative to the program folder: ".\X.rbt" and "Y.rbt" give ".\Data\Scripts\X.RBT"
// and ".\Data\Scripts\Y.RBT"; an item with a folder of its own ("SUB\Z.rbt") stays that path.
class MeidPhoneChoice {
 public:
  explicit MeidPhoneChoice(const std::string& phoneListPath = RunSelection::stationFiles().phoneList);

  // Reads phones.ini anew and selects the first group, subgroup and script; when it cannot be
  // read every list stays empty.
  void Load();

  const std::vector<std::string>& groups() const { return selection_.groups(); }
  const std::vector<std::string>& subgroups() const { return selection_.subgroups(); }
  const std::vector<std::string>& scripts() const { return selection_.scripts(); }
  int groupIndex() const { return selection_.GetGroupIndex(); }
  int subgroupIndex() const { return selection_.GetSubgroupIndex(); }
  int scriptIndex() const { return selection_.GetScriptIndex(); }

  // A new group lists its subgroups and selects the first (and so on down); a new subgroup lists
  // its scripts and selects the first.
  void SelectGroup(int index);
  void SelectSubgroup(int index);
  void SelectScript(int index);

  // The item whose whole text equals the given one, case ignored; -1 when none does.
  static int FindItem(const std::vector<std::string>& items, const std::string& text);
  // Selects the given group, subgroup and script of an edited entry; a text that names no item
  // (or an empty one) leaves that selection as it was. The script may be given as stored.
  void SelectGiven(const std::string& group, const std::string& subgroup, const std::string& script);

  std::string group() const { return selection_.GetGroup(); }
  std::string subgroup() const { return selection_.GetSubgroup(); }
  // The selected script as the entry stores it; ".\Data\Scripts\" alone when none is selected.
  std::string storedScript() const;

 private:
  // The stored path of the script at index (selected for the look-up, then restored).
  std::string storedScriptAt(int index);

  std::string phoneListPath_;
  RunSelection selection_;
};
