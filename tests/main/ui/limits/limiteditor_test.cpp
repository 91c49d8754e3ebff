// The Limit Editor tab on a station folder: files and sections, an in-place edit marked and saved
// under another name, the overwrite question, a vanished file and the factory defaults.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <functional>

#include "LimitFile.h"
#include "common/boxservice.h"
#include "controls/numericedit.h"
#include "controls/reportctrl.h"
#include "limits/tablimiteditor.h"
#include "scrambler.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

std::string scrambled(const std::string& plain) { return descrambleTextLines(plain, kDefaultDataFileKey); }

class LimitEditor : public ::testing::Test {
 protected:
  LimitEditor() {
    dir.write("Data/Limits/limit.def", scrambled("[GSM]\nPhase Error RMS=-5,5,deg\n"));
    dir.write("Data/Limits/Other.lim",
              scrambled("; note\n[GSM]\nPhase Error RMS = -6 , 6 , deg\nx\n\n[WCDMA]\nA=1,2\n"));
  }
  QComboBox* files(CTabLimitEditor& page) const {
    return page.findChild<QComboBox*>(QString::number(CTabLimitEditor::kFiles));
  }
  CReportCtrl* list(CTabLimitEditor& page) const {
    return page.findChild<CReportCtrl*>(QString::number(CTabLimitEditor::kList));
  }
  QPushButton* button(CTabLimitEditor& page, int id) const { return page.findChild<QPushButton*>(QString::number(id)); }
  std::string plain(const std::string& name) const {
    return descrambleTextLines(testsupport::readFile(dir.path() / "Data/Limits" / name), kDefaultDataFileKey);
  }

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  RecordingBoxService boxes;
  BoxServiceScope boxScope{boxes};
};

TEST_F(LimitEditor, AnEditedMinimumIsMarkedAndSavedUnderAnotherName) {
  CTabLimitEditor page(nullptr);
  // limit.lim was created from limit.def; the names are listed in small letters.
  EXPECT_EQ(plain("limit.lim"), "[GSM]\nPhase Error RMS=-5,5,deg\n");
  QComboBox* names = files(page);
  // The folder's order (by bytes), the first one shown.
  ASSERT_EQ(names->count(), 2);
  EXPECT_EQ(names->itemText(0), QStringLiteral("other.lim"));
  EXPECT_EQ(names->itemText(1), QStringLiteral("limit.lim"));
  auto* tabs = page.findChild<QTabBar*>(QString::number(CTabLimitEditor::kTabs));
  ASSERT_EQ(tabs->count(), 2);
  CReportCtrl* rows = list(page);
  ASSERT_EQ(rows->GetItemCount(), 3);
  EXPECT_EQ(rows->GetItemText(0, 0) + "|" + rows->GetItemText(0, 1) + "|" + rows->GetItemText(0, 3),
            QStringLiteral("Phase Error RMS|-6|deg"));

  ASSERT_TRUE(rows->BeginEdit(0, 1));
  rows->GetEditControl()->setText(QStringLiteral("-4"));
  ASSERT_TRUE(rows->EndEdit(true));
  EXPECT_EQ(names->currentText(), QStringLiteral("*other.lim"));

  const QString target = QString::fromStdString((dir.path() / "Data/Limits/own.lim").string());
  boxes.fileAnswers.push_back(target);
  button(page, CTabLimitEditor::kSave)->click();
  EXPECT_EQ(plain("own.lim"), "; note\n[GSM]\nPhase Error RMS=-4,6,deg\nx=,,\n\n[WCDMA]\nA=1,2\n");
  EXPECT_EQ(names->itemText(0), QStringLiteral("other.lim"));
  EXPECT_EQ(names->itemText(2), QStringLiteral("own.lim"));
  EXPECT_EQ(names->currentIndex(), 2);
  EXPECT_EQ(page.currentPath(), target.toStdString());
  ASSERT_EQ(boxes.fileRequests.size(), 1u);
  EXPECT_EQ(boxes.fileRequests[0].title, QStringLiteral("Save Limits as..."));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LimitEditor, NoToTheOverwriteQuestionLeavesTheFileAsItWas) {
  CTabLimitEditor page(nullptr);
  const std::string before = testsupport::readFile(dir.path() / "Data/Limits/Other.lim");
  boxes.fileAnswers.push_back(QString::fromStdString((dir.path() / "Data/Limits/Other.lim").string()));
  boxes.answers.push_back(win::IDNO);
  button(page, CTabLimitEditor::kSave)->click();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("File already exists. Overwrite it?   "));
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Limits/Other.lim"), before);
}

// Through the program's real file dialog and boxes, a save over an existing file asks once: the
// program's question, not the file dialog's own as well.
TEST_F(LimitEditor, ASaveOverAnExistingFileAsksOneQuestion) {
  QtBoxService qt;
  BoxServiceScope real{qt};
  CTabLimitEditor page(nullptr);
  const QString target = QString::fromStdString((dir.path() / "Data/Limits/Other.lim").string());
  std::vector<std::string> questions;
  std::function<void(QWidget*)> answer = [&](QWidget* shown) {
    auto* box = qobject_cast<QMessageBox*>(shown);
    ASSERT_NE(box, nullptr);
    questions.push_back(box->text().toStdString());
    // Any other question comes before the program's: answer that one too.
    if (questions.size() == 1 && box->text() != QStringLiteral("File already exists. Overwrite it?   "))
      runtest::onModal(answer);
    box->button(QMessageBox::Yes)->click();
  };
  runtest::onModal([&](QWidget* shown) {
    auto* picker = qobject_cast<QFileDialog*>(shown);
    ASSERT_NE(picker, nullptr);
    runtest::onModal(answer);
    picker->selectFile(target);
    static_cast<QDialog*>(picker)->accept();  // the dialog's own accept, as its Save button
  });
  button(page, CTabLimitEditor::kSave)->click();
  EXPECT_EQ(questions, std::vector<std::string>{"File already exists. Overwrite it?   "});
}

TEST_F(LimitEditor, AVanishedFileLeavesTheListAndDefaultsComeBack) {
  CTabLimitEditor page(nullptr);
  std::filesystem::remove(dir.path() / "Data/Limits/Other.lim");
  emit files(page)->activated(0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("File does not exist.    "));
  EXPECT_EQ(files(page)->count(), 1);

  dir.write("Data/Limits/limit.lim", scrambled("[GSM]\nPhase Error RMS=-1,1,deg\n"));
  button(page, CTabLimitEditor::kDefaults)->click();
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Load default limits?        "));
  EXPECT_EQ(plain("limit.lim"), "[GSM]\nPhase Error RMS=-5,5,deg\n");
  EXPECT_EQ(list(page)->GetItemText(0, 1), QStringLiteral("-5"));
}

}  // namespace
