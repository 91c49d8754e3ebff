#include "X2tAssignMeid.h"

#include <cctype>

#include "X2tFile.h"

namespace x2tmeid {

bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

RunSelection::Files choiceFiles(const std::string& phoneListPath) {
  RunSelection::Files files = RunSelection::stationFiles();
  files.phoneList = phoneListPath;
  // The entry dialog keeps no selection of its own: the run panel's stored one is not read.
  files.comboSettings.clear();
  return files;
}

constexpr const char* kScriptsPrefix = ".\\Data\\Scripts\\";

}  // namespace x2tmeid

MeidPhoneChoice::MeidPhoneChoice(const std::string& phoneListPath)
    : phoneListPath_(phoneListPath), selection_(x2tmeid::choiceFiles(phoneListPath)) {}

void MeidPhoneChoice::Load() {
  selection_ = RunSelection(x2tmeid::choiceFiles(phoneListPath_));
  selection_.LoadPhoneList(true);
}

void MeidPhoneChoice::SelectGroup(int index) {
  selection_.SetGroupIndex(index);
  selection_.OnSelchangeGroup();
}

void MeidPhoneChoice::SelectSubgroup(int index) {
  selection_.SetSubgroupIndex(index);
  selection_.OnSelchangeSubgroup();
}

void MeidPhoneChoice::SelectScript(int index) {
  selection_.SetScriptIndex(index);
  selection_.LoadPhoneEntry(true);
}

int MeidPhoneChoice::FindItem(const std::vector<std::string>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (x2tmeid::sameText(items[i], text)) return static_cast<int>(i);
  return -1;
}

void MeidPhoneChoice::SelectGiven(const std::string& group, const std::string& subgroup, const std::string& script) {
  if (int at = group.empty() ? -1 : FindItem(groups(), group); at >= 0) SelectGroup(at);
  if (int at = subgroup.empty() ? -1 : FindItem(subgroups(), subgroup); at >= 0) SelectSubgroup(at);
  if (script.empty()) return;
  const std::string given = MakeRelativePath(script);
  const int selected = scriptIndex();
  for (int i = 0; i < static_cast<int>(scripts().size()); ++i) {
    if (x2tmeid::sameText(storedScriptAt(i), given)) {
      SelectScript(i);
      return;
    }
  }
  SelectScript(selected);
}

std::string MeidPhoneChoice::storedScriptAt(int index) {
  SelectScript(index);
  return storedScript();
}

std::string MeidPhoneChoice::storedScript() const {
  if (selection_.GetScriptIndex() < 0 || selection_.scriptPath().empty()) return x2tmeid::kScriptsPrefix;
  return MakeRelativePath(selection_.scriptPath());
}
