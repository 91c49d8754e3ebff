// The scanned-number entry dialogs: what a TAC2TEST entry stores for each stored-digits choice and
// which question comes first, the recent scripts, and the MEID2TEST entry's phone list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "common/boxservice.h"
#include "settingsfiles.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/main/ui/x2t/x2tfixtures.h"
#include "tests/support/tempdir.h"
#include "x2t/meid2testdlg.h"
#include "x2t/tac2testdlg.h"

namespace {

using runtest::onModal;
using runtest::press;

// Every test gets its own temporary program folder with an empty settings file. dir_ must stay
// declared before scope_: scope_ is built from its path, and since members are destroyed in
// reverse order, the scope ends while the folder object still exists.
class EntryFolder {
 public:
  EntryFolder() : scope_(dir_.path()) { dir_.write("Data/Init/updatesetting.ini", ""); }
  // An empty argument gives the folder itself with a trailing separator, because joining a path
  // with "" adds one. The stored-script check relies on that when it appends Data\Scripts\X.RBT.
  QString path(const std::string& relative) const { return QString::fromStdString((dir_.path() / relative).string()); }
  const testsupport::TempDir& dir() const { return dir_; }

 private:
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
};

// Fills in the part that both entry dialogs share. Setting a combo's index from code does not
// raise activated in Qt, so it is emitted by hand for the dialog's handler to run. The last box is
// filled after the choice, so that it holds the wanted text at OK whatever the handler did to it.
void typeScannedNumber(QWidget* dialog, const QString& number, int choice, const QString& n) {
  dialog->findChild<QLineEdit*>("1312")->setText(number);
  auto* digits = dialog->findChild<QComboBox*>("1298");
  digits->setCurrentIndex(choice);
  emit digits->activated(choice);
  dialog->findChild<QLineEdit*>("1299")->setText(n);
}

TEST(Tac2TestDialog, StoredNumberAndQuestionByChoiceLengthAndN) {
  struct Case {
    const char* name;
    const char* number;
    // 0 is TAC (the first 8 characters), 1 is ALL, 2 is USER (the first N characters).
    int choice;
    // Counts for USER alone: the TAC row with "1" here still stores 8 characters, and the ALL row
    // with "1" stores both of its two.
    const char* n;
    std::deque<int> answers;  // of the boxes, in order
    const char* question;     // "" = none asked
    // Distinct from "", which means that the dialog closed and stored an empty number.
    const char* stored;       // nullptr = the dialog stays open
  } cases[] = {
      {"TAC, 7 characters, Yes",
       "1234567",
       0,
       "1",
       {win::IDYES},
       "Number is too short! \n Continue anyway?",
       "1234567"},
      {"TAC, 7 characters, No", "1234567", 0, "1", {win::IDNO}, "Number is too short! \n Continue anyway?", nullptr},
      {"TAC keeps 8", "356938035643809", 0, "1", {}, "", "35693803"},
      {"ALL never asks", "12", 1, "1", {}, "", "12"},
      {"USER 15 of 15", "356938035643809", 2, "15", {}, "", "356938035643809"},
      {"USER 15 of 14",
       "35693803564380",
       2,
       "15",
       {win::IDYES},
       "Number is too short! \n Continue anyway?",
       "35693803564380"},
      {"USER 3", "356938035643809", 2, "3", {}, "", "356"},
      {"USER 16 refused", "356938035643809", 2, "16", {}, "Please enter an integer between 1 and 15.", nullptr},
      {"empty, No",
       "",
       1,
       "1",
       {win::IDNO},
       "No number given: this entry will match every phone. Continue anyway?",
       nullptr},
      {"empty, Yes",
       "",
       0,
       "1",
       {win::IDYES},
       "No number given: this entry will match every phone. Continue anyway?",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryFolder folder;
    // The setting is a flat list of name;path pairs. It is written before the dialog is
    // constructed, so the list has one script and OK is not held up by a missing one.
    WriteUpdateSetting(updatesetting::kTac2Test, "X.RBT;.\\Data\\Scripts\\X.RBT");
    RecordingBoxService boxes;
    // Declared after boxes, so the recorder outlives its registration.
    BoxServiceScope scope(boxes);
    boxes.answers = c.answers;
    CTac2TestDlg dialog;
    bool stayedOpen = false;
    QString placeholder;
    // DoModal blocks, so the user's actions are queued first and run while the dialog is open.
    // They capture locals by reference, which holds because DoModal returns before those locals go
    // out of scope.
    onModal([&](QWidget* open) {
      placeholder = open->findChild<QLineEdit*>("1312")->placeholderText();
      typeScannedNumber(open, QString::fromLatin1(c.number), c.choice, QString::fromLatin1(c.n));
      // Button 1 is OK and 2 is Cancel; DoModal returns the number of the button that closed the
      // dialog.
      press(open, 1);
      stayedOpen = open->isVisible();
      // A refused OK leaves the dialog running, and without this Cancel DoModal would not return.
      if (stayedOpen) press(open, 2);
    });
    const int code = dialog.DoModal();
    EXPECT_EQ(placeholder, QStringLiteral("Insert a valid number"));
    if (*c.question) {
      // Exactly one box, also for the empty number under TAC: it is shorter than 8 characters too,
      // but only the question about the missing number is asked. The check is an ASSERT because
      // the next line indexes the list.
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, QString::fromLatin1(c.question));
    } else {
      EXPECT_TRUE(boxes.boxes.empty());
    }
    EXPECT_EQ(stayedOpen, c.stored == nullptr);
    // Tests the pointer, not the text, so the "empty, Yes" row is checked here as well.
    if (c.stored) {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(dialog.m_strStoredNumber, QString::fromLatin1(c.stored));
      // The setting holds the path relative to the program folder (".\"), while the dialog hands
      // back the full path.
      EXPECT_EQ(dialog.m_strScript, folder.path("") + QStringLiteral("Data\\Scripts\\X.RBT"));
    }
  }
}

// The three blocks share the folder, the settings and the recorder, so their order matters: the
// second expects the recent list just as the first left it, and the third empties it.
TEST(Tac2TestDialog, RecentScriptsBrowsingAndAMissingScript) {
  EntryFolder folder;
  folder.dir().write("Data/Scripts/X.RBT", "WAIT,1\n");
  folder.dir().write("Data/Scripts/Y.RBT", "WAIT,1\n");
  WriteUpdateSetting(updatesetting::kTac2Test, "X.RBT;.\\Data\\Scripts\\X.RBT");
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  {
    // Browsing for the listed script selects it: no second item, no second recent entry.
    boxes.fileAnswers = {folder.path("Data/Scripts/X.RBT")};
    CTac2TestDlg dialog;
    dialog.m_strNumber = QStringLiteral("35693803");
    QStringList shown;
    onModal([&](QWidget* open) {
      // 1307 opens the file choice, which the recorder answers from fileAnswers.
      press(open, 1307);
      shown = x2ttest::comboTexts(open, 1300);
      press(open, 2);
    });
    dialog.DoModal();
    EXPECT_EQ(shown, QStringList{"X.RBT"});
    EXPECT_EQ(GetUpdateSetting(updatesetting::kTac2Test), "X.RBT;.\\Data\\Scripts\\X.RBT");
  }
  {
    // An edited entry's unlisted script goes in front of the list and of the recent list.
    CTac2TestDlg dialog;
    dialog.m_strNumber = QStringLiteral("35693803");
    // Fields filled before DoModal are what the dialog starts with, as when an existing entry is
    // edited.
    dialog.m_strScript = QStringLiteral(".\\Data\\Scripts\\Y.RBT");
    QStringList shown;
    onModal([&](QWidget* open) {
      // Read before OK, so the order shown comes from opening the dialog and not from accepting
      // it.
      shown = x2ttest::comboTexts(open, 1300);
      press(open, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(shown, (QStringList{"Y.RBT", "X.RBT"}));
    EXPECT_TRUE(dialog.m_strScript.endsWith(QStringLiteral("Data\\Scripts\\Y.RBT")));
    EXPECT_FALSE(dialog.m_strScript.startsWith(QStringLiteral(".\\")));
    // Names and paths alternate, newest pair first, and the path is written back in its relative
    // form although m_strScript now holds the full one.
    EXPECT_EQ(GetUpdateSetting(updatesetting::kTac2Test),
              "Y.RBT;.\\Data\\Scripts\\Y.RBT;X.RBT;.\\Data\\Scripts\\X.RBT");
  }
  {
    // No script at all: the box, the focus on the list, and the dialog stays open.
    WriteUpdateSetting(updatesetting::kTac2Test, "");
    CTac2TestDlg dialog;
    dialog.m_strNumber = QStringLiteral("35693803");
    bool stayedOpen = false;
    onModal([&](QWidget* open) {
      press(open, 1);
      stayedOpen = open->isVisible();
      press(open, 2);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(boxes.boxes.empty());
    // The recorder is shared with the blocks above, so the latest box is the one to look at.
    EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please select a script file"));
  }
}

TEST(Meid2TestDialog, PhoneListChoicesAndStoredPaths) {
  EntryFolder folder;
  // The sections become the groups, the names in parentheses their subgroups, and TST lists the
  // scripts separated by commas. Mixed case and stray blanks are deliberate: the expected lists
  // are upper case and trimmed, and the groups come out sorted although the file starts with
  // Maker.
  folder.dir().write("Data/Init/phones.ini",
                     x2ttest::scrambledDataLines({"[Maker]", "(X100)", "TST = .\\X.rbt, Y.rbt , SUB\\Z.rbt", "[A]",
                                                  "(A1)", "TST=a.rbt", "[A2]", "(Q)", "TST=q.rbt"}));
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  struct Case {
    int script;
    // The list shows bare file names, but the stored path depends on how the phone list wrote it.
    // ".\X.rbt" and "Y.rbt" both land in .\Data\Scripts\, while "SUB\Z.rbt" has a folder of its
    // own and keeps it.
    const char* stored;
  } cases[] = {{0, ".\\Data\\Scripts\\X.RBT"}, {1, ".\\Data\\Scripts\\Y.RBT"}, {2, "SUB\\Z.RBT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    CMeid2TestDlg dialog;
    dialog.m_strNumber = QStringLiteral("A1000012345678");
    // Lower case on purpose: it must still select MAKER, and the stored group takes the list's
    // spelling.
    dialog.m_strGroup = QStringLiteral("maker");
    dialog.m_strSubgroup = QStringLiteral("X100");
    QStringList groups, scripts;
    onModal([&](QWidget* open) {
      groups = x2ttest::comboTexts(open, 1301);
      scripts = x2ttest::comboTexts(open, 1133);
      auto* scriptList = open->findChild<QComboBox*>("1133");
      scriptList->setCurrentIndex(c.script);
      emit scriptList->activated(c.script);
      // Choice 1 keeps the whole number, hence all 14 characters below.
      typeScannedNumber(open, QStringLiteral("A1000012345678"), 1, QStringLiteral("1"));
      press(open, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(groups, (QStringList{"A", "A2", "MAKER"}));
    EXPECT_EQ(scripts, (QStringList{"X.RBT", "Y.RBT", "Z.RBT"}));
    EXPECT_EQ(dialog.m_strStoredNumber, QStringLiteral("A1000012345678"));
    EXPECT_EQ(dialog.m_strGroup, QStringLiteral("MAKER"));
    EXPECT_EQ(dialog.m_strSubgroup, QStringLiteral("X100"));
    EXPECT_EQ(dialog.m_strScript, QString::fromLatin1(c.stored));
  }
  {
    // An edited entry of group "A" selects "A", not "A2"; a group change lists its own subgroups.
    CMeid2TestDlg dialog;
    dialog.m_strNumber = QStringLiteral("1234567");
    dialog.m_strGroup = QStringLiteral("A");
    dialog.m_strSubgroup = QStringLiteral("A1");
    dialog.m_strScript = QStringLiteral(".\\Data\\Scripts\\A.RBT");
    QString shownGroup, changedSubgroup;
    onModal([&](QWidget* open) {
      auto* groupList = open->findChild<QComboBox*>("1301");
      shownGroup = groupList->currentText();
      // Index 1 is A2 in the sorted list, whose only subgroup is Q. Going back to index 0 must
      // bring A1 and its script back, since OK then stores .\Data\Scripts\A.RBT.
      groupList->setCurrentIndex(1);
      emit groupList->activated(1);
      changedSubgroup = open->findChild<QComboBox*>("1302")->currentText();
      groupList->setCurrentIndex(0);
      emit groupList->activated(0);
      press(open, 1);  // 7 characters under "TAC (8 digits)": the question, answered Yes
    });
    // No answer was queued for the question. The dialog still closes with OK, so the recorder's
    // reply to an unqueued question counts as Yes here.
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(shownGroup, QStringLiteral("A"));
    EXPECT_EQ(changedSubgroup, QStringLiteral("Q"));
    EXPECT_EQ(dialog.m_strScript, QStringLiteral(".\\Data\\Scripts\\A.RBT"));
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Number is too short! \n Continue anyway?"));
  }
}

}  // namespace
