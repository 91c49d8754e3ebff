// The picture of the main window for the README: made from the program itself when
// TALVIR_SCREENSHOT names the PNG file to write (scripts/screenshot); skipped otherwise.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "frame/menuedlg.h"
#include "tests/main/ui/frame/station.h"

TEST(Screenshot, MainWindow) {
  const QString target = qEnvironmentVariable("TALVIR_SCREENSHOT");
  if (target.isEmpty()) GTEST_SKIP() << "TALVIR_SCREENSHOT names the picture to write";
  uitest::Station station;
  CMenueDlg window(FrameParts::thisBuild());
  window.OnInitDialog();
  QCoreApplication::processEvents();
  const QImage picture = window.grab().toImage();
  ASSERT_EQ(picture.size(), window.size());
  ASSERT_TRUE(picture.save(target, "PNG")) << target.toStdString();
  EXPECT_EQ(QImage(target).size(), window.size());
}
