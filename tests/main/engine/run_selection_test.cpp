// The run panel's choice: phones.ini fills the group, subgroup and script lists, run_combo.ini
// restores the choice, and the phone entry gives the picture, the information text and the test
// entry of the run start.
#include <gtest/gtest.h>

#include "RunSelection.h"
#include "platform/profile/profile.h"
#include "scrambler.h"
#include "tests/support/tempdir.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

// A phone list as the configuration editors store it: every line scrambled with the data-file key.
std::string scrambledLines(const vs& lines) {
  // The same descrambleText call that reads a line also makes its stored form here. The line end
  // is added after it, so CR LF stays plain in the file and still splits the lines.
  std::string text;
  for (const std::string& line : lines) text += descrambleText(line, dataFileKey()) + "\r\n";
  return text;
}

// The order, letter case and blanks are uneven on purpose: Zeta stands before Maker and X200
// before X100, while the tests expect sorted, upper-case lists with the blanks around "=" and ","
// dropped. X100 carries every kind of item, Z1 and X200 only a script.
const vs kPhones = {
    "[Zeta]",          "(Z1)",      "TST=z.rbt",    "[Maker]",
    "(X200)",          "TST=a.rbt", "(X100)",       "PIC = front.jpg , C:\\pics\\back.jpg",
    "INF$=Phone X100", "BLUE$=BT1", "CAR=Vodafone", "TST = quick.rbt , SUB\\full.rbt,.\\local\\deep.rbt",
};

class Selection : public ::testing::Test {
 protected:
  // Only writes the list and hooks up the callbacks; nothing is loaded yet, so a test can still
  // write run_combo.ini before it calls LoadPhoneList. The callbacks hold the fixture, not the
  // selection, so they stay valid when the selection is returned.
  RunSelection make(const vs& phones) {
    dir.write("Data/Init/phones.ini", scrambledLines(phones));
    RunSelection selection({(dir.path() / "Data/Init/phones.ini").string(),
                            (dir.path() / "Data/Init/run_combo.ini").string(), "S:\\Scripts", "P:\\Pictures"});
    selection.showPhone = [this](const std::string& picture, const std::string& list) {
      shown.push_back("picture|" + picture + "|" + list);
    };
    selection.showPhoneInfo = [this](const std::string& text) { shown.push_back("info|" + text); };
    return selection;
  }
  // The numbers are positions in the sorted lists, not in phones.ini: group 1 is ZETA although it
  // comes first in the file.
  void writeCombo(int group, int subgroup, int script) {
    dir.write("Data/Init/run_combo.ini", "[MANUFACTOR]\nCOMBOSETTING= " + std::to_string(group) +
                                             "\n[MODEL]\nCOMBOSETTING= " + std::to_string(subgroup) +
                                             "\n[TEST]\nCOMBOSETTING= " + std::to_string(script));
  }

  testsupport::TempDir dir;
  // Declared after dir because it takes dir's path, and so it also ends before the folder is
  // removed. The static stopNeedsQuestion gets no path and depends on this scope to find its
  // settings file.
  testsupport::ProgramFolderScope scope{dir.path()};
  // Both callbacks write here, so the order of the calls can be checked as well as their text.
  vs shown;
};

TEST_F(Selection, ThePhoneListFillsTheChoicesAndTheTestEntry) {
  RunSelection selection = make(kPhones);
  EXPECT_TRUE(selection.LoadPhoneList(false));
  EXPECT_EQ(selection.groups(), (vs{"MAKER", "ZETA"}));
  EXPECT_EQ(selection.subgroups(), (vs{"X100", "X200"}));
  EXPECT_EQ(selection.scripts(), (vs{"QUICK.RBT", "FULL.RBT", "DEEP.RBT"}));
  EXPECT_EQ(selection.GetScriptIndex(), 0);
  EXPECT_TRUE(selection.runEnabled());
  // The fields are script path, group, subgroup, then the BLUE$ and CAR values.
  EXPECT_EQ(selection.GetTestEntry(), "S:\\Scripts\\QUICK.RBT,MAKER,X100,BT1,VODAFONE");
  // The first picture is shown and the whole list goes with it. The bare front.jpg gets the
  // picture folder, while the name with its own path keeps it.
  EXPECT_EQ(shown,
            (vs{"picture|P:\\Pictures\\FRONT.JPG|P:\\Pictures\\FRONT.JPG,C:\\PICS\\BACK.JPG", "info|PHONE X100"}));

  // Without the information update only the picture is shown.
  shown.clear();
  selection.LoadPhoneEntry(true);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(Selection, ScriptPathsByTheirItem) {
  const std::pair<int, const char*> cases[] = {
      {0, "S:\\Scripts\\QUICK.RBT"},        // a bare name is taken from the script folder
      {1, "SUB\\FULL.RBT"},                 // a name with a folder part is used as it stands
      {2, "S:\\Scripts\\LOCAL\\DEEP.RBT"},  // ".\" is taken from the script folder
  };
  RunSelection selection = make(kPhones);
  selection.LoadPhoneList(false);
  for (const auto& [index, path] : cases) {
    selection.SetScriptIndex(index);
    EXPECT_TRUE(selection.LoadPhoneEntry(false));
    EXPECT_EQ(selection.scriptPath(), path);
    EXPECT_EQ(selection.GetTestEntry(), std::string(path) + ",MAKER,X100,BT1,VODAFONE");
  }
}

TEST_F(Selection, ANameWithoutItsItemClearsTheChoice) {
  RunSelection selection = make(kPhones);
  selection.LoadPhoneList(false);
  // Makes sure there was an entry to lose, so that the empty values below come from the clearing.
  ASSERT_FALSE(selection.GetTestEntry().empty());
  selection.SetScriptIndex(7);  // nothing selected: no item carries the name
  EXPECT_FALSE(selection.LoadPhoneEntry(false));
  EXPECT_EQ(selection.scriptPath(), "");
  EXPECT_EQ(selection.GetTestEntry(), "");
  EXPECT_FALSE(selection.runEnabled());
}

TEST_F(Selection, SelectionHandlersRefillTheLists) {
  RunSelection selection = make(kPhones);
  selection.LoadPhoneList(false);
  selection.SetGroupIndex(1);
  selection.OnSelchangeGroup();
  EXPECT_EQ(selection.subgroups(), vs{"Z1"});
  EXPECT_EQ(selection.scripts(), vs{"Z.RBT"});
  // Z1 has neither BLUE$ nor CAR; their fields stay empty but keep their commas, so the entry
  // still has five fields.
  EXPECT_EQ(selection.GetTestEntry(), "S:\\Scripts\\Z.RBT,ZETA,Z1,,");
  // An entry without pictures and text shows the default picture and an empty text.
  EXPECT_EQ(shown.back(), "info|");
  EXPECT_EQ(shown[shown.size() - 2], "picture||");
}

TEST_F(Selection, AGroupWithoutEntriesDisablesTheRun) {
  // The TST line comes before any "(name)" line, so there is no subgroup to hold it. The group is
  // listed all the same.
  RunSelection selection = make({"[Empty]", "TST=x.rbt"});
  EXPECT_FALSE(selection.LoadPhoneList(false));
  EXPECT_EQ(selection.groups(), vs{"EMPTY"});
  EXPECT_TRUE(selection.subgroups().empty());
  EXPECT_TRUE(selection.scripts().empty());
  EXPECT_FALSE(selection.runEnabled());
  EXPECT_EQ(selection.GetTestEntry(), "");
  // The callbacks still run, with empty texts, so the picture and text of an earlier phone don't
  // stay on show.
  EXPECT_EQ(shown, (vs{"picture||", "info|"}));
}

TEST_F(Selection, TheStoredChoiceIsRestored) {
  struct Case {
    int group, subgroup, script;
    const char* entry;
  };
  // The last row would be ZETA by its group 1, but the -1 in the subgroup sends the group and the
  // script back to 0 as well, which gives MAKER, X100 and QUICK.RBT.
  const Case cases[] = {
      {1, 0, 0, "S:\\Scripts\\Z.RBT,ZETA,Z1,,"},
      {0, 0, 1, "SUB\\FULL.RBT,MAKER,X100,BT1,VODAFONE"},
      {0, 1, 0, "S:\\Scripts\\A.RBT,MAKER,X200,,"},
      // A negative index selects the first entry of every list.
      {1, -1, 1, "S:\\Scripts\\QUICK.RBT,MAKER,X100,BT1,VODAFONE"},
  };
  for (const Case& c : cases) {
    RunSelection selection = make(kPhones);
    // Written after the selection is made and before the load, since the load is what reads the
    // stored choice.
    writeCombo(c.group, c.subgroup, c.script);
    selection.LoadPhoneList(false);
    EXPECT_EQ(selection.GetTestEntry(), c.entry) << c.group << c.subgroup << c.script;
  }
}

TEST_F(Selection, ResetWritesTheDefaultChoice) {
  RunSelection selection = make(kPhones);
  // Starts from ZETA, so that MAKER at the end can't be the stored choice left as it was.
  writeCombo(1, 0, 0);
  selection.ResetComboSettings();
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Init/run_combo.ini"),
            "[MANUFACTOR]\r\nCOMBOSETTING= 0\r\n[MODEL]\r\nCOMBOSETTING= 0\r\n[TEST]\r\nCOMBOSETTING= 0");
  // No LoadPhoneList call comes before this, so the reset itself has filled the lists and chosen
  // the first group.
  EXPECT_EQ(selection.GetGroup(), "MAKER");
}

TEST_F(Selection, AnUnreadablePhoneListKeepsTheChoice) {
  RunSelection selection = make(kPhones);
  selection.LoadPhoneList(false);
  // The first load has filled the lists; the second finds no file, returns false and must leave
  // them as they are.
  std::filesystem::remove(dir.path() / "Data/Init/phones.ini");
  EXPECT_FALSE(selection.LoadPhoneList(false));
  EXPECT_EQ(selection.groups(), (vs{"MAKER", "ZETA"}));
}

TEST_F(Selection, TheStopQuestionUnlessRemembered) {
  // The file exists but has no UserbreakQuery section, and a missing value means that the question
  // is asked.
  const std::string settings = dir.write("Data/Init/updatesetting.ini", "[Section2]\n").string();
  EXPECT_TRUE(RunSelection::stopNeedsQuestion());
  // Each write is followed by a new call without any reload, so the setting has to be read from
  // the file at every call.
  platform::writeProfileString("UserbreakQuery", "Remember", "1", settings);
  EXPECT_FALSE(RunSelection::stopNeedsQuestion());
  platform::writeProfileString("UserbreakQuery", "Remember", "0", settings);
  EXPECT_TRUE(RunSelection::stopNeedsQuestion());
}

}  // namespace
}  // namespace enginetest
