// A script edited in the Test Script Editor tab through the program's own step editors, answered as
// a technician would, saved plain and protected, and run by the engine against the simulated T610.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "common/boxservice.h"
#include "controls/listcontrol.h"
#include "editor/comboreditdlg.h"
#include "editor/editprintout.h"
#include "editor/steplistctrl.h"
#include "editor/tabtesteditor.h"
#include "main/engine/ScriptParser.h"
#include "reports/printoutdlg.h"
#include "scrambler.h"
#include "tests/main/engine/station_run.h"
#include "tests/main/ui/findcontrol.h"
#include "tests/main/ui/run/modaldriver.h"

namespace editorrun {

using enginetest::vs;
using runtest::onModal;
using runtest::press;
using uitest::control;

// The station of the run tests with the editor tab on its program folder.
class EditorRun : public enginetest::StationRun {
 protected:
  // Each line goes through descrambleText by itself and the CR LF is added afterwards, so the line
  // ends stay plain while the text is stored in the scrambled form that the tab reads back. The
  // commands whose description is checked in the tests, such as CONFIG_GPRS_CH and WORLDHANDOVER,
  // need their Desc line here.
  EditorRun() {
    std::string systems;
    for (const char* line : {"[GSM]", "#CONFIG_GPRS_CH", "Desc=Sets the GPRS channel and levels", "#TX_ALL_GPRS",
                             "Desc=Measures the GPRS transmitter", "#WORLDHANDOVER", "Desc=Hands the call over"})
      systems += descrambleText(line, kDefaultDataFileKey) + "\r\n";
    dir.write("Data/Init/T610-systems.ini", systems);
    tab = std::make_unique<CTabTestEditor>();
    tab->show();
  }
  // Builds the path only; the file need not exist yet. saveAs uses it for the target, and the
  // tests use it with the ending .rbe for the protected script.
  std::string scriptPath(const std::string& name) const { return (dir.path() / "Data/Scripts" / name).string(); }
  // Replaces what the tab shows by a fresh script: the lines are written into the fixture's own
  // folder first and then loaded from the path that writeScript gives back.
  void load(const std::string& name, const vs& lines) {
    tab->LoadScriptFile(QString::fromStdString(enginetest::writeScript(dir, name, lines)));
  }
  // Double-clicks a step; the watcher answers the editor that opens.
  void editStep(int row, std::function<void(QWidget*)> answer) {
    // Row -1 addresses all rows, as in a Win32 list view. The old selection is cleared first so
    // that the step under test is the only selected one.
    steps()->SetItemState(-1, 0, ListControl::LVIS_SELECTED);
    steps()->SetItemState(row, ListControl::LVIS_SELECTED, ListControl::LVIS_SELECTED);
    // The watcher has to be armed before the double-click: the click opens a modal editor and does
    // not return until that editor is closed.
    onModal(std::move(answer));
    // The event goes to the viewport because item rectangles are in viewport coordinates and Qt
    // item views take their mouse events there.
    QTest::mouseDClick(steps()->viewport(), Qt::LeftButton, {}, steps()->GetItemRect(row).center());
  }
  // Saves the plain and the protected script; the step-order questions are answered Yes.
  void saveAs(const std::string& name) {
    // The order matters: the check box and the file name must both be in place before the button
    // is clicked, since the whole save, with its questions, runs inside click(). Both tests
    // afterwards read the .rbe file that belongs to the .rbt name given here.
    control<QCheckBox>(tab.get(), 2138)->setChecked(true);
    boxes.fileAnswers.push_back(QString::fromStdString(scriptPath(name)));
    control<QPushButton>(tab.get(), 1026)->click();
  }
  StepListCtrl* steps() { return control<StepListCtrl>(tab.get(), 1057); }

  // Declared before the scope and the tab on purpose. Members are destroyed in reverse order, so
  // the tab goes first, then the scope, and the box service they use goes last.
  RecordingBoxService boxes;
  BoxServiceScope boxScope{boxes};
  // Made after the systems file: the tab reads the descriptions when it starts.
  std::unique_ptr<CTabTestEditor> tab;
};

TEST_F(EditorRun, ChannelAndMeasurementEditorsChangeWhatTheRunSendsAndMeasures) {
  // Each limit is low, high and unit. Of the values answered to :CALC:MAV? below, 33.12 lies
  // within 31 to 35 dBm, and -30 and 77 both lie within -90 to 90 Hz, so the two measurements
  // selected later can pass.
  writeLimits({"Phase Error RMS=0,5,deg", "Phase Error Peak=0,20,deg", "Frequency Error (GSM850,GSM900)=-90,90,Hz",
               "Power Level 5 (GSM850,GSM900)=31,35,dBm", "Timing Advance=-0.5,1,us",
               "Power Time Template=0,1,stat"});
  set.setAnswer(":MEASure:GPRS:ARRay:RFTX:ALL?", "0");
  set.setAnswer(":CALC:MAV?", "11.5,2.25,-30,77,0.4,33.12,0");
  // Rows count from 0 in editStep, so row 1 is CONFIG_GPRS_CH and row 4 is TX_ALL_GPRS.
  load("gprs.rbt", {"GPRS_TYPE,900", "CONFIG_GPRS_CH,-85,5,7,62", "GPRS_ATTACH,5", "START_GPRS_TEST,1",
                    "TX_ALL_GPRS,5,1", "STOP_GPRS_TEST", "GPRS_DETACH"});

  // The last field, 62, is a number and not a word of the list, so the list shows CHANNEL and the
  // number has its own field. Only the level and the number are changed; the 5 and the 7 between
  // them must come out as they went in.
  editStep(1, [](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "CONFIG_GPRS_CH");
    EXPECT_EQ(control<QLabel>(d, 1273)->text(), "Sets the GPRS channel and levels");
    auto* channels = control<QComboBox>(d, 1165);
    EXPECT_EQ(channels->currentText(), "CHANNEL");
    auto* number = control<QLineEdit>(d, 1166);
    EXPECT_TRUE(number->isEnabled());
    EXPECT_EQ(number->text(), "62");
    EXPECT_TRUE(control<QLineEdit>(d, 1173)->isVisible());
    number->setText("70");
    control<QLineEdit>(d, 1023)->setText("-80.5");
    press(d, 1);
  });
  editStep(4, [](QWidget* d) {
    auto* printout = static_cast<CEditPrintout*>(d);
    EXPECT_EQ(control<QLabel>(d, 1287)->text(), "Average Counter:");
    EXPECT_EQ(control<QLabel>(d, 1288)->text(), "(1-10)");
    EXPECT_EQ(control<QLineEdit>(d, 1289)->text(), "5");
    EXPECT_EQ(control<QComboBox>(d, 1035)->currentText(), "1");
    EXPECT_TRUE(printout->list()->GetCheck(6));  // no selection field: every measurement
    // Only TX-Power and Frequency Error.
    QTest::mouseClick(printout->list()->viewport(), Qt::LeftButton, {}, printout->list()->GetItemRect(0).center());
    // The click on row 0 has just cleared all boxes, because all of them were checked. Each
    // measurement row n then counts 2 to the power n-1: row 1 gives 1 and row 3 gives 4, so the
    // step gets the new last field 5.
    QTest::mouseClick(printout->list()->viewport(), Qt::LeftButton, {}, printout->list()->GetItemRect(1).center());
    QTest::mouseClick(printout->list()->viewport(), Qt::LeftButton, {}, printout->list()->GetItemRect(3).center());
    press(d, 1);
  });
  // An assertion, not an expectation: the save and the run below mean nothing if the edited rows
  // are wrong.
  ASSERT_EQ(tab->stepRows(), (vs{"GPRS_TYPE,900", "CONFIG_GPRS_CH,-80.5,5,7,70", "GPRS_ATTACH,5", "START_GPRS_TEST,1",
                                "TX_ALL_GPRS,5,1,5", "STOP_GPRS_TEST", "GPRS_DETACH"}));
  saveAs("edited.rbt");

  // The run is given the protected .rbe file, so its result also shows that the engine can read
  // what the tab wrote.
  display.selection = scriptPath("edited.rbe") + ",Maker,X100,";
  run.OnRunTestScript();
  // The edited values have to reach the instrument: -80.5 and 70 from row 1, and the counter 5
  // from row 4 at the end of the query.
  EXPECT_TRUE(sentInOrder({":CONFigure:GPRS:BS:LEVEL -80.5", ":CONFigure:GPRS:BS:TCH:ARFCn 70",
                           ":MEASure:GPRS:ARRay:RFTX:ALL? 5"}));
  const vs rows = display.rowItems();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "TX-Power|PASS"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Frequency Error|PASS"), rows.end());
  // This measurement has a limit as well, but its box was left cleared, so the run must not list
  // it as passed.
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Phase Error RMS|PASS"), rows.end());
  EXPECT_EQ(display.result, "PASS");
}

// Each further editor through the tab: the world-handover line unchanged, the print-out
// selection of a CDMA step, the two-value, call-mode, SMS, BER-loop and prompt-text editors; the
// saved protected script gives the run every field in its place.
TEST_F(EditorRun, EveryEditorWritesTheFieldsTheRunReads) {
  // The bare words CDMA_FER_VERR, SMS_SEND and BER_LOOP carry no fields, so their editors open on
  // defaults; the other steps check that existing fields land in the right inputs.
  load("all.rbt", {"WORLDHANDOVER,-60,5,MID,CALL_BY_MS,0123", "CDMA_FER_VERR", "LAP,5,STOP", "CALL_BY_NB,SPEECH,30",
                   "SMS_SEND", "BER_LOOP", "USER_QUERY,Ready?,ready,Yes,No"});
  editStep(0, [](QWidget* d) {
    EXPECT_EQ(control<QLabel>(d, 1273)->text(), "Hands the call over");
    EXPECT_EQ(control<QComboBox>(d, 1104)->currentText(), "CALL_BY_MS");
    EXPECT_EQ(control<QLineEdit>(d, 1177)->text(), "0123");
    press(d, 1);
  });
  editStep(1, [](QWidget* d) {
    // rowIds counts from 0, so 5 is the sixth row of the dialog.
    const CComboOrEditDlg::RowIds place6 = CComboOrEditDlg::rowIds(5);
    auto* list = control<QComboBox>(d, place6.list);
    list->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to let the dialog react.
    emit list->activated(1);
    // A second watcher, armed while the first dialog is still open, because the select button
    // opens the print-out list on top of it. Items 1 and 3 give 1 + 4 = 5, which becomes the sixth
    // field.
    onModal([](QWidget* p) {
      auto* printout = static_cast<CPrintOut*>(p);
      printout->OnListClick(0);  // every item off
      printout->OnListClick(1);
      printout->OnListClick(3);
      press(p, 1);
    });
    control<QPushButton>(d, place6.select)->click();
    press(d, 1);
  });
  editStep(2, [](QWidget* d) {
    EXPECT_EQ(control<QComboBox>(d, 1101)->currentText(), "STOP");
    control<QLineEdit>(d, 1171)->setText("6");
    press(d, 1);
  });
  editStep(3, [](QWidget* d) {
    auto* systems = control<QComboBox>(d, 2139);
    EXPECT_EQ(systems->currentText(), "SPEECH");
    const int hsdpa = systems->findText("HSDPA-LOOPBACK");
    systems->setCurrentIndex(hsdpa);
    // The new mode brings two more fields: BER and MAX-THROUGHPUT are put in before the 30, which
    // moves from second to fourth place.
    emit systems->activated(hsdpa);
    EXPECT_TRUE(control<QComboBox>(d, 2142)->isVisible());
    press(d, 1);
  });
  // The first OK meets the comma in "Hi, there" and the queued No keeps the editor open. The
  // second text has no comma but a line break, which is written as a space, so the step stays on
  // one line as "Hi there".
  editStep(4, [this](QWidget* d) {
    EXPECT_EQ(control<QComboBox>(d, 2178)->currentText(), "1");
    control<QLineEdit>(d, 1312)->setText("0123");
    control<QPlainTextEdit>(d, 2180)->setPlainText("Hi, there");
    boxes.answers.push_back(win::IDNO);  // back to the text
    press(d, 1);
    EXPECT_TRUE(d->isVisible());
    control<QPlainTextEdit>(d, 2180)->setPlainText("Hi\nthere");
    press(d, 1);
  });
  // Confirmed as it opens, the bare word is still written with fields: an empty first one and two
  // zeros.
  editStep(5, [](QWidget* d) {
    EXPECT_EQ(control<QComboBox>(d, 1173)->currentText(), "1");
    EXPECT_EQ(control<QLineEdit>(d, 1174)->text(), "0");
    press(d, 1);
  });
  editStep(6, [](QWidget* d) {
    EXPECT_TRUE(control<QLineEdit>(d, 1293)->isVisible());
    EXPECT_EQ(control<QLineEdit>(d, 1291)->text(), "Yes");
    control<QLineEdit>(d, 1293)->setText("Never");
    press(d, 1);
  });
  // Counted before saveAs, which brings questions of its own. The only box up to here is the one
  // about the comma in the SMS text.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "The value contains a comma, which splits this step's field. Keep it anyway?");
  const vs edited = {"WORLDHANDOVER,-60,5,MID,CALL_BY_MS,0123",
                     "CDMA_FER_VERR,,,,,,5,",
                     "LAP,6,STOP",
                     "CALL_BY_NB,HSDPA-LOOPBACK,BER,MAX-THROUGHPUT,30",
                     "SMS_SEND,0123,Hi there,1",
                     "BER_LOOP,,0,0",
                     "USER_QUERY,Ready?,ready,Yes,Never"};
  ASSERT_EQ(tab->stepRows(), edited);

  saveAs("saved.rbt");
  ScriptStepMap steps;
  ASSERT_EQ(ScriptParser(scriptPath("saved.rbe")).ParseScript(steps), 1);
  // Seven lines give eight entries. The script's first line is found under 1, not 0, so steps[4]
  // is the fourth line, CALL_BY_NB.
  ASSERT_EQ(steps.size(), edited.size() + 1);
  EXPECT_EQ(steps[1].parameters, (vs{"-60", "5", "MID", "CALL_BY_MS", "0123"}));
  // Empty fields must survive saving and parsing. If they were dropped, the 5 would move from the
  // sixth place to the first.
  EXPECT_EQ(steps[2].parameters, (vs{"", "", "", "", "", "5", ""}));
  EXPECT_EQ(steps[4].command, "CALL_BY_NB");
  EXPECT_EQ(steps[4].parameters, (vs{"HSDPA-LOOPBACK", "BER", "MAX-THROUGHPUT", "30"}));
  EXPECT_EQ(steps[5].parameters, (vs{"0123", "Hi there", "1"}));
}

}  // namespace editorrun
