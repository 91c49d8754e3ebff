// The test script creator: the pages over a description fixture, the select-all measurement, the
// buttons per page and the outline written at "Finish".
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "common/boxservice.h"
#include "editor/scriptwizarddlg.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::onModal;

// Makes a temporary folder the program folder for as long as the object lives. It has to be
// created before the wizard, which takes its pages from the description written here, and must
// outlive it. The folder is declared before the scope, so it exists when the scope takes its path
// and is removed only after the scope has ended.
class WizardFolder {
 public:
  explicit WizardFolder(const std::string& description) : scope_(dir_.path()) {
    dir_.write("Data/Init/ScriptWizard.ini", description);
  }
  // Gives the path without touching the file, so a test can also check that nothing was written.
  std::filesystem::path outline() const { return dir_.path() / "TestScript.txt"; }

 private:
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
};

// The digit after $ is the first state of an entry: GSM900 starts checked, GSM1800 does not.
// "Select all" is a switch and is not written to the outline. WCDMA has no MEAS line, which the
// second test relies on.
const char* const kWizardDescription =
    "[GSM]\r\nBAND = $1GSM900,$0GSM1800\r\nMEAS = $0Select all,$1TXP,$0PHASE\r\n"
    "[WCDMA]\r\nBAND=$0BAND I\r\n";

// Looks for the page first and for the list only within it. The page has to exist, since its
// pointer is used at once.
QListWidget* wizardPageList(QWidget* wizard, int page, int id) {
  return wizard->findChild<QWidget*>(QString::number(page))->findChild<QListWidget*>(QString::number(id));
}
QPushButton* wizardButton(QWidget* wizard, int id) { return wizard->findChild<QPushButton*>(QString::number(id)); }
bool rowChecked(QListWidget* list, int row) { return list->item(row)->checkState() == Qt::Checked; }

// Goes through all three pages once, with one step back from page 3, and then compares the whole
// outline. Readings are taken while the wizard is open and checked after it has closed.
TEST(ScriptWizardDialog, FullWalkWritesTheOutline) {
  WizardFolder folder(kWizardDescription);
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  CScriptWizard wizard;
  // Each start value is the opposite of what is expected, or an empty text, so a step that was
  // never reached makes its check fail.
  struct Seen {
    bool firstBandChecked = false, secondBandChecked = true, backOnPage1 = true;
    QString checkBeforeClick, checkAfterClick, nextOnPage3;
    bool finishBeforeClick = true, finishAfterClick = false, allAfterSelectAll = false, noneAfterSecond = false;
    QString nextAfterBack;
  } seen;
  onModal([&](QWidget* open) {
    auto* systems = wizardPageList(open, CScriptWizard::kPage1, CScriptWizard::kSystemList);
    auto* bands = wizardPageList(open, CScriptWizard::kPage1, CScriptWizard::kBandList);
    seen.firstBandChecked = rowChecked(bands, 0);
    seen.secondBandChecked = rowChecked(bands, 1);
    seen.backOnPage1 = wizardButton(open, CScriptWizard::kBack)->isEnabled();
    // The mark in the system row is "0" although GSM900 is checked from the start: a preset band
    // alone does not make the system take part. It turns to "1" only after the band click below.
    seen.checkBeforeClick = systems->item(0)->data(Qt::UserRole).toString();
    wizard.OnClickBandList(1);
    seen.checkAfterClick = systems->item(0)->data(Qt::UserRole).toString();
    wizardButton(open, CScriptWizard::kNext)->click();
    auto* optional = wizardPageList(open, CScriptWizard::kPage2, CScriptWizard::kOptionalTests);
    // The first two optional tests end up in the OPT line of the outline.
    for (int i = 0; i < 2; ++i) optional->item(i)->setCheckState(Qt::Checked);
    wizardButton(open, CScriptWizard::kNext)->click();
    // Back from page 3 turns "Finish" into "Next >>"; forward again disables it until a click.
    seen.nextOnPage3 = wizardButton(open, CScriptWizard::kNext)->text();
    wizardButton(open, CScriptWizard::kBack)->click();
    seen.nextAfterBack = wizardButton(open, CScriptWizard::kNext)->text();
    wizardButton(open, CScriptWizard::kNext)->click();
    seen.finishBeforeClick = wizardButton(open, CScriptWizard::kNext)->isEnabled();
    // The first row works as a switch for the list: one click checks all three rows, the next
    // clears them. The two single clicks afterwards leave TXP and PHASE checked without the
    // switch.
    auto* meas = wizardPageList(open, CScriptWizard::kPage3, CScriptWizard::kMeasurementList);
    wizard.OnClickMeasurementList(0);  // select all
    seen.allAfterSelectAll = rowChecked(meas, 0) && rowChecked(meas, 1) && rowChecked(meas, 2);
    wizard.OnClickMeasurementList(0);
    seen.noneAfterSecond = !rowChecked(meas, 0) && !rowChecked(meas, 1) && !rowChecked(meas, 2);
    wizard.OnClickMeasurementList(1);
    wizard.OnClickMeasurementList(2);
    seen.finishAfterClick = wizardButton(open, CScriptWizard::kNext)->isEnabled();
    // "Finish" is the same button as "Next >>", so the last page is confirmed through kNext too.
    wizardButton(open, CScriptWizard::kNext)->click();
  });
  EXPECT_EQ(wizard.DoModal(), QDialog::Accepted);
  EXPECT_TRUE(seen.firstBandChecked);
  EXPECT_FALSE(seen.secondBandChecked);
  EXPECT_FALSE(seen.backOnPage1);
  EXPECT_EQ(seen.checkBeforeClick, QStringLiteral("0"));
  EXPECT_EQ(seen.checkAfterClick, QStringLiteral("1"));
  EXPECT_EQ(seen.nextOnPage3, QStringLiteral("Finish"));
  EXPECT_EQ(seen.nextAfterBack, QStringLiteral("Next >>"));
  EXPECT_FALSE(seen.finishBeforeClick);
  EXPECT_TRUE(seen.allAfterSelectAll);
  EXPECT_TRUE(seen.noneAfterSecond);
  EXPECT_TRUE(seen.finishAfterClick);
  EXPECT_TRUE(boxes.boxes.empty());
  // Both bands appear because the click added GSM1800 to the preset GSM900. CALL and LENGTH come
  // from choices this test never touches, and WCDMA has no section because none of its bands was
  // clicked.
  EXPECT_EQ(testsupport::readFile(folder.outline()),
            "[TEST]\r\nCALL=TESTER\r\nLENGTH=SHORT\r\nOPT=AUDIOLOOPBACK,BLUETOOTH\r\n[GSM]\r\nBAND=GSM900,GSM1800\r\n"
            "MEAS=TXP,PHASE\r\n");
}

TEST(ScriptWizardDialog, ASystemWithoutMeasurementsKeepsTheWizardOnPage3AndWritesNothing) {
  WizardFolder folder(kWizardDescription);
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  CScriptWizard wizard;
  bool stayedOnPage3 = false;
  onModal([&](QWidget* open) {
    wizard.OnClickBandList(1);  // GSM takes part
    wizard.OnClickSystemList(1);
    wizard.OnClickBandList(0);  // so does WCDMA, which has no measurements
    wizardButton(open, CScriptWizard::kNext)->click();
    wizardButton(open, CScriptWizard::kNext)->click();
    wizard.OnClickMeasurementList(2);  // checking a GSM measurement enables "Finish"
    wizardButton(open, CScriptWizard::kNext)->click();
    // isVisibleTo asks whether the page is hidden inside the wizard, which tells the current page
    // from the others.
    stayedOnPage3 = open->isVisible() && open->findChild<QWidget*>("202")->isVisibleTo(open);
    // The refused "Finish" leaves the wizard open, so it has to be cancelled or DoModal would not
    // return.
    wizardButton(open, win::IDCANCEL)->click();
  });
  EXPECT_EQ(wizard.DoModal(), QDialog::Rejected);
  EXPECT_TRUE(stayedOnPage3);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The message has to name the system that lacks a measurement; its exact wording is left open.
  EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("WCDMA")));
  EXPECT_FALSE(std::filesystem::exists(folder.outline()));
}

}  // namespace
