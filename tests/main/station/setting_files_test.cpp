// Carrier and channel-setup files, the mobile settings file and the LTE coupling-loss file: what
// loads, what edits regenerate and what saves write.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "CarrierSettings.h"
#include "LteLossFile.h"
#include "MobileSettings.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "station_files.h"
#include "tests/support/tempdir.h"

namespace settingfilestest {

class SettingFiles : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  // The program folder's data folder, as a fresh installation has it.
  const bool initFolder = std::filesystem::create_directories(dir.path() / "Data/Init");

  void writeScrambled(const std::string& relative, const std::string& plain) {
    dir.write(relative, descrambleTextLines(plain, kDefaultDataFileKey));
  }
  std::string plain(const std::string& relative) { return stationtest::plainFile(dir.path() / relative); }
  std::string bytes(const std::string& relative) { return testsupport::readFile(dir.path() / relative); }
};

TEST_F(SettingFiles, CarrierHeadersAndCaseAndTheEmptyLineUntilAnEdit) {
  writeScrambled("Data/Init/carrier.ini", "[ vz ]\ncdma sid = 80\n\n[SPRINT]\nEVDO SECTOR ID$=abc,x\n[EMPTY]\n");
  CarrierSettings carriers;
  ASSERT_TRUE(carriers.Load(CarrierSettings::FilePath()));
  EXPECT_EQ(carriers.Names(), (std::vector<std::string>{"VZ", "SPRINT", "EMPTY"}));
  EXPECT_EQ(carriers.entries.rows,
            (std::vector<std::string>{"[VZ]", "0,CDMA SID,80", "[SPRINT]", "1,EVDO SECTOR ID,ABC,X", "[EMPTY]"}));
  EXPECT_EQ(carriers.entries.shown[3].value, "ABC");
  ASSERT_TRUE(carriers.Save(CarrierSettings::FilePath()));
  EXPECT_EQ(plain("Data/Init/carrier.ini"), "[VZ]\nCDMA SID=80\n\n[SPRINT]\nEVDO SECTOR ID$=ABC,X\n[EMPTY]\n");

  carriers.entries.rows[1] = "0,CDMA SID,81,-1,-1";
  carriers.entries.rebuildLines();
  ASSERT_TRUE(carriers.Save(CarrierSettings::FilePath()));
  EXPECT_EQ(plain("Data/Init/carrier.ini"), "[VZ]\nCDMA SID=81,-1,-1\n[SPRINT]\nEVDO SECTOR ID$=ABC,X\n[EMPTY]\n");
}

TEST_F(SettingFiles, NewEntriesReachTheFileWithTheirRangesOnlyAfterAnEdit) {
  CarrierSettings carriers;
  EXPECT_FALSE(carriers.Load(CarrierSettings::FilePath()));
  EXPECT_FALSE(carriers.AddEntry("a,b"));
  EXPECT_TRUE(carriers.entries.rows.empty());
  ASSERT_TRUE(carriers.AddEntry("new carrier"));
  EXPECT_EQ(carriers.Names(), std::vector<std::string>{"NEW CARRIER"});
  EXPECT_EQ(carriers.entries.shown[1].value, "US800");
  EXPECT_EQ(carriers.entries.rows[1], "3,CDMA BAND,US800,USPCS,KPCS,NMT450,AWS,IMT2000");
  ASSERT_EQ(carriers.entries.rows.size(), 14u);
  ASSERT_TRUE(carriers.Save(CarrierSettings::FilePath()));
  EXPECT_NE(plain("Data/Init/carrier.ini").find("\nEVDO SUBNET MASK=104\n"), std::string::npos);
  carriers.entries.rebuildLines();
  ASSERT_TRUE(carriers.Save(CarrierSettings::FilePath()));
  EXPECT_NE(plain("Data/Init/carrier.ini").find("\nEVDO SUBNET MASK=104,0,128\n"), std::string::npos);

  ChannelSettings channels;
  ASSERT_TRUE(channels.AddEntry("T1"));
  EXPECT_EQ(channels.entries.lines[1], "MCC=262");
  EXPECT_EQ(channels.entries.shown.back().value, "10MHZ");
}

TEST_F(SettingFiles, DeletingTheSecondOfThreeEntriesKeepsTheOthers) {
  CarrierSettings carriers;
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(carriers.AddEntry(name));
  ASSERT_TRUE(carriers.DeleteEntry(1));
  EXPECT_EQ(carriers.Names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(carriers.entries.rows.size(), 28u);
  EXPECT_EQ(carriers.entries.lines.size(), 28u);
  EXPECT_EQ(carriers.entries.lines[14], "[C]");
  EXPECT_FALSE(carriers.DeleteEntry(5));
}

TEST(CarrierNames, ADeletedNameLeavesOnlyEqualItems) {
  EXPECT_EQ(RemoveListedName("[G]\n(S)\nCAR=VZ,VZW, VZ ,X\nTST=VZ\n", "CAR=", "VZ"), "[G]\n(S)\nCAR=VZW,X\nTST=VZ\n");
}

const std::string kOldCdmaBlock = "[G]\n(M)\nEVDO POWER CLASS&=1,2,3\nCDMA TEXT$=HI\n(T)\nPOWER CLASS&=4,1,2\n";

TEST(MobileSettingsText, RepairsAnOldBlockAndLeavesTetraAlone) {
  bool changed = false;
  const std::string repaired = mobilesettings::Repaired(kOldCdmaBlock, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(repaired,
            "[G]\n(M)\nEVDO POWER CLASS US800&=3,1,2,4,5\nEVDO POWER CLASS USPCS&=2,1,3,4,5\n"
            "EVDO POWER CLASS AWS&=2,1,3,4,5\nEVDO POWER CLASS KPCS&=2,1,3,4,5\n"
            "EVDO POWER CLASS IMT2000&=2,1,3,4,5\nEVDO POWER CLASS NMT450&=1,2,3\nCDMA TEXT$=HI\n"
            "EVDO PHONE MODE&=HYBRID MODE,EVDO ONLY MODE\n"
            "CDMA REGISTRATION POPUP$=CDMA REGISTRATION POPUP TEXT HAS NOT BEEN SET FOR THIS MODEL* * *\n"
            "EVDO OPEN SESSION POPUP$=EVDO OPEN SESSION POPUP TEXT HAS NOT BEEN SET FOR THIS MODEL* * *\n"
            "EVDO CONNECT TYPE&=PAGE,FAST CONNECT\n(T)\nPOWER CLASS&=4,1,2\n");
  bool again = true;
  EXPECT_EQ(mobilesettings::Repaired(repaired, again), repaired);
  EXPECT_FALSE(again);
}

TEST(MobileSettingsText, SavesReplaceAddAndAppendBlocks) {
  const std::string text = "[G]\n(A)\nX=1\n(B)\nX=2\n[H]\n(C)\nX=3\n";
  EXPECT_EQ(mobilesettings::SavedText(text, "G", "A", {"Y=9"}), "[G]\n(A)\nY=9\n(B)\nX=2\n[H]\n(C)\nX=3\n");
  EXPECT_EQ(mobilesettings::SavedText(text, "G", "N", {"Y=9"}), "[G]\n(A)\nX=1\n(B)\nX=2\n(N)\nY=9\n[H]\n(C)\nX=3\n");
  EXPECT_EQ(mobilesettings::SavedText(text, "K", "N", {"Y=9"}), text + "[K]\n(N)\nY=9\n");
  const std::string once = mobilesettings::SavedText(text, "H", "C", {"Y=9"});
  EXPECT_EQ(mobilesettings::SavedText(once, "H", "C", {"Y=9"}), once);
}

TEST(MobileSettingsText, RegroupingKeepsUnlistedModelsInTheirOwnGroups) {
  const std::string old = "(DEFAULT)\nA=1\n(M1)\nB=2\n(TETRADEFAULT)\nC=3\n(LOST)\nD=4\n";
  EXPECT_EQ(mobilesettings::Regrouped(old, "[G1]\n(M1)\n[G2]\n(M1)\n"),
            "[DEFAULT]\n(DEFAULT)\nA=1\n[G1]\n(M1)\nB=2\n[G2]\n(M1)\nB=2\n[TETRADEFAULT]\n(TETRADEFAULT)\nC=3\n"
            "[LOST]\n(LOST)\nD=4\n");
}

// A model whose name holds a setting's field: the repair looks for the settings below the header
// only, so the block gets its own lines once and a second load neither adds a line nor rewrites.
TEST_F(SettingFiles, MobileSettingsRepairOfAModelNamedLikeASettingIsDoneOnce) {
  const std::string required =
      "EVDO POWER CLASS US800&=3,1,2,4,5\nEVDO POWER CLASS USPCS&=2,1,3,4,5\nEVDO POWER CLASS AWS&=2,1,3,4,5\n"
      "EVDO POWER CLASS KPCS&=2,1,3,4,5\nEVDO POWER CLASS IMT2000&=2,1,3,4,5\nEVDO POWER CLASS NMT450&=3,1,2,4,5\n"
      "EVDO PHONE MODE&=HYBRID MODE,EVDO ONLY MODE\n"
      "CDMA REGISTRATION POPUP$=CDMA REGISTRATION POPUP TEXT HAS NOT BEEN SET FOR THIS MODEL* * *\n"
      "EVDO OPEN SESSION POPUP$=EVDO OPEN SESSION POPUP TEXT HAS NOT BEEN SET FOR THIS MODEL* * *\n"
      "EVDO CONNECT TYPE&=PAGE,FAST CONNECT\n";
  writeScrambled("Data/Init/mobilesettings.ini",
                 "[G]\n(A)\n" + required + "(X EVDO POWER CLASS NMT450&)\nCDMA TEXT$=HI\n");
  std::string text;
  SettingRows rows;
  ASSERT_TRUE(mobilesettings::Load(mobilesettings::FilePath(), "[G]", "(X EVDO POWER CLASS NMT450&)", "", text, rows));
  EXPECT_EQ(plain("Data/Init/mobilesettings.ini"),
            "[G]\n(A)\n" + required + "(X EVDO POWER CLASS NMT450&)\nCDMA TEXT$=HI\n" + required);
  EXPECT_EQ(rows.rows.size(), 11u);
  const std::string once = bytes("Data/Init/mobilesettings.ini");
  std::filesystem::last_write_time(dir.path() / "Data/Init/mobilesettings.ini",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const auto written = std::filesystem::last_write_time(dir.path() / "Data/Init/mobilesettings.ini");
  std::string again;
  SettingRows rowsAgain;
  ASSERT_TRUE(
      mobilesettings::Load(mobilesettings::FilePath(), "[G]", "(X EVDO POWER CLASS NMT450&)", "", again, rowsAgain));
  EXPECT_EQ(bytes("Data/Init/mobilesettings.ini"), once);
  EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "Data/Init/mobilesettings.ini"), written) << "rewritten";
  EXPECT_EQ(again, text);
  EXPECT_EQ(rowsAgain.rows, rows.rows);
}

TEST_F(SettingFiles, MobileSettingsLoadRepairsRegroupsAndShowsDbm) {
  writeScrambled("Data/Init/mobilesettings.ini",
                 "(m1)\nEVDO POWER CLASS&=3,1\nCDMA MINIMUM BASE POWER\xA7=-50 dbm,-90\n");
  std::string text;
  SettingRows rows;
  ASSERT_TRUE(mobilesettings::Load(mobilesettings::FilePath(), "[g1]", "(m1)", "[G1]\n(M1)\n", text, rows));
  EXPECT_EQ(plain("Data/Init/mobilesettings.ini.bak"),
            "(m1)\nEVDO POWER CLASS&=3,1\nCDMA MINIMUM BASE POWER\xA7=-50 dbm,-90\n");
  EXPECT_EQ(plain("Data/Init/mobilesettings.ini"), text);
  EXPECT_EQ(text.rfind("[G1]\n(M1)\n", 0), 0u);
  ASSERT_EQ(rows.rows.size(), 11u);
  EXPECT_EQ(rows.rows[5], "3,EVDO POWER CLASS NMT450,3,1");
  EXPECT_EQ(rows.rows[6], "4,CDMA MINIMUM BASE POWER,-50 dBm,-90");
  EXPECT_EQ(rows.shown[6].value, "-50 dBm");
  // Saved unedited the stored line keeps "DBM"; regenerated after an edit it holds "dBm".
  ASSERT_TRUE(mobilesettings::Save(mobilesettings::FilePath(), text, "G1", "M1", rows.lines));
  EXPECT_NE(plain("Data/Init/mobilesettings.ini").find("POWER\xA7=-50 DBM,-90\n"), std::string::npos);
  rows.rebuildLines();
  ASSERT_TRUE(mobilesettings::Save(mobilesettings::FilePath(), text, "G1", "M1", rows.lines));
  EXPECT_NE(plain("Data/Init/mobilesettings.ini").find("POWER\xA7=-50 dBm,-90\n"), std::string::npos);
}

TEST_F(SettingFiles, LteRowsLoadDefaultsAndEdits) {
  dir.write("Data/Init/T790-LteCouplingLoss.ini", ltelossfile::DefaultContent());
  SettingRows rows;
  ltelossfile::Load(ltelossfile::FilePath(), "[Default]", "(default)", rows);
  EXPECT_EQ(rows.rows, (std::vector<std::string>{"4,LTE Tx,15.0,0.0,50.0", "4,LTE Rx,15.0,0.0,50.0"}));
  EXPECT_EQ(rows.shown[0].value, "15.0");

  SettingRows missing;
  ltelossfile::Load(ltelossfile::FilePath(), "[G]", "(M)", missing);
  EXPECT_TRUE(missing.lines.empty());
  EXPECT_EQ(missing.shown[1].field, "LTE Rx");
  EXPECT_EQ(missing.shown[1].value, "0.00");

  rows.rows[0] = "4,LTE Tx,12.50,0.00,50.00";
  rows.rebuildLines();
  EXPECT_EQ(rows.lines[0], "LTE Tx\xA7=12.50,0.00,50.00");
}

TEST_F(SettingFiles, LteSavesAndDeletes) {
  const std::string path = ltelossfile::FilePath();
  dir.write("Data/Init/T790-LteCouplingLoss.ini", "[DEFAULT]\n(default)\nA\xA7=1\n[G]\n(M1)\nA\xA7=2\n(M2)\nA\xA7=3\n");
  const std::vector<std::string> lines = {"A\xA7=9"};
  ASSERT_TRUE(ltelossfile::Save(path, "G", "M1", lines));
  const std::string saved = "[DEFAULT]\r\n(default)\r\nA\xA7=1\r\n[G]\r\n(M1)\r\nA\xA7=9\r\n(M2)\r\nA\xA7=3\r\n";
  EXPECT_EQ(bytes("Data/Init/T790-LteCouplingLoss.ini"), saved);
  // Saving again leaves the file as it is: the group's last line break is not doubled.
  ASSERT_TRUE(ltelossfile::Save(path, "G", "M2", {"A\xA7=3"}));
  EXPECT_EQ(bytes("Data/Init/T790-LteCouplingLoss.ini"), saved);
  ASSERT_TRUE(ltelossfile::Save(path, "DEFAULT", "new", lines));
  EXPECT_EQ(bytes("Data/Init/T790-LteCouplingLoss.ini"),
            "[DEFAULT]\r\n(default)\r\nA\xA7=1\r\n(new)\r\nA\xA7=9\r\n[G]\r\n(M1)\r\nA\xA7=9\r\n(M2)\r\nA\xA7=3\r\n");
  ASSERT_TRUE(ltelossfile::Save(path, "K", "N", {}));
  EXPECT_TRUE(bytes("Data/Init/T790-LteCouplingLoss.ini").ends_with("[K]\r\n(N)\r\n"));

  const std::string before = bytes("Data/Init/T790-LteCouplingLoss.ini");
  EXPECT_FALSE(ltelossfile::DeleteGroup(path, "NONE"));
  EXPECT_EQ(bytes("Data/Init/T790-LteCouplingLoss.ini"), before);
  ASSERT_TRUE(ltelossfile::DeleteSubgroup(path, "G", "M1"));
  ASSERT_TRUE(ltelossfile::DeleteSubgroup(path, "G", "M2"));
  ASSERT_TRUE(ltelossfile::DeleteGroup(path, "DEFAULT"));
  EXPECT_EQ(bytes("Data/Init/T790-LteCouplingLoss.ini"), "[G]\r\n[K]\r\n(N)\r\n");
}

}  // namespace settingfilestest
