#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "ConfigIniDocument.h"
#include "ConfigLookup.h"
#include "TestChannelSets.h"
#include "filehelpers.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/atomicfile.h"
#include "scrambler.h"
#include "station_files.h"
#include "scripted_editor.h"
#include "settingsfiles.h"
#include "tests/support/tempdir.h"

namespace {

using stationtest::cancel;
using stationtest::choose;
using stationtest::plainFile;
using stationtest::ScriptedEditor;
using stationtest::typed;
using stationtest::value;

std::string scrambledLines(const std::string& plain) { return descrambleTextLines(plain, kDefaultDataFileKey); }

class ConfigIni : public ::testing::Test {
 protected:
  void writeIni(const std::string& plain) { dir.write("Data/Init/config.ini", scrambledLines(plain)); }
  std::filesystem::path ini() const { return dir.path() / "Data/Init/config.ini"; }
  // The edit of one General row by name, stored through the document as the General page does.
  void editGeneral(ConfigIniDocument& document, const std::string& name, ScriptedEditor& editor) {
    std::vector<std::string> rows;
    std::vector<ShownField> shown;
    ReadSectionRows(document.sections().bodies[0], rows, shown);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (shown[i].name != name) continue;
      auto row = EditFieldRow(rows[i], editor, platform::programFolderText(), PasswordScheme::Keyed);
      ASSERT_TRUE(row);
      rows[i] = *row;
      ASSERT_TRUE(document.StoreSection(0, StoreSectionRows(rows)));
      return;
    }
    FAIL() << "no field " << name;
  }

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
};

const char* const kGeneral =
    "[General]\n"
    "Report Summary Path%=.\\Summary\n"
    "Report Summary Storage&=Fixed csv file,Never,Fixed txt file\n"
    "Test Script Path%=.\\Data\\Scripts\n"
    "Coupling Factor Source&=Dornwel Database,User Database\n"
    "Stop Test After Fail&=Never,After 1st Fail,After 1st Fail w/o Bluetooth / WiFi\n"
    "Identifier$=None\n"
    "Password?=\n";
const char* const kBands =
    "[GSM]\n"
    "LOW Channel_850=128,128,251\n"
    "[WCDMA Band V]\n"
    "LOW Channel Uplink_Bd5=4132,4132,4233\n";

TEST_F(ConfigIni, OlderNamesAreMigratedAndTheFileRewritten) {
  writeIni(std::string(kGeneral) + kBands);
  ConfigIniDocument document;
  ASSERT_TRUE(document.Load());
  const std::string stored = plainFile(ini());
  EXPECT_EQ(stored.find("Dornwel"), std::string::npos);
  EXPECT_EQ(stored.find("Test Script Path"), std::string::npos);
  EXPECT_NE(stored.find("Coupling Factor Source&=Kestrova Database,User Database\nStop Test"), std::string::npos);
  EXPECT_EQ(document.sections().names, (std::vector<std::string>{"General", "GSM", "WCDMA Band V"}));
  EXPECT_EQ(document.Lookup("Coupling Factor Source"), "Kestrova Database");
}

TEST_F(ConfigIni, ProgramValuesComeFromTheShownGeneralFields) {
  writeIni(std::string(kGeneral) + "Result Folder Path%=.\\Results\nCoupler&=Cable,User Connection\n");
  ConfigIniDocument document;
  ASSERT_TRUE(document.Load());
  const std::string folder = platform::programFolderText();
  ProgramValues values = document.Values(2);
  EXPECT_EQ(values.reportSummaryStorage, 4);
  EXPECT_EQ(values.reportSummaryStorageText, "Fixed csv file");
  EXPECT_EQ(values.resultFolderPath, folder + "Results");
  EXPECT_EQ(values.reportSummaryPath, folder + "Summary");
  EXPECT_EQ(values.couplerSetting, "Cable");
  EXPECT_EQ(values.scriptsFolder, folder + "Data\\Scripts");
  EXPECT_EQ(values.limitFilePath, "");
  EXPECT_EQ(document.IdentifierText(), "");

  // A storage value without a code keeps the code of the previous load.
  writeIni("[General]\nReport Summary Storage&=Weekly\nIdentifier$=2\n");
  ASSERT_TRUE(document.Load());
  EXPECT_EQ(document.Values(4).reportSummaryStorage, 4);
  EXPECT_EQ(document.IdentifierText(), "ID: 2");

  for (int code = 1; code <= 7; ++code) EXPECT_EQ(StorageCodeFromText(StorageTextFromCode(code)), code);
  EXPECT_EQ(StorageCodeFromText("Manufacturer/Fixed csv file"), 7);
  EXPECT_EQ(StorageCodeFromText("Date(YYYY-MM-DD).txt"), 2);
}

TEST_F(ConfigIni, TheReportSummarySettingsAreWrittenAndAChangeIsReportedOnce) {
  writeIni(kGeneral);
  ConfigIniDocument document;
  ASSERT_TRUE(document.Load());
  EXPECT_TRUE(PublishReportSettings(document.Values(0)));
  EXPECT_FALSE(PublishReportSettings(document.Values(0)));
  EXPECT_EQ(GetUpdateSetting(updatesetting::kReportFormat), "Fixed csv file");
}

TEST_F(ConfigIni, AChoiceEditRewritesTheWholeFileAndTheRunReadsIt) {
  writeIni(std::string(kGeneral) + kBands);
  ConfigIniDocument document;
  ASSERT_TRUE(document.Load());
  ScriptedEditor editor;
  editor.answers.push_back(choose("After 1st Fail"));
  editGeneral(document, "Stop Test After Fail", editor);

  EXPECT_EQ(plainFile(ini()),
            "[General]\n"
            "Report Summary Path%=.\\Summary\n"
            "Report Summary Storage&=Fixed csv file,Never,Fixed txt file\n"
            "Coupling Factor Source&=Kestrova Database,User Database\n"
            "Stop Test After Fail&=After 1st Fail,After 1st Fail w/o Bluetooth / WiFi,Never\n"
            "Identifier$=None\n"
            "Password?=\n" +
                std::string(kBands));
  std::vector<std::string> runSections;
  ASSERT_TRUE(LoadConfigIni(runSections));
  EXPECT_EQ(ConfigTable().refreshed(runSections).lookup("Stop Test After Fail&", false), "After 1st Fail");
}

TEST_F(ConfigIni, GeneralAndTestChannelEditsBothStay) {
  writeIni(std::string(kGeneral) + kBands);
  ConfigIniDocument document;
  ASSERT_TRUE(document.Load());
  TestChannelSets sets(document);
  sets.LoadChannelFiles(true);
  ASSERT_EQ(sets.sectionNames, (std::vector<std::string>{"GSM", "WCDMA Band V"}));

  ScriptedEditor editor;
  editor.answers.push_back(typed("4"));
  editGeneral(document, "Identifier", editor);

  std::vector<std::string> rows;
  std::vector<ShownField> shown;
  ReadSectionRows(sets.body(1), rows, shown);
  editor.answers.push_back(value(4150));
  auto row = EditFieldRow(rows[0], editor, platform::programFolderText(), PasswordScheme::Positional);
  ASSERT_TRUE(row);
  ASSERT_TRUE(sets.StoreSection(1, StoreSectionRows({*row})));

  const std::string stored = plainFile(ini());
  EXPECT_NE(stored.find("Identifier$=4\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("[WCDMA Band V]\nLOW Channel Uplink_Bd5=4150,4132,4233\n"), std::string::npos) << stored;
  EXPECT_EQ(document.IdentifierText(), "ID: 4");
}

TEST_F(ConfigIni, SaveAsWritesGeneralFirstAndRecordsTheSet) {
  writeIni(std::string(kGeneral) + kBands);
  dir.write("Data/Channels/b.tcf", scrambledLines("[GSM]\nLOW Channel_850=1\n[General]\nX=1\n"));
  ConfigIniDocument document;
  ASSERT_TRUE(document.Load());
  TestChannelSets sets(document);
  sets.LoadChannelFiles(true);
  EXPECT_EQ(sets.entries, (std::vector<std::string>{"DEFAULT", "b.tcf"}));

  const std::string target = (dir.path() / "Data/Channels/new.tcf").string();
  ASSERT_TRUE(sets.SaveAs(target, "new.tcf"));
  EXPECT_EQ(plainFile(target), plainFile(ini()));
  EXPECT_EQ(sets.entries, (std::vector<std::string>{"DEFAULT", "new.tcf", "b.tcf"}));
  EXPECT_EQ(sets.selected, 1);
  EXPECT_EQ(GetUpdateSetting(updatesetting::kTestChannelSelectedFile), target);
  EXPECT_EQ(GetUpdateSetting(updatesetting::kTestChannelFileList),
            document.iniPath() + ";" + target + ";" + sets.paths[2]);

  // A set whose General section stands further down is written with General first, its own body kept.
  ASSERT_TRUE(sets.SelectEntry(2));
  EXPECT_EQ(sets.sectionNames, std::vector<std::string>{"GSM"});
  ASSERT_TRUE(sets.StoreSection(0, "\nLOW Channel_850=2\n"));
  EXPECT_EQ(plainFile(sets.paths[2]), "[General]\nX=1\n[GSM]\nLOW Channel_850=2\n");
  EXPECT_EQ(ChannelSectionToolTip("WCDMA Band V"), "UMTS 850");
  EXPECT_EQ(ChannelSectionToolTip("GSM"), "");
}

TEST_F(ConfigIni, ASetThatVanishedLeavesTheListAndDefaultIsShown) {
  writeIni(std::string(kGeneral) + kBands);
  dir.write("Data/Channels/gone.tcf", scrambledLines("[General]\n[GSM]\n"));
  ConfigIniDocument document;
  ASSERT_TRUE(document.Load());
  TestChannelSets sets(document);
  int pauses = 0;
  sets.retryPause = [&] { ++pauses; };
  sets.LoadChannelFiles(true);
  std::filesystem::remove(dir.path() / "Data/Channels/gone.tcf");
  EXPECT_FALSE(sets.SelectEntry(1));
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(sets.entries, std::vector<std::string>{"DEFAULT"});
  EXPECT_TRUE(sets.isDefault());
}

TEST_F(ConfigIni, AFailedWriteShowsTheStoredFileAndNamesIt) {
  writeIni(std::string(kGeneral) + kBands);
  ConfigIniDocument document;
  ASSERT_TRUE(document.Load());
  int reloads = 0;
  document.addListener([&] { ++reloads; });
  platform::setWriteCallForTest([](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  });
  EXPECT_FALSE(document.StoreSection(0, "\nIdentifier$=9\n"));
  platform::setWriteCallForTest(nullptr);
  EXPECT_EQ(document.writeError(), "Can't write " + document.iniPath());
  EXPECT_EQ(document.IdentifierText(), "");  // the stored "None"
  EXPECT_GE(reloads, 1);
}

TEST_F(ConfigIni, DefaultsAreCopiedWhenTheFileIsMissing) {
  dir.write("Data/Init/config.def", scrambledLines("[General]\nIdentifier$=1\n"));
  ConfigIniDocument document;
  document.CreateFromDefaults();
  ASSERT_TRUE(document.Load());
  EXPECT_EQ(document.IdentifierText(), "ID: 1");
  writeIni("[General]\nIdentifier$=3\n");
  ASSERT_TRUE(document.SetDefaultValues());
  EXPECT_EQ(document.IdentifierText(), "ID: 1");
}

TEST_F(ConfigIni, TheCouplerStepPutsItsCouplerFirst) {
  writeIni("[General]\nCoupler&=Cable,C716 Antenna Coupler (XY Shuttle),User Connection\n");
  ConfigIniDocument document;
  ASSERT_TRUE(SelectConfigCoupler(document, "User Connection"));
  EXPECT_EQ(plainFile(ini()), "[General]\nCoupler&=User Connection,Cable,C716 Antenna Coupler (XY Shuttle)\n");
  writeIni("[General]\nIdentifier$=1\n");
  EXPECT_FALSE(SelectConfigCoupler(document, "Cable"));
}

}  // namespace
