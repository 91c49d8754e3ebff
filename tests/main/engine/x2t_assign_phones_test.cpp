// The phone-list choice of a MEID2TEST entry (one reader with the run panel) and the choices of the
// assign-new-TAC dialog: makers with their lists, database texts and model pictures.
#include <gtest/gtest.h>

#include <filesystem>

#include "TacAssignment.h"
#include "X2tAssignMeid.h"
#include "scrambler.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

std::string scrambledPhoneLines(const vs& lines) {
  std::string text;
  for (const std::string& line : lines) text += descrambleText(line, dataFileKey()) + "\r\n";
  return text;
}

class MeidPhones : public ::testing::Test {
 protected:
  MeidPhones() : scope_(dir_.path()) {
    dir_.write("Data/Init/phones.ini",
               scrambledPhoneLines({"[Zeta]", "(Z1)", "TST=z.rbt", "[A2]", "(Q)", "TST=q.rbt", "[a]", "(B2)",
                                    "TST=b2.rbt", "(b)", "TST = .\\X.rbt, Y.rbt , SUB\\Z.rbt", "[Empty]"}));
  }
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
};

TEST_F(MeidPhones, ListsAreThoseOfTheRunPanelAndScriptsAreStoredAsItRunsThem) {
  MeidPhoneChoice phones;
  phones.Load();
  EXPECT_EQ(phones.groups(), (vs{"A", "A2", "EMPTY", "ZETA"}));
  EXPECT_EQ(phones.subgroups(), (vs{"B", "B2"}));
  EXPECT_EQ(phones.scripts(), (vs{"X.RBT", "Y.RBT", "Z.RBT"}));
  const std::pair<int, std::string> stored[] = {
      {0, ".\\Data\\Scripts\\X.RBT"}, {1, ".\\Data\\Scripts\\Y.RBT"}, {2, "SUB\\Z.RBT"}};
  for (const auto& [index, path] : stored) {
    phones.SelectScript(index);
    EXPECT_EQ(phones.storedScript(), path) << index;
  }
  EXPECT_EQ(phones.group(), "A");
  EXPECT_EQ(phones.subgroup(), "B");
  // A group without subgroups empties the dependent lists; the entry then stores the folder alone.
  phones.SelectGroup(2);
  EXPECT_TRUE(phones.subgroups().empty());
  EXPECT_TRUE(phones.scripts().empty());
  EXPECT_EQ(phones.storedScript(), ".\\Data\\Scripts\\");
}

TEST_F(MeidPhones, AGivenEntryIsFoundByItsWholeTextIgnoringCase) {
  struct Case {
    const char *group, *subgroup, *script;
    const char *shownGroup, *shownSubgroup, *shownScript;
  } cases[] = {
      {"a", "b", ".\\Data\\Scripts\\Y.RBT", "A", "B", "Y.RBT"},
      {"A2", "q", ".\\data\\scripts\\q.rbt", "A2", "Q", "Q.RBT"},
      {"A", "B", "SUB\\Z.RBT", "A", "B", "Z.RBT"},
      // Not "A2" for "A", not "B2" for "B"; an unknown text keeps the first item.
      {"A", "B2", "", "A", "B2", "B2.RBT"},
      {"NONE", "", "", "A", "B", "X.RBT"},
      {"", "", ".\\Data\\Scripts\\OTHER.RBT", "A", "B", "X.RBT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + std::string("/") + c.subgroup + "/" + c.script);
    MeidPhoneChoice phones;
    phones.Load();
    phones.SelectGiven(c.group, c.subgroup, c.script);
    EXPECT_EQ(phones.group(), c.shownGroup);
    EXPECT_EQ(phones.subgroup(), c.shownSubgroup);
    ASSERT_GE(phones.scriptIndex(), 0);
    EXPECT_EQ(phones.scripts()[static_cast<size_t>(phones.scriptIndex())], c.shownScript);
  }
}

TEST(MeidPhoneChoice, AMissingPhoneListLeavesEveryListEmpty) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope(dir.path());
  MeidPhoneChoice phones;
  phones.Load();
  EXPECT_TRUE(phones.groups().empty());
  EXPECT_EQ(phones.group(), "");
  EXPECT_EQ(phones.storedScript(), ".\\Data\\Scripts\\");
}

TEST(TacAssignment, EveryMakerKeepsItsOwnListAndDatabase) {
  const std::string sign = "\xA7";
  struct Case {
    const char* name;
    vs makers;
    std::string lists, databases;
    std::vector<std::pair<std::string, vs>> expected;  // maker, models
    vs files;
  } cases[] = {
      {"as the module sends them",
       {"Alpha", "Beta", ""},
       "A1~A2~" + sign + "B1~" + sign,
       "ALPHA.DAT" + sign + "MPUSER.DAT" + sign,
       {{"Alpha", {"A1", "A2"}}, {"Beta", {"B1"}}},
       {"ALPHA.DAT", "MPUSER.DAT"}},
      {"an empty list in the middle",
       {"Alpha", "Empty", "Gamma"},
       "A1~" + sign + sign + "G1~G2" + sign,
       "A.DAT" + sign + "E.DAT" + sign + "G.DAT" + sign,
       {{"Alpha", {"A1"}}, {"Empty", {}}, {"Gamma", {"G1", "G2"}}},
       {"A.DAT", "E.DAT", "G.DAT"}},
      {"fewer lists than makers", {"Alpha", "Beta"}, "A1~" + sign, "A.DAT", {{"Alpha", {"A1"}}}, {"A.DAT"}},
      {"one list without a sign", {"Solo"}, "S1~S2", "", {{"Solo", {"S1", "S2"}}}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TacAssignMaker> makers = TacAssignMakers(c.makers, c.lists, c.databases);
    ASSERT_EQ(makers.size(), c.expected.size());
    for (size_t i = 0; i < makers.size(); ++i) {
      EXPECT_EQ(makers[i].name, c.expected[i].first);
      EXPECT_EQ(makers[i].models, c.expected[i].second);
      EXPECT_EQ(makers[i].database, c.files[i]);
    }
  }
}

TEST(TacAssignment, DatabasesAndModelPictures) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope(dir.path());
  const std::string record = "[X10]\nNORMALPIC = x10.jpg\n[X1]\nNORMALPIC=C:\\Pics\\x1.jpg\n[Y]\nCOMMENT=none\n";
  dir.write("Data/CPL_DB/MPUSER.DAT", record);
  dir.write("Data/CPL_DB/MAKER.DAT", scrambledPhoneLines({"[M1]", "NORMALPIC=m1 front.jpg"}));
  EXPECT_EQ(LoadAssignDatabaseText("MPUSER.DAT"), record);
  EXPECT_EQ(LoadAssignDatabaseText("maker.dat"), "[M1]\nNORMALPIC=m1 front.jpg\n");
  for (const char* refused : {"..\\MPUSER.DAT", "Data\\MPUSER.DAT", "", "MISSING.DAT"})
    EXPECT_EQ(LoadAssignDatabaseText(refused), "") << refused;

  const std::string pictures = (dir.path() / "Data/CPL_DB/Pictures").string();
  // The first occurrence decides: "X1" is first met inside "[X10]".
  EXPECT_EQ(AssignModelPicture(record, "X10"), pictures + "/X10.JPG");
  EXPECT_EQ(AssignModelPicture(record, "X1"), pictures + "/X10.JPG");
  EXPECT_EQ(AssignModelPicture(record, "[X1]"), "C:\\PICS\\X1.JPG");
  EXPECT_EQ(AssignModelPicture(record, "Y"), "");
  EXPECT_EQ(AssignModelPicture(record, " Please select a model"), "");
  // Blanks are removed before the name is taken.
  EXPECT_EQ(AssignModelPicture("[M1]\nNORMALPIC=m1 front.jpg\n", "M1"), pictures + "/M1FRONT.JPG");
}

}  // namespace
