// The rules behind the X2T editor's assignment dialogs: stored digits and the questions before a
// number is stored, the recent lists in updatesetting.ini, and the system check boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include "X2tAssign.h"
#include "settingsfiles.h"
#include "tests/support/tempdir.h"

namespace {

TEST(X2tAssign, StoredNumberAndQuestionByChoiceLengthAndN) {
  struct Case {
    std::string number;
    int choice, n;
    std::string stored;
    NumberQuestion question;
  };
  const Case cases[] = {
      {"1234567", kDigitsTac, 1, "1234567", NumberQuestion::TooShort},
      {"35693803564380", kDigitsTac, 1, "35693803", NumberQuestion::None},
      {"123", kDigitsAll, 1, "123", NumberQuestion::None},
      {"356938035643809", kDigitsAll, 1, "356938035643809", NumberQuestion::None},
      {"356938035643809", kDigitsUser, 15, "356938035643809", NumberQuestion::None},
      {"35693803564380", kDigitsUser, 15, "35693803564380", NumberQuestion::TooShort},
      {"356938035643809", kDigitsUser, 3, "356", NumberQuestion::None},
      {"", kDigitsTac, 1, "", NumberQuestion::Empty},
      {"", kDigitsAll, 1, "", NumberQuestion::Empty},
      {"", kDigitsUser, 4, "", NumberQuestion::Empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number + " choice " + std::to_string(c.choice) + " n " + std::to_string(c.n));
    EXPECT_EQ(TrimNumber(c.number, c.choice, c.n), c.stored);
    EXPECT_EQ(NumberQuestionFor(c.number, c.choice, c.n), c.question);
  }
}

TEST(X2tAssign, RecentTextKeepsNewestFirstAndCutsToItsSize) {
  std::string text;
  for (int i = 1; i <= 6; ++i)
    text = AddRecentEntry(text, "F" + std::to_string(i) + ".X2T", "/x/F" + std::to_string(i) + ".X2T",
                          kRecentFileElements);
  EXPECT_EQ(text, "F6.X2T;/x/F6.X2T;F5.X2T;/x/F5.X2T;F4.X2T;/x/F4.X2T;F3.X2T;/x/F3.X2T;F2.X2T;/x/F2.X2T");
  auto pairs = RecentPairs(text);
  ASSERT_EQ(pairs.size(), 5u);
  EXPECT_EQ(pairs.front(), (std::pair<std::string, std::string>{"F6.X2T", "/x/F6.X2T"}));

  // Removing takes the path and its title; an unknown path changes nothing.
  EXPECT_EQ(RemoveRecentEntry("A;/a;B;/b;C;/c", "/b", kRecentFileElements), "A;/a;C;/c");
  EXPECT_EQ(RemoveRecentEntry("A;/a;B;/b", "/zz", kRecentFileElements), "A;/a;B;/b");
  // A path in front without a title is removed alone.
  EXPECT_EQ(RemoveRecentEntry("/a;B;/b", "/a", kRecentFileElements), "B;/b");

  // An odd element at the end has no partner.
  EXPECT_EQ(RecentPairs("A;/a;B").size(), 1u);
  EXPECT_TRUE(RecentPairs("").empty());

  // The script lists keep ten scripts.
  std::string scripts;
  for (int i = 0; i < 12; ++i)
    scripts = AddRecentEntry(scripts, "S.rbt", "/s" + std::to_string(i), kRecentScriptElements);
  EXPECT_EQ(RecentPairs(scripts).size(), 10u);
  EXPECT_EQ(RecentPairs(scripts).front().second, "/s11");
  EXPECT_EQ(RecentPairs(scripts).back().second, "/s2");
}

TEST(X2tAssign, RecentSettingsLiveInUpdatesetting) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  std::filesystem::create_directories(dir.path() / "Data" / "Init");
  AddRecentSetting(updatesetting::kTac2Test, "A.rbt", ".\\Data\\Scripts\\A.rbt", kRecentScriptElements);
  AddRecentSetting(updatesetting::kTac2Test, "B.rbt", ".\\Data\\Scripts\\B.rbt", kRecentScriptElements);
  EXPECT_EQ(GetUpdateSetting(updatesetting::kTac2Test), "B.rbt;.\\Data\\Scripts\\B.rbt;A.rbt;.\\Data\\Scripts\\A.rbt");
  EXPECT_EQ(GetUpdateSetting(updatesetting::kTech2Test), "");
  RemoveRecentSetting(updatesetting::kTac2Test, ".\\Data\\Scripts\\B.rbt", kRecentScriptElements);
  EXPECT_EQ(GetUpdateSetting(updatesetting::kTac2Test), "A.rbt;.\\Data\\Scripts\\A.rbt");
}

TEST(X2tAssign, SystemsOfTheScopeAreCheckedByTheCombination) {
  std::vector<std::string> systems = ScopeSystems("A,B,C");
  ASSERT_EQ(systems, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(CheckedSystems(systems, "A+C"), (std::vector<bool>{true, false, true}));
  // Exact comparison: a prefix or a different case does not check a row.
  EXPECT_EQ(CheckedSystems(ScopeSystems("GSM900,GSM1800"), "GSM9+gsm1800"), (std::vector<bool>{false, false}));
  EXPECT_EQ(JoinCheckedSystems(systems, {true, true, true}), "A+B+C");
  EXPECT_EQ(JoinCheckedSystems(systems, {false, true, true}), "B+C");
  EXPECT_EQ(JoinCheckedSystems(systems, {false, false, false}), "");
  EXPECT_TRUE(ScopeSystems("").empty());
}

TEST(X2tAssign, FileTitleIsTheTextAfterTheLastSeparator) {
  EXPECT_EQ(FileTitleOf(".\\Data\\Scripts\\X.RBT"), "X.RBT");
  EXPECT_EQ(FileTitleOf("/opt/t/Y.rbt"), "Y.rbt");
  EXPECT_EQ(FileTitleOf("Z.rbt"), "Z.rbt");
}

TEST(X2tAssign, TechnologiesOfANewFileComeFromTheCatalogueOnce) {
  const std::string catalogue =
      "#B,GSM900\r\n10,20,30\r\n#F,GSM1800\r\n#B,GSM900\r\n#X,OTHER\r\n#B\r\n#F,LTE BAND 3,extra\r\n";
  EXPECT_EQ(CatalogueTechnologies(catalogue), (std::vector<std::string>{"GSM900", "GSM1800", "LTE BAND 3,extra"}));
  EXPECT_TRUE(CatalogueTechnologies("").empty());
}

}  // namespace
