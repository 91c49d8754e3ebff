// The technology assignment dialog: the scope's systems as check boxes, the recent scripts, and
// what Assign gives back or refuses; and the run start reaching it through the Qt operator.
#include "x2t/tech2test.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include "X2tAssign.h"
#include "common/boxservice.h"
#include "run/qtrunoperator.h"
#include "settingsfiles.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::onModal;
using runtest::press;

// A program folder made of a temporary directory with an empty updatesetting.ini. scope_ is built
// from dir_.path(), so dir_ must stay declared before it: members are built in that order and
// destroyed in reverse, which ends the scope before the directory goes.
class TechFolder {
 public:
  TechFolder() : scope_(dir_.path()) { dir_.write("Data/Init/updatesetting.ini", ""); }
  const testsupport::TempDir& dir() const { return dir_; }

 private:
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
};

// Finds the list by its object name, the control id as text. A missing list comes back as null,
// and the callers use the result unchecked.
QListWidget* techSystemList(QWidget* dialog) { return dialog->findChild<QListWidget*>("1316"); }

// One flag per row, in list order. Only Qt::Checked counts, so a partly checked row would read as
// false.
std::vector<bool> techRowChecks(QListWidget* list) {
  std::vector<bool> result;
  for (int i = 0; i < list->count(); ++i) result.push_back(list->item(i)->checkState() == Qt::Checked);
  return result;
}

TEST(Tech2TestDialog, ChecksTheGivenSystemsAndAssignsTheCheckedOnes) {
  // The flags in shown follow the scope order A, B, C. In "all three", A+C comes up as rows 0 and
  // 2, the click on row 1 adds B, and Assign gives A+B+C. In "unknown system", X matches no row
  // and is gone from the result.
  struct Case {
    const char* name;
    const char* given;
    std::vector<bool> shown;
    std::vector<int> toggle;  // rows clicked before Assign
    const char* systems;      // "" = refused with the box
  } cases[] = {
      {"A+C as given", "A+C", {true, false, true}, {}, "A+C"},
      {"all three", "A+C", {true, false, true}, {1}, "A+B+C"},
      {"none", "B", {false, true, false}, {1}, ""},
      {"unknown system", "X", {false, false, false}, {2}, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TechFolder folder;
    // The setting holds pairs of name and path split by semicolons. The dialog gets no script of
    // its own here, so the path expected back below can only come from this entry.
    WriteUpdateSetting(updatesetting::kTech2Test, "X.RBT;.\\Data\\Scripts\\X.RBT");
    RecordingBoxService boxes;
    BoxServiceScope scope(boxes);
    CTech2Test dialog;
    dialog.m_strScope = QStringLiteral("A,B,C");
    dialog.m_strSystems = QString::fromLatin1(c.given);
    std::vector<bool> shown;
    int code = 0;
    // The driver has to be set before DoModal, which returns only after the dialog has closed. It
    // fills shown by reference while the rows still exist.
    onModal([&](QWidget* open) {
      shown = techRowChecks(techSystemList(open));
      for (int row : c.toggle) {
        QListWidgetItem* item = techSystemList(open)->item(row);
        // A click flips the state, so the same toggle list can clear a given system (B in "none")
        // or add one (C in "unknown system").
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      }
      press(open, 1);
      // A refused Assign leaves the dialog open, and without this second press DoModal would not
      // return. After an accepted one the dialog is hidden and the press is skipped.
      if (open->isVisible()) press(open, 2);
    });
    code = dialog.DoModal();
    EXPECT_EQ(shown, c.shown);
    if (std::string(c.systems).empty()) {
      EXPECT_EQ(code, 2);
      // ASSERT rather than EXPECT, since the next line indexes the first box.
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Please select at least one system"));
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_EQ(dialog.m_strSystems, QString::fromLatin1(c.systems));
      EXPECT_EQ(dialog.m_strScript, QStringLiteral(".\\Data\\Scripts\\X.RBT"));
    }
  }
}

// The three blocks share one folder and one box recorder. The recent text left by a block is the
// start of the next unless it is written anew, and the single box counted at the end also shows
// that the first two blocks raised none.
TEST(Tech2TestDialog, ScriptListComesFromTheRecentListAndTakesTheGivenScriptInFront) {
  TechFolder folder;
  WriteUpdateSetting(updatesetting::kTech2Test, "X.RBT;.\\Data\\Scripts\\X.RBT");
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  {
    // A listed script is selected without a second recent entry.
    CTech2Test dialog;
    dialog.m_strScope = QStringLiteral("A");
    dialog.m_strSystems = QStringLiteral("A");
    dialog.m_strScript = QStringLiteral(".\\Data\\Scripts\\X.RBT");
    onModal([](QWidget* open) { press(open, 2); });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(GetUpdateSetting(updatesetting::kTech2Test), "X.RBT;.\\Data\\Scripts\\X.RBT");
  }
  {
    // An unlisted one goes in front of the list and of the recent text.
    CTech2Test dialog;
    dialog.m_strScope = QStringLiteral("A");
    dialog.m_strSystems = QStringLiteral("A");
    dialog.m_strScript = QStringLiteral(".\\Data\\Scripts\\Y.RBT");
    QStringList items;
    onModal([&](QWidget* open) {
      auto* list = open->findChild<QComboBox*>("1300");
      // The items are copied while the dialog is open. They are the names alone, while m_strScript
      // carries the path of the chosen pair.
      for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
      press(open, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(items, (QStringList{"Y.RBT", "X.RBT"}));
    EXPECT_EQ(dialog.m_strScript, QStringLiteral(".\\Data\\Scripts\\Y.RBT"));
    EXPECT_EQ(GetUpdateSetting(updatesetting::kTech2Test),
              "Y.RBT;.\\Data\\Scripts\\Y.RBT;X.RBT;.\\Data\\Scripts\\X.RBT");
  }
  {
    // No script at all: the box, and the dialog stays open.
    WriteUpdateSetting(updatesetting::kTech2Test, "");
    CTech2Test dialog;
    dialog.m_strScope = QStringLiteral("A");
    dialog.m_strSystems = QStringLiteral("A");
    bool stayedOpen = false;
    onModal([&](QWidget* open) {
      press(open, 1);
      // Read between the two presses: the code 2 from DoModal tells only how the dialog ended, not
      // that it outlived the refused Assign.
      stayedOpen = open->isVisible();
      press(open, 2);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Please select a script file"));
  }
}

TEST(Tech2TestDialog, TheRunOperatorOpensItAndGivesBackTheAssignment) {
  TechFolder folder;
  WriteUpdateSetting(updatesetting::kTech2Test, "X.RBT;.\\Data\\Scripts\\X.RBT");
  QtRunOperator op{RunDialogHost{}};
  QString usedFile, label;
  onModal([&](QWidget* open) {
    EXPECT_EQ(open->objectName(), QStringLiteral("230"));
    // The operator makes the dialog itself, so the test can reach its labels only from inside the
    // driver.
    usedFile = open->findChild<QLabel*>("1295")->text();
    label = open->findChild<QLabel*>("1296")->text();
    press(open, 1);
  });
  // The scope is split by commas, the chosen systems by plus signs, and the answer comes back in
  // the plus form.
  auto assigned = op.techAssignBox("T.X2T", "TECH2TEST (GSM/WCDMA/LTE)", "GSM900,GSM1800", "GSM900+GSM1800");
  ASSERT_TRUE(assigned.has_value());
  EXPECT_EQ(usedFile, QStringLiteral("T.X2T"));
  EXPECT_EQ(label, QStringLiteral("TECH2TEST (GSM/WCDMA/LTE)"));
  EXPECT_EQ(assigned->systems, "GSM900+GSM1800");
  EXPECT_EQ(assigned->script, ".\\Data\\Scripts\\X.RBT");

  // Cancel gives an empty optional, so a caller can tell it from an assignment.
  onModal([](QWidget* open) { press(open, 2); });
  EXPECT_FALSE(op.techAssignBox("T.X2T", "TECH2TEST (GSM/WCDMA/LTE)", "GSM900", "GSM900").has_value());
}

}  // namespace
