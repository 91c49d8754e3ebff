// The Test Script Editor tab: inserting, editing, reordering and disabling steps, loading with the
// conversion to the current command standard and Compile and Save with the step-order check, on a
// program folder of the test's own; step editors answer from a table, boxes and pickers from queues.
#include "editor/tabtesteditor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>

#include "common/boxservice.h"
#include "controls/tooltiplistctrl.h"
#include "editor/steplistctrl.h"
#include "frame/tabpages.h"
#include "main/editing/scriptfiles.h"
#include "main/engine/ScriptParser.h"
#include "platform/waits/waits.h"
#include "protectedscrambler.h"
#include "scrambler.h"
#include "tests/main/editing/scripted_editor.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"
#include "tests/main/ui/findcontrol.h"

namespace {

namespace fs = std::filesystem;
using editingtest::ScriptedStepEditor;
using testsupport::readFile;

// Turns readable lines into what the editor's data files hold. descrambleText is called on plain
// text here, and the tab later shows these words readable again, so the one transform serves both
// directions. Lines are transformed one at a time and the CRLF is added after, in clear, so that
// the line breaks can still be found.
std::string scrambled(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += descrambleText(line, kDefaultDataFileKey) + "\r\n";
  return out;
}

// A program folder with the editor's data files.
struct EditorStation : ::testing::Test {
  // Declaration order matters: the scope is built from dir's path and boxScope from boxes, and
  // destruction in reverse takes both scopes down before the folder and the recorder go.
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  RecordingBoxService boxes;
  BoxServiceScope boxScope{boxes};
  ScriptedStepEditor editor;
  // Read before the constructor body shortens the waits to a thousandth, so that the destructor
  // can put the earlier scale back for the tests that follow in the same process.
  double savedScale = platform::waitScale();

  EditorStation() {
    platform::setWaitScale(0.001);
    // Two categories become two tabs. Only the first and third [GSM] words carry a Desc, and the
    // third one's 80 characters are there to overrun the tool tip.
    dir.write("Data/Init/T610-systems.ini",
              scrambled({"[GSM]", "#GSM_TYPE", "Desc=Selects the GSM band", "Edit=Band:", "#CALL_BY_BS", "Param=120",
                         "#TX_POWER", "Param=62", "Desc=" + std::string(80, 'p'), "[Common]", "#WAIT", "Param=1000",
                         "#SMS_SEND", "Param=1"}));
    dir.write("Data/Init/T680-systems.ini", scrambled({"[Device]", "#SEND_CMD", "Param=AT"}));
    // Conversion rules used by the load test: the first gives GSM_TYPE a further field, so
    // "GSM_TYPE,900" becomes "GSM_TYPE,900,0"; the second renames a word and keeps its value, so
    // "OLD_WAIT,5" becomes "WAIT,5".
    dir.write("Data/Init/commands.ini", scrambled({"GSM_TYPE,?,-,0", "$OLD_WAIT;WAIT,?"}));
    std::string errors = "unused\n";
    for (int i = 1; i <= 36; ++i) errors += "Error text " + std::to_string(i) + "\n";
    dir.write("Data/Init/Checkerroreng.ini", errors);
    fs::create_directories(dir.path() / "Data/Scripts");
  }
  ~EditorStation() override { platform::setWaitScale(savedScale); }

  std::string scripts(const std::string& name) const { return (dir.path() / "Data/Scripts" / name).string(); }
};

using uitest::control;

// The tab under test with its two lists at hand. The pointers are looked up in page and owned by
// it, so page has to stay the first member.
struct Tab {
  CTabTestEditor page;
  CToolTipListCtrl* commands = control<CToolTipListCtrl>(&page, 1056);
  StepListCtrl* steps = control<StepListCtrl>(&page, 1057);

  // Takes the step editors to use: the fixture's scripted ones, which outlive the tab, or nullptr
  // for the program's own dialogs.
  explicit Tab(editing::StepEditorDialogs* dialogs) {
    page.setStepEditorDialogs(dialogs);
    page.show();
  }
  void click(int id) { control<QPushButton>(&page, id)->click(); }
  void selectStep(int row) {
    // Row -1 addresses all rows. The list allows several selected steps, so without this clearing
    // an earlier selection would stay and the next button would act on it too.
    steps->SetItemState(-1, 0, ListControl::LVIS_SELECTED);
    steps->SetItemState(row, ListControl::LVIS_SELECTED, ListControl::LVIS_SELECTED);
  }
  void doubleClickStep(int row) {
    // The event goes to the viewport and not to the list, since the item's rectangle is taken in
    // viewport coordinates.
    QTest::mouseDClick(steps->viewport(), Qt::LeftButton, {}, steps->GetItemRect(row).center());
  }
  // The label shows the script's file name, with " * " in front once the steps differ from the
  // file. The cast is needed because control() takes a non-const parent.
  QString name() const { return control<QLabel>(const_cast<CTabTestEditor*>(&page), 1246)->text(); }
};

TEST_F(EditorStation, CatalogueOfTheEquipment) {
  Tab tab(&editor);
  auto* tabs = control<QTabBar>(&tab.page, 1120);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "Common");
  ASSERT_EQ(tab.commands->GetItemCount(), 3);
  EXPECT_EQ(tab.commands->GetItemText(2, 0), "TX_POWER");
  // The 80-character description is cut to 77 characters plus three dots, which makes 80 again.
  EXPECT_EQ(tab.commands->GetCellToolTip(2, 0), QString(77, QLatin1Char('p')) + "...");
  EXPECT_EQ(tab.commands->GetCellToolTip(1, 0), "");
  tabs->setCurrentIndex(1);
  EXPECT_EQ(tab.commands->GetItemText(0, 0), "WAIT");

  auto* equipment = control<QComboBox>(&tab.page, 2137);
  ASSERT_EQ(equipment->count(), 10);
  EXPECT_EQ(equipment->currentText(), "T610");
  equipment->setCurrentIndex(9);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the signal
  // is sent by hand for the tab to load the other equipment.
  emit equipment->activated(9);
  EXPECT_EQ(tabs->tabText(0), "Device");
  EXPECT_EQ(tab.commands->GetItemText(0, 0), "SEND_CMD");
  equipment->setCurrentIndex(1);  // no T620 file here: no command to offer
  emit equipment->activated(1);
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_EQ(tab.commands->GetItemCount(), 0);
  // Equipment without a systems file empties the tabs and the command list without any message.
  EXPECT_TRUE(boxes.boxes.empty());
}

// The program folder's systems files as the build stages them: every equipment of the list shows
// the categories and command words of its shipped file, readable; the T685 has none to show.
struct StagedSystemsFiles : EditorStation {
  // Runs after the base constructor has written its own T610 and T680 files, which is why the copy
  // has to be allowed to overwrite.
  StagedSystemsFiles() {
    for (const auto& entry : fs::directory_iterator(fs::path(STAGE_DIR) / "Data/Init")) {
      const std::string name = entry.path().filename().string();
      // The suffix is 12 characters long. Asking for more than 12 demands a name in front of it
      // and keeps the substr start from wrapping round on shorter names.
      if (name.size() > 12 && name.substr(name.size() - 12) == "-systems.ini")
        fs::copy_file(entry.path(), dir.path() / "Data/Init" / name, fs::copy_options::overwrite_existing);
    }
  }
};

TEST_F(StagedSystemsFiles, EveryEquipmentShowsTheTabsAndWordsOfItsFile) {
  Tab tab(&editor);
  auto* tabs = control<QTabBar>(&tab.page, 1120);
  auto* equipment = control<QComboBox>(&tab.page, 2137);
  ASSERT_EQ(equipment->count(), 10);
  int withCommands = 0;
  for (int entry = 0; entry < equipment->count(); ++entry) {
    equipment->setCurrentIndex(entry);
    emit equipment->activated(entry);
    const std::string name = equipment->itemText(entry).toStdString();
    SCOPED_TRACE(name);
    // The expected words come from DIST_DIR while the tab reads the copies taken from STAGE_DIR,
    // so a file altered or left out by staging shows up as a difference.
    const fs::path shipped = fs::path(DIST_DIR) / "Data/Init" / editing::systemsFileForEquipment(name);
    if (!fs::exists(shipped)) {
      EXPECT_EQ(name, "T685");
      EXPECT_EQ(tabs->count(), 0);
      EXPECT_EQ(tab.commands->GetItemCount(), 0);
      continue;
    }
    const auto categories = editing::parseSystemsText(readFile(shipped));
    ASSERT_EQ(tabs->count(), static_cast<int>(categories.size()));
    for (size_t c = 0; c < categories.size(); ++c) {
      EXPECT_EQ(tabs->tabText(static_cast<int>(c)).toStdString(), categories[c].name);
      tabs->setCurrentIndex(static_cast<int>(c));
      const auto rows = editing::commandRows(categories[c]);
      // A category without rows would match an empty command list and prove nothing, so it fails
      // here.
      ASSERT_FALSE(rows.empty()) << categories[c].name;
      ASSERT_EQ(tab.commands->GetItemCount(), static_cast<int>(rows.size())) << categories[c].name;
      for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(tab.commands->GetItemText(static_cast<int>(r), 0).toStdString(), rows[r].name);
    }
    ++withCommands;
  }
  // Nine compared plus the T685 make the ten entries; the count keeps the branch for an absent
  // file from passing over other equipment.
  EXPECT_EQ(withCommands, 9);
  // The T790's own words are offered like any other equipment's.
  equipment->setCurrentIndex(equipment->findText("T790"));
  emit equipment->activated(equipment->currentIndex());
  tabs->setCurrentIndex(2);
  EXPECT_EQ(tabs->tabText(2), "LTE Cell");
  EXPECT_EQ(tab.commands->GetItemText(0, 0), "T790_LTE_TYPE");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(EditorStation, InsertEditAndSaveThePlainAndProtectedScript) {
  // A comma in front marks a disabled step. Such a step stays in the list, in green, and is saved
  // with its comma.
  dir.write("Data/Scripts/start.rbt", ",CALL_BY_BS\r\nTX_POWER,62\r\n");
  Tab tab(&editor);
  tab.page.LoadScriptFile(QString::fromStdString(scripts("start.rbt")));
  ASSERT_EQ(tab.steps->GetItemCount(), 2);
  EXPECT_EQ(tab.steps->cellTextColor(0, 0), QColor(0, 102, 0));

  tab.commands->SetItemState(0, ListControl::LVIS_SELECTED, ListControl::LVIS_SELECTED);  // GSM_TYPE
  tab.selectStep(1);
  tab.click(1121);
  // The command goes in below the selected step, and without a value, since GSM_TYPE has no Param
  // line in the systems file.
  EXPECT_EQ(tab.page.stepRows(), (std::vector<std::string>{",CALL_BY_BS", "TX_POWER,62", "GSM_TYPE"}));
  // Each click moves the selected step up by one row. Two clicks bring it from row 2 to row 0,
  // which works only because the inserted step is selected and the selection moves with it.
  tab.click(1122);
  tab.click(1122);
  ASSERT_EQ(tab.steps->GetNextItem(-1, ListControl::LVNI_SELECTED), 0);

  // Answers are queued before the double click, because the editor is opened and answered inside
  // that call.
  editor.stepAnswers.push_back(ScriptedStepEditor::pick("900"));
  tab.doubleClickStep(0);
  ASSERT_EQ(editor.stepForms.size(), 1u);
  EXPECT_EQ(editor.stepForms[0].description, "Selects the GSM band");
  EXPECT_EQ(editor.stepForms[0].valueLabel, "Band:");
  EXPECT_EQ(editor.stepForms[0].currentChoice, "NONE");
  const std::vector<std::string> rows = {"GSM_TYPE,900", ",CALL_BY_BS", "TX_POWER,62"};
  ASSERT_EQ(tab.page.stepRows(), rows);

  control<QCheckBox>(&tab.page, 2138)->setChecked(true);
  // Picked with a capital X: the script is saved under the lower-case name, and the label and the
  // title follow it.
  boxes.fileAnswers.push_back(QString::fromStdString(scripts("X.rbt")));
  boxes.answers.push_back(win::IDYES);  // save despite the step-order error
  tab.click(1026);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Error text 2.   \nSave test script anyway?");
  EXPECT_EQ(boxes.boxes[0].caption, "T55X Talvir");
  ASSERT_EQ(boxes.fileRequests.size(), 1u);
  EXPECT_EQ(boxes.fileRequests[0].title, "Save Test Script as...");
  EXPECT_EQ(boxes.fileRequests[0].startFile, "start.rbt");
  // CRLF stands between the steps only, with none after the last, although the loaded file ended
  // in one.
  EXPECT_EQ(readFile(scripts("x.rbt")), "GSM_TYPE,900\r\n,CALL_BY_BS\r\nTX_POWER,62");
  EXPECT_EQ(tab.name(), "x.rbt");
  EXPECT_EQ(tab.page.fileTitle(), "x.rbt");
  // Tells the two spellings apart only on a file system that distinguishes case.
  EXPECT_FALSE(fs::exists(scripts("X.rbt")));

  // The protected twin: the header, then the lines scrambled with the steps 4, 5 and 6.
  std::string text = "GSM_TYPE,900\n,CALL_BY_BS\nTX_POWER,62";
  // Scrambled in place with bare '\n' between the steps. The carriage returns are added
  // afterwards, so they take no part in the scrambling.
  ScrambleProtectedScript(text.data());
  std::string expected = "PROTECTED VOSKA FILE\r\n";
  for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(readFile(scripts("x.rbe")), expected);
  ScriptStepMap steps;
  ASSERT_EQ(ScriptParser(scripts("x.rbe")).ParseScript(steps), 1);
  // One entry more than the script's three lines, which are found under 1 to 3. The disabled step
  // is kept as USER_COMMENT, so the steps after it keep their numbers.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[1].command, "GSM_TYPE");
  EXPECT_EQ(steps[1].parameters, std::vector<std::string>{"900"});
  EXPECT_EQ(steps[2].command, "USER_COMMENT");
  EXPECT_EQ(steps[3].command, "TX_POWER");
}

TEST_F(EditorStation, StepOrderNoSavesNothingAndCdmaScriptsAreNotChecked) {
  Tab tab(&editor);
  dir.write("Data/Scripts/a.rbt", "CALL_BY_BS\r\nWAIT,5");
  tab.page.LoadScriptFile(QString::fromStdString(scripts("a.rbt")));
  // No at the step-order question ends the save before a file name is asked for.
  boxes.answers.push_back(win::IDNO);
  tab.click(1026);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Error text 1.   \nSave test script anyway?");
  EXPECT_TRUE(boxes.fileRequests.empty());
  EXPECT_EQ(tab.steps->GetStyle() & ListControl::LVS_SINGLESEL, 0u);

  // The leading CALL_BY_BS that raised error 1 above passes here, because a CDMA command in the
  // script, even in lower case, turns the order check off.
  dir.write("Data/Scripts/b.rbt", "CALL_BY_BS\r\ncdma_call_by_ms");
  tab.page.LoadScriptFile(QString::fromStdString(scripts("b.rbt")));
  boxes.boxes.clear();
  boxes.fileAnswers.push_back(QString::fromStdString(scripts("b2.rbt")));
  tab.click(1026);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(readFile(scripts("b2.rbt")), "CALL_BY_BS\r\ncdma_call_by_ms");
  // Without the check box 2138 no protected twin is written.
  EXPECT_FALSE(fs::exists(scripts("b2.rbe")));
}

// Scripts are Windows-1252 bytes: a degree sign or a micro sign comes back out unchanged.
TEST_F(EditorStation, ScriptBytesSurviveLoadAndSave) {
  Tab tab(&editor);
  // The literal is split after \xB0 because the C that follows is a hex digit and would be read as
  // part of the escape; the s after \xB5 is not. The CDMA step keeps the order check, and so its
  // box, out of this save.
  const std::string script = "CALL_BY_BS\r\ncdma_call_by_ms\r\n,MESSAGE,25\xB0" "C \xB5s";
  dir.write("Data/Scripts/c.rbt", script);
  tab.page.LoadScriptFile(QString::fromStdString(scripts("c.rbt")));
  ASSERT_EQ(tab.page.stepRows().size(), 3u);
  EXPECT_EQ(tab.page.stepRows()[2], ",MESSAGE,25\xB0" "C \xB5s");
  boxes.fileAnswers.push_back(QString::fromStdString(scripts("c2.rbt")));
  tab.click(1026);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(readFile(scripts("c2.rbt")), script);
}

// A script saved, plain and protected, under a name as long as a folder takes (255 bytes).
TEST_F(EditorStation, AScriptOfTheLongestNameAFolderTakesIsSaved) {
  Tab tab(&editor);
  dir.write("Data/Scripts/w.rbt", "WAIT,5");
  tab.page.LoadScriptFile(QString::fromStdString(scripts("w.rbt")));
  control<QCheckBox>(&tab.page, 2138)->setChecked(true);
  // 251 characters plus the four of ".rbt" or ".rbe" make exactly 255, so a save that went through
  // a longer temporary name in the same folder would fail here.
  const std::string name(251, 's');
  boxes.fileAnswers.push_back(QString::fromStdString(scripts(name + ".rbt")));
  tab.click(1026);
  // The message is evaluated only when the expectation fails, and then there is a first box to
  // read.
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text.toStdString();
  EXPECT_EQ(readFile(scripts(name + ".rbt")), "WAIT,5");
  EXPECT_TRUE(fs::exists(scripts(name + ".rbe")));
}

TEST_F(EditorStation, MissingErrorTextsStillCheck) {
  fs::remove(dir.path() / "Data/Init/Checkerroreng.ini");
  Tab tab(&editor);
  dir.write("Data/Scripts/a.rbt", "CALL_BY_BS");
  tab.page.LoadScriptFile(QString::fromStdString(scripts("a.rbt")));
  // One answer for the box about the missing file, one for the step-order question, whose text
  // falls back to "Step order error" and the number.
  boxes.answers = {win::IDOK, win::IDNO};
  tab.click(1026);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, "Cannot find ErrorFile");
  EXPECT_EQ(boxes.boxes[0].style, win::MB_ICONSTOP);
  EXPECT_EQ(boxes.boxes[1].text, "Step order error 1.   \nSave test script anyway?");
}

TEST_F(EditorStation, SaveCases) {
  Tab tab(&editor);
  // An empty list writes nothing and clears the name.
  dir.write("Data/Scripts/e.rbt", "");
  tab.page.LoadScriptFile(QString::fromStdString(scripts("e.rbt")));
  EXPECT_EQ(tab.name(), "e.rbt");
  tab.click(1026);
  EXPECT_EQ(tab.name(), "");
  EXPECT_TRUE(boxes.fileRequests.empty());

  // An existing script and No: both files stay.
  dir.write("Data/Scripts/old.rbt", "OLD");
  dir.write("Data/Scripts/old.rbe", "OLDE");
  dir.write("Data/Scripts/w.rbt", "WAIT,5");
  tab.page.LoadScriptFile(QString::fromStdString(scripts("w.rbt")));
  control<QCheckBox>(&tab.page, 2138)->setChecked(true);
  // No file answer is queued, which the picker takes as Cancel.
  tab.click(1125);  // the load dialog is cancelled: nothing changes
  EXPECT_EQ(tab.page.stepRows(), std::vector<std::string>{"WAIT,5"});
  tab.selectStep(0);
  // F7 disables the selected step: the comma goes in front and the name gets the modified mark.
  QTest::keyClick(tab.steps, Qt::Key_F7);
  EXPECT_EQ(tab.page.stepRows(), std::vector<std::string>{",WAIT,5"});
  EXPECT_EQ(tab.name(), " * w.rbt");
  boxes.fileAnswers.push_back(QString::fromStdString(scripts("old.rbt")));
  boxes.answers.push_back(win::IDNO);
  tab.click(1026);
  EXPECT_EQ(boxes.boxes.back().text, "File already exists. Overwrite it?   ");
  EXPECT_EQ(readFile(scripts("old.rbt")), "OLD");
  EXPECT_EQ(readFile(scripts("old.rbe")), "OLDE");
  EXPECT_EQ(tab.name(), " * w.rbt");

  // A folder that cannot take the files: a stop box naming the file, the mark stays.
  dir.write("Data/Scripts/notafolder", "");
  // "notafolder" is an ordinary file, so nothing can be created beneath it whatever rights the
  // test runs with. The box names y.rbe, not the picked y.rbt, since the protected twin is being
  // saved as well.
  boxes.fileAnswers.push_back(QString::fromStdString(scripts("notafolder/y.rbt")));
  tab.click(1026);
  EXPECT_EQ(boxes.boxes.back().text,
            "The file " + QString::fromStdString(scripts("notafolder/y.rbe")) + " cannot be written.    ");
  EXPECT_EQ(boxes.boxes.back().style, win::MB_ICONSTOP);
  EXPECT_EQ(tab.name(), " * w.rbt");

  // A step the run would read as two steps is refused before anything is asked.
  dir.write("Data/Scripts/long.rbt", "WAIT,5\r\nREM," + std::string(2044, 'x'));
  // The second step is "REM," with 2044 characters, 2048 in all and so one over the limit of 2047.
  tab.page.LoadScriptFile(QString::fromStdString(scripts("long.rbt")));
  // Counted before the click, to show that the refusal comes before the file picker.
  const size_t requests = boxes.fileRequests.size();
  tab.click(1026);
  EXPECT_EQ(boxes.boxes.back().text, "Step 2 is longer than 2047 characters and cannot be saved.    ");
  EXPECT_EQ(boxes.fileRequests.size(), requests);
}

TEST_F(EditorStation, LoadConvertsOldStepsAfterOneQuestion) {
  dir.write("Data/Scripts/old.rbt", "GSM_TYPE,900\r\nGSM_TYPE,850\r\nOLD_WAIT,5\r\nTX_POWER,1\r\n");
  Tab tab(&editor);
  // A single answer is enough: three of the four steps are old, but the question is put once for
  // the whole script.
  boxes.answers.push_back(win::IDYES);
  boxes.fileAnswers.push_back(QString::fromStdString(scripts("old.rbt")));
  tab.click(1125);
  ASSERT_EQ(boxes.fileRequests.size(), 1u);
  EXPECT_EQ(boxes.fileRequests[0].title, "Load Test Script...");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Convert script into new standard?       ");
  EXPECT_EQ(tab.page.stepRows(),
            (std::vector<std::string>{"GSM_TYPE,900,0", "GSM_TYPE,850,0", "WAIT,5", "TX_POWER,1"}));
  EXPECT_EQ(tab.name(), "old.rbt");
  EXPECT_EQ(tab.page.scriptPath(), QString::fromStdString(scripts("old.rbt")));

  // The same file loads with its old steps again, so the conversion above changed only the list
  // and not the file. No leaves the steps as they are.
  boxes.answers.push_back(win::IDNO);
  tab.page.LoadScriptFile(QString::fromStdString(scripts("old.rbt")));
  EXPECT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(tab.page.stepRows(),
            (std::vector<std::string>{"GSM_TYPE,900", "GSM_TYPE,850", "OLD_WAIT,5", "TX_POWER,1"}));

  boxes.fileAnswers.push_back(QString::fromStdString(scripts("missing.rbt")));
  tab.click(1125);
  EXPECT_EQ(boxes.boxes.back().text, "The system cannot find missing.rbt    ");
  EXPECT_EQ(boxes.boxes.back().style, win::MB_ICONSTOP);
  // A failed load does not keep the previous script: both the steps and the title are emptied.
  EXPECT_EQ(tab.page.stepRows(), std::vector<std::string>{});
  EXPECT_EQ(tab.page.fileTitle(), "");
}

TEST_F(EditorStation, DropDisableDeleteAndTheModifiedMark) {
  dir.write("Data/Scripts/s.rbt", "WAIT,1\r\nWAIT,2");
  Tab tab(&editor);
  tab.page.LoadScriptFile(QString::fromStdString(scripts("s.rbt")));
  // The two indices a mouse drag would set are given directly. The drop index is the row the new
  // step takes, so 1 puts it between the two WAIT steps, with the command's Param as its value.
  tab.page.m_nDragIndex = 1;  // CALL_BY_BS
  tab.page.m_nDropIndex = 1;
  tab.page.DropCommandOnList(tab.commands, tab.steps);
  EXPECT_EQ(tab.page.stepRows(), (std::vector<std::string>{"WAIT,1", "CALL_BY_BS,120", "WAIT,2"}));
  EXPECT_EQ(tab.name(), " * s.rbt");
  // With no row under the drop, the step is added at the end.
  tab.page.m_nDropIndex = -1;
  tab.page.DropCommandOnList(tab.commands, tab.steps);
  EXPECT_EQ(tab.page.stepRows().back(), "CALL_BY_BS,120");

  // With the mouse: from the command list onto the first step; over the command list itself the drop
  // is not allowed.
  tab.page.OnBegindragCommandList(0);  // GSM_TYPE
  EXPECT_TRUE(tab.page.m_bDragging);
  tab.page.OnDragMouseMove(tab.commands->viewport()->mapToGlobal(tab.commands->GetItemRect(1).center()));
  EXPECT_EQ(tab.page.m_nDropIndex, -1);
  const QPoint overFirstStep = tab.steps->viewport()->mapToGlobal(tab.steps->GetItemRect(0).center());
  tab.page.OnDragMouseMove(overFirstStep);
  EXPECT_EQ(tab.page.m_nDropIndex, 0);
  EXPECT_TRUE(tab.steps->GetItemState(0, ListControl::LVIS_DROPHILITED));
  tab.page.OnDragButtonUp(overFirstStep);
  EXPECT_FALSE(tab.page.m_bDragging);
  EXPECT_EQ(tab.page.stepRows().front(), "GSM_TYPE");
  // The step that was highlighted as the target has moved down to row 1, and its highlight must be
  // gone.
  EXPECT_FALSE(tab.steps->GetItemState(1, ListControl::LVIS_DROPHILITED));
  tab.selectStep(0);
  tab.click(1123);
  ASSERT_EQ(tab.page.stepRows().front(), "WAIT,1");

  // The list now holds WAIT,1, CALL_BY_BS,120, WAIT,2 and CALL_BY_BS,120. Rows 1 and 2 are
  // selected together, the second added without clearing the first.
  tab.selectStep(1);
  tab.steps->SetItemState(2, ListControl::LVIS_SELECTED, ListControl::LVIS_SELECTED);
  tab.click(1127);
  EXPECT_EQ(tab.page.stepRows(), (std::vector<std::string>{"WAIT,1", ",CALL_BY_BS,120", ",WAIT,2", "CALL_BY_BS,120"}));
  // The same button enables the steps again. The selection survives both clicks, so the delete
  // that follows takes exactly these two rows.
  tab.click(1127);
  EXPECT_EQ(tab.page.stepRows()[1], "CALL_BY_BS,120");
  tab.click(1123);
  EXPECT_EQ(tab.page.stepRows(), (std::vector<std::string>{"WAIT,1", "CALL_BY_BS,120"}));
  tab.click(1126);
  EXPECT_TRUE(tab.page.stepRows().empty());
  // Emptying the list keeps the file name and the mark, unlike saving an empty list, which clears
  // the name.
  EXPECT_EQ(tab.name(), " * s.rbt");
}

TEST_F(EditorStation, DoubleClickKeepsDisabledStepsAndUnchangedOkDoesNotMark) {
  dir.write("Data/Scripts/d.rbt", ",GSM_TYPE,GSM900\r\nWAIT,1000\r\n,FOO,1");
  Tab tab(&editor);
  tab.page.LoadScriptFile(QString::fromStdString(scripts("d.rbt")));
  editor.stepAnswers.push_back(ScriptedStepEditor::pick("1800"));
  tab.selectStep(0);
  tab.doubleClickStep(0);
  // The editor changes the value only; the comma that disables the step is put back in front.
  EXPECT_EQ(tab.page.stepRows()[0], ",GSM_TYPE,1800");
  EXPECT_EQ(tab.name(), " * d.rbt");

  // Loading again discards the edit and its mark, so the next check starts from an unmarked name.
  tab.page.LoadScriptFile(QString::fromStdString(scripts("d.rbt")));
  editor.stepAnswers.push_back(ScriptedStepEditor::ok());
  tab.selectStep(1);
  tab.doubleClickStep(1);
  EXPECT_EQ(tab.page.stepRows()[1], "WAIT,1000");
  EXPECT_EQ(tab.name(), "d.rbt");

  // FOO is in no systems file, so its whole text is edited as one value. The form gets it without
  // the disabling comma, which the tab restores.
  editor.stepAnswers.push_back(ScriptedStepEditor::okWith([](editing::StepEditForm& f) { f.textValue = "FOO,2"; }));
  tab.selectStep(2);
  tab.doubleClickStep(2);
  EXPECT_EQ(editor.stepForms.back().title, "Unknown command");
  EXPECT_EQ(tab.page.stepRows()[2], ",FOO,2");
}

TEST_F(EditorStation, KeysOfTheStepList) {
  dir.write("Data/Scripts/k.rbt", "A\r\nB\r\nC");
  Tab tab(&editor);
  tab.page.LoadScriptFile(QString::fromStdString(scripts("k.rbt")));
  tab.selectStep(2);
  QTest::keyClick(tab.steps, Qt::Key_F8);
  EXPECT_EQ(tab.page.stepRows(), (std::vector<std::string>{"A", "C", "B"}));
  QTest::keyClick(tab.steps, Qt::Key_F9);
  EXPECT_EQ(tab.page.stepRows(), (std::vector<std::string>{"A", "B", "C"}));
  // The copy has to hold the step's text itself, because its row is deleted before Insert pastes
  // it.
  QTest::keyClick(tab.steps, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(tab.steps, Qt::Key_Delete);
  EXPECT_EQ(tab.page.stepRows(), (std::vector<std::string>{"A", "B"}));
  tab.selectStep(0);
  QTest::keyClick(tab.steps, Qt::Key_Insert);
  const std::vector<std::string> pasted = tab.page.stepRows();
  EXPECT_EQ(pasted.size(), 3u);
  // Only the presence of the pasted step is checked, not its row.
  EXPECT_NE(std::find(pasted.begin(), pasted.end(), "C"), pasted.end());
  EXPECT_EQ(tab.name(), " * k.rbt");
}

// The program's own editors: the generic step editor and the SMS editor, whose text lines are
// written as one field.
TEST_F(EditorStation, QtEditorsThroughTheDoubleClick) {
  dir.write("Data/Scripts/q.rbt", "WAIT\r\nSMS_SEND,1");
  Tab tab(nullptr);
  tab.page.LoadScriptFile(QString::fromStdString(scripts("q.rbt")));
  tab.selectStep(0);
  // Registered before the double click, because that call does not return until the modal dialog
  // has been closed.
  runtest::onModal([](QWidget* d) {
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("1099"));
    EXPECT_TRUE(field->isVisible());
    // The step has no value yet, so the field proposes the Param of the systems file. OK then
    // writes it, which counts as a change.
    EXPECT_EQ(field->text(), "1000");
    EXPECT_EQ(d->windowTitle(), "WAIT");
    runtest::press(d, 1);
  });
  tab.doubleClickStep(0);
  EXPECT_EQ(tab.page.stepRows()[0], "WAIT,1000");
  EXPECT_EQ(tab.name(), " * q.rbt");
  tab.selectStep(1);
  runtest::onModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "SMS_SEND");
    EXPECT_EQ(control<QLineEdit>(d, 1312)->text(), "1");
    EXPECT_EQ(control<QComboBox>(d, 2178)->currentText(), "1");
    EXPECT_FALSE(control<QComboBox>(d, 2140)->isVisible());
    // A line break would end the step in the script file, so the two lines are joined with a space
    // into one field.
    control<QPlainTextEdit>(d, 2180)->setPlainText(QStringLiteral("Hello\nworld"));
    runtest::press(d, 1);
  });
  tab.doubleClickStep(1);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(tab.page.stepRows()[1], "SMS_SEND,1,Hello world,1");
}

TEST_F(EditorStation, TheMainWindowShowsTheTab) {
  const TabEntry& entry = tabTable()[tabpage::kTestEditor];
  // Created without a parent, so the test owns the page and has to delete it.
  std::unique_ptr<QWidget> page(createTabPage(entry, nullptr));
  EXPECT_NE(dynamic_cast<CTabTestEditor*>(page.get()), nullptr);
  EXPECT_EQ(page->objectName(), "167");
}

}  // namespace
