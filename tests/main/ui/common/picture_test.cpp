/*
 * Checks how pictures are loaded, resampled and fitted into a box, and what is shown when a file
 * cannot be read. Most tests draw their input with the gradient helper, whose red value depends
 * only on the column, so a pixel's expected colour can be worked out from its position. Files are
 * written to a temporary folder, apart from one GIF fixture.
 */
#include "common/picture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "common/resources.h"
#include "tests/support/tempdir.h"

namespace picture_test {

// Red climbs from 0 at the left edge to 255 at the right in integer steps. The width must be at
// least 2, since width - 1 is the divisor.
QImage gradient(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / (width - 1), 80, 200));
  return image;
}

}  // namespace picture_test

TEST(Picture, FitsTheBoxKeepingTheAspectRatio) {
  struct Case {
    int width, height, boxWidth, boxHeight;
    bool small;
    int expectedWidth, expectedHeight;
  };
  // Sizes are truncated, not rounded: 100 x 300 in a 200 box gives 100 * 200 / 300 = 66.67, so 66;
  // at height 232 it gives 77.33, so 77.
  const Case cases[] = {
      {100, 300, 200, 200, false, 66, 200},  // taller than the box: height fills, width truncated
      {100, 300, 200, 200, true, 77, 232},   // small picture: fitted into 184 x 232 instead
      {300, 100, 200, 200, false, 200, 66},  // wider than the box
      {200, 300, 145, 180, true, 120, 180},  // small flag ignored above 165 pixels
      {50, 50, 145, 180, false, 145, 145},   // enlarged to the box
  };
  for (const Case& c : cases) {
    // The pixels stay unset because only the sizes are compared.
    Picture picture(QImage(c.width, c.height, QImage::Format_RGB32));
    ScaleImageToFit(picture, c.boxWidth, c.boxHeight, c.small);
    EXPECT_EQ(picture.GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(picture.GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
  }
}

TEST(Picture, BicubicResamplingKeepsFlatAreasAndFollowsGradients) {
  QImage flat(40, 30, QImage::Format_ARGB32);
  flat.fill(qRgb(12, 200, 99));
  // Narrows and heightens at once, so both shrinking and enlarging are covered; the colour must
  // come back exactly, edges included.
  QImage scaled = resampleBicubic(flat, 17, 53);
  ASSERT_EQ(scaled.size(), QSize(17, 53));
  for (int y = 0; y < scaled.height(); ++y)
    for (int x = 0; x < scaled.width(); ++x) ASSERT_EQ(scaled.pixel(x, y), qRgb(12, 200, 99)) << x << "," << y;

  // A horizontal ramp halved: each target pixel lies between its source pixels, increasing.
  QImage ramp = resampleBicubic(picture_test::gradient(256, 4), 128, 4);
  int previous = -1;
  for (int x = 0; x < 128; ++x) {
    int red = qRed(ramp.pixel(x, 2));
    EXPECT_GE(red, previous);
    previous = red;
    // At width 256 red equals the column, so target x averages columns 2x and 2x + 1: for x = 10
    // that is 20.5.
    EXPECT_NEAR(red, (2 * x + 0.5) * 255.0 / 255.0, 2.0) << x;
  }
}

TEST(Picture, ReadsJpegGifAndBitmapFilesAndRefusesOthers) {
  testsupport::TempDir dir;
  const QImage source = picture_test::gradient(64, 48);
  // Qt writes JPEG and BMP; the GIF (a 64 x 48 ramp of red) comes from the fixtures.
  std::vector<QString> paths = {QStringLiteral(UI_FIXTURES "/pictures/phone.gif")};
  for (const auto& [name, format] : {std::pair{"phone.jpg", "JPEG"}, std::pair{"phone.bmp", "BMP"}}) {
    paths.push_back(QString::fromStdString((dir.path() / name).string()));
    ASSERT_TRUE(source.save(paths.back(), format)) << format;
  }
  for (const QString& path : paths) {
    Picture picture;
    EXPECT_TRUE(picture.Load(path)) << path.toStdString();
    EXPECT_EQ(picture.GetWidth(), 64) << path.toStdString();
    EXPECT_EQ(picture.GetHeight(), 48) << path.toStdString();
    // Column 40 holds 40 * 255 / 63 = 161; the tolerance leaves room for JPEG loss.
    EXPECT_NEAR(qRed(picture.image().pixel(40, 10)), 160, 8) << path.toStdString();
  }
  // A bitmap named like a JPEG is read by its content.
  const QString misnamed = QString::fromStdString((dir.path() / "misnamed.jpg").string());
  ASSERT_TRUE(source.save(misnamed, "BMP"));
  EXPECT_TRUE(Picture().Load(misnamed));

  const QString broken = QString::fromStdString(dir.write("broken.jpg", "not a picture").string());
  Picture picture;
  EXPECT_FALSE(picture.Load(broken));
  EXPECT_FALSE(picture.IsValid());
  // A picture that failed to load can still be passed on: resampling reports failure and fitting
  // leaves it invalid.
  EXPECT_FALSE(picture.Resample(10, 10));
  ScaleImageToFit(picture, 145, 180, false);
  EXPECT_FALSE(picture.IsValid());
}

TEST(Picture, AnUnreadablePictureShowsTheBuiltInOne) {
  testsupport::TempDir dir;
  // The text begins with a GIF signature, so the signature alone must not be enough.
  const QString broken = QString::fromStdString(dir.write("broken.gif", "GIF89a garbage").string());
  for (const QString& path : {broken, QString(), QStringLiteral("/nowhere/phone.jpg")}) {
    QPixmap shown = LoadFittedPicture(path, 145, 180, resource::kBitmapNoPhone);
    EXPECT_EQ(shown.size(), QSize(145, 180)) << path.toStdString();
    // Equal pixels show that the built-in picture appears unaltered.
    EXPECT_EQ(shown.toImage(), bitmapResource(resource::kBitmapNoPhone).toImage());
  }
  const QString good = QString::fromStdString((dir.path() / "wide.bmp").string());
  ASSERT_TRUE(picture_test::gradient(300, 100).save(good, "BMP"));
  // 100 * 145 / 300 = 48.33 gives height 48: the file's own picture is shown, without padding to
  // the box.
  EXPECT_EQ(LoadFittedPicture(good, 145, 180, resource::kBitmapNoPhone).size(), QSize(145, 48));
}
