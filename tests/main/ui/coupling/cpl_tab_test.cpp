// The CPL tab on a station folder: the phone list, coupler blocks and values, pair deletion, the
// position question, saves into MPUSER.DAT, deleted couplers and phones, pictures, and the coupling
// factor wizard opened from it (steps, refusals, the measurement's hand-over, Save and Cancel).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "CouplingRecordWriter.h"
#include "common/boxservice.h"
#include "controls/reportctrl.h"
#include "controls/tooltiplistctrl.h"
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"
#include "coupling/tabcalculatecpl.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace cpltabtest {

using runtest::onModal;
using runtest::press;

// Every test starts from this text, on disk as MPUSER.DAT, and drives the real tab against it. It
// is irregular on purpose: spaces around some equals signs, a mixed-case section name, PHONE B
// before Phone A. A test that expects no write compares the file with this constant byte for byte;
// once the tab does save, the spacing and capitals come out normalised, so even a save without
// changed values would show. Changing a value here shifts rows and expected texts in most tests
// below.
const std::string kUserDatabase =
    "[REMARKS]\r\nA = 1\r\n[PHONE B]\r\nBANDS = GSM850\r\nAUDIO = 1\r\nNORMALPIC=\r\n(C716XY)\r\nPOSITION = 4B\r\n"
    "UEPWRCLS=3\r\nRX900=1.5,1.6,1.7\r\nTX900=1.4,1.5,1.6\r\n[Phone A]\r\nBANDS=GSM900\r\nAUDIO = 1\r\n"
    "USERINSTRUCT=lay flat\r\nCOMMENT=old\r\n(C716)\r\nPOSITION=3\r\nRX900=2,2,2\r\nTX900=3,3,3\r\n"
    "(SBC733)\r\nPOSITION=\r\nRX1800=4,4,4\r\nTX1800=5,5,5\r\n";

// Stands in for the real writer, so the wizard's Save can be checked without touching the
// database. Saved and added records go into separate lists, which lets a test tell which of the
// two paths was taken.
class RecordingWriter : public CouplingRecordWriter {
 public:
  CouplingWriteResult SaveValues(CouplingRecord& record) override {
    // The copy is taken before the name is changed below, so the list keeps the name as the wizard
    // passed it ("Phone A") while the caller gets "PHONE A" back through the reference.
    records.push_back(record);
    record.modelName = "PHONE A";
    return {true, ""};
  }
  CouplingWriteResult AddValues(CouplingRecord& record) override {
    added.push_back(record);
    return {true, ""};
  }
  std::vector<CouplingRecord> records, added;
};

// The files must exist before a page is built, because the tab reads them on construction; that is
// why each test creates its own page after the fixture is ready.
class CplTab : public ::testing::Test {
 protected:
  CplTab() {
    dir.write("Data/CPL_DB/MPUSER.DAT", kUserDatabase);
    dir.write("Data/CPL_DB/mpcuser.org", "[REMARKS]\r\nH = File : MPCUSER.DAT\r\n");
    // PHONE BB begins with the whole name PHONE B, so deleting PHONE B by a prefix match would
    // wrongly take this line too.
    dir.write("Data/CPL_DB/TAC6USER.DAT", "-6,Compare\r\n35111111,PHONE B\r\n35222222,PHONE BB\r\n");
    // The #B lines fill the wizard's band list and the #F lines belong to its features. The tests
    // address bands by row, so the order matters: 0 is GSM 900, 1 is GSM 1800, 2 is WCDMA BAND I.
    dir.write("Data/Init/calculate.ini",
              "#B,GSM 900\r\n#B,GSM 1800\r\n#B,WCDMA BAND I\r\n#F,WCDMA Loopback Mode 1\r\n#F,WCDMA Speech Call\r\n");
  }
  // Controls carry their numeric id as object name, so the id is looked up as decimal text. An
  // unknown id or a wrong type gives a null pointer, which the callers use unchecked.
  template <class T>
  static T* child(QWidget& page, int id) {
    return page.findChild<T*>(QString::number(id));
  }
  static void click(QWidget& page, int id) { child<QPushButton>(page, id)->click(); }
  static QStringList column(CReportCtrl* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->GetItemCount(); ++row) texts << list->GetItemText(row, column);
    return texts;
  }
  // Goes over all rows so that the chosen one ends up as the only selected row; the mask limits
  // the change to the selection bit. Tests that need the reaction to a mouse click call the page's
  // click handler themselves.
  static void selectRow(CReportCtrl* list, int row) {
    for (int each = 0; each < list->GetItemCount(); ++each)
      list->SetItemState(each, each == row ? CReportCtrl::ROW_SELECTED : 0, CReportCtrl::ROW_SELECTED);
  }
  // In Qt, setCurrentIndex does not emit activated, which stands for a choice by the user, so the
  // signal is emitted by hand. The name must match an entry exactly, in capitals; otherwise
  // findText gives -1 and the box is left without a selection.
  void choosePhone(CTabCalculateCPL& page, const QString& name) {
    auto* phones = child<QComboBox>(page, CTabCalculateCPL::kPhones);
    phones->setCurrentIndex(phones->findText(name));
    emit phones->activated(phones->currentIndex());
  }
  std::string database() { return testsupport::readFile(dir.path() / "Data/CPL_DB/MPUSER.DAT"); }

  // Declaration order matters here: the scope needs the folder's path and the box scope needs the
  // recorder. Destruction runs in reverse, so both scopes end before the objects they refer to.
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  RecordingBoxService boxes;
  BoxServiceScope boxScope{boxes};
};

TEST_F(CplTab, ShowsPhonesCouplersAndValues) {
  CTabCalculateCPL page(nullptr);
  // The delivered CDMA user database is copied once.
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT"), "[REMARKS]\r\nH = File : MPCUSER.DAT\r\n");
  auto* phones = child<QComboBox>(page, CTabCalculateCPL::kPhones);
  // Two phones from three sections: [REMARKS] is not taken for a phone.
  ASSERT_EQ(phones->count(), 2);
  EXPECT_EQ(phones->itemText(0), QStringLiteral("PHONE A"));
  EXPECT_EQ(phones->itemText(1), QStringLiteral("PHONE B"));
  EXPECT_TRUE(child<QPushButton>(page, CTabCalculateCPL::kAddValues)->isVisibleTo(&page));
  auto* couplers = child<CReportCtrl>(page, CTabCalculateCPL::kCouplers);
  auto* values = child<CReportCtrl>(page, CTabCalculateCPL::kValues);
  EXPECT_EQ(column(couplers, 0), (QStringList{"C716", "SBC733"}));
  EXPECT_EQ(column(values, 0), (QStringList{"POSITION", "RX900", "TX900"}));
  EXPECT_EQ(child<QLineEdit>(page, CTabCalculateCPL::kInstructions)->text(), QStringLiteral("LAY FLAT"));
  EXPECT_TRUE(page.showsDefaultPicture());
  // Column widths: the whole list, and 40/20/20/20 %.
  const int width = values->width() - 2 * values->frameWidth();
  // The frame is taken off on both sides first, and the percentage is whole-number division, so
  // the expected width is rounded down just as here.
  EXPECT_EQ(values->GetColumnWidth(0), width * 40 / 100);
  EXPECT_EQ(values->GetColumnWidth(3), width * 20 / 100);
  // Down on the last coupler shows it again; a click on the second shows it.
  selectRow(couplers, 1);
  page.OnClickCouplerList();
  // Column 1 holds the first of the three values per key: RX1800=4,4,4 gives "4". The coupler's
  // empty POSITION stays an empty cell.
  EXPECT_EQ(column(values, 1), (QStringList{"", "4", "5"}));
  page.OnKeydownCouplerList(Qt::Key_Down);
  EXPECT_EQ(column(values, 0), (QStringList{"POSITION", "RX1800", "TX1800"}));
  page.OnKeydownCouplerList(Qt::Key_Up);
  EXPECT_EQ(column(values, 0), (QStringList{"POSITION", "RX900", "TX900"}));
  // The other phone: the power class row, no REF row.
  choosePhone(page, QStringLiteral("PHONE B"));
  EXPECT_EQ(column(values, 0), (QStringList{"POSITION", "UEPWRCLS", "RX900", "TX900"}));
  EXPECT_EQ(values->GetItemText(0, 1), QStringLiteral("4B"));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CplTab, DeleteValuesInPairsAndSaveWithThePositionQuestion) {
  CTabCalculateCPL page(nullptr);
  auto* values = child<CReportCtrl>(page, CTabCalculateCPL::kValues);
  // POSITION and nothing selected: the message, nothing deleted.
  click(page, CTabCalculateCPL::kDeleteValues);
  selectRow(values, 0);
  click(page, CTabCalculateCPL::kDeleteValues);
  // One message for each refused click: first with no row selected, then with the POSITION row.
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].style, win::MB_OK | win::MB_ICONINFORMATION);
  EXPECT_EQ(values->GetItemCount(), 3);
  // Saving before the phone was remembered writes nothing.
  values->SetItemText(1, 2, QStringLiteral("9.9"));
  click(page, CTabCalculateCPL::kSaveSettings);
  // The edited 9.9 is missing and the original spacing is still there, so the file was not
  // rewritten at all.
  EXPECT_EQ(database(), kUserDatabase);

  // A changed position asks; Cancel keeps POSITION=3, the values are written, all in capitals.
  page.OnKillfocusValuesList();
  values->SetItemText(0, 1, QStringLiteral("5"));
  // Column 2 is the middle value, so RX900=2,2,2 becomes 2,9.9,2 in the file.
  values->SetItemText(1, 2, QStringLiteral("9.9"));
  // Answers are queued before the click, since the question is asked and answered inside it.
  boxes.answers.push_back(win::IDCANCEL);
  click(page, CTabCalculateCPL::kSaveSettings);
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[2].style, win::MB_OKCANCEL | win::MB_ICONINFORMATION);
  // The whole file is rewritten, not just the shown phone: PHONE B loses its spaces around the
  // equals signs as well, and PHONE A gains an empty NORMALPIC line it did not have before.
  EXPECT_EQ(
      database(),
      "[REMARKS]\r\nA=1\r\n[PHONE B]\r\nBANDS=GSM850\r\nAUDIO=1\r\nNORMALPIC=\r\n(C716XY)\r\nPOSITION=4B\r\n"
      "UEPWRCLS=3\r\nRX900=1.5,1.6,1.7\r\nTX900=1.4,1.5,1.6\r\n[PHONE A]\r\nBANDS=GSM900\r\nAUDIO=1\r\n"
      "USERINSTRUCT=LAY FLAT\r\nCOMMENT=OLD\r\nNORMALPIC=\r\n(C716)\r\nPOSITION=3\r\nRX900=2,9.9,2\r\nTX900=3,3,3\r\n"
      "(SBC733)\r\nPOSITION=\r\nRX1800=4,4,4\r\nTX1800=5,5,5\r\n");
  // After Cancel the table is set back too, so that it agrees with the POSITION=3 in the file.
  EXPECT_EQ(values->GetItemText(0, 1), QStringLiteral("3"));
  EXPECT_FALSE(page.modified());

  // Deleting TX900 takes RX900 with it; the next save rewrites BANDS from the remaining keys.
  selectRow(values, 2);
  click(page, CTabCalculateCPL::kDeleteValues);
  EXPECT_EQ(column(values, 0), QStringList{"POSITION"});
  EXPECT_TRUE(page.modified());
  child<QLineEdit>(page, CTabCalculateCPL::kComment)->setText(QStringLiteral("new note"));
  page.OnChangeComment();
  click(page, CTabCalculateCPL::kSaveSettings);
  const std::string saved = database();
  // The comparison stops at the (SBC733) heading, so the lines of that coupler are not covered
  // here.
  EXPECT_NE(
      saved.find(
          "[PHONE A]\r\nBANDS=\r\nAUDIO=1\r\nUSERINSTRUCT=LAY FLAT\r\nCOMMENT=NEW NOTE\r\nNORMALPIC=\r\n(C716)\r\n"
          "POSITION=3\r\n(SBC733)\r\n"),
      std::string::npos)
      << saved;
}

TEST_F(CplTab, DeletingTheLastCouplerTakesThePhoneAndItsTacLines) {
  CTabCalculateCPL page(nullptr);
  choosePhone(page, QStringLiteral("PHONE B"));
  auto* couplers = child<CReportCtrl>(page, CTabCalculateCPL::kCouplers);
  // No: nothing changes, the coupler is back.
  boxes.answers.push_back(win::IDNO);
  click(page, CTabCalculateCPL::kDeleteCoupler);
  // Deleting a coupler asks through the general save question, so No means that the deletion is
  // dropped.
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Save changed coupler value(s) / picture?"));
  EXPECT_EQ(database(), kUserDatabase);
  EXPECT_EQ(column(couplers, 0), QStringList{"C716XY"});
  // Yes: the phone goes from MPUSER.DAT, the list and TAC6USER.DAT (PHONE BB stays).
  selectRow(couplers, 0);
  boxes.answers.push_back(win::IDYES);
  click(page, CTabCalculateCPL::kDeleteCoupler);
  // The closing bracket is part of the search text, so only a section name ending in PHONE B can
  // match.
  EXPECT_EQ(database().find("PHONE B]"), std::string::npos);
  EXPECT_NE(database().find("[PHONE A]"), std::string::npos);
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/CPL_DB/TAC6USER.DAT"), "-6,Compare\r\n35222222,PHONE BB\r\n");
  EXPECT_EQ(child<QComboBox>(page, CTabCalculateCPL::kPhones)->count(), 1);
  // A coupler of a phone with two: only that block goes.
  choosePhone(page, QStringLiteral("PHONE A"));
  selectRow(couplers, 1);
  boxes.answers.push_back(win::IDYES);
  click(page, CTabCalculateCPL::kDeleteCoupler);
  EXPECT_EQ(database().find("SBC733"), std::string::npos);
  EXPECT_EQ(column(couplers, 0), QStringList{"C716"});
  // Without a selected coupler: the message.
  couplers->SetItemState(0, 0, CReportCtrl::ROW_SELECTED);
  click(page, CTabCalculateCPL::kDeleteCoupler);
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please select a coupler which should be deleted!"));
}

TEST_F(CplTab, AtMostTwoPictures) {
  dir.write("Data/CPL_DB/Pictures/ONE.JPG", "");
  CTabCalculateCPL page(nullptr);
  const std::string pictures = (dir.path() / "Data/CPL_DB/Pictures").string();
  // The file dialog's answer is one text with a path per line. Three files are picked, one more
  // than allowed: the first two are kept and the third brings the message.
  boxes.fileAnswers.push_back(
      QString::fromStdString(pictures + "/ONE.JPG\n/elsewhere/TWO.JPG\n" + pictures + "/THREE.JPG\n"));
  click(page, CTabCalculateCPL::kAddPictures);
  ASSERT_FALSE(boxes.fileRequests.empty());
  EXPECT_TRUE(boxes.fileRequests[0].multiple);
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Not more than 2 pictures can be displayed!"));
  click(page, CTabCalculateCPL::kSwapPictures);
  click(page, CTabCalculateCPL::kSaveSettings);
  // The swap puts TWO.JPG first. A picture from the program's own Pictures folder is stored by its
  // bare name, one from elsewhere with its path, and both in capitals.
  EXPECT_NE(database().find("NORMALPIC=/ELSEWHERE/TWO.JPG,ONE.JPG\r\n(C716)"), std::string::npos) << database();
}

// The wizard opened by Calculate New Values: mode 1 with GSM bands, the measurement handing over two
// runs, Save Values through the writer, and the tab showing the saved phone.
TEST_F(CplTab, CalculateNewValuesRunsTheWizardToSave) {
  CTabCalculateCPL page(nullptr);
  RecordingWriter writer;
  page.setRecordWriter(&writer);
  CCouplingWizard& wizard = page.wizard();
  int measurements = 0;
  // Takes the place of the measuring engine and runs inside the button press that starts a
  // measurement: once from Next on the name page, once from Continue. By the time press returns,
  // the results are already in the wizard.
  wizard.links.calculateCouplingLoss = [&] {
    ++measurements;
    // The first run finds the position, the second keeps the phone where it is.
    EXPECT_EQ(wizard.positionMode(), measurements == 1 ? 0 : 1);
    EXPECT_EQ(wizard.GetSelectedBands(), "GSM900,GSM1800");
    EXPECT_EQ(wizard.CouplingWizardMode(), 1);
    EXPECT_EQ(wizard.model().step, 7);
    // The engine's hand-over.
    const std::string values =
        wizard.SplitResultText(measurements == 1 ? "POSITION=3\nRX900=10.0,20.0,20.0\n" : "RX900=20.0,20.0,25.0\n");
    // Only the first eight digits of this identity reach the saved record, as its TAC 35111111.
    wizard.setPhoneIdentity("35111111123456");
    // Each run is handed over in the same order: the measurement, its text, then the accumulated
    // values, and only after that the change to step 8, which shows the averages.
    wizard.AddMeasurement(values, true);
    wizard.addRunText(values);
    wizard.AccumulateValues(values);
    wizard.SetWizardStep(8);
  };
  std::vector<int> steps;
  // The expectations in the dialog callback count only if it runs. This flag is set near its end,
  // so a dialog that never opened cannot pass unnoticed.
  bool checked = false;
  // Registered before the click further down, because that click opens a modal dialog and does not
  // return until it is closed.
  onModal([&](QWidget* dialog) {
    auto* pages = CCouplingWizard::pages().child1;
    auto* bands = child<CToolTipListCtrl>(*pages, CCouplingWizardChild1::kBands);
    EXPECT_EQ(bands->GetCellToolTip(2, 0), QStringLiteral("UMTS 2100"));
    EXPECT_FALSE(child<QPushButton>(*dialog, CCouplingWizard::kBack)->isVisible());
    // No band is ticked yet, so Next is refused with a message and the page stays.
    press(dialog, CCouplingWizard::kNext);
    EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please select a band!"));
    bands->SetCheck(0);
    bands->SetCheck(1);
    // Enter acts as Next on the band page.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(wizard.model().step, 2);
    press(dialog, CCouplingWizard::kBack);
    // Back has returned to step 0, and each pass notes the step before pressing Next: 0, 2, 4. The
    // step reached last, 6, is noted after the loop.
    for (int i = 0; i < 3; ++i) {
      steps.push_back(wizard.model().step);
      press(dialog, CCouplingWizard::kNext);
    }
    steps.push_back(wizard.model().step);
    press(dialog, CCouplingWizard::kNext);
    EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please insert a name!"));
    child<QLineEdit>(*CCouplingWizard::pages().child4, CCouplingWizardChild4::kName)->setText("Phone A");
    press(dialog, CCouplingWizard::kNext);
    // The measurement handed the first run over: the continue-average page.
    EXPECT_EQ(wizard.model().step, 8);
    EXPECT_TRUE(CCouplingWizard::pages().child7->isVisible());
    press(CCouplingWizard::pages().child7, CCouplingWizardChild7::kContinue);
    EXPECT_EQ(measurements, 2);
    auto* averages = child<CReportCtrl>(*CCouplingWizard::pages().child7, CCouplingWizardChild7::kAverages);
    // The average is formed on linear power, not on the dB figures: 10.0 and 20.0 dB are factors
    // 10 and 100, their mean is 55, and that is 17.4 dB. A plain mean would give 15.0.
    EXPECT_EQ(averages->GetItemText(0, 1), QStringLiteral("17.4"));
    // Cell colours show how far the runs lie apart: 10 dB in the first column gives red, 5 dB in
    // the third gives yellow.
    EXPECT_EQ(averages->GetItemBkColor(0, 1), QColor(255, 0, 0));
    EXPECT_EQ(averages->GetItemBkColor(0, 3), QColor(255, 255, 0));
    checked = true;
    press(dialog, CCouplingWizard::kSaveValues);
  });
  click(page, CTabCalculateCPL::kCalculateNewValues);
  EXPECT_TRUE(checked);
  EXPECT_EQ(steps, (std::vector<int>{0, 2, 4, 6}));
  ASSERT_EQ(writer.records.size(), 1u);
  const CouplingRecord& record = writer.records[0];
  EXPECT_EQ(record.modelName, "Phone A");
  EXPECT_EQ(record.bands, "GSM900,GSM1800");
  EXPECT_EQ(record.tac, "35111111");
  EXPECT_EQ(record.couplerKind, 2);
  // The position comes from the first run, as the second delivered none. The last value averages
  // 20.0 and 25.0 dB: factors 100 and about 316 have a mean of about 208, which is 23.2 dB.
  EXPECT_EQ(record.couplingText, "POSITION=3\nRX900=17.4,20.0,23.2\n");
  // The instructions were not entered in the wizard; they are those of the phone shown on the tab.
  EXPECT_EQ(record.instructions, "LAY FLAT");
  EXPECT_EQ(wizard.CouplingWizardMode(), 0);
  EXPECT_EQ(CCouplingWizard::openWizard(), nullptr);
  EXPECT_EQ(child<QComboBox>(page, CTabCalculateCPL::kPhones)->currentText(), QStringLiteral("PHONE A"));
}

// Cancel while the measurement runs only asks for the break; the pages stay until it has returned.
TEST_F(CplTab, CancelDuringTheMeasurement) {
  CTabCalculateCPL page(nullptr);
  RecordingWriter writer;
  page.setRecordWriter(&writer);
  CCouplingWizard& wizard = page.wizard();
  int breaks = 0;
  wizard.links.cancelMeasurement = [&] { ++breaks; };
  bool progressAfterCancel = false;
  wizard.links.calculateCouplingLoss = [&] {
    EXPECT_EQ(child<QGroupBox>(*CCouplingWizard::pages().child5, CCouplingWizardChild5::kGroup)->title(),
              QStringLiteral("Position Finding"));
    // Cancel is pressed from within the running measurement, so the wizard is asked to close while
    // its own call is still on the stack.
    press(&wizard, CCouplingWizard::kCancel);
    // The measurement still runs on: its page is there to be written to.
    progressAfterCancel = CCouplingWizard::pages().child5 != nullptr;
    wizard.model().progressCurrent = 50;
    // Writing to the page after Cancel is the point of the test: had Cancel destroyed the pages at
    // once, this call would reach a deleted object.
    CCouplingWizard::pages().child5->pushData();
  };
  onModal([&](QWidget* dialog) {
    child<CToolTipListCtrl>(*CCouplingWizard::pages().child1, CCouplingWizardChild1::kBands)->SetCheck(0);
    press(dialog, CCouplingWizard::kNext);
    press(dialog, CCouplingWizard::kNext);
    press(dialog, CCouplingWizard::kNext);
    child<QLineEdit>(*CCouplingWizard::pages().child4, CCouplingWizardChild4::kName)->setText("X");
    press(dialog, CCouplingWizard::kNext);
  });
  click(page, CTabCalculateCPL::kCalculateNewValues);
  EXPECT_EQ(breaks, 1);
  EXPECT_TRUE(progressAfterCancel);
  EXPECT_TRUE(writer.records.empty());
  EXPECT_EQ(wizard.model().mode, 0);
  // The pages do go in the end, but only once the measurement has returned and the dialog has
  // closed.
  EXPECT_EQ(CCouplingWizard::pages().child5, nullptr);
  EXPECT_EQ(database(), kUserDatabase);
}

TEST_F(CplTab, AddValuesTakesThePresetsOfTheShownCoupler) {
  CTabCalculateCPL page(nullptr);
  choosePhone(page, QStringLiteral("PHONE B"));
  RecordingWriter writer;
  page.setRecordWriter(&writer);
  CCouplingWizard& wizard = page.wizard();
  onModal([&](QWidget* dialog) {
    const CouplingWizardModel& model = wizard.model();
    EXPECT_TRUE(model.addValues);
    EXPECT_EQ(model.modelName, "PHONE B");
    // The presets come from PHONE B's only block, (C716XY) with POSITION=4B: the coupler becomes
    // kind 1, and 4B is split into position 4 and letter index 1, which the letter box shows as B.
    EXPECT_EQ(model.presetCoupler, 1);
    EXPECT_EQ(model.presetPosition, 4);
    EXPECT_EQ(model.presetLetter, 1);
    // Values are added to an existing phone, so its name must not be changed here.
    EXPECT_FALSE(child<QLineEdit>(*CCouplingWizard::pages().child4, CCouplingWizardChild4::kName)->isEnabled());
    child<CToolTipListCtrl>(*CCouplingWizard::pages().child1, CCouplingWizardChild1::kBands)->SetCheck(2);
    press(dialog, CCouplingWizard::kNext);
    press(dialog, CCouplingWizard::kNext);
    auto* coupler = CCouplingWizard::pages().child2;
    EXPECT_TRUE(coupler->kindRadio(1)->isChecked());
    // The position is fixed as well, so that the new values fit those already stored for this
    // coupler.
    EXPECT_FALSE(child<QComboBox>(*coupler, CCouplingWizardChild2::kPositions)->isEnabled());
    EXPECT_EQ(child<QComboBox>(*coupler, CCouplingWizardChild2::kLetters)->currentText(), QStringLiteral("B"));
    press(dialog, CCouplingWizard::kCancel);
  });
  click(page, CTabCalculateCPL::kAddValues);
  EXPECT_TRUE(writer.added.empty());
}

}  // namespace cpltabtest

namespace cpltabtest {

// The band and feature lists of the first page show every entry whole beside its check box.
TEST_F(CplTab, WizardListsShowTheirEntriesWhole) {
  CTabCalculateCPL page(nullptr);
  int checkedLists = 0;
  // Takes the common list type because the band list and the feature list are of different
  // classes. The calls are counted, so the end of the test can tell that both lists were really
  // checked.
  auto checkWhole = [&](ListControl* list) {
    ++checkedLists;
    for (int row = 0; row < list->GetItemCount(); ++row) {
      const QString text = list->GetItemText(row, 0);
      // The column must hold the text's width in the list's own font plus 24 pixels for the check
      // box.
      EXPECT_GE(list->GetColumnWidth(0), list->fontMetrics().horizontalAdvance(text) + 24) << text.toStdString();
    }
    // An empty list would pass the loop without a single comparison.
    EXPECT_GT(list->GetItemCount(), 0);
  };
  onModal([&](QWidget* dialog) {
    CCouplingWizardChild1& first = *CCouplingWizard::pages().child1;
    checkWhole(child<CToolTipListCtrl>(first, CCouplingWizardChild1::kBands));
    child<CToolTipListCtrl>(first, CCouplingWizardChild1::kBands)->SetCheck(0);
    press(dialog, CCouplingWizard::kNext);
    // The features are on the same page object as the bands and are checked after Next, with a
    // band ticked.
    checkWhole(child<ListControl>(first, CCouplingWizardChild1::kFeatures));
    press(dialog, CCouplingWizard::kCancel);
  });
  click(page, CTabCalculateCPL::kCalculateNewValues);
  EXPECT_EQ(checkedLists, 2);
}

// Pictures of every wizard page and the tab, to be looked at by eye: made when TALVIR_GALLERY names a
// folder, skipped otherwise.
TEST_F(CplTab, Gallery) {
  const QString folder = qEnvironmentVariable("TALVIR_GALLERY");
  // GTEST_SKIP leaves the test at once, so nothing below runs without a folder.
  if (folder.isEmpty()) GTEST_SKIP() << "TALVIR_GALLERY names the folder for the pictures";
  CTabCalculateCPL page(nullptr);
  page.grab().save(folder + QStringLiteral("/cpl_tab_phone.png"));
  CCouplingWizard& wizard = page.wizard();
  auto shoot = [&](const char* name) { wizard.grab().save(folder + QStringLiteral("/cpl_wizard_%1.png").arg(name)); };
  wizard.links.calculateCouplingLoss = [&] {
    wizard.setMeasurementProgress(40, 20, "Measure Pos 3");
    shoot("7_progress");
    for (const char* run : {"RX900=10.0,20.0,20.0\nTX900=11.0,12.0,13.0\n", "RX900=20.0,20.0,25.0\nTX900=11,12,45\n"}) {
      const std::string values = wizard.SplitResultText(run);
      wizard.AddMeasurement(values, true);
      wizard.addRunText(values);
      wizard.AccumulateValues(values);
      // Does what the Continue button would do, without starting another measurement. It is called
      // after the first run only, so the second one is averaged with it.
      if (wizard.averagingRunCount() == 1) wizard.model().ContinueAverage();
    }
    wizard.SetWizardStep(8);
    shoot("8_average");
    wizard.ShowCouplingFactors("RX900=12.5,40.0,-1.0\nTX900=1.0,2.0,3.0\n");
    wizard.SetWizardStep(9);
    shoot("9_factors");
  };
  onModal([&](QWidget* dialog) {
    child<CToolTipListCtrl>(*CCouplingWizard::pages().child1, CCouplingWizardChild1::kBands)->SetCheck(0);
    press(dialog, CCouplingWizard::kNext);
    shoot("2_features");
    press(dialog, CCouplingWizard::kNext);
    shoot("4_coupler");
    // Another coupler kind is chosen to get a second picture of the same page.
    CCouplingWizard::pages().child2->kindRadio(8)->click();
    shoot("4_coupler_shield");
    press(dialog, CCouplingWizard::kNext);
    shoot("6_picture");
    child<QLineEdit>(*CCouplingWizard::pages().child4, CCouplingWizardChild4::kName)->setText("X");
    press(dialog, CCouplingWizard::kNext);
    press(dialog, CCouplingWizard::kCancel);
  });
  click(page, CTabCalculateCPL::kCalculateNewValues);
  // The CDMA calculation-type page through the Model Editor's mode.
  CCouplingWizard cdma(nullptr);
  // The mode is set before DoModal, as this wizard is opened directly and not through the tab.
  cdma.model().mode = 3;
  onModal([&](QWidget* dialog) {
    // The page is brought up by hand instead of walking to it with Next, since only its look
    // matters here.
    CCouplingWizard::pages().child3->show();
    CCouplingWizard::pages().child1->hide();
    // Grabs the dialog itself, because shoot is tied to the tab's wizard and not to this one.
    dialog->grab().save(folder + QStringLiteral("/cpl_wizard_5_calculation.png"));
    press(dialog, CCouplingWizard::kCancel);
  });
  cdma.DoModal();
}

}  // namespace cpltabtest
