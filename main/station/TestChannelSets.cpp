#include "TestChannelSets.h"

#include <chrono>
#include <thread>

#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "settingsfiles.h"

std::string ChannelSectionToolTip(const std::string& sectionName) {
  static const char* const kTips[][2] = {
      {"WCDMA Band I", "UMTS 2100"},   {"WCDMA Band II", "UMTS 1900"},  {"WCDMA Band III", "UMTS 1800"},
      {"WCDMA Band IV", "UMTS 1700"},  {"WCDMA Band V", "UMTS 850"},    {"WCDMA Band VI", "UMTS 800"},
      {"WCDMA Band VII", "UMTS 2600"}, {"WCDMA Band VIII", "UMTS 900"}, {"WCDMA Band IX", "UMTS 1800"},
      {"WCDMA Band X", "UMTS 1700"},
  };
  for (const auto& tip : kTips)
    if (sectionName == tip[0]) return tip[1];
  return std::string();
}

TestChannelSets::TestChannelSets(ConfigIniDocument& document)
    : retryPause([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }), document_(document) {}

bool TestChannelSets::isDefault() const { return currentPath == document_.iniPath(); }

const SectionFile& TestChannelSets::current() const { return isDefault() ? document_.sections() : file_; }

void TestChannelSets::listSections() {
  sectionNames.clear();
  for (const std::string& name : current().names)
    if (name != "General") sectionNames.push_back(name);
}

void TestChannelSets::LoadChannelFiles(bool reload) {
  entries.assign(1, "DEFAULT");
  paths.assign(1, document_.iniPath());
  for (const std::string& name : platform::findFiles("Data\\Channels\\*.tcf")) {
    paths.push_back(platform::resolvePath("Data\\Channels\\" + name));
    entries.push_back(name);
  }
  selected = 0;
  currentPath = paths[0];
  if (reload) ReloadChannelFile();
}

bool TestChannelSets::SelectEntry(int n) {
  if (n < 0 || static_cast<size_t>(n) >= paths.size()) return false;
  selected = n;
  currentPath = paths[static_cast<size_t>(n)];
  return ReloadChannelFile();
}

bool TestChannelSets::ReloadChannelFile() {
  auto read = [this] { return isDefault() ? document_.Load() : file_.read(currentPath); };
  if (!read()) {
    if (retryPause) retryPause();
    if (!read()) {
      if (selected > 0 && static_cast<size_t>(selected) < entries.size()) {
        entries.erase(entries.begin() + selected);
        paths.erase(paths.begin() + selected);
      }
      selected = 0;
      currentPath = paths.empty() ? document_.iniPath() : paths[0];
      return false;
    }
  }
  listSections();
  return true;
}

std::string TestChannelSets::body(size_t listed) const {
  if (listed >= sectionNames.size()) return std::string();
  const SectionFile& set = current();
  const int at = set.find(sectionNames[listed]);
  return at < 0 ? std::string() : set.bodies[static_cast<size_t>(at)];
}

bool TestChannelSets::writeSet(const std::string& path, const SectionFile& set) {
  SectionFile ordered;
  const int general = set.find("General");
  ordered.names.push_back("General");
  ordered.bodies.push_back(general >= 0 ? set.bodies[static_cast<size_t>(general)] : std::string("\n"));
  for (size_t i = 0; i < set.names.size(); ++i) {
    if (set.names[i] == "General") continue;
    ordered.names.push_back(set.names[i]);
    ordered.bodies.push_back(set.bodies[i]);
  }
  writeError_.clear();
  if (WriteScrambledFile(path, ordered.text())) return true;
  writeError_ = CantWriteText(path);
  return false;
}

bool TestChannelSets::StoreSection(size_t listed, const std::string& newBody) {
  if (listed >= sectionNames.size()) return false;
  if (isDefault()) {
    const int at = document_.sections().find(sectionNames[listed]);
    if (at < 0) return false;
    const bool written = document_.StoreSection(static_cast<size_t>(at), newBody);
    writeError_ = document_.writeError();
    listSections();
    return written;
  }
  SectionFile changed = file_;
  const int at = changed.find(sectionNames[listed]);
  if (at < 0) return false;
  changed.bodies[static_cast<size_t>(at)] = newBody;
  const bool written = writeSet(currentPath, changed);
  if (!file_.read(currentPath) && written) file_ = changed;
  listSections();
  return written;
}

bool TestChannelSets::SaveAs(const std::string& path, const std::string& fileName) {
  const SectionFile set = current();
  if (!writeSet(path, set)) return false;
  file_ = set;
  currentPath = path;
  file_.read(path);
  listSections();
  AddRecentChannelFile(path, fileName);
  return true;
}

void TestChannelSets::AddRecentChannelFile(const std::string& path, const std::string& fileName) {
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] != path) continue;
    selected = static_cast<int>(i);
    return;
  }
  const size_t at = entries.empty() ? 0 : 1;
  entries.insert(entries.begin() + static_cast<long>(at), fileName);
  paths.insert(paths.begin() + static_cast<long>(at), path);
  selected = static_cast<int>(at);
  std::string list;
  for (size_t i = 0; i < paths.size() && i < 10; ++i) list += (i ? ";" : "") + paths[i];
  WriteUpdateSetting(updatesetting::kTestChannelFileList, list);
  WriteUpdateSetting(updatesetting::kTestChannelSelectedFile, paths[at]);
}
