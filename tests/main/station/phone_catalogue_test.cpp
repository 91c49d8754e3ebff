// The phone catalogue's texts and files: entry lines, the save splice, the refresh of phones.ini,
// deletes across the catalogue, mobile settings, LTE file and user database, and the regrouping of
// an ungrouped MPCUSER.DAT.
#include <gtest/gtest.h>

#include "LteLossFile.h"
#include "PhoneCatalogue.h"
#include "RunSelection.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "station_files.h"
#include "tests/support/tempdir.h"

namespace phonecattest {

namespace pc = phonecatalogue;

const std::string kCatalogue =
    "[MAKER A]\n(A1)\nPIC=A1.JPG\nTST=A.RBT\nTECH=GSM / WCDMA\n(A2)\nTST=B.RBT\nTECH=CDMA 2000\nCAR=VZ,SPRINT\n"
    "[MAKER B]\n(B1)\nTST=C.RBT\nTECH=TETRA\nCHSET=T1\n";

TEST(PhoneCatalogueText, ClassifiesTechnologies) {
  EXPECT_EQ(pc::ClassifyTechnology("CDMA 2000"), pc::TechClass::Cdma);
  EXPECT_EQ(pc::ClassifyTechnology("CDMA / LTE"), pc::TechClass::Cdma);
  EXPECT_EQ(pc::ClassifyTechnology("2000"), pc::TechClass::Other);  // "2000" must follow something
  EXPECT_EQ(pc::ClassifyTechnology("TETRA"), pc::TechClass::Tetra);
  EXPECT_EQ(pc::ClassifyTechnology("LTE"), pc::TechClass::Lte);
  EXPECT_EQ(pc::ClassifyTechnology("GSM / WCDMA"), pc::TechClass::Gsm);
}

TEST(PhoneCatalogueText, EntryLinesShortenScriptsAndCarryTheClassList) {
  pc::EntryFields fields;
  fields.pictures = {"P1.JPG", "P2.GIF"};
  fields.scripts = {"/opt/t/Data\\Scripts\\a.rbt", "/opt/t/Data/Scripts/sub/x.rbt", "/other/y.rbt"};
  fields.technology = "CDMA 2000";
  fields.textLines = {"INF$=INFO", "BLUE$=BT"};
  fields.selectedNames = "VZ,SPRINT";
  EXPECT_EQ(pc::BuildEntryText(fields, "/opt/t/Data\\Scripts"),
            "PIC=P1.JPG,P2.GIF\nTST=a.rbt,.\\sub\\x.rbt,/other/y.rbt\nTECH=CDMA 2000\nINF$=INFO\nBLUE$=BT\n"
            "CAR=VZ,SPRINT\n");
  fields.technology = "TETRA";
  EXPECT_NE(pc::BuildEntryText(fields, "").find("CHSET=VZ,SPRINT\n"), std::string::npos);
  fields.technology = "LTE";
  const std::string lte = pc::BuildEntryText(fields, "");
  EXPECT_EQ(lte.find("CAR="), std::string::npos);
  EXPECT_EQ(lte.find("CHSET="), std::string::npos);
}

TEST(PhoneCatalogueText, SpliceReplacesAddsAndAppends) {
  const std::string entry = "TST=NEW.RBT\nTECH=LTE\n";
  struct Case {
    const char* group;
    const char* subgroup;
    std::string expected;
  };
  const Case cases[] = {
      // An existing subgroup keeps its place and the subgroups after it.
      {"MAKER A", "A1",
       "[MAKER A]\n(A1)\nTST=NEW.RBT\nTECH=LTE\n(A2)\nTST=B.RBT\nTECH=CDMA 2000\nCAR=VZ,SPRINT\n"
       "[MAKER B]\n(B1)\nTST=C.RBT\nTECH=TETRA\nCHSET=T1\n"},
      // A new subgroup goes to the end of its group.
      {"MAKER A", "A3",
       "[MAKER A]\n(A1)\nPIC=A1.JPG\nTST=A.RBT\nTECH=GSM / WCDMA\n(A2)\nTST=B.RBT\nTECH=CDMA 2000\nCAR=VZ,SPRINT\n"
       "(A3)\nTST=NEW.RBT\nTECH=LTE\n[MAKER B]\n(B1)\nTST=C.RBT\nTECH=TETRA\nCHSET=T1\n"},
      // The last group's last subgroup.
      {"MAKER B", "B1",
       "[MAKER A]\n(A1)\nPIC=A1.JPG\nTST=A.RBT\nTECH=GSM / WCDMA\n(A2)\nTST=B.RBT\nTECH=CDMA 2000\nCAR=VZ,SPRINT\n"
       "[MAKER B]\n(B1)\nTST=NEW.RBT\nTECH=LTE\n"},
      // A new group goes to the end of the text; MAKER does not match MAKER A.
      {"MAKER", "M1", kCatalogue + "[MAKER]\n(M1)\nTST=NEW.RBT\nTECH=LTE\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::SpliceEntry(kCatalogue, c.group, c.subgroup, entry), c.expected) << c.subgroup;

  // An entry without key lines keeps the subgroup after it.
  EXPECT_EQ(pc::SpliceEntry("[G]\n(S1)\n(S2)\nTST=X\n", "G", "S1", "TECH=LTE\n"), "[G]\n(S1)\nTECH=LTE\n(S2)\nTST=X\n");
  // Two saves of the same entry leave the text equal.
  const std::string once = pc::SpliceEntry(kCatalogue, "MAKER A", "A2", entry);
  EXPECT_EQ(pc::SpliceEntry(once, "MAKER A", "A2", entry), once);
}

TEST(PhoneCatalogueText, RemovesGroupsAndSubgroups) {
  EXPECT_EQ(pc::RemoveGroup(kCatalogue, "MAKER A"), "[MAKER B]\n(B1)\nTST=C.RBT\nTECH=TETRA\nCHSET=T1\n");
  EXPECT_EQ(
      pc::RemoveSubgroup(kCatalogue, "MAKER A", "A1"),
      "[MAKER A]\n(A2)\nTST=B.RBT\nTECH=CDMA 2000\nCAR=VZ,SPRINT\n[MAKER B]\n(B1)\nTST=C.RBT\nTECH=TETRA\nCHSET=T1\n");
  EXPECT_EQ(pc::RemoveSubgroup(kCatalogue, "MAKER C", "A1"), kCatalogue);
  EXPECT_EQ(pc::SubgroupCount(kCatalogue, "MAKER A"), 2u);
}

TEST(PhoneCatalogueText, RefreshKeepsTheDisplayedGroupsInTheirOrder) {
  const std::string full = "[A]\n(A1)\nTST=NEW\n[B]\n(B1)\n[C]\n(C1)\n";
  EXPECT_EQ(pc::RefreshedDisplayedText("[C]\n(C1)\n[GONE]\n(X)\n[A]\n(A1)\nTST=OLD\n", full),
            "[C]\n(C1)\n[A]\n(A1)\nTST=NEW\n");
}

TEST(PhoneCatalogueText, UserDatabaseRemovals) {
  const std::string db = "{REMARKS}\n[REMARKS]\nX\n{G}\n[S1]\nA=1\n[S2]\nB=2\n{H}\n[H1]\nC=3\n";
  EXPECT_EQ(pc::RemoveUserGroup(db, "G"), "{REMARKS}\n[REMARKS]\nX\n{H}\n[H1]\nC=3\n");
  EXPECT_EQ(pc::RemoveUserModel(db, "G", "S1"), "{REMARKS}\n[REMARKS]\nX\n{G}\n[S2]\nB=2\n{H}\n[H1]\nC=3\n");
  // The only model of a block takes the block with it.
  EXPECT_EQ(pc::RemoveUserModel(db, "H", "H1"), "{REMARKS}\n[REMARKS]\nX\n{G}\n[S1]\nA=1\n[S2]\nB=2\n");
}

TEST(PhoneCatalogueText, RegroupingKeepsModelsNoGroupLists) {
  const std::string catalogue = "[G1]\n(M1)\n(M2)\n[G2]\n(M1)\n";
  const std::string db = ";HEAD\n[REMARKS]\nR\n[m1]\nA=1\n[M2]\nB=2\n[LOST]\nC=3\n";
  EXPECT_EQ(pc::GroupedUserDatabase(db, catalogue),
            ";HEAD\n[LOST]\nC=3\n{REMARKS}\n[REMARKS]\nR\n{G1}\n[M2]\nB=2\n[M1]\nA=1\n{G2}\n[M1]\nA=1\n");
  EXPECT_EQ(pc::GroupedUserDatabase("{G}\n[M]\n", catalogue), "");
}

class CatalogueFiles : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  pc::Files files = pc::StationFiles();

  void writeScrambled(const std::string& relative, const std::string& plain) {
    dir.write(relative, descrambleTextLines(plain, kDefaultDataFileKey));
  }
  std::string plain(const std::string& relative) { return stationtest::plainFile(dir.path() / relative); }
};

TEST_F(CatalogueFiles, ReadsNamesWithoutBlanksInCapitalsAndListsWithoutEmptyItems) {
  writeScrambled("Data/Init/phonesall.ini", "[ maker a ]\r\n( a1 )\nTST= x.rbt , Y.RBT ,,\n[B]\n");
  std::string text;
  ASSERT_TRUE(pc::ReadCatalogue(files.fullCatalogue, text));
  EXPECT_EQ(pc::MarkedNames(text, "[", "]"), (std::vector<std::string>{"MAKER A", "B"}));
  std::string section = pc::GroupSection(text, "MAKER A");
  EXPECT_EQ(pc::MarkedNames(section, "(", ")"), std::vector<std::string>{"A1"});
  std::string value;
  ASSERT_TRUE(pc::KeyValue(pc::SubgroupEntry(section, "A1"), "TST=", value));
  EXPECT_EQ(pc::ListItems(value), (std::vector<std::string>{"X.RBT", "Y.RBT"}));
}

TEST_F(CatalogueFiles, SaveAndRefreshReachTheRunPanel) {
  writeScrambled("Data/Init/phonesall.ini", "[maker a]\n(a1)\nTST=OLD.RBT\n[MAKER B]\n(B1)\nTST=B.RBT\n");
  writeScrambled("Data/Init/phones.ini", "[MAKER A]\n(A1)\nTST=OLD.RBT\n");
  std::string full;
  ASSERT_TRUE(pc::ReadCatalogue(files.fullCatalogue, full));
  pc::EntryFields fields;
  std::string folder;
  GetAppDirectory(folder);
  fields.scripts = {folder + "Data\\Scripts\\sub\\x.rbt"};
  fields.technology = "GSM / WCDMA";
  const std::string entry = pc::BuildEntryText(fields, folder + "Data\\Scripts");
  ASSERT_TRUE(pc::WriteCatalogue(files.fullCatalogue, pc::SpliceEntry(full, "MAKER A", "A2", entry)));
  ASSERT_TRUE(pc::RefreshDisplayedCatalogue(files));

  EXPECT_EQ(plain("Data/Init/phones.ini"),
            "[MAKER A]\n(A1)\nTST=OLD.RBT\n(A2)\nPIC=\nTST=.\\sub\\x.rbt\nTECH=GSM / WCDMA\n");
  dir.write("Data/Scripts/sub/x.rbt", "");
  RunSelection panel;
  ASSERT_TRUE(panel.LoadPhoneList(true));
  panel.SetSubgroupIndex(1);
  panel.OnSelchangeSubgroup();
  EXPECT_EQ(panel.GetSubgroup(), "A2");
  EXPECT_EQ(panel.GetScript(), "X.RBT");
  EXPECT_EQ(panel.GetTestEntry(), folder + "Data\\Scripts\\SUB\\X.RBT,MAKER A,A2,,");
}

TEST_F(CatalogueFiles, RefreshLeavesAnUnreadablePhonesIniAlone) {
  writeScrambled("Data/Init/phonesall.ini", "[A]\n(A1)\n");
  EXPECT_FALSE(pc::RefreshDisplayedCatalogue(files));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Data/Init/phones.ini"));
}

TEST_F(CatalogueFiles, DeletesReachEveryFile) {
  const std::string full = "[G]\n(S1)\nTECH=CDMA 2000\n(S2)\nTECH=CDMA 2000\n[H]\n(H1)\nTECH=CDMA 2000\n";
  writeScrambled("Data/Init/phonesall.ini", full);
  writeScrambled("Data/Init/phones.ini", "[H]\n(H1)\nTECH=CDMA 2000\n");
  dir.write("Data/Init/T790-LteCouplingLoss.ini", "[G]\n(S1)\nLTE Tx\xA7=1.0,0.0,50.0\n(S2)\n[H]\n(H1)\n");
  dir.write("Data/CPL_DB/MPCUSER.DAT", "{G}\r\n[S1]\r\nA = 1\r\n[S2]\r\n{H}\r\n[H1]\r\n");
  pc::HeldTexts texts{full, "[H]\n(H1)\nTECH=CDMA 2000\n", "[G]\n(S1)\nX=1\n(S2)\nX=2\n[H]\n(H1)\nX=3\n"};

  pc::DeleteSubgroup(files, texts, "G", "S1", pc::TechClass::Cdma);
  EXPECT_EQ(plain("Data/Init/phonesall.ini"), "[G]\n(S2)\nTECH=CDMA 2000\n[H]\n(H1)\nTECH=CDMA 2000\n");
  EXPECT_EQ(plain("Data/Init/phones.ini"), "[H]\n(H1)\nTECH=CDMA 2000\n");
  EXPECT_EQ(plain("Data/Init/mobilesettings.ini"), "[G]\n(S2)\nX=2\n[H]\n(H1)\nX=3\n");
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Init/T790-LteCouplingLoss.ini"), "[G]\r\n(S2)\r\n[H]\r\n(H1)\r\n");
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT"), "{G}\r\n[S2]\r\n{H}\r\n[H1]\r\n");

  // The last subgroup takes its group with it everywhere.
  pc::DeleteSubgroup(files, texts, "H", "H1", pc::TechClass::Cdma);
  EXPECT_EQ(plain("Data/Init/phonesall.ini"), "[G]\n(S2)\nTECH=CDMA 2000\n");
  EXPECT_EQ(plain("Data/Init/phones.ini"), "");
  EXPECT_EQ(plain("Data/Init/mobilesettings.ini"), "[G]\n(S2)\nX=2\n");
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Init/T790-LteCouplingLoss.ini"), "[G]\r\n(S2)\r\n");
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT"), "{G}\r\n[S2]\r\n");
}

TEST_F(CatalogueFiles, ATetraDeleteLeavesAMissingUserDatabaseMissing) {
  pc::HeldTexts texts{"[T]\n(T1)\nTECH=TETRA\n", "", ""};
  pc::DeleteGroup(files, texts, "T", pc::TechClass::Tetra);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Data/CPL_DB/MPTUSER.DAT"));
  EXPECT_EQ(plain("Data/Init/phonesall.ini"), "");
}

TEST_F(CatalogueFiles, RegroupingWritesABackupFirstAndRunsOnce) {
  dir.write("Data/CPL_DB/MPCUSER.DAT", "[M1]\r\nA=1\r\n[OTHER]\r\nB=2\r\n");
  ASSERT_TRUE(pc::RegroupUserDatabase(files.cdmaUserDatabase, "[G]\n(M1)\n"));
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT.bak"), "[M1]\r\nA=1\r\n[OTHER]\r\nB=2\r\n");
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT"), "[OTHER]\r\nB=2\r\n{G}\r\n[M1]\r\nA=1\r\n");
  EXPECT_FALSE(pc::RegroupUserDatabase(files.cdmaUserDatabase, "[G]\n(M1)\n"));
}

}  // namespace phonecattest
