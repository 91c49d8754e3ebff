// The picture dialogs of a running test: the list split, the alternation fired by the timer slot,
// the stand-in picture, the "Phone Under Test" boxes and colours.
#include "run/picturedialogs.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTimer>
#include <string>

#include "common/resources.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::onModal;
using runtest::press;

// Two pictures of different colours and shapes in a program folder of the test's own.
class PictureFolder {
 public:
  // The folder is made and handed to the scope before the pictures are saved into it. A test keeps
  // this object alive for as long as its dialogs look up pictures by bare name, such as "red.bmp".
  PictureFolder() : scope_(dir_.path()) {
    save("red.bmp", Qt::red, 100, 100);
    save("blue.bmp", Qt::blue, 290, 360);
    save("narrow.bmp", Qt::green, 100, 200);
  }
  QString path(const char* name) const { return QString::fromStdString((dir_.path() / name).string()); }

 private:
  void save(const char* name, Qt::GlobalColor colour, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path(name), "BMP");
  }

  // The order of these two members matters: dir_ is built first because scope_ takes its path, and
  // it is destroyed last, so the scope ends while the folder still exists.
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
};

// The centre pixel is enough because each test picture is filled with one colour, which scaling
// leaves unchanged. The mask drops the alpha byte, so the caller compares red, green and blue
// alone. The label must hold a picture, since an empty image has no centre pixel.
QRgb centreColour(const QLabel* label) {
  const QImage image = label->pixmap().toImage();
  return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

bool isStandIn(const QLabel* label) {
  return label->pixmap().toImage() == bitmapResource(resource::kBitmapNoPhone).toImage();
}

TEST(PictureDialogs, PictureListSplit) {
  struct Case {
    const char* list;
    int count;
    const char* first;
    const char* second;
  } cases[] = {
      {"a.jpg", 1, "a.jpg", ""},
      {"a.jpg,", 1, "a.jpg", ""},
      {"a.jpg,b.jpg", 2, "a.jpg", "b.jpg"},
      {",a.jpg,,b.jpg,c.jpg", 3, "a.jpg", "b.jpg"},
      {"", 0, "", ""},
  };
  // Empty pieces between commas do not count: ",a.jpg,,b.jpg,c.jpg" gives 3 names. The count
  // covers the third name although just the first two are handed back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const auto pictures = picturedialogs::splitPictureList(QLatin1String(c.list));
    EXPECT_EQ(pictures.count, c.count);
    EXPECT_EQ(pictures.first, QLatin1String(c.first));
    EXPECT_EQ(pictures.second, QLatin1String(c.second));
  }
}

TEST(PictureDialogs, TwoPicturesAlternateOnTheTimer) {
  PictureFolder folder;
  CBmpDlg dialog;
  dialog.m_strIdentifier = QStringLiteral("ID: 7");
  dialog.m_request.pictureList = QStringLiteral("red.bmp,blue.bmp");
  // The line break is given in the unusual order \n\r. The dialog's member ends up with \r\n,
  // while the text control reports the same break as a plain \n, hence the two different
  // expectations below.
  dialog.m_request.text = QStringLiteral("Place the phone\n\ron the coupler");
  QRgb shown[3] = {};
  bool running = false;
  int interval = 0;
  QString caption, text;
  // The action runs inside the event loop of DoModal, which returns after the press at its end.
  // That is why it may write to the test's locals by reference, and why it must be registered
  // before DoModal is called.
  onModal([&](QWidget* window) {
    auto* picture = window->findChild<QLabel*>("1023");
    running = dialog.alternationTimer()->isActive();
    interval = dialog.alternationTimer()->interval();
    shown[0] = centreColour(picture);
    // The slot is called directly instead of waiting for the 500 ms timer. Each call swaps the
    // picture, so two calls go from red to blue and back to red. The action does not return to the
    // event loop in between, so a real tick cannot add a swap of its own.
    dialog.OnTimer();
    shown[1] = centreColour(picture);
    dialog.OnTimer();
    shown[2] = centreColour(picture);
    caption = window->windowTitle();
    text = window->findChild<QPlainTextEdit*>("1020")->toPlainText();
    press(window, 1);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_TRUE(running);
  EXPECT_EQ(interval, 500);
  EXPECT_EQ(shown[0], QColor(Qt::red).rgb() & 0xFFFFFF);
  EXPECT_EQ(shown[1], QColor(Qt::blue).rgb() & 0xFFFFFF);
  EXPECT_EQ(shown[2], QColor(Qt::red).rgb() & 0xFFFFFF);
  // The timer has to be stopped once the dialog has ended, which is why its running state was
  // sampled inside the action.
  EXPECT_FALSE(dialog.alternationTimer()->isActive());
  EXPECT_EQ(caption, QStringLiteral("Information    ID: 7"));
  EXPECT_EQ(dialog.m_strText, QStringLiteral("Place the phone\r\non the coupler"));
  EXPECT_EQ(text, QStringLiteral("Place the phone\non the coupler"));
}

TEST(PictureDialogs, OnePictureDoesNotAlternateAndMissingOnesShowTheStandIn) {
  PictureFolder folder;
  struct Case {
    const char* list;
    bool alternates;
    bool standIn;
  } cases[] = {
      {"red.bmp", false, false},    {"red.bmp,", false, false},          {"", false, true},
      {"missing.bmp", false, true}, {"missing.bmp,red.bmp", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    CBmpDlg dialog;
    dialog.m_request.pictureList = QLatin1String(c.list);
    // Starts as true, the opposite of what most rows expect, so those rows fail if the action
    // never runs.
    bool running = true, standIn = false;
    onModal([&](QWidget* window) {
      running = dialog.alternationTimer()->isActive();
      standIn = isStandIn(window->findChild<QLabel*>("1023"));
      press(window, 1);
    });
    dialog.DoModal();
    EXPECT_EQ(running, c.alternates);
    EXPECT_EQ(standIn, c.standIn);
  }
}

TEST(PictureDialogs, SideBySideTakesTheWholeListAsTheLeftPicture) {
  PictureFolder folder;
  struct Case {
    const char* list;
    const char* second;
    bool leftStandIn;
    bool rightStandIn;
  } cases[] = {
      {"red.bmp", "blue.bmp", false, false},
      {"red.bmp,blue.bmp", "blue.bmp", true, false},
      {"red.bmp", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    CBmp2Dlg dialog;
    dialog.m_request.pictureList = QLatin1String(c.list);
    dialog.m_request.secondPicture = QLatin1String(c.second);
    bool left = false, right = false;
    QSize rightSize;
    onModal([&](QWidget* window) {
      left = isStandIn(window->findChild<QLabel*>("1023"));
      right = isStandIn(window->findChild<QLabel*>("1024"));
      rightSize = window->findChild<QLabel*>("1024")->pixmap().size();
      press(window, 1);
    });
    dialog.DoModal();
    EXPECT_EQ(left, c.leftStandIn);
    EXPECT_EQ(right, c.rightStandIn);
    if (!c.rightStandIn) {
      EXPECT_EQ(rightSize, QSize(145, 180));  // 290 x 360 fitted into 145 x 180
    }
  }
}

TEST(PictureDialogs, PhoneUnderTestBoxesCaptionsAndAlternation) {
  PictureFolder folder;
  struct Case {
    const char* name;
    bool compact;
    const char* list;
    // Expected size after scaling with the proportions kept. For blue.bmp, 360 grown to 434 is a
    // factor of 1.2056, and 290 times that is 349.6, giving 349. For narrow.bmp, 200 grown to 232
    // is 1.16, which makes the width 116.
    QSize phoneSize;
  } cases[] = {
      {"normal, large picture", false, "blue.bmp", QSize(349, 434)},
      {"compact, large picture", true, "blue.bmp", QSize(145, 180)},
      // A picture at most 165 wide fits 184 x 232 in either dialog.
      {"normal, narrow picture", false, "narrow.bmp", QSize(116, 232)},
      {"compact, narrow picture", true, "narrow.bmp", QSize(116, 232)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both branches become a pointer to the base dialog, so one set of checks serves the normal
    // and the compact form.
    std::unique_ptr<CBmpUserInstDlg> dialog =
        c.compact ? std::make_unique<CBmpUserInstCompact>() : std::make_unique<CBmpUserInstDlg>();
    dialog->m_strIdentifier = QStringLiteral("ID: 7");
    // The second name in the list is what the phone picture alternates with. The picture set on
    // the next line is a separate request field.
    dialog->m_request.pictureList = QLatin1String(c.list) + QStringLiteral(",red.bmp");
    dialog->m_request.secondPicture = QStringLiteral("red.bmp");
    dialog->m_request.text = QStringLiteral("Maker X100");
    QSize phoneSize, alternated;
    QString caption, group, id;
    onModal([&](QWidget* window) {
      id = window->objectName();
      caption = window->windowTitle();
      group = window->findChild<QGroupBox*>("2146")->title();
      phoneSize = window->findChild<QLabel*>("1023")->pixmap().size();
      // Moves the phone picture on to red.bmp. The width limits it: 184 / 100 is 1.84 while 232 /
      // 100 is 2.32, so the smaller factor gives 184 x 184.
      dialog->OnTimer();
      alternated = window->findChild<QLabel*>("1023")->pixmap().size();
      press(window, 1);
    });
    EXPECT_EQ(dialog->DoModal(), 1);
    // The window's object name carries the dialog's id, which proves that the compact form really
    // opened a different dialog.
    EXPECT_EQ(id, c.compact ? QStringLiteral("273") : QStringLiteral("264"));
    EXPECT_EQ(caption, QStringLiteral("Phone Under Test    ID: 7"));
    EXPECT_EQ(group, QStringLiteral("Maker X100"));
    EXPECT_EQ(phoneSize, c.phoneSize);
    EXPECT_EQ(alternated, QSize(184, 184));  // red.bmp (100 x 100, small) fitted into 184 x 232
    EXPECT_FALSE(dialog->alternationTimer()->isActive());
  }
}

TEST(PictureDialogs, InstructionHighlightedOnlyWhenNotEmpty) {
  struct Case {
    const char* instruction;
    bool highlighted;
  } cases[] = {{"Press the power key", true}, {"", false}, {" ", false}};
  // A single blank is treated like an empty instruction and gets no highlight.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    CBmpUserInstDlg dialog;
    dialog.m_request.instruction = QLatin1String(c.instruction);
    QColor base, text;
    onModal([&](QWidget* window) {
      auto* edit = window->findChild<QPlainTextEdit*>("1020");
      base = edit->palette().color(QPalette::Base);
      text = edit->palette().color(QPalette::Text);
      press(window, 1);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.instructionHighlighted(), c.highlighted);
    if (c.highlighted) {
      EXPECT_EQ(base, QColor(31, 84, 224));
      EXPECT_EQ(text, QColor(Qt::white));
    } else {
      // Without the highlight the colour comes from the current palette, so the test can merely
      // rule out the highlight blue.
      EXPECT_NE(base, QColor(31, 84, 224));
    }
  }
}

}  // namespace
