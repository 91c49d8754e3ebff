// The result-output dialogs: "TXT Result File Format", "HTML Format Settings" with its preview, the
// print-out item list, and the main window's "Result File Format" commands that open the first two.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBrowser>
#include <filesystem>

#include "common/boxservice.h"
#include "controls/listcontrol.h"
#include "frame/menuedlg.h"
#include "frame/outside.h"
#include "reports/htmlexportdlg.h"
#include "reports/printoutdlg.h"
#include "reports/resultformattxt.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Controls carry their numeric id as object name, so id 2155 is found as "2155" at whatever depth
// it sits in the dialog. A missing control, or one of another type, is a non-fatal failure that
// names the id and returns null; calls chained onto the result need the control to exist.
template <class T>
T* expectControl(QWidget* dialog, int id) {
  T* found = dialog->findChild<T*>(QString::number(id));
  EXPECT_NE(found, nullptr) << id;
  return found;
}

// Each test gets a program folder of its own and a box service that records messages instead of
// showing them. A test sets its onModal handler first and then calls DoModal: the handler works
// the open dialog and has to close it, or DoModal does not return. Files and recorded boxes are
// checked afterwards.
class ResultDialogs : public ::testing::Test {
 protected:
  ResultDialogs() { fs::create_directories(dir.path() / "Data/Init"); }
  std::string ini() const { return testsupport::readFile(dir.path() / "Data/Init/txtfileformat.ini"); }

  // The order of these members matters: scope takes the path of dir and boxScope refers to boxes,
  // so each must be declared after the member it uses. Destruction runs the other way round.
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  RecordingBoxService boxes;
  BoxServiceScope boxScope{boxes};
};

// No ini file exists yet, so the first checks see the built-in defaults. The handler then edits
// the fields and saves, and the file is read back once the dialog has closed.
TEST_F(ResultDialogs, TxtFormatDefaultsEditsAndSave) {
  CResultFormatTxt dialog;
  runtest::onModal([](QWidget* d) {
    EXPECT_TRUE(expectControl<QRadioButton>(d, 2151)->isChecked());
    EXPECT_EQ(expectControl<QLineEdit>(d, 2155)->text().size(), 141);
    EXPECT_FALSE(expectControl<QCheckBox>(d, 2177)->isChecked());
    QLineEdit* user = expectControl<QLineEdit>(d, 1284);
    EXPECT_FALSE(user->isEnabled());
    EXPECT_EQ(user->text(), QStringLiteral("UserName"));
    EXPECT_EQ(expectControl<QLineEdit>(d, 2156)->text(), QStringLiteral("Comments:"));
    EXPECT_EQ(expectControl<QLineEdit>(d, 1285)->text(), QString());
    EXPECT_TRUE(expectControl<QCheckBox>(d, 2157)->isChecked());
    EXPECT_TRUE(expectControl<QCheckBox>(d, 2158)->isChecked());
    // Checking "User Name:" enables its edit at once.
    expectControl<QCheckBox>(d, 2152)->click();
    EXPECT_TRUE(user->isEnabled());
    // A hundred characters show that a long name is not cut: the check after the dialog wants all
    // of them directly followed by the line end.
    user->setText(QString(100, QLatin1Char('u')));
    expectControl<QRadioButton>(d, 2159)->click();
    // The text in 2155 follows the radio choice at once, without a save: 141 characters with 2151
    // checked, 132 with 2159.
    EXPECT_EQ(expectControl<QLineEdit>(d, 2155)->text().size(), 132);
    runtest::press(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
  const std::string saved = ini();
  // The second radio button is stored as 1. Including the line end in the search pins the whole
  // value, so "Date=10" would not match.
  EXPECT_NE(saved.find("Date=1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("User=1\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Username=" + std::string(100, 'u') + "\r\n"), std::string::npos);
}

// Date=2 is none of the values the dialog writes for its second choice, yet it selects that
// choice. Saving then turns it into Date=1, as the last check shows.
TEST_F(ResultDialogs, TxtFormatReadsAnyDateAsTheSecondChoiceAndReportsAFailedSave) {
  testsupport::TempDir other;
  other.write("txtfileformat.ini", "[Header]\r\nDate=2\r\n");
  CResultFormatTxt dialog;
  dialog.m_strPath = (other.path() / "txtfileformat.ini").string();
  runtest::onModal([&](QWidget* d) {
    EXPECT_TRUE(expectControl<QRadioButton>(d, 2159)->isChecked());
    // The file's place is taken by a folder: the save fails, the dialog stays.
    fs::remove(other.path() / "txtfileformat.ini");
    // The file has to be removed first, because a folder cannot be created over it. A folder under
    // that name blocks writing whatever rights the test user has.
    fs::create_directory(other.path() / "txtfileformat.ini");
    runtest::press(d, 1);
    EXPECT_TRUE(d->isVisible());
    // With the name free again, the second press in the same open dialog saves and closes it.
    fs::remove(other.path() / "txtfileformat.ini");
    runtest::press(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
  // One box for two presses: the failed save reported itself once and the successful one said
  // nothing.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("[Header] Date"))) << boxes.boxes[0].text.toStdString();
  // The style also holds the button bits, so the icon is masked out before it is compared.
  EXPECT_EQ(boxes.boxes[0].style & win::kIconMask, win::MB_ICONSTOP);
  EXPECT_NE(testsupport::readFile(other.path() / "txtfileformat.ini").find("Date=1\r\n"), std::string::npos);
}

// All keys the dialog saves are present here. Two values are deliberately odd: Align is 7, and
// HeaderTxt_FontSize is empty.
const char* kSettings =
    "<Config><Picture_Path>.\\logo.bmp</Picture_Path><Align>7</Align><HeadLine_TEXT>Head</HeadLine_TEXT>"
    "<Header_TEXT>H</Header_TEXT><Footer_TEXT>F</Footer_TEXT><HeaderLine_FontSize>14</HeaderLine_FontSize>"
    "<TxtSelection_FontSize>8</TxtSelection_FontSize><HeaderTxt_FontSize></HeaderTxt_FontSize>"
    "<FooterTxt_FontSize>9</FooterTxt_FontSize><Genrate_SlimExport>FALSE</Genrate_SlimExport></Config>";

// The first dialog reads kSettings, changes three controls and saves; a second one then has to
// show what was written.
TEST_F(ResultDialogs, HtmlSettingsShowSaveAndReopen) {
  dir.write("Config/Settings.xml", kSettings);
  CHtmlExport dialog;
  runtest::onModal([](QWidget* d) {
    // "Align" 7 leaves "Align Left"; "14" is shown as stored, an empty size as "10".
    EXPECT_TRUE(expectControl<QRadioButton>(d, 1142)->isChecked());
    EXPECT_EQ(expectControl<QComboBox>(d, 1285)->currentText(), QStringLiteral("14"));
    EXPECT_EQ(expectControl<QComboBox>(d, 1285)->count(), 8);
    EXPECT_EQ(expectControl<QComboBox>(d, 1036)->currentText(), QStringLiteral("10"));
    EXPECT_EQ(expectControl<QLineEdit>(d, 1022)->text(), QStringLiteral(".\\logo.bmp"));
    expectControl<QRadioButton>(d, 1144)->click();
    // The stored value is FALSE, so one click checks the box and the file must hold TRUE
    // afterwards.
    expectControl<QCheckBox>(d, 1282)->click();
    // Entry 7 is the size 12, which replaces the stored 8 of TxtSelection_FontSize in the checks
    // below.
    expectControl<QComboBox>(d, 1287)->setCurrentIndex(7);
    runtest::press(d, 1125);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Settings are saved correctly"));
  EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("T55X Talvir"));
  const std::string xml = testsupport::readFile(dir.path() / "Config/Settings.xml");
  EXPECT_NE(xml.find("<Align>2</Align>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Genrate_SlimExport>TRUE</Genrate_SlimExport>"), std::string::npos);
  // The header size was not touched, and the stored 14 must survive the round trip.
  EXPECT_NE(xml.find("<HeaderLine_FontSize>14</HeaderLine_FontSize>"), std::string::npos);
  EXPECT_NE(xml.find("<TxtSelection_FontSize>12</TxtSelection_FontSize>"), std::string::npos);

  // A new object shares no state with the first dialog, so its checked controls can only come from
  // the saved file.
  CHtmlExport again;
  runtest::onModal([](QWidget* d) {
    EXPECT_TRUE(expectControl<QRadioButton>(d, 1144)->isChecked());
    EXPECT_TRUE(expectControl<QCheckBox>(d, 1282)->isChecked());
    runtest::press(d, 1126);
  });
  EXPECT_EQ(again.DoModal(), win::IDCANCEL);
}

// The settings end after Align, so HeadLine_TEXT is the first key found missing. Pressing 1125
// must not close the dialog, and the handler needs 1126 to end it.
TEST_F(ResultDialogs, HtmlSettingsWithAMissingKeyStayOpen) {
  dir.write("Config/Settings.xml", "<Config><Picture_Path></Picture_Path><Align>0</Align></Config>");
  CHtmlExport dialog;
  runtest::onModal([](QWidget* d) {
    runtest::press(d, 1125);
    EXPECT_TRUE(d->isVisible());
    runtest::press(d, 1126);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDCANCEL);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("HeadLine_TEXT"))) << boxes.boxes[0].text.toStdString();
  EXPECT_EQ(boxes.boxes[0].style & win::kIconMask, win::MB_ICONSTOP);
}

TEST_F(ResultDialogs, HtmlPreviewAndPictureBrowse) {
  dir.write("Config/Settings.xml", kSettings);
  dir.write("Config/Template.txt", "Date: 20.05.2010\r\nGSM 900/1800\r\nPower <5>: 1\r\n");
  CHtmlExport dialog;
  // Any existing folder other than the program folder will do; the fixture has already created
  // this one. Starting from it makes the later current_path check meaningful.
  const fs::path elsewhere = dir.path() / "Data";
  runtest::onModal([&](QWidget* d) {
    // Browsing and cancelling keeps the path; the current folder is the program folder afterwards.
    fs::current_path(elsewhere);
    runtest::press(d, 1284);
    EXPECT_EQ(expectControl<QLineEdit>(d, 1022)->text(), QStringLiteral(".\\logo.bmp"));
    EXPECT_EQ(fs::current_path(), dir.path());
    // The test folder holds no logo.bmp, so the preview is made with an empty picture path.
    expectControl<QLineEdit>(d, 1022)->clear();
    auto* browser = expectControl<QTextBrowser>(d, 1283);
    EXPECT_FALSE(browser->isVisibleTo(d));
    // This turns the slim export on, which decides the page the browser shows. The single press of
    // 1127 still writes both HtmlPreview.html and SlimPreview.html, as the file checks below
    // require.
    expectControl<QCheckBox>(d, 1282)->click();
    runtest::press(d, 1127);
    EXPECT_TRUE(browser->isVisibleTo(d));
    EXPECT_TRUE(browser->source().toLocalFile().endsWith(QStringLiteral("SlimPreview.html")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("GSM 900/1800")));
    runtest::press(d, 1126);
  });
  // The handler and the dialog both move the current folder, which belongs to the whole process,
  // so it is put back after DoModal.
  const fs::path saved = fs::current_path();
  dialog.DoModal();
  fs::current_path(saved);
  EXPECT_TRUE(fs::exists(dir.path() / "Config/HtmlPreview.html"));
  // Sample text is escaped for HTML: "Power <5>:" becomes "Power&nbsp;&lt;5&gt;:", so the angle
  // brackets are not taken for a tag.
  EXPECT_NE(testsupport::readFile(dir.path() / "Config/SlimPreview.html").find("Power&nbsp;&lt;5&gt;:"),
            std::string::npos);
  ASSERT_EQ(boxes.fileRequests.size(), 1u);
  EXPECT_TRUE(boxes.fileRequests[0].filter.contains(QStringLiteral("*.bmp")));

  // Without the sample text the preview says so.
  fs::remove(dir.path() / "Config/Template.txt");
  CHtmlExport failing;
  runtest::onModal([](QWidget* d) {
    runtest::press(d, 1127);
    runtest::press(d, 1126);
  });
  failing.DoModal();
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Problems in generating html file"));
}

// A program folder as the build stages it: the preview renders the sample result text it ships.
TEST_F(ResultDialogs, ThePreviewRendersTheShippedSampleOfAStagedProgramFolder) {
  fs::copy(fs::path(STAGE_DIR) / "Config", dir.path() / "Config", fs::copy_options::recursive);
  CHtmlExport dialog;
  bool shown = false;
  QString page;
  runtest::onModal([&](QWidget* d) {
    // The state is set outright rather than clicked, because a click would depend on what the
    // shipped settings hold.
    expectControl<QCheckBox>(d, 1282)->setChecked(false);
    runtest::press(d, 1127);
    auto* browser = expectControl<QTextBrowser>(d, 1283);
    // The results are copied out while the dialog is open and judged after it has closed.
    shown = browser->isVisibleTo(d);
    page = browser->toPlainText();
    runtest::press(d, 1126);
  });
  dialog.DoModal();
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(page.contains(QStringLiteral("GSM 900/1800"))) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("Result: PASS")));
}

// Entry 0 is the "all" item, and the others follow in the order of the items text.
std::vector<bool> checks(CPrintOut& dialog) {
  std::vector<bool> out;
  for (int i = 0; i < dialog.list()->GetItemCount(); ++i) out.push_back(dialog.list()->GetCheck(i));
  return out;
}

TEST(PrintOutList, MasksChecksClicksAndOk) {
  using Checks = std::vector<bool>;
  // Bit n of the mask belongs to item n + 1. Mask 5 is 1 + 4, so Power and Frequency are checked,
  // and "all" stays clear because Phase is. Mask 7 has every bit set and checks "all" too; mask 0
  // also counts as everything.
  const std::pair<int, Checks> cases[] = {
      {5, {false, true, false, true}}, {0, {true, true, true, true}}, {7, {true, true, true, true}}};
  for (const auto& testCase : cases) {
    const int mask = testCase.first;
    const Checks& expected = testCase.second;
    CPrintOut dialog;
    // The blanks around the first comma must not upset the split: four items are still expected.
    dialog.items = QStringLiteral("Select All , Power,Phase,Frequency");
    dialog.mask = mask;
    runtest::onModal([&](QWidget* d) {
      EXPECT_EQ(checks(dialog), expected) << mask;
      runtest::press(d, 2);
    });
    dialog.DoModal();
  }

  CPrintOut dialog;
  dialog.items = QStringLiteral("Select All,Power,Phase,Frequency");
  dialog.mask = 2;
  runtest::onModal([&](QWidget* d) {
    // The "all" item sets every item; clicking it again clears them; OK with none stays open.
    dialog.OnListClick(0);
    EXPECT_EQ(checks(dialog), (Checks{true, true, true, true}));
    dialog.OnListClick(0);
    EXPECT_EQ(checks(dialog), (Checks{false, false, false, false}));
    runtest::press(d, 1);
    EXPECT_TRUE(d->isVisible());
    // A click on an item's row inverts it once.
    QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {}, dialog.list()->GetItemRect(1).center());
    // From a cleared list, rows 1 and 3 end up checked. If the control and its handler both
    // inverted the row, the two would cancel out and leave it clear.
    QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {}, dialog.list()->GetItemRect(3).center());
    EXPECT_EQ(checks(dialog), (Checks{false, true, false, true}));
    runtest::press(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
  // Power gives bit 0 and Frequency bit 2, so the mask is 1 + 4 = 5, replacing the 2 the dialog
  // started with.
  EXPECT_EQ(dialog.mask, 5);
}

// The main window's "Result File Format" commands open the two dialogs of this build.
TEST(ResultFormatCommands, TheWindowOpensTheDialogs) {
  uitest::Station station;
  FrameParts parts = station.parts();
  // Only the dialogs are replaced by the real ones; the window keeps the station's other parts.
  parts.dialogs = std::move(FrameParts::thisBuild().dialogs);
  CMenueDlg window(std::move(parts));
  QStringList titles;
  runtest::onModal([&](QWidget* d) {
    titles << d->windowTitle();
    runtest::press(d, 2);
  });
  window.OnTxtResultFormat();
  runtest::onModal([&](QWidget* d) {
    titles << d->windowTitle();
    runtest::press(d, 1126);
  });
  window.OnHtmlResultFormat();
  // The order of the titles shows that each command opened its own dialog.
  EXPECT_EQ(titles, (QStringList{QStringLiteral("TXT Result File Format"), QStringLiteral("HTML Format Settings")}));
}

}  // namespace
