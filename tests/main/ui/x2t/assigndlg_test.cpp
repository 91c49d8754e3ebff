// "Assign new TAC number": the makers with their own model lists, Assign only on a real model, the
// model's picture, and a running test's assignment answered through the main window's dialog.
#include "x2t/assigndlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPixmap>
#include <QTest>

#include "RunController.h"
#include "common/boxservice.h"
#include "common/resources.h"
#include "frame/frameglobals.h"
#include "frame/outside.h"
#include "frame/runpanel.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/main/ui/x2t/x2tfixtures.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::onModal;
using runtest::press;

// Ends each maker's part of the model lists and the database names, while "~" ends each model
// inside a part. It is a single byte that is not valid UTF-8 by itself, so strings built with it
// become QStrings through fromLatin1.
const std::string kAssignSign = "\xA7";

// setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user, so the
// signal is sent by hand after the index is set. The id must name a combo box of the dialog, since
// the result of findChild is used unchecked.
void chooseAssignItem(QWidget* dialog, int id, int index) {
  auto* combo = dialog->findChild<QComboBox*>(QString::number(id));
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Compares the pixels as images, so a picture loaded separately from the same resource still
// counts as equal.
bool showsDefaultPicture(QWidget* dialog) {
  const QPixmap shown = dialog->findChild<QLabel*>("2129")->pixmap();
  return shown.toImage() == bitmapResource(resource::kBitmapNoPhone).toImage();
}

class AssignFolder {
 public:
  // Both databases name front.gif but the file is stored as FRONT.GIF, so on a case-sensitive file
  // system the picture is found only if case is ignored.
  AssignFolder() : scope_(dir_.path()) {
    dir_.write("Data/CPL_DB/MPUSER.DAT", "[USER ONE]\nNORMALPIC=front.gif\n[USER TWO]\nNORMALPIC=two front.gif\n");
    dir_.write("Data/CPL_DB/KESTROVA.DAT", x2ttest::scrambledDataLines({"[K100]", "NORMALPIC=front.gif"}));
    std::filesystem::create_directories(dir_.path() / "Data/CPL_DB/Pictures");
    std::filesystem::copy_file(std::filesystem::path(UI_FIXTURES) / "pictures/phone.gif",
                               dir_.path() / "Data/CPL_DB/Pictures/FRONT.GIF");
  }

 private:
  // Declared before scope_, which is built from its path and must be destroyed first.
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
};

TEST(AssignDialog, MakersModelsAndTheAssignButton) {
  AssignFolder folder;
  CAssignDlg dialog;
  dialog.m_strTac = QStringLiteral("356938035643809");
  // Position ties a maker to its models and database. The empty fourth name must not appear in the
  // maker list.
  dialog.m_makerNames = {QStringLiteral("User"), QStringLiteral("Empty maker"), QStringLiteral("Kestrova"), QString()};
  // Splits into "USER TWO~USER ONE~" for the first maker, nothing for the second and "K100~" for
  // the third.
  dialog.m_strModelLists =
      QString::fromLatin1(("USER TWO~USER ONE~" + kAssignSign + kAssignSign + "K100~" + kAssignSign).c_str());
  dialog.m_strDatabases = QString::fromLatin1(
      ("MPUSER.DAT" + kAssignSign + "..\\X.DAT" + kAssignSign + "KESTROVA.DAT" + kAssignSign).c_str());
  QString tac;
  QStringList makers, userModels, emptyModels, kestrovaModels;
  // Each flag starts as the opposite of what is expected, so a callback that never ran fails the
  // test.
  bool assignAtStart = true, assignOnModel = false, assignAfterMakerChange = true;
  bool defaultAtStart = false, defaultForUserOne = true, defaultForBlankName = false, defaultForK100 = true;
  bool defaultForEmptyMaker = false;
  // Set up before DoModal, which returns only once the dialog is closed; the press at the end
  // closes it.
  onModal([&](QWidget* open) {
    tac = open->findChild<QLabel*>("2130")->text();
    makers = x2ttest::comboTexts(open, 2131);
    userModels = x2ttest::comboTexts(open, 2132);
    assignAtStart = runtest::button(open, 1)->isEnabled();
    defaultAtStart = showsDefaultPicture(open);
    // Index 2 because the prompt takes 0 and the models are sorted, although the list gives USER
    // TWO first.
    chooseAssignItem(open, 2132, 2);  // USER TWO: a picture name with a blank is not found
    defaultForBlankName = showsDefaultPicture(open);
    chooseAssignItem(open, 2132, 1);  // USER ONE
    assignOnModel = runtest::button(open, 1)->isEnabled();
    defaultForUserOne = showsDefaultPicture(open);
    chooseAssignItem(open, 2131, 1);  // its database name is refused: the models are listed all the same
    emptyModels = x2ttest::comboTexts(open, 2132);
    assignAfterMakerChange = runtest::button(open, 1)->isEnabled();
    defaultForEmptyMaker = showsDefaultPicture(open);
    chooseAssignItem(open, 2131, 2);  // a scrambled database
    kestrovaModels = x2ttest::comboTexts(open, 2132);
    chooseAssignItem(open, 2132, 1);
    defaultForK100 = showsDefaultPicture(open);
    press(open, 1);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  // The first eight of the fifteen digits in m_strTac.
  EXPECT_EQ(tac, QStringLiteral("35693803"));
  EXPECT_EQ(makers, (QStringList{"User", "Empty maker", "Kestrova"}));
  EXPECT_EQ(userModels, (QStringList{" Please select a model", "USER ONE", "USER TWO"}));
  EXPECT_EQ(emptyModels, QStringList{" Please select a model"});
  EXPECT_EQ(kestrovaModels, (QStringList{" Please select a model", "K100"}));
  EXPECT_FALSE(assignAtStart);
  EXPECT_TRUE(assignOnModel);
  EXPECT_FALSE(assignAfterMakerChange);
  EXPECT_TRUE(defaultAtStart);
  EXPECT_TRUE(defaultForBlankName);
  EXPECT_FALSE(defaultForUserOne);
  EXPECT_TRUE(defaultForEmptyMaker);
  EXPECT_FALSE(defaultForK100);
  EXPECT_EQ(dialog.m_strModel, QStringLiteral("K100"));
}

TEST(AssignDialog, ExplanationsComeFromTheSpecialUserEntries) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope(dir.path());
  // The "*" becomes a line break in the label. The second text is left out here, so its label must
  // show the built-in wording.
  dir.write("Data/Init/SpecialUserEntries.ini", "[AssignBoxes]\r\nAssign Tac Text 1=Phone*with TAC\r\n");
  CAssignDlg dialog;
  dialog.m_makerNames = {QStringLiteral("User")};
  dialog.m_strModelLists = QStringLiteral("A~");
  QString first, second;
  onModal([&](QWidget* open) {
    first = open->findChild<QLabel*>("2135")->text();
    second = open->findChild<QLabel*>("2136")->text();
    press(open, 2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(first, QStringLiteral("Phone\nwith TAC\n"));
  EXPECT_EQ(second, QStringLiteral("is not available in the database."));
}

// A technology whose wait step is a phone with an unknown TAC: it asks for the assignment as the
// product module does and keeps the answer.
class AssigningTechnology : public uitest::RecordingTechnology {
 public:
  // The answer is stored as soon as the call returns, so the call must last until the dialog is
  // closed. Each wait step adds one entry, an empty one if nothing was assigned.
  void COMMON_wait(std::string) override {
    std::string answer;
    ASSIGNDLGEVENT("356938035643809", "User" + kAssignSign + "Kestrova" + kAssignSign,
                   "USER ONE~" + kAssignSign + "K100~" + kAssignSign,
                   "MPUSER.DAT" + kAssignSign + "KESTROVA.DAT" + kAssignSign, &answer);
    answers.push_back(answer);
  }
  std::vector<std::string> answers;
};

TEST(AssignDialog, ARunningTestAsksThroughTheMainWindowsDialog) {
  uitest::Station station;
  station.write("Data/Init/config.ini", x2ttest::scrambledDataLines({"[General]", "Result Folder Path$=.\\Results\\"}));
  // Two wait steps make two assignments in one run, the first accepted and the second cancelled.
  station.write("Data/Scripts/GSM_Quick.scr", "WAIT,1\nWAIT,2\n");
  station.write("Data/CPL_DB/MPUSER.DAT", "[USER ONE]\n");
  AssigningTechnology technology;
  uitest::FakeProduct product("T610", &technology);
  station.startupProduct = &product;
  // Replaces the station's runOperator with this build's own, before the window is created.
  station.runOperator = FrameParts::thisBuild().runOperator;
  auto window = station.window();
  window->OnInitDialog();
  QStringList models;
  onModal([&](QWidget* open) {
    EXPECT_EQ(open->objectName(), QStringLiteral("255"));
    EXPECT_EQ(open->parentWidget(), window.get());
    chooseAssignItem(open, 2131, 1);
    models = x2ttest::comboTexts(open, 2132);
    chooseAssignItem(open, 2132, 1);
    press(open, 1);
  });
  // Answers the second assignment by cancelling. Both answers are set up before the click, because
  // the run and its dialogs finish inside it and the checks follow at once.
  onModal([&](QWidget* open) { press(open, 2); });
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  EXPECT_EQ(models, (QStringList{" Please select a model", "K100"}));
  // The cancelled assignment must give an empty answer, even though the same dialog returned K100
  // just before.
  EXPECT_EQ(technology.answers, (std::vector<std::string>{"K100", ""}));
  // The window keeps one dialog for every assignment.
  EXPECT_EQ(window->findChildren<CAssignDlg*>().size(), 1);
}

}  // namespace
