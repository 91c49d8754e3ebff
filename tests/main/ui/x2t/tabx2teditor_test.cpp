// The X2T Editor tab: a new file, its entries through the assignment dialogs and the saved text
// the run start reads; the recent-file list; the modified mark and the files that cannot be saved
// or deleted.
#include "x2t/tabx2teditor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <filesystem>

#include "RunController.h"
#include "ScriptParser.h"
#include "X2tRuns.h"
#include "common/boxservice.h"
#include "controls/dragdroplistctrl.h"
#include "frame/frameglobals.h"
#include "frame/outside.h"
#include "frame/runpanel.h"
#include "settingsfiles.h"
#include "tests/main/engine/recording_display.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/main/ui/x2t/x2tfixtures.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::onModal;
using runtest::press;

// A program folder with empty settings and three catalogued systems, plus a recorder for message
// boxes and file choices. The order of the members matters: boxes is declared before boxScope_ and
// dir_ before scope_, so each scope is built from a finished object and ends before it.
class X2tEditorStation {
 public:
  X2tEditorStation() : scope_(dir_.path()), boxScope_(boxes) {
    dir_.write("Data/Init/updatesetting.ini", "");
    dir_.write("Data/Init/calculate.ini", "#B,GSM900\r\n#F,GSM1800\r\n#B,WCDMA2100\r\n");
  }
  std::string path(const std::string& relative) const { return (dir_.path() / relative).string(); }
  QString qpath(const std::string& relative) const { return QString::fromStdString(path(relative)); }
  std::string write(const std::string& relative, const std::string& content) const {
    return dir_.write(relative, content).string();
  }
  std::string read(const std::string& relative) const { return testsupport::readFile(dir_.path() / relative); }
  RecordingBoxService boxes;

 private:
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
  BoxServiceScope boxScope_;
};

// The group's title carries the modified mark, a trailing " *".
QString groupTitle(CTabX2TEditor& tab) {
  return tab.findChild<QGroupBox*>(QString::number(CTabX2TEditor::kLinkGroup))->title();
}

QComboBox* fileCombo(CTabX2TEditor& tab) {
  return tab.findChild<QComboBox*>(QString::number(CTabX2TEditor::kFileList));
}

// Joins the cells of a row with '|', so that empty cells stay visible: a four-column row with two
// empty cells in the middle reads "A1000012|||path".
QStringList rowTexts(CTabX2TEditor& tab) {
  QStringList rows;
  CDragDropListCtrl* list = tab.entryList();
  for (int row = 0; row < list->GetItemCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < list->GetColumnCount(); ++column) cells << list->GetItemText(row, column);
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// click() runs the handler at once and returns when it is done, including any dialog it opens. The
// onModal for that dialog must therefore be queued before this call.
void pressOnTab(CTabX2TEditor& tab, int id) { runtest::button(&tab, id)->click(); }

TEST(X2TEditorTab, ANewTechnologyFileItsEntryAndTheRunStartsLookUp) {
  X2tEditorStation station;
  // Gives the entry dialog a script to offer, so that a plain OK is enough there.
  WriteUpdateSetting(updatesetting::kTech2Test, "X.RBT;.\\Data\\Scripts\\X.RBT");
  station.write("Data/Scripts/X.RBT", "WAIT,1\r\n");
  // Answers the path button of the new-file dialog.
  station.boxes.fileAnswers = {station.qpath("Data/Scripts/T.X2T")};
  CTabX2TEditor tab;
  onModal([](QWidget* open) {
    EXPECT_EQ(open->objectName(), QStringLiteral("229"));
    auto* kinds = open->findChild<QComboBox*>("1304");
    kinds->setCurrentIndex(2);
    emit kinds->activated(2);
    auto* technologies = open->findChild<QListWidget*>("1317");
    // The first two of the three catalogued systems. WCDMA2100 stays unticked and so must appear
    // neither in the file nor in the entry dialog.
    technologies->item(0)->setCheckState(Qt::Checked);
    technologies->item(1)->setCheckState(Qt::Checked);
    press(open, 1305);
    press(open, 1);
  });
  pressOnTab(tab, CTabX2TEditor::kNewFile);
  // The file is written as soon as the dialog is accepted, before Save. The second line has no
  // separator between TESTSCOPE and the first system's name.
  EXPECT_EQ(station.read("Data/Scripts/T.X2T"),
            "-7,TECH2TEST\r\n-7,TESTSCOPEGSM900,GSM1800\r\n"
            "-5,The first line MUST be \"-7,TECH2TEST\" to identify this file as 'TECH2TEST'\r\n");
  EXPECT_EQ(fileCombo(tab)->currentText(), QStringLiteral("T.X2T"));
  EXPECT_EQ(tab.kind(), 2);
  EXPECT_EQ(tab.findChild<QLabel*>("1296")->text(), QStringLiteral("TECH2TEST (GSM/WCDMA/LTE)"));
  EXPECT_EQ(tab.entryList()->GetColumnCount(), 2);

  QString scope;
  onModal([&](QWidget* open) {
    EXPECT_EQ(open->objectName(), QStringLiteral("230"));
    EXPECT_EQ(open->findChild<QLabel*>("1295")->text(), QStringLiteral("T.X2T"));
    auto* systems = open->findChild<QListWidget*>("1316");
    // Notes the systems on offer and ticks each of them. They come from the file's TESTSCOPE line
    // and not from the whole catalogue, which has one more.
    for (int i = 0; i < systems->count(); ++i) {
      scope += systems->item(i)->text() + QLatin1Char(';');
      systems->item(i)->setCheckState(Qt::Checked);
    }
    press(open, 1);
  });
  pressOnTab(tab, CTabX2TEditor::kNewEntry);
  EXPECT_EQ(scope, QStringLiteral("GSM900;GSM1800;"));
  // The ticked systems are joined with '+' into one key, and the script is kept relative to the
  // program folder.
  EXPECT_EQ(rowTexts(tab), QStringList{"GSM900+GSM1800|.\\Data\\Scripts\\X.RBT"});
  // The entry so far exists in the list only; the file gets it at Save.
  EXPECT_TRUE(tab.isModified());
  EXPECT_EQ(groupTitle(tab), QStringLiteral("Link Test Script *"));

  pressOnTab(tab, CTabX2TEditor::kSave);
  EXPECT_FALSE(tab.isModified());
  EXPECT_EQ(groupTitle(tab), QStringLiteral("Link Test Script"));
  const std::string saved = station.read("Data/Scripts/T.X2T");
  // Only the end is compared: the comment line is still there, directly followed by the new entry.
  // Entries of this kind are saved with two trailing commas, which the TAC entries in the next
  // test do not have.
  EXPECT_TRUE(
      saved.ends_with("-5,The first line MUST be \"-7,TECH2TEST\" to identify this file as 'TECH2TEST'\r\n"
                      "GSM900+GSM1800,.\\Data\\Scripts\\X.RBT,,\r\n"))
      << saved;

  // The run start reads the saved file and finds the entry for a phone with both systems.
  enginetest::ScriptedOperator op;
  enginetest::RecordingDisplay display;
  uitest::RecordingTechnology common;
  RunController run(op, display);
  // run keeps a pointer to this local, which is declared first and so outlives it.
  run.currentCommon = &common;
  run.state.scriptRunning = 1;
  // There is no window or test set here, so the state of a started run is set by hand.
  run.state.t790InUse = run.state.defaultTransportSet = true;
  ScriptStepMap steps;
  // An ASSERT, because the lookup below makes sense only with steps parsed from the file.
  ASSERT_EQ(ScriptParser(station.path("Data/Scripts/T.X2T")).ParseScript(steps), 1);
  std::string systems;
  // The phone also has WCDMA2100, which the file's TESTSCOPE line leaves out. The entry for
  // GSM900+GSM1800 must be found all the same.
  const ScopeBits phone = BandToScopeBits("GSM900") | BandToScopeBits("GSM1800") | BandToScopeBits("WCDMA2100");
  EXPECT_EQ(X2tRuns(run).FindX2TScriptByScope(steps, phone, &systems), ".\\Data\\Scripts\\X.RBT");
}

// One tab goes through the whole sequence, so each step starts from the rows, the selection and
// the mark that the one before left.
TEST(X2TEditorTab, TacEntriesThroughTheirDialogAndTheModifiedMark) {
  X2tEditorStation station;
  WriteUpdateSetting(updatesetting::kTac2Test, "A.RBT;.\\Data\\Scripts\\A.RBT");
  const std::string file =
      station.write("Data/Scripts/TAC.X2T", "-7,TAC2TEST\r\n-5,comment\r\n35693803,.\\Data\\Scripts\\B.RBT\r\n");
  // The settings must name the file before the tab is constructed, as the tab shows the first
  // recent file from the start.
  WriteUpdateSetting(updatesetting::kX2TFile, "TAC.X2T;" + file);
  CTabX2TEditor tab;
  EXPECT_EQ(rowTexts(tab), QStringList{"35693803|.\\Data\\Scripts\\B.RBT"});

  // A new entry: the number box shows the hint, not a text; the entry is appended.
  QString shownNumber, hint;
  onModal([&](QWidget* open) {
    EXPECT_EQ(open->objectName(), QStringLiteral("222"));
    auto* number = open->findChild<QLineEdit*>("1312");
    shownNumber = number->text();
    hint = number->placeholderText();
    // 15 digits under the dialog's initial choice, TAC, so the row holds the first 8: 49015420.
    number->setText(QStringLiteral("490154203237518"));
    press(open, 1);
  });
  pressOnTab(tab, CTabX2TEditor::kNewEntry);
  EXPECT_EQ(shownNumber, QString());
  EXPECT_EQ(hint, QStringLiteral("Insert a valid number"));
  EXPECT_EQ(rowTexts(tab), (QStringList{"35693803|.\\Data\\Scripts\\B.RBT", "49015420|.\\Data\\Scripts\\A.RBT"}));

  // Editing keeps the row; the entry's script is offered first.
  tab.entryList()->SetItemState(0, CDragDropListCtrl::LVIS_SELECTED, CDragDropListCtrl::LVIS_SELECTED);
  QString editedNumber, editedScript;
  onModal([&](QWidget* open) {
    editedNumber = open->findChild<QLineEdit*>("1312")->text();
    // B.RBT is not among the recent scripts, which hold only A.RBT, so it can come only from the
    // entry being edited.
    editedScript = open->findChild<QComboBox*>("1300")->currentText();
    open->findChild<QLineEdit*>("1312")->setText(QStringLiteral("35693804"));
    press(open, 1);
  });
  pressOnTab(tab, CTabX2TEditor::kEditEntry);
  EXPECT_EQ(editedNumber, QStringLiteral("35693803"));
  EXPECT_EQ(editedScript, QStringLiteral("B.RBT"));
  EXPECT_EQ(rowTexts(tab).front(), QStringLiteral("35693804|.\\Data\\Scripts\\B.RBT"));

  pressOnTab(tab, CTabX2TEditor::kSave);
  // Lines that are not entries, such as the comment, survive the save in their place, and the
  // entries follow in the order of the list.
  EXPECT_EQ(station.read("Data/Scripts/TAC.X2T"),
            "-7,TAC2TEST\r\n-5,comment\r\n35693804,.\\Data\\Scripts\\B.RBT\r\n49015420,.\\Data\\Scripts\\A.RBT\r\n");

  // Copying leaves the mark as it was; deleting sets it.
  tab.entryList()->setFocus();
  QTest::keyClick(tab.entryList(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(tab.isModified());
  QTest::keyClick(tab.entryList(), Qt::Key_Delete);
  EXPECT_TRUE(tab.isModified());
  EXPECT_EQ(tab.entryList()->GetItemCount(), 1);

  // Dropping the list down with unsaved changes: No clears the mark and the choice reloads the file.
  station.boxes.answers = {win::IDNO};
  // Called in the order in which a user triggers them: dropping the list down asks about the
  // changes, choosing an item then loads it. After No the mark has to be clear already at this
  // point.
  tab.OnDropdownX2TFile();
  ASSERT_FALSE(station.boxes.boxes.empty());
  EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("Save changed entries?      "));
  EXPECT_FALSE(tab.isModified());
  tab.OnSelchangeX2TFile();
  // Two rows again, because the row deleted above was never saved and is read back from the file.
  EXPECT_EQ(tab.entryList()->GetItemCount(), 2);

  // Cancel in the entry dialog changes nothing.
  onModal([](QWidget* open) { press(open, 2); });
  pressOnTab(tab, CTabX2TEditor::kNewEntry);
  EXPECT_EQ(tab.entryList()->GetItemCount(), 2);
  EXPECT_FALSE(tab.isModified());
}

TEST(X2TEditorTab, MeidEntriesTakeTheirPhoneListChoice) {
  X2tEditorStation station;
  const std::string file = station.write("Data/Scripts/M.X2T", "-7,MEID2TEST\r\n");
  // A phone list without any phones, so the entry gets an empty group and subgroup.
  station.write("Data/Init/phones.ini", "");
  WriteUpdateSetting(updatesetting::kX2TFile, "M.X2T;" + file);
  CTabX2TEditor tab;
  // Number, group, subgroup and script; the other two kinds tested here show only number or
  // systems and script.
  EXPECT_EQ(tab.entryList()->GetColumnCount(), 4);
  onModal([](QWidget* open) {
    EXPECT_EQ(open->objectName(), QStringLiteral("223"));
    open->findChild<QLineEdit*>("1312")->setText(QStringLiteral("A1000012345678"));
    press(open, 1);
  });
  pressOnTab(tab, CTabX2TEditor::kNewEntry);
  // The number is cut to its first 8 characters, as with a TAC entry. With no phone to choose
  // from, the script cell holds the folder alone.
  EXPECT_EQ(rowTexts(tab), QStringList{"A1000012|||.\\Data\\Scripts\\"});
}

TEST(X2TEditorTab, RecentFilesKeepTheNewestFivePairs) {
  X2tEditorStation station;
  std::vector<std::string> files;
  for (int i = 1; i <= 6; ++i)
    files.push_back(station.write("Data/Scripts/F" + std::to_string(i) + ".X2T", "-7,TAC2TEST\r\n"));
  {
    CTabX2TEditor tab;
    for (const std::string& file : files) {
      station.boxes.fileAnswers.push_back(QString::fromStdString(file));
      // Each opened file goes to the front of the settings, so F6 ends up first.
      pressOnTab(tab, CTabX2TEditor::kOpenFile);
    }
    // The limit of five applies to the settings and not to the open tab: F1 has dropped out of the
    // stored list but can still be chosen here.
    EXPECT_EQ(fileCombo(tab)->count(), 6);
    EXPECT_EQ(fileCombo(tab)->currentText(), QStringLiteral("F6.X2T"));
    std::string expected;
    // Builds F6 to F2, with ';' in front of each pair but the first. The files are counted from 0,
    // so F6 is files[5].
    for (int i = 6; i >= 2; --i)
      expected += std::string(i < 6 ? ";" : "") + "F" + std::to_string(i) + ".X2T;" + files[static_cast<size_t>(i - 1)];
    EXPECT_EQ(GetUpdateSetting(updatesetting::kX2TFile), expected);
    // A listed file is only shown again.
    station.boxes.fileAnswers.push_back(QString::fromStdString(files[3]));
    pressOnTab(tab, CTabX2TEditor::kOpenFile);
    EXPECT_EQ(fileCombo(tab)->count(), 6);
    EXPECT_EQ(fileCombo(tab)->currentText(), QStringLiteral("F4.X2T"));
    EXPECT_EQ(GetUpdateSetting(updatesetting::kX2TFile), expected);
    // A path that is not there is refused.
    station.boxes.fileAnswers.push_back(station.qpath("Data/Scripts/NONE.X2T"));
    pressOnTab(tab, CTabX2TEditor::kOpenFile);
    EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("File does not exist.  "));
  }
  // At the next start a missing file is skipped but stays in the settings.
  std::filesystem::remove(files[4]);
  const std::string before = GetUpdateSetting(updatesetting::kX2TFile);
  CTabX2TEditor tab;
  // Of the five stored pairs F6, F4, F3 and F2 can be shown. The pair of F5 is still counted in
  // the unchanged setting below.
  EXPECT_EQ(fileCombo(tab)->count(), 4);
  EXPECT_EQ(fileCombo(tab)->currentText(), QStringLiteral("F6.X2T"));
  EXPECT_EQ(GetUpdateSetting(updatesetting::kX2TFile), before);
  // Deleting removes the file, its item and its pair.
  station.boxes.answers = {win::IDYES};
  pressOnTab(tab, CTabX2TEditor::kDeleteFile);
  EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("Do you really want to delete the selected file?      "));
  // files[5] is F6, the current item. F4 is selected afterwards, as F5 never made it into this
  // list.
  EXPECT_FALSE(std::filesystem::exists(files[5]));
  EXPECT_EQ(fileCombo(tab)->count(), 3);
  EXPECT_EQ(fileCombo(tab)->currentText(), QStringLiteral("F4.X2T"));
  EXPECT_EQ(GetUpdateSetting(updatesetting::kX2TFile).find("F6.X2T"), std::string::npos);
}

TEST(X2TEditorTab, FilesThatCannotBeSavedOrDeletedKeepWhatTheyHad) {
  X2tEditorStation station;
  const std::string file = station.write("Data/Scripts/G.X2T", "-7,TAC2TEST\r\n1234,.\\A.RBT\r\n");
  WriteUpdateSetting(updatesetting::kX2TFile, "G.X2T;" + file);
  CTabX2TEditor tab;
  // Deleting the only row is a quick way to set the modified mark, which the failed save must then
  // leave set.
  tab.entryList()->SetItemState(0, CDragDropListCtrl::LVIS_SELECTED, CDragDropListCtrl::LVIS_SELECTED);
  pressOnTab(tab, CTabX2TEditor::kDeleteEntry);
  EXPECT_TRUE(tab.isModified());

  // Saving a file that has gone: the box, nothing written, the mark stays.
  std::filesystem::remove(file);
  pressOnTab(tab, CTabX2TEditor::kSave);
  EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("File does not exist.  "));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(tab.isModified());

  // A path that cannot be deleted (here a folder with a file in it) keeps its item.
  std::filesystem::create_directories(file);
  station.write("Data/Scripts/G.X2T/inside", "x");
  station.boxes.answers = {win::IDYES};
  pressOnTab(tab, CTabX2TEditor::kDeleteFile);
  // The failure message comes after the question answered with Yes, and is therefore the last box.
  EXPECT_EQ(station.boxes.boxes.back().text,
            QStringLiteral("The file %1 could not be deleted.").arg(QString::fromStdString(file)));
  EXPECT_EQ(fileCombo(tab)->count(), 1);
  EXPECT_NE(GetUpdateSetting(updatesetting::kX2TFile).find("G.X2T"), std::string::npos);

  // With no file at all, the entry and file commands do nothing.
  station.boxes.boxes.clear();
  WriteUpdateSetting(updatesetting::kX2TFile, "");
  CTabX2TEditor empty;
  // No onModal is queued for these four presses. A dialog opened by one of them would have nobody
  // to close it, so each command has to return before it opens anything.
  pressOnTab(empty, CTabX2TEditor::kNewEntry);
  pressOnTab(empty, CTabX2TEditor::kSave);
  pressOnTab(empty, CTabX2TEditor::kDeleteFile);
  pressOnTab(empty, CTabX2TEditor::kEditEntry);
  EXPECT_TRUE(station.boxes.boxes.empty());
  EXPECT_EQ(runtest::waitingModalWatchers(), 0);
}

}  // namespace

namespace {

// A TECH2TEST file chosen in the run panel, with no entry for the phone: the run asks through the
// window's technology dialog, appends the assigned entry and runs its script.
TEST(X2TEditorTab, ARunThroughTheWindowAssignsAMissingCombination) {
  uitest::Station station;
  station.write("Data/Init/config.ini", x2ttest::scrambledDataLines({"[General]", "Result Folder Path$=.\\Results\\"}));
  // Ties the phone X100 to the X2T file, which is how the run gets to NEW.X2T.
  station.write("Data/Init/phones.ini", x2ttest::scrambledDataLines({"[KESTROVA DEMO]", "(X100)", "TST=NEW.X2T"}));
  // The one entry covers LTE BAND 3 alone. The phone below has both systems of the TESTSCOPE line,
  // so this entry does not fit and an assignment is needed.
  station.write("Data/Scripts/NEW.X2T",
                "-7,TECH2TEST\r\n-7,TESTSCOPELTE BAND 3,LTE BAND 7\r\n-5,comment\r\nLTE BAND 3,x.rbt,,\r\n");
  station.write("Data/Scripts/T.RBT", "WAIT,7\r\n");
  // The script that the technology dialog offers, accepted there with a plain OK.
  station.setUpdateSetting("TabX2T", "TECH2TEST", "T.RBT;.\\Data\\Scripts\\T.RBT");
  class Waits : public uitest::RecordingTechnology {
   public:
    // Records the wait instead of performing it. Its argument also tells which script ran, since
    // T.RBT consists of WAIT,7 only.
    void COMMON_wait(std::string arg) override { waits.push_back(arg); }
    std::vector<std::string> waits;
  } technology;
  uitest::FakeProduct product("T610", &technology);
  station.startupProduct = &product;
  // Uses the build's own operator, so the run's questions open real dialogs for the watchers below
  // to answer.
  station.runOperator = FrameParts::thisBuild().runOperator;
  auto window = station.window();
  window->OnInitDialog();
  window->run().state.t790Initialised = true;  // the T790 is in use; no 2G/3G test set
  // Stands in for the lookup of the phone by its number and marks it as identified. GSM900 is
  // outside the file's TESTSCOPE, so it must not show up in the dialog or in the new entry.
  window->run().state.findTacEntry = [&technology](const std::string&) {
    technology.phoneIdentified = 1;
    return BandToScopeBits("GSM900") | BandToScopeBits("LTE BAND 3") | BandToScopeBits("LTE BAND 7");
  };
  std::vector<std::string> dialogs;
  // Makes a watcher for an IMEI prompt; an empty text means Cancel. The number is captured by
  // value because the watcher runs long after this call has returned, while dialogs must be the
  // shared vector and is captured by reference.
  auto typeImei = [&dialogs](const QString& imei) {
    return [&dialogs, imei](QWidget* open) {
      dialogs.push_back(open->objectName().toStdString());
      if (imei.isEmpty()) return press(open, 2);
      open->findChild<QLineEdit*>("1014")->setText(imei);
      press(open, 1);
    };
  };
  QString systemsShown;
  // The four watchers are used up one per dialog in the order queued here: the first prompt, a
  // dialog accepted as it stands, the technology dialog, and the prompt for the next phone, where
  // Cancel ends the run.
  onModal(typeImei(QStringLiteral("35123456789012")));
  onModal([&dialogs](QWidget* open) {
    dialogs.push_back(open->objectName().toStdString());
    press(open, 1);
  });
  onModal([&](QWidget* open) {
    dialogs.push_back(open->objectName().toStdString());
    auto* systems = open->findChild<QListWidget*>("1316");
    // Marks a ticked system with '+'. Both are expected to be ticked on opening, so accepting the
    // dialog unchanged assigns the combination LTE BAND 3+LTE BAND 7.
    for (int i = 0; i < systems->count(); ++i)
      systemsShown += systems->item(i)->text() + (systems->item(i)->checkState() == Qt::Checked ? "+;" : ";");
    press(open, 1);
  });
  onModal(typeImei(QString()));
  // Starts the run. The results can be checked directly afterwards because the click returns only
  // when the run and its dialogs are over.
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  // The second prompt offers the last IMEI.
  EXPECT_EQ(dialogs, (std::vector<std::string>{"135", "186", "230", "282"}));
  EXPECT_EQ(systemsShown, QStringLiteral("LTE BAND 3+;LTE BAND 7+;"));
  // The old text is unchanged and the new entry is put at its end. Unlike the tab's Save, this
  // leaves no line break after the last entry.
  EXPECT_EQ(station.read("Data/Scripts/NEW.X2T"),
            "-7,TECH2TEST\r\n-7,TESTSCOPELTE BAND 3,LTE BAND 7\r\n-5,comment\r\nLTE BAND 3,x.rbt,,\r\n"
            "LTE BAND 3+LTE BAND 7,.\\Data\\Scripts\\T.RBT,,");
  // Exactly one wait: the newly assigned script ran, and ran once.
  EXPECT_EQ(technology.waits, std::vector<std::string>{"7"});
}

}  // namespace
