#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "scrambler.h"
#include "settingsfiles.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::EnvScope;
using testsupport::ProgramFolderScope;
using testsupport::readFile;
using testsupport::TempDir;
using List = std::vector<std::string>;

TEST(UpdateSettings, DefaultsAndWindowsWrittenValues) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  namespace us = updatesetting;
  // No file at all: every key reads its default.
  EXPECT_EQ(GetUpdateSetting(us::kUpdatePath), "C:");
  EXPECT_EQ(GetUpdateSettingNumber(us::kCalibrationPeriod), 365);
  EXPECT_EQ(GetUpdateSettingNumber(us::kStartLeft), -999);
  EXPECT_EQ(GetUpdateSetting(us::kSyncUpdatePath), "<Select a valid synchronization path>");
  EXPECT_EQ(GetUpdateSettingNumber(us::kSyncUpdateMethod), 1);
  EXPECT_EQ(GetUpdateSettingNumber(us::kSyncUpdateMethodForTimer), 0);
  EXPECT_FALSE(GetUpdateSettingFlag(us::kConfigurationLock));

  std::string list(250, 'f');
  dir.write("Data/Init/updatesetting.ini",
            "[section1]\r\nstartupcheck = 2\r\nTimeCycle=abc\r\n"
            "[SyncSingle]\r\nFileList=" +
                list +
                "\r\n"
                "[Ferrimo]\r\nFerrimoShutDown=12345\r\n");
  EXPECT_TRUE(GetUpdateSettingFlag(us::kStartupCheck));  // any number but 0 is on
  EXPECT_EQ(GetUpdateSettingNumber(us::kTimeCycle), 0);  // no number reads as 0
  EXPECT_EQ(GetUpdateSetting(us::kSyncSingleFileList), list);
  EXPECT_EQ(GetUpdateSetting(us::kSyncSingleFileListShort).size(), 199u);
  EXPECT_EQ(GetUpdateSetting(us::kFerrimoShutDown), "12");  // three-character buffer

  ASSERT_TRUE(WriteUpdateSettingNumber(us::kConfigurationLock, 1));
  ASSERT_TRUE(WriteUpdateSetting("AdditionalNote", "Release 7.92", "1"));
  EXPECT_TRUE(GetUpdateSettingFlag(us::kConfigurationLock));
  EXPECT_EQ(GetUpdateSetting("AdditionalNote", "Release 7.92", "0"), "1");
  std::string file = readFile(dir.path() / "Data/Init/updatesetting.ini");
  EXPECT_NE(file.find("[BlockingSection]\r\nAUDI=1\r\n"), std::string::npos);
  EXPECT_EQ(file.rfind("[section1]\r\nstartupcheck = 2\r\n", 0), 0u);  // the rest stays
}

TEST(ConfigFiles, SectionBodiesInFileOrder) {
  List sections = {"old"}, names;
  ParseConfigSections("lead\n[General]\nA=1\n[LTE] \nB=2\n  [Empty]", sections, &names);
  EXPECT_EQ(sections, (List{"\nA=1\n", "\nB=2\n", ""}));
  EXPECT_EQ(names, (List{"General", "LTE", "Empty"}));
  ParseConfigSections("[A]x[B", sections);  // a "[" without "]" ends the scan
  EXPECT_EQ(sections, (List{"x"}));
  ParseConfigSections("no sections", sections);
  EXPECT_TRUE(sections.empty());
}

TEST(ConfigFiles, LoadsScrambledFilesAndReplacesGeneralOnlyForOtherFiles) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  const std::string plain = "[General]\nMode=1\n[LTE]\nBand=7\n";
  // Stored as a station writes it: each line scrambled, CR LF line ends.
  std::string stored;
  for (char c : descrambleTextLines(plain, kDefaultDataFileKey)) {
    if (c == '\n') stored += '\r';
    stored += c;
  }
  dir.write("Data/Init/config.ini", stored);
  dir.write("Data/Channels/other.cfg", stored);

  List sections = {"kept"};
  ASSERT_TRUE(LoadConfigIni(sections));
  EXPECT_EQ(sections, (List{"\nMode=1\n", "\nBand=7\n"}));
  ASSERT_TRUE(LoadConfigurationFile(dir.path().string() + "/Data/Channels/other.cfg", sections, "\nMode=shown\n"));
  EXPECT_EQ(sections, (List{"\nMode=shown\n", "\nBand=7\n"}));

  sections = {"kept"};
  EXPECT_FALSE(LoadConfigurationFile("Data\\Channels\\missing.cfg", sections, ""));
  std::filesystem::remove(dir.path() / "Data/Init/config.ini");
  EXPECT_FALSE(LoadConfigIni(sections));
  EXPECT_EQ(sections, List{"kept"});
}

TEST(FailLock, ReadsFieldsKeepsDefaultsAndRecreatesTheFile) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  std::filesystem::create_directories(dir.path() / "Data/Init");
  FailLockCounters c = ReadFailLockCounters();
  EXPECT_EQ(c.runs, 0);
  EXPECT_TRUE(c.lastRunPassed);
  EXPECT_EQ(readFile(dir.path() / "Data/Init/faillock.ini"), "0,0,0,0,1,");

  dir.write("Data/Init/faillock.ini", "3,1,0,33.33,1,\r\n");
  c = ReadFailLockCounters();
  EXPECT_EQ(c.runs, 3);
  EXPECT_EQ(c.failedRuns, 1);
  EXPECT_EQ(c.consecutiveFailures, 0);
  EXPECT_DOUBLE_EQ(c.failureRate, 33.33);
  EXPECT_TRUE(c.lastRunPassed);

  dir.write("Data/Init/faillock.ini", "5,2,4");  // the third field has no comma: missing
  c = ReadFailLockCounters();
  EXPECT_EQ(c.runs, 5);
  EXPECT_EQ(c.failedRuns, 2);
  EXPECT_EQ(c.consecutiveFailures, 0);
  EXPECT_TRUE(c.lastRunPassed);

  c = {7, 3, 2, 3.0 / 7.0 * 100.0, false};
  ASSERT_TRUE(WriteFailLockCounters(c));
  EXPECT_EQ(readFile(dir.path() / "Data/Init/faillock.ini"), "7,3,2,42.86,0,");
  FailLockCounters back = ReadFailLockCounters();
  EXPECT_EQ(back.runs, 7);
  EXPECT_FALSE(back.lastRunPassed);
}

TEST(RunSelection, WritesTheExactTextWithCrLfAndReadsItBack) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  std::filesystem::create_directories(dir.path() / "Data/Init");
  ASSERT_TRUE(SaveRunSelection(2, 0, 11));
  EXPECT_EQ(readFile(dir.path() / "Data/Init/run_combo.ini"),
            "[MANUFACTOR]\r\nCOMBOSETTING= 2\r\n[MODEL]\r\nCOMBOSETTING= 0\r\n[TEST]\r\n"
            "COMBOSETTING= 11");
  int group, subgroup, script;
  ReadRunSelection(group, subgroup, script);
  EXPECT_EQ(group, 2);
  EXPECT_EQ(subgroup, 0);
  EXPECT_EQ(script, 11);
}

TEST(VersionFile, MainWindowKeysGoIntoTheExistingFile) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  dir.write("Version.dat", "[UpdateVersion]\r\nDriver_T610=1.2\r\n[Other]\r\nx=1\r\n");
  ASSERT_TRUE(WriteApplicationVersions());
  ASSERT_TRUE(WriteInfoVersion("3"));
  EXPECT_EQ(readFile(dir.path() / "Version.dat"),
            "[UpdateVersion]\r\nDriver_T610=1.2\r\nHelp_T55X=7.70\r\nApplication_T55X=7.92\r\n"
            "[Other]\r\nx=1\r\n[InfoVersion]\r\nINFO=3\r\n");
  EXPECT_EQ(ReadInfoVersion(), "3");
}

TEST(LegacyInterface, ParsesEveryKindOfEntry) {
  struct Case {
    std::string entry;
    int kind, comPort, baud, xonoff, rts, timeout;
    std::string address;
    int port, gpib;
  } cases[] = {
      {"com2:baud=9600,xonoff=0,rts=1,time=10&1&", 0, 2, 9600, 0, 1, 10, "", -1, -1},
      {"\"COM2:BAUD=9600,XONOFF=0,RTS=1,TIME=10&\"", 3, 2, 9600, 0, 1, 10, "", -1, -1},
      {"TCPIP:ADDR=192.168.0.20,PORT=5025&", 1, -1, -1, -1, -1, -1, "192.168.0.20", 5025, -1},
      {"gpib:addr=14&", 2, -1, -1, -1, -1, -1, "", -1, 14},
      {"COM5", 3, -1, -1, -1, -1, -1, "", -1, -1},  // fields without separators read as -1
      {"", -1, -1, -1, -1, -1, -1, "", -1, -1},
      {"USB", -1, -1, -1, -1, -1, -1, "", -1, -1},
  };
  for (const Case& c : cases) {
    LegacyConnection got = ParseLegacyInterfaceEntry(c.entry);
    EXPECT_EQ(got.kind, c.kind) << c.entry;
    EXPECT_EQ(got.comPort, c.comPort) << c.entry;
    EXPECT_EQ(got.baudRate, c.baud) << c.entry;
    EXPECT_EQ(got.xonXoff, c.xonoff) << c.entry;
    EXPECT_EQ(got.rts, c.rts) << c.entry;
    EXPECT_EQ(got.timeout, c.timeout) << c.entry;
    EXPECT_EQ(got.address, c.address) << c.entry;
    EXPECT_EQ(got.port, c.port) << c.entry;
    EXPECT_EQ(got.gpibAddress, c.gpib) << c.entry;
  }
}

TEST(LegacyInterface, ReadsTheActiveEntryFromTheRegistry) {
  TempDir dir;
  EnvScope registry("TALVIR_REGISTRY_FILE", (dir.path() / "registry").string());
  EXPECT_EQ(ReadLegacyInterfaceSettings().kind, -1);
  platform::appWriteProfileInt("VELMORA_SETTINGS", "ConnectionActive", 1);
  platform::appWriteProfileString("VELMORA_SETTINGS", "VIF1", "GPIB:ADDR=3&");
  platform::appWriteProfileString("VELMORA_SETTINGS", "VIF2", "TCPIP:ADDR=10.0.0.1,PORT=5025&");
  LegacyConnection c = ReadLegacyInterfaceSettings();
  EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(c.address, "10.0.0.1");
}

}  // namespace
