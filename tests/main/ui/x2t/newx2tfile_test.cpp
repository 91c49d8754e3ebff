// "Create New X2T File": the short and the tall form by kind, the technologies of the band
// catalogue, and OK refused until a path is chosen.
#include "x2t/newx2tfile.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "common/boxservice.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::onModal;
using runtest::press;

class NewFileFolder {
 public:
  NewFileFolder() : scope_(dir_.path()) {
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
    int height = 0;
    onModal([&](QWidget* open) {
      height = open->height();
      auto* list = open->findChild<QListWidget*>("1317");
      for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
      if (c.tickFirstTwo)
        for (int i = 0; i < 2; ++i) list->item(i)->setCheckState(Qt::Checked);
      press(open, 1305);
      press(open, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(height, c.height);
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
  int tallHeight = 0;
  onModal([&](QWidget* open) {
    press(open, 1);
    stayedOpen = open->isVisible();
    auto* kinds = open->findChild<QComboBox*>("1304");
    kinds->setCurrentIndex(3);
    emit kinds->activated(3);
    tallHeight = open->height();
    press(open, 2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(tallHeight, CNewX2TFile::kTallHeight);
  EXPECT_TRUE(dialog.m_strPath.isEmpty());
}

}  // namespace
