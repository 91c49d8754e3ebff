/*
 * Exercises an address field, a link label, an image button, a coloured combo box and a folder
 * chooser through their public calls and simulated input. Effects that would leave the test are
 * caught: opened addresses go to a recorder registered for one scheme, and beeps go to a counting
 * hook. Calls that block in a modal dialog are answered by a timer started beforehand, which fires
 * inside the dialog's own event loop. Hooks and handlers are process-wide, so they are put back
 * before the locals they refer to disappear.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdlib>

#include "controls/coloredctrl.h"
#include "controls/dirdialog.h"
#include "controls/hyperlink.h"
#include "controls/imagebuttonwithstyle.h"
#include "controls/messagebeep.h"
#include "controls/xipaddressctrl.h"
#include "tests/main/ui/registryscope.h"
#include "tests/support/tempdir.h"

namespace smallcontrols_test {

// Empty parts are skipped, so 10..5 fills the first two fields, and line breaks separate fields
// like dots. A part is read up to its first non-digit, and a fifth part is ignored. A value too
// large for a field keeps its low byte: 300 becomes 300 - 256 = 44.
TEST(XIPAddress, TextToAddress) {
  struct {
    const char* text;
    const char* address;
  } cases[] = {
      {"192.168.1.300", "192.168.1.44"},
      {"10..5", "10.5.0.0"},
      {"1\r\n2", "1.2.0.0"},
      {"7", "7.0.0.0"},
      {"a.b.c.d", "0.0.0.0"},
      {"12x.3.4.5.6", "12.3.4.5"},
      {"99999999999.1.1.1", "255.1.1.1"},
  };
  CXIPAddressCtrl address;
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    address.SetAddressText(QString::fromLatin1(c.text));
    QString text;
    // The return value counts the fields that hold something; a field set to 0 counts, a blank one
    // does not.
    EXPECT_EQ(address.GetAddressText(text), 4);
    EXPECT_EQ(text, QString::fromLatin1(c.address));
  }
  address.ClearAddress();
  EXPECT_TRUE(address.IsBlank());
  // Writing straight into the first field leaves the other three blank, so the count is 1 although
  // the text still shows zeros for them.
  address.field(0)->setText(QStringLiteral("10"));
  QString text;
  EXPECT_EQ(address.GetAddressText(text), 1);
  EXPECT_EQ(text, QStringLiteral("10.0.0.0"));
}

// Typed input is limited where set text wraps: 999 becomes 255. The dot moves to the second field,
// the third digit of 999 moves to the third, and 7 lands there, so three fields are filled.
TEST(XIPAddress, TypingMovesThroughTheFields) {
  CXIPAddressCtrl address;
  address.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&address));
  address.SetFieldFocus(0);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10."));
  // The focus widget is fetched again for each call because the keys before have moved the focus
  // to another field.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("999"));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
  QString text;
  EXPECT_EQ(address.GetAddressText(text), 3);
  EXPECT_EQ(text, QStringLiteral("10.255.7.0"));
}

using uitest::RegistryScope;

TEST(XIPAddress, ProfileRoundTrip) {
  RegistryScope registry;
  CXIPAddressCtrl address;
  // Nothing is stored yet, so the default comes back.
  EXPECT_EQ(
      address.LoadAddressFromProfile(QStringLiteral("TCPIP"), QStringLiteral("Address"), QStringLiteral("192.168.0.1")),
      QStringLiteral("192.168.0.1"));
  address.SetAddressText(QStringLiteral("10.1.2.3"));
  address.SaveAddressToProfile(QStringLiteral("TCPIP"), QStringLiteral("Address"));
  // A second control with a different default shows that the address comes from the profile and
  // not from the first control or the default.
  CXIPAddressCtrl other;
  EXPECT_EQ(other.LoadAddressFromProfile(QStringLiteral("TCPIP"), QStringLiteral("Address"), QStringLiteral("1.1.1.1")),
            QStringLiteral("10.1.2.3"));
  QString text;
  other.GetAddressText(text);
  EXPECT_EQ(text, QStringLiteral("10.1.2.3"));
}

// Records the addresses the desktop was asked to open for one scheme.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // The handler is found by name, so open must stay a slot that takes one URL.
  explicit UrlRecorder(const QString& scheme) : scheme_(scheme) {
    QDesktopServices::setUrlHandler(scheme_, this, "open");
  }
  // The registration names this object, so it must end with it.
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(scheme_); }
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }

 private:
  QString scheme_;
};

// A link given only a target shows it as its text, and a link given only a text opens that text as
// its target.
TEST(HyperLink, TextAndTargetStandInForEachOther) {
  UrlRecorder recorder(QStringLiteral("https"));
  QWidget dialog;
  CHyperLink fromTarget(&dialog);
  fromTarget.SetTarget(QStringLiteral("https://kestrova.example/"));
  CHyperLink fromText(QStringLiteral("https://kestrova.example/support"), &dialog);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(fromTarget.text(), QStringLiteral("https://kestrova.example/"));
  EXPECT_EQ(fromTarget.toolTip(), QStringLiteral("https://kestrova.example/"));
  EXPECT_TRUE(fromText.font().underline());
  EXPECT_EQ(fromText.cursor().shape(), Qt::PointingHandCursor);
  // Fitted to its text.
  EXPECT_EQ(fromText.width(), QFontMetrics(fromText.font()).horizontalAdvance(fromText.text()));

  // The colour of an unvisited link, read before the click so that the change to the visited
  // colour below can be seen.
  EXPECT_EQ(fromText.palette().color(QPalette::WindowText), QColor(0, 0, 238));
  QTest::mouseClick(&fromText, Qt::LeftButton);
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://kestrova.example/support")));
  EXPECT_TRUE(fromText.IsVisited());
  EXPECT_EQ(fromText.palette().color(QPalette::WindowText), QColor(85, 26, 139));

  fromText.SetUnderlined(false);
  EXPECT_FALSE(fromText.font().underline());
  // The link is already visited here, so finding the third colour shows that the pointer's colour
  // wins over the visited one.
  fromText.SetLinkColors(Qt::red, Qt::green, Qt::blue);
  QTest::mouseMove(&fromText, QPoint(2, 2));
  EXPECT_TRUE(fromText.IsPointerOver());
  EXPECT_EQ(fromText.palette().color(QPalette::WindowText), QColor(Qt::blue));
}

TEST(HyperLink, FailedOpeningShowsWhyAndLeavesTheLinkUnvisited) {
  QWidget dialog;
  CHyperLink link(QStringLiteral("/no/such/folder/page.htm"), &dialog);
  // Marked as visited first, so the failed opening has to clear the mark and not merely leave it
  // unset.
  link.SetVisited(true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  int beeps = 0;
  // The hook captures a local counter by reference, so the previous hook must be restored before
  // this test returns.
  auto previous = controls::setBeepHook([&beeps] { ++beeps; });
  QString shown;
  // Must be queued before the click, because the message box blocks until it is closed. The timer
  // then reads its text and accepts it.
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  link.OnClicked();
  controls::setBeepHook(previous);
  EXPECT_EQ(shown, QStringLiteral("Unable to open hyperlink:\n\nThe specified path was not found."));
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(link.IsVisited());
  EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 238));
}

// Results above kOpenFailed mean success and lower ones name the reason: 2 for a file missing from
// an existing folder, 3 for a missing folder.
TEST(HyperLink, OpenResults) {
  testsupport::TempDir dir;
  EXPECT_EQ(CHyperLink::OpenTarget(QString::fromStdString((dir.path() / "missing.htm").string()), CHyperLink::SW_SHOW),
            2);
  EXPECT_EQ(CHyperLink::OpenTarget(QStringLiteral("/no/such/folder/page.htm"), CHyperLink::SW_SHOW), 3);
  // Registered for http, so it also shows that an address starting with www and lacking a scheme
  // is opened as http.
  UrlRecorder recorder(QStringLiteral("http"));
  EXPECT_GT(CHyperLink::OpenTarget(QStringLiteral("www.kestrova.example"), CHyperLink::SW_SHOW),
            CHyperLink::kOpenFailed);
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0].host(), QStringLiteral("www.kestrova.example"));

  // Codes without a text of their own, negative ones included, fall back to a message that
  // contains the number.
  struct {
    int result;
    const char* text;
  } texts[] = {
      {0, "The operating system is out\nof memory or resources."},
      {26, "A sharing violation occurred. "},
      {31, "There is no application associated\nwith the given filename extension."},
      {33, "Unknown Error (33) occurred."},
      {-4, "Unknown Error (-4) occurred."},
  };
  for (auto& t : texts) EXPECT_EQ(CHyperLink::OpenErrorText(t.result), QString::fromLatin1(t.text));
}

// For a 10 x 8 image centred in the 40 x 20 face at (10, 5), x is 10 + (40 - 10) / 2 = 25 and y is
// 5 + (20 - 8) / 2 = 11. Too much height is cut to the face, but too much width is kept in the
// rectangle.
TEST(ImageButton, ImagePlacement) {
  const QRect content(10, 5, 40, 20);
  struct {
    QSize image;
    Qt::Alignment alignment;
    QRect expected;
  } cases[] = {
      {{10, 8}, Qt::AlignCenter, {25, 11, 10, 8}},
      {{10, 8}, Qt::AlignLeft | Qt::AlignTop, {10, 5, 10, 8}},
      {{10, 8}, Qt::AlignRight | Qt::AlignBottom, {40, 17, 10, 8}},
      {{60, 8}, Qt::AlignRight | Qt::AlignVCenter, {10, 11, 60, 8}},  // wider than the face: from its left
      {{10, 30}, Qt::AlignCenter, {25, 5, 10, 20}},                   // taller: cut to the face
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height() << " " << c.alignment);
    EXPECT_EQ(CImageButtonWithStyle::placeImage(content, c.image, c.alignment), c.expected);
  }
}

TEST(ImageButton, DrawsItsImageInTheFace) {
  CImageButtonWithStyle button;
  button.resize(80, 40);
  QPixmap red(12, 12);
  red.fill(QColor(255, 0, 0));
  // The setter hands back the image it replaces, which is null the first time.
  EXPECT_TRUE(button.SetBitmap(red).isNull());
  EXPECT_EQ(button.GetImageStyle(), CImageButtonWithStyle::BitmapStyle);
  // Scans the middle pixel row and returns the first and last pure red column, or -1 for both if
  // there is none.
  auto redColumns = [&button] {
    const QImage image = button.grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, image.height() / 2) == QColor(255, 0, 0)) {
        if (first < 0) first = x;
        last = x;
      }
    return std::make_pair(first, last);
  };
  const auto centred = redColumns();
  ASSERT_GE(centred.first, 0);
  // Twelve red columns lie 11 apart from first to last, so the image is drawn unscaled.
  EXPECT_EQ(centred.second - centred.first, 11);
  // The image's middle should lie at half of the 80 pixel width; two pixels are allowed either
  // way.
  EXPECT_NEAR(centred.first + 6, 40, 2);
  button.SetImageAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_LT(redColumns().first, centred.first);
  button.SetImageAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_GT(redColumns().first, centred.first);
  button.setEnabled(false);
  EXPECT_EQ(redColumns().first, -1);  // drawn with the disabled look

  QIcon icon(red);
  // The bitmap set before is not an icon, so there is no previous icon to return.
  EXPECT_EQ(button.SetIcon(icon).isNull(), true);
  EXPECT_EQ(button.GetImageStyle(), CImageButtonWithStyle::IconStyle);
  EXPECT_EQ(button.imageSize(), QSize(12, 12));
}

TEST(ColoredCombo, DrawsWithItsColours) {
  CColoredCtrl combo;
  EXPECT_EQ(combo.palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_EQ(combo.palette().color(QPalette::Button), QColor(Qt::white));
  EXPECT_EQ(combo.palette().color(QPalette::ButtonText), QColor(Qt::black));
  combo.SetBackgroundColor(QColor(10, 20, 30));
  combo.SetTextColor(QColor(200, 100, 0));
  // One background colour has to reach several palette roles, since different parts of a combo box
  // may be painted from different ones.
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
    EXPECT_EQ(combo.palette().color(role), QColor(10, 20, 30));
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    EXPECT_EQ(combo.palette().color(role), QColor(200, 100, 0));
  // The drop-down list is a widget with its own palette, so it is checked separately.
  EXPECT_EQ(combo.view()->palette().color(QPalette::Base), QColor(10, 20, 30));
}

TEST(DirDialog, ChoosesAFolderBelowTheRoot) {
  testsupport::TempDir dir;
  // Writing the file also creates the folders the chooser is to start from.
  dir.write("root/inner/keep.txt", "");
  const QString root = QString::fromStdString((dir.path() / "root").string());
  CDirDialog chooser;
  chooser.m_rootFolder = root;
  chooser.m_selectedFolder = root + QStringLiteral("/inner");
  QString title;
  QTimer::singleShot(0, [&title] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      title = dialog->windowTitle();
      // QFileDialog makes accept protected, so it is called through QDialog, where it is public;
      // being virtual, it still runs the file dialog's own version.
      static_cast<QDialog*>(dialog)->accept();
    }
  });
  ASSERT_TRUE(chooser.DoBrowse(nullptr));
  // Without a prompt the title falls back to Open.
  EXPECT_EQ(title, QStringLiteral("Open"));
  EXPECT_EQ(chooser.m_path, QDir::toNativeSeparators(root + QStringLiteral("/inner")));

  chooser.m_prompt = QStringLiteral("Select path for offline update");
  QTimer::singleShot(0, [&title] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      title = dialog->windowTitle();
      dialog->reject();
    }
  });
  EXPECT_FALSE(chooser.DoBrowse(nullptr));
  EXPECT_EQ(title, QStringLiteral("Select path for offline update"));
  // Cancelling leaves the path from the earlier successful choice in place.
  EXPECT_EQ(chooser.m_path, QDir::toNativeSeparators(root + QStringLiteral("/inner")));
}

TEST(DirDialog, MissingRootFailsAtOnce) {
  CDirDialog chooser;
  chooser.m_rootFolder = QStringLiteral("/no/such/root");
  bool dialogShown = false;
  // Fires repeatedly, so a dialog that did appear would be noted and closed instead of blocking
  // the test.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&dialogShown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      dialogShown = true;
      modal->close();
    }
  });
  guard.start(0);
  EXPECT_FALSE(chooser.DoBrowse(nullptr));
  // Gives the timer a chance to run even though the call returned without an event loop of its
  // own.
  QApplication::processEvents();
  EXPECT_FALSE(dialogShown);
  EXPECT_TRUE(chooser.m_path.isEmpty());
}

}  // namespace smallcontrols_test

#include "smallcontrols_test.moc"
