#include "settingsfiles.h"

#include <cstdlib>

#include "filehelpers.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/text/numtext.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace {

std::string versionFile() { return platform::programFolderText() + "Version.dat"; }

bool loadSections(const std::string& path, std::vector<std::string>& sections, const std::string* generalReplacement) {
  std::string text;
  if (!ReadTextFile(path, text)) return false;
  std::vector<std::string> bodies, names;
  ParseConfigSections(descrambleTextLines(text), bodies, &names);
  if (generalReplacement)
    for (size_t i = 0; i < bodies.size(); ++i)
      if (names[i] == "General") bodies[i] = *generalReplacement;
  sections = std::move(bodies);
  return true;
}

}  // namespace

std::string UpdateSettingPath() { return GetInitDataPath("updatesetting.ini"); }

std::string GetUpdateSetting(const UpdateSettingKey& key) {
  return GetUpdateSetting(key.section, key.key, key.defaultValue, key.length);
}

std::string GetUpdateSetting(const std::string& section, const std::string& key, const std::string& defaultValue,
                             uint32_t length) {
  return platform::getProfileString(section, key, defaultValue, UpdateSettingPath(), length);
}

int GetUpdateSettingNumber(const UpdateSettingKey& key) { return std::atoi(GetUpdateSetting(key).c_str()); }

bool GetUpdateSettingFlag(const UpdateSettingKey& key) { return GetUpdateSettingNumber(key) != 0; }

bool WriteUpdateSetting(const UpdateSettingKey& key, const std::string& value) {
  return WriteUpdateSetting(key.section, key.key, value);
}

bool WriteUpdateSetting(const std::string& section, const std::string& key, const std::string& value) {
  return platform::writeProfileString(section, key, value, UpdateSettingPath());
}

bool WriteUpdateSettingNumber(const UpdateSettingKey& key, int value) {
  return WriteUpdateSetting(key, std::to_string(value));
}

void ParseConfigSections(const std::string& text, std::vector<std::string>& sections, std::vector<std::string>* names) {
  std::string t = text;
  sections.clear();
  if (names) names->clear();
  int pos = 0;
  int open, close, next;
  while (FindSeparator(t, "[", pos, open) && FindSeparator(t, "]", open, close)) {
    std::string name = t.substr(static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1));
    bool more = FindSeparator(t, "[", close + 1, next);
    size_t from = static_cast<size_t>(close) + 1;
    size_t to = more ? static_cast<size_t>(next) : t.size();
    sections.push_back(t.substr(from, to - from));
    if (names) names->push_back(name);
    if (!more) break;
    pos = next;
  }
}

bool LoadConfigIni(std::vector<std::string>& sections) {
  return loadSections(GetInitDataPath("config.ini"), sections, nullptr);
}

bool LoadConfigurationFile(const std::string& path, std::vector<std::string>& sections,
                           const std::string& currentGeneralSection) {
  return loadSections(path, sections, &currentGeneralSection);
}

FailLockCounters ReadFailLockCounters() {
  FailLockCounters counters;
  std::string text;
  const std::string path = GetInitDataPath("faillock.ini");
  if (!ReadTextFile(path, text)) {
    WriteTextFile(path, "0,0,0,0,1,");
    return counters;
  }
  std::string field;
  auto next = [&](std::string& out) {
    if (text.find(',') == std::string::npos) return false;
    out = TakeNextField(text, ',', "");
    return true;
  };
  if (next(field)) counters.runs = std::atoi(field.c_str());
  if (next(field)) counters.failedRuns = std::atoi(field.c_str());
  if (next(field)) counters.consecutiveFailures = std::atoi(field.c_str());
  if (next(field)) counters.failureRate = platform::atofC(field.c_str());
  if (next(field)) counters.lastRunPassed = std::atoi(field.c_str()) != 0;
  return counters;
}

std::string FormatFailLockLine(const FailLockCounters& c) {
  return platform::formatC("%d,%d,%d,%.2f,%d,", c.runs, c.failedRuns, c.consecutiveFailures, c.failureRate,
                           c.lastRunPassed ? 1 : 0);
}

bool WriteFailLockCounters(const FailLockCounters& counters) {
  return WriteTextFile(GetInitDataPath("faillock.ini"), FormatFailLockLine(counters));
}

bool SaveRunSelection(int group, int subgroup, int script) {
  return WriteTextFile(GetInitDataPath("run_combo.ini"),
                       platform::formatC("[MANUFACTOR]\nCOMBOSETTING= %d\n[MODEL]\nCOMBOSETTING= %d\n[TEST]\n"
                                         "COMBOSETTING= %d",
                                         group, subgroup, script));
}

void ReadRunSelection(int& group, int& subgroup, int& script) {
  const std::string path = GetInitDataPath("run_combo.ini");
  auto read = [&](const char* section) {
    return static_cast<int>(platform::GetPrivateProfileInt(section, "COMBOSETTING", -1, path.c_str()));
  };
  group = read("MANUFACTOR");
  subgroup = read("MODEL");
  script = read("TEST");
}

bool WriteApplicationVersions() {
  const std::string file = versionFile();
  return platform::writeProfileString("UpdateVersion", "Help_T55X", kHelpVersion, file) &&
         platform::writeProfileString("UpdateVersion", "Application_T55X", kApplicationVersion, file);
}

bool WriteInfoVersion(const std::string& version) {
  return platform::writeProfileString("InfoVersion", "INFO", version, versionFile());
}

std::string ReadInfoVersion() { return platform::getProfileString("InfoVersion", "INFO", "", versionFile(), 80); }

LegacyConnection ParseLegacyInterfaceEntry(const std::string& entry) {
  LegacyConnection c;
  std::string text;
  for (char ch : entry) {
    if (ch == '"') continue;
    text += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  auto removeAll = [&](const std::string& what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
  };
  if (text.find("COM") != std::string::npos) {
    c.kind = text.find("&1&") != std::string::npos ? 0 : 3;
    c.comPort = TakeNextInt(text, ':', "COM");
    c.baudRate = TakeNextInt(text, ',', "BAUD=");
    c.xonXoff = TakeNextInt(text, ',', "XONOFF=");
    c.rts = TakeNextInt(text, ',', "RTS=");
    c.timeout = TakeNextInt(text, '&', "TIME=");
  } else if (text.find("TCPIP") != std::string::npos) {
    c.kind = 1;
    removeAll("TCPIP:");
    c.address = TakeNextField(text, ',', "ADDR=");
    c.port = TakeNextInt(text, '&', "PORT=");
  } else if (text.find("GPIB") != std::string::npos) {
    c.kind = 2;
    removeAll("GPIB:");
    c.gpibAddress = TakeNextInt(text, '&', "ADDR=");
  }
  return c;
}

LegacyConnection ReadLegacyInterfaceSettings() {
  int active = static_cast<int>(platform::appGetProfileInt("VELMORA_SETTINGS", "ConnectionActive", 0));
  std::string entry = platform::appGetProfileString("VELMORA_SETTINGS", platform::formatC("VIF%d", active + 1), "");
  return ParseLegacyInterfaceEntry(entry);
}
