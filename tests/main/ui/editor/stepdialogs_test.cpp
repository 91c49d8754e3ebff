// The parameter dialog and the two-value editor as the technician sees them: rows and their
// states, the refusals of OK and the line a confirmed dialog gives.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/boxservice.h"
#include "controls/listcontrol.h"
#include "editor/comboreditdlg.h"
#include "editor/editcombo.h"
#include "editor/editconfigch.h"
#include "editor/editloop.h"
#include "editor/editprintout.h"
#include "editor/edittext.h"
#include "main/editing/callmodeeditor.h"
#include "main/editing/channelconfigeditor.h"
#include "main/editing/measurementeditor.h"
#include "main/editing/parameterdialog.h"
#include "reports/printoutdlg.h"
#include "tests/main/ui/findcontrol.h"
#include "tests/main/ui/run/modaldriver.h"

namespace stepdlgtest {

using runtest::onModal;
using runtest::press;
using uitest::control;

// Builds the form a step would open with. The word is looked up in three catalogues in turn and
// the first match is used, so it has to be in one of them. The description is the same for every
// word.
editing::ParameterForm formOf(const std::string& word, const std::string& fields) {
  const editing::ParameterCatalogueRow* row = editing::findParameterRow(editing::parameterListCatalogue(), word);
  if (row == nullptr) row = editing::findParameterRow(editing::cdmaCallCatalogue(), word);
  if (row == nullptr) row = editing::findParameterRow(editing::cdmaMeasurementCatalogue(), word);
  EXPECT_NE(row, nullptr) << word;
  std::vector<std::string> split;
  // An empty string gives no fields at all, not one empty field. Otherwise the pieces between
  // commas are kept even when empty: "a,,b" gives "a", "" and "b".
  if (!fields.empty()) {
    size_t start = 0;
    for (size_t comma; (comma = fields.find(',', start)) != std::string::npos; start = comma + 1)
      split.push_back(fields.substr(start, comma - start));
    // The last field has no comma behind it, so the loop never takes it.
    split.push_back(fields.substr(start));
  }
  return editing::FillParameterForm(word, static_cast<int>(row->parameters.size()), "Hands the call over",
                                    editing::parameterEntries(*row), split);
}

// Rows count from 0. The control ids are asked from the dialog's own table, so the tests need not
// know them.
QComboBox* rowList(QWidget* d, int row) { return control<QComboBox>(d, CComboOrEditDlg::rowIds(row).list); }
QLineEdit* rowEdit(QWidget* d, int row) { return control<QLineEdit>(d, CComboOrEditDlg::rowIds(row).edit); }

// Five fields share four rows, because CALL_BY_MS and its number 0123 belong together. Taking the
// line apart and putting it together again without a change must give the same text.
TEST(ParameterDialogWindow, RowsOfAStepAndOkWithoutAChangeGiveTheSameLine) {
  CComboOrEditDlg dialog;
  dialog.m_form = formOf("WORLDHANDOVER", "-60,5,MID,CALL_BY_MS,0123");
  onModal([&](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "WORLDHANDOVER");
    // Each of the four rows takes 48 pixels on top of a fixed 175, which makes 367.
    EXPECT_EQ(d->height(), 48 * 4 + 175);
    EXPECT_EQ(control<QLabel>(d, 1273)->text(), "Hands the call over");
    EXPECT_EQ(control<QLabel>(d, 1240)->text(), "BS");
    EXPECT_EQ(control<QLabel>(d, 1231)->text(), "BS Level (-120 to 0) [dBm]");
    // List entry and edit text for each row. A plain number shows as MANUAL with the number beside
    // it. A word of the list such as MID stands alone, and its edit field is empty and disabled.
    // CALL_BY_MS is a word that also takes a number, so its field is open.
    const char* shown[][2] = {{"MANUAL", "-60"}, {"MANUAL", "5"}, {"MID", ""}, {"CALL_BY_MS", "0123"}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(rowList(d, k)->currentText(), shown[k][0]) << k;
      EXPECT_EQ(rowEdit(d, k)->text(), shown[k][1]) << k;
      EXPECT_EQ(rowEdit(d, k)->isEnabled(), k != 2) << k;
      EXPECT_TRUE(rowList(d, k)->isVisible());
    }
    EXPECT_EQ(rowList(d, 2)->count(), 7);
    // The step uses rows 0 to 3, so the next one must be hidden, and so must the button 1309.
    EXPECT_FALSE(rowList(d, 4)->isVisible());
    EXPECT_FALSE(control<QPushButton>(d, 1309)->isVisible());
    press(d, 1);
  });
  ASSERT_EQ(dialog.DoModal(), win::IDOK);
  EXPECT_EQ(editing::RebuildParameterLine(dialog.m_form), "WORLDHANDOVER,-60,5,MID,CALL_BY_MS,0123");
}

TEST(ParameterDialogWindow, ASelectionRefreshesTheRowsAndOkRefusesAValueOutOfRange) {
  CComboOrEditDlg dialog;
  dialog.m_form = formOf("WORLDHANDOVER", "-60,5,MID,CALL_BY_BS");
  onModal([&](QWidget* d) {
    EXPECT_FALSE(rowEdit(d, 3)->isEnabled());
    // Setting the index alone does not send activated, so the signal is sent by hand as if the
    // user had chosen the entry.
    rowList(d, 3)->setCurrentIndex(1);
    emit rowList(d, 3)->activated(1);  // CALL_BY_MS: the number field opens with its default
    EXPECT_TRUE(rowEdit(d, 3)->isEnabled());
    EXPECT_EQ(rowEdit(d, 3)->text(), "1234567890");
    // One below the lower limit of -120 that the row's label gives.
    rowEdit(d, 0)->setText("-121");
    press(d, 1);
    EXPECT_TRUE(d->isVisible());
    // After a refusal the field has the focus and its text is selected, so the next typing
    // replaces the wrong value.
    EXPECT_EQ(d->focusWidget(), rowEdit(d, 0));
    EXPECT_EQ(rowEdit(d, 0)->selectedText(), "-121");
    rowEdit(d, 0)->setText("-70");
    press(d, 1);
  });
  ASSERT_EQ(dialog.DoModal(), win::IDOK);
  // The default number that opened with CALL_BY_MS is written as a fifth field, although the step
  // came in with four.
  EXPECT_EQ(editing::RebuildParameterLine(dialog.m_form), "WORLDHANDOVER,-70,5,MID,CALL_BY_MS,1234567890");
}

// The print-out selection is kept as a sum in which item n counts 2 to the power n-1. The list
// opens from the sum in the row and writes a new one back into it.
TEST(ParameterDialogWindow, SelectOpensThePrintOutListAndWritesItsMask) {
  CComboOrEditDlg dialog;
  dialog.m_form = formOf("CDMA_FER_VERR", "");
  const CComboOrEditDlg::RowIds place6 = CComboOrEditDlg::rowIds(5);
  onModal([&](QWidget* d) {
    auto* select = control<QPushButton>(d, place6.select);
    EXPECT_TRUE(select->isVisible());
    // 2047 is 2 to the power 11 minus 1: all eleven items. It is already shown while NULL is
    // selected, but the button stays disabled until the row holds a value.
    EXPECT_EQ(rowEdit(d, 5)->text(), "2047");
    EXPECT_FALSE(select->isEnabled());  // NULL selected
    rowList(d, 5)->setCurrentIndex(1);
    emit rowList(d, 5)->activated(1);
    ASSERT_TRUE(select->isEnabled());
    onModal([](QWidget* p) {
      auto* list = static_cast<CPrintOut*>(p)->list();
      EXPECT_EQ(list->GetItemText(1, 0), "Waveform Quality(rho)");
      EXPECT_TRUE(list->GetCheck(11));  // 2047: every item
      // Row 0 clears all items because all were checked. Items 2 and 4 then give 2 + 8 = 10.
      static_cast<CPrintOut*>(p)->OnListClick(0);
      static_cast<CPrintOut*>(p)->OnListClick(2);
      static_cast<CPrintOut*>(p)->OnListClick(4);
      press(p, 1);
    });
    select->click();
    // The sum is in the row as soon as the list is confirmed, before the parameter dialog itself
    // gets its OK.
    EXPECT_EQ(rowEdit(d, 5)->text(), "10");
    press(d, 1);
  });
  ASSERT_EQ(dialog.DoModal(), win::IDOK);
  // Rows left on NULL become empty fields. Their commas stay, so that 10 keeps the sixth of seven
  // places.
  EXPECT_EQ(editing::RebuildParameterLine(dialog.m_form), "CDMA_FER_VERR,,,,,,10,");
}

// The same value is confirmed twice. No leads back to the field with the dialog still open; Yes
// accepts the text as typed.
TEST(ParameterDialogWindow, ACommaInAManualValueIsAskedAbout) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  CComboOrEditDlg dialog;
  dialog.m_form = formOf("QUERY_CMD", "*IDN?,NULL,NULL,NULL");
  onModal([&](QWidget* d) {
    rowEdit(d, 0)->setText("SYST:ERR?,X");
    // The answer is queued before OK is pressed, since the question is asked and answered inside
    // that press.
    boxes.answers.push_back(win::IDNO);
    press(d, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The value contains a comma, which splits this step's field. Keep it anyway?");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->focusWidget(), rowEdit(d, 0));
    boxes.answers.push_back(win::IDYES);
    press(d, 1);
  });
  ASSERT_EQ(dialog.DoModal(), win::IDOK);
  // The kept comma does split the value: SYST:ERR? and X are now two fields, followed by the three
  // NULL rows as empty ones, five in place of four.
  EXPECT_EQ(editing::RebuildParameterLine(dialog.m_form), "QUERY_CMD,SYST:ERR?,X,,,");
}

// Finds the catalogue row that lists the word and fills the form with that row's labels and
// choices. An unknown word fails the test and gives an empty form.
editing::TwoValueForm twoValues(const std::string& word, const std::vector<std::string>& fields) {
  for (const editing::TwoValueRow& r : editing::twoValueCatalogue())
    for (const char* w : r.words)
      if (word == w) return editing::FillTwoValueForm(word, r.upperLabel, r.choices, r.lowerLabel, fields, "d");
  ADD_FAILURE() << word;
  return {};
}

// One window serves several layouts: LAP has a list and a counter, GSM_SENSITIVITY has two text
// fields and no list.
TEST(TwoValueEditorWindow, LayoutsShowTheirBoxesAndWriteTheirFields) {
  CEditLoop lap;
  lap.m_form = twoValues("LAP", {"5", "STOP"});
  onModal([&](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "LAP");
    EXPECT_EQ(control<QLabel>(d, 1170)->text(), "Mode");
    EXPECT_EQ(control<QLabel>(d, 2124)->text(), "Counter");
    EXPECT_EQ(control<QComboBox>(d, 1101)->currentText(), "STOP");
    EXPECT_EQ(control<QLineEdit>(d, 1171)->text(), "5");
    EXPECT_FALSE(control<QLineEdit>(d, 2125)->isVisible());
    EXPECT_FALSE(control<QLineEdit>(d, 1031)->isVisible());
    auto* list = control<QComboBox>(d, 1101);
    // The first entry is START. The written line has the counter before the mode, the reverse of
    // the order of the labels in the window.
    list->setCurrentIndex(0);
    emit list->activated(0);
    control<QLineEdit>(d, 1171)->setText("7");
    press(d, 1);
  });
  ASSERT_EQ(lap.DoModal(), win::IDOK);
  EXPECT_EQ(editing::TwoValueLine(lap.m_form), "LAP,7,START");

  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  CEditLoop sensitivity;
  sensitivity.m_form = twoValues("GSM_SENSITIVITY", {});
  onModal([&](QWidget* d) {
    EXPECT_FALSE(control<QComboBox>(d, 1101)->isVisible());
    EXPECT_TRUE(control<QLineEdit>(d, 2125)->isVisible());
    // The trailing letter makes the text no number, so OK shows a box and the window stays open.
    control<QLineEdit>(d, 1031)->setText("-102.5x");
    press(d, 1);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(d->isVisible());
    control<QLineEdit>(d, 1031)->setText("-102.5");
    press(d, 1);
  });
  ASSERT_EQ(sensitivity.DoModal(), win::IDOK);
  // The first field was never filled and stays empty, but its comma is written so that -102.5
  // remains the second value.
  EXPECT_EQ(editing::TwoValueLine(sensitivity.m_form), "GSM_SENSITIVITY,,-102.5");
}

// The word has to be in the measurement catalogue, since the row found is used at once.
editing::MeasurementForm measurements(const std::string& word, const std::vector<std::string>& fields) {
  const editing::MeasurementRow* row = editing::findMeasurementRow(word);
  return editing::FillMeasurementForm(word, row->settings, row->measurements, fields, "");
}

// Reads the check boxes from top to bottom. Entry 0 is the row that switches all the others, so
// the measurements start at entry 1.
std::vector<bool> checksOf(CEditPrintout& dialog) {
  std::vector<bool> out;
  for (int i = 0; i < dialog.list()->GetItemCount(); ++i) out.push_back(dialog.list()->GetCheck(i));
  return out;
}

TEST(EditPrintoutWindow, SelectionChecksRangesAndOk) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  CEditPrintout dialog;
  // The counter 11 is one above its limit of 10. The selection 5 is 1 + 4, which checks rows 1 and
  // 3.
  dialog.m_form = measurements("TX_ALL", {"11", "5"});
  onModal([&](QWidget* d) {
    EXPECT_EQ(checksOf(dialog), (std::vector<bool>{false, true, false, true, false, false, false}));
    EXPECT_FALSE(control<QComboBox>(d, 1034)->isVisible());
    EXPECT_FALSE(control<QLabel>(d, 1290)->isVisible());
    press(d, 1);  // the counter is out of range
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "TX_ALL:\n\nInsert a value between 1 and 10" + QString(17, QLatin1Char(' ')));
    EXPECT_EQ(d->focusWidget(), control<QLineEdit>(d, 1289));
    control<QLineEdit>(d, 1289)->setText("10");
    // These clicks take off the two checked rows, which leaves no measurement for the step.
    dialog.OnClickList(1);
    dialog.OnClickList(3);
    press(d, 1);  // nothing checked: stays open without a box
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Checking the six rows one by one selects everything. That is written as 0 and not as the sum
    // 1+2+4+8+16+32 = 63.
    for (int i = 1; i <= 6; ++i) dialog.OnClickList(i);
    press(d, 1);
  });
  ASSERT_EQ(dialog.DoModal(), win::IDOK);
  EXPECT_EQ(editing::MeasurementLine(dialog.m_form), "TX_ALL,10,0");

  // A step without settings: no counter label, and only the selection in its line. Without fields
  // it opens with everything selected, so OK at once writes 0.
  CEditPrintout rber;
  rber.m_form = measurements("RBER_ALL", {});
  onModal([&](QWidget* d) {
    EXPECT_EQ(rber.list()->GetItemCount(), 4);
    EXPECT_FALSE(control<QLabel>(d, 1287)->isVisible());
    press(d, 1);
  });
  ASSERT_EQ(rber.DoModal(), win::IDOK);
  EXPECT_EQ(editing::MeasurementLine(rber.m_form), "RBER_ALL,0");
}

// The same window is opened for three words to check that labels, inputs and defaults follow the
// word.
TEST(EditConfigChWindow, InputsFollowTheWord) {
  CEditConfigCH tdscdma;
  tdscdma.m_form = editing::FillChannelConfigForm("TDSCDMA_CONFIG_CH", {"-60", "7", "62"}, "");
  onModal([&](QWidget* d) {
    auto* channels = control<QComboBox>(d, 1165);
    // The number 62 is not an entry of the list, so CHANNEL, the last of four, is selected and the
    // number field is open.
    ASSERT_EQ(channels->count(), 4);
    EXPECT_EQ(channels->itemText(3), "CHANNEL");
    EXPECT_EQ(channels->currentText(), "CHANNEL");
    EXPECT_TRUE(control<QLineEdit>(d, 1166)->isEnabled());
    EXPECT_EQ(control<QLabel>(d, 1167)->text(), "MS Level");
    channels->setCurrentIndex(1);
    emit channels->activated(1);  // MID: no channel number
    EXPECT_FALSE(control<QLineEdit>(d, 1166)->isEnabled());
    // The level is cut to a whole number, not rounded: 5.9 is written as 5. The first value gains
    // a decimal, from -60 to -60.0, and MID takes the place of the channel number.
    control<QLineEdit>(d, 1169)->setText("5.9");
    press(d, 1);
  });
  ASSERT_EQ(tdscdma.DoModal(), win::IDOK);
  EXPECT_EQ(editing::ChannelConfigLine(tdscdma.m_form), "TDSCDMA_CONFIG_CH,-60.0,5,MID");

  // No fields are given, so the line shows the defaults. The timeslot is picked from list 1174,
  // which stands in for the text field 1169 of the other word.
  CEditConfigCH tetra;
  tetra.m_form = editing::FillChannelConfigForm("TETRA_CONFIG_CH", {}, "");
  onModal([&](QWidget* d) {
    EXPECT_EQ(control<QLabel>(d, 1167)->text(), "Timeslot");
    EXPECT_TRUE(control<QComboBox>(d, 1174)->isVisible());
    EXPECT_FALSE(control<QLineEdit>(d, 1169)->isVisible());
    EXPECT_EQ(control<QComboBox>(d, 1174)->currentText(), "2");
    press(d, 1);
  });
  ASSERT_EQ(tetra.DoModal(), win::IDOK);
  EXPECT_EQ(editing::ChannelConfigLine(tetra.m_form), "TETRA_CONFIG_CH,0.0,2,0");

  // This word has no channel list, and its second field, -80, goes to input 1173. The window is
  // left with Cancel, as only its layout matters here.
  CEditConfigCH paging;
  paging.m_form = editing::FillChannelConfigForm("TETRA_PAGING_SENSITIVITY", {"-100", "-80", "2"}, "");
  onModal([&](QWidget* d) {
    EXPECT_FALSE(control<QComboBox>(d, 1165)->isVisible());
    EXPECT_EQ(control<QLabel>(d, 1168)->text(), "StepWidth");
    EXPECT_EQ(control<QLineEdit>(d, 1173)->text(), "-80");
    press(d, 2);
  });
  EXPECT_EQ(paging.DoModal(), win::IDCANCEL);
}

// TMO has no channel, so that input starts hidden. Switching to T1M opens it with the default 0,
// and the number typed there becomes an additional field of the line.
TEST(EditComboWindow, ModeSwitchShowsItsInputs) {
  CEditCombo dialog;
  dialog.m_form = editing::FillCallModeForm("TETRA_TYPE", {"TMO"}, "");
  onModal([&](QWidget* d) {
    EXPECT_FALSE(control<QLineEdit>(d, 1241)->isVisible());
    auto* systems = control<QComboBox>(d, 2139);
    // Looked up by its text, so the test does not depend on the order of the list.
    const int t1m = systems->findText("T1M");
    systems->setCurrentIndex(t1m);
    emit systems->activated(t1m);
    EXPECT_TRUE(control<QLineEdit>(d, 1241)->isVisible());
    EXPECT_EQ(control<QLabel>(d, 1231)->text(), "Channel");
    EXPECT_EQ(control<QLineEdit>(d, 1241)->text(), "0");
    control<QLineEdit>(d, 1241)->setText("3");
    press(d, 1);
  });
  ASSERT_EQ(dialog.DoModal(), win::IDOK);
  EXPECT_EQ(editing::CallModeLine(dialog.m_form), "TETRA_TYPE,T1M,3");
}

// The form is filled by hand. Four labels are given, two of them empty, and only two texts; the
// empty labels decide which rows stay hidden.
TEST(EditTextWindow, RowsWithoutALabelStayHidden) {
  CEditText dialog;
  dialog.m_form.word = "ORDER_NR";
  dialog.m_form.labels = {"Text in pop-up box:", "Text in printout file:", "", ""};
  dialog.m_form.texts = {"Order?", "Order"};
  onModal([&](QWidget* d) {
    EXPECT_EQ(control<QLabel>(d, 1287)->text(), "Text in pop-up box:");
    EXPECT_EQ(control<QLineEdit>(d, 1290)->text(), "Order");
    EXPECT_FALSE(control<QLineEdit>(d, 1291)->isVisible());
    EXPECT_FALSE(control<QLineEdit>(d, 1293)->isVisible());
    control<QLineEdit>(d, 1289)->setText("Order number?");
    press(d, 1);
  });
  ASSERT_EQ(dialog.DoModal(), win::IDOK);
  // OK writes the edited text back to its own place in the form; input 1289 belongs to the first
  // text and 1290 to the second.
  EXPECT_EQ(dialog.m_form.texts[0], "Order number?");
}

}  // namespace stepdlgtest
