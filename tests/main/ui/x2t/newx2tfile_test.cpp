// "Create New X2T File": the short and the tall form by kind, the technologies of the band
// catalogue, and OK refused until a path is chosen.
#include "x2t/newx2tfile.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "common/boxservice.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

// The dialog as shown: its inside height, and whether the technologies' label and list show.
struct Form {
  int height = 0;
  bool technologiesShown = false;
  bool labelShown = false;
  bool buttonsInside = false;
};

// Must be called while the dialog is open, since isVisible is true only when the parent is shown
// too.
Form formOf(QWidget* open) {
  Form form;
  form.height = open->height();
  form.technologiesShown = open->findChild<QListWidget*>("1317")->isVisible();
  // The label is found by the start of its text. If no label matched, labelShown would stay false
  // and the tall form's check would fail.
  for (QLabel* label : open->findChildren<QLabel*>())
    if (label->text().startsWith(QStringLiteral("Technologies which"))) form.labelShown = label->isVisible();
  form.buttonsInside = true;
  // Compares the lower edge of OK and Cancel with the inside height, so a button cut off by the
  // short form is noticed.
  for (int id : {1, 2})
    form.buttonsInside = form.buttonsInside && runtest::button(open, id)->geometry().bottom() < form.height;
  return form;
}

// The form's heights are the window's, title bar and borders included: the inside is lower, and the
// short form shows nothing of the technologies under its buttons.
void expectForm(const Form& form, int windowHeight) {
  const bool tall = windowHeight == CNewX2TFile::kTallHeight;
  EXPECT_LT(form.height, windowHeight);
  // Leaves 1 to 59 pixels for title bar and borders, so the test does not depend on one window
  // style.
  EXPECT_GT(form.height, windowHeight - 60);
  EXPECT_EQ(form.technologiesShown, tall);
  EXPECT_EQ(form.labelShown, tall);
  EXPECT_TRUE(form.buttonsInside);
}

using runtest::onModal;
using runtest::press;

class NewFileFolder {
 public:
  NewFileFolder() : scope_(dir_.path()) {
    // GSM900 occurs twice and must be listed once. Names are taken from both the #B and the #F
    // lines in order of first appearance, and the "1,2,3" line adds none.
    dir_.write("Data/Init/calculate.ini", "#B,GSM900\r\n1,2,3\r\n#F,GSM1800\r\n#B,GSM900\r\n#F,LTE BAND 3\r\n");
  }
  QString path(const char* name) const { return QString::fromStdString((dir_.path() / name).string()); }

 private:
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
};

TEST(NewX2TFileDialog, KindDecidesFormAndTechnologies) {
  struct Case {
    int kind;
    // Kind 0 ticks rows as well, although its list is hidden: the ticks must not reach
    // m_strTechnologies.
    bool tickFirstTwo;
    int height;
    const char* technologies;
  } cases[] = {
      {0, true, CNewX2TFile::kShortHeight, ""},
      {1, false, CNewX2TFile::kShortHeight, ""},
      {2, true, CNewX2TFile::kTallHeight, "GSM900,GSM1800"},
      {3, false, CNewX2TFile::kTallHeight, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    NewFileFolder folder;
    RecordingBoxService boxes;
    BoxServiceScope scope(boxes);
    boxes.fileAnswers = {folder.path("New.X2T")};
    CNewX2TFile dialog;
    dialog.m_nKind = c.kind;
    QStringList rows;
    Form form;
    onModal([&](QWidget* open) {
      // Measured before anything is pressed, so the form follows from m_nKind as set before
      // opening.
      form = formOf(open);
      auto* list = open->findChild<QListWidget*>("1317");
      // The rows are compared for each kind, so the list is filled even while it is hidden.
      for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
      if (c.tickFirstTwo)
        for (int i = 0; i < 2; ++i) list->item(i)->setCheckState(Qt::Checked);
      // 1305 asks for the path and gets the queued file answer. It has to come before OK, which is
      // refused as long as there is no path.
      press(open, 1305);
      press(open, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    expectForm(form, c.height);
    EXPECT_EQ(rows, (QStringList{"GSM900", "GSM1800", "LTE BAND 3"}));
    EXPECT_EQ(dialog.m_nKind, c.kind);
    EXPECT_EQ(dialog.m_strPath, folder.path("New.X2T"));
    EXPECT_EQ(dialog.m_strFileName, QStringLiteral("New.X2T"));
    EXPECT_EQ(dialog.m_strTechnologies, QString::fromLatin1(c.technologies));
  }
}

TEST(NewX2TFileDialog, OkWithoutAPathStaysOpenAndAKindChangeResizes) {
  NewFileFolder folder;
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  CNewX2TFile dialog;
  bool stayedOpen = false;
  Form tall, shortAgain;
  onModal([&](QWidget* open) {
    // The first OK finds no path, because nothing was browsed for.
    press(open, 1);
    stayedOpen = open->isVisible();
    auto* kinds = open->findChild<QComboBox*>("1304");
    kinds->setCurrentIndex(3);
    // Setting the index alone does not raise activated, and the form changes in answer to that
    // signal. Going to 3 and back to 0 checks that the short form returns fully, with the
    // technologies hidden again.
    emit kinds->activated(3);
    tall = formOf(open);
    kinds->setCurrentIndex(0);
    emit kinds->activated(0);
    shortAgain = formOf(open);
    press(open, 2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_TRUE(stayedOpen);
  expectForm(tall, CNewX2TFile::kTallHeight);
  expectForm(shortAgain, CNewX2TFile::kShortHeight);
  EXPECT_TRUE(dialog.m_strPath.isEmpty());
}

}  // namespace
