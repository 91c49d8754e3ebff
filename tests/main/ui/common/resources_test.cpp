// The built-in icons, drawn when first asked about: each answers as an icon of its 32x32 picture.
#include "common/resources.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace resources_test {

int opaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) == 255;
  return count;
}

TEST(IconResources, EachAnswersAsAnIconOfItsPicture) {
  for (int id : {resource::kIconMain, resource::kIconUpdateAvailable, resource::kIconSyncWaiting,
                 resource::kIconInformation}) {
    SCOPED_TRACE(id);
    const QIcon icon = iconResource(id);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(32, 32));
    const QImage normal = icon.pixmap(32, 32).toImage();
    ASSERT_EQ(normal.size(), QSize(32, 32));
    EXPECT_GT(opaquePixels(normal), 0);
    // Drawn anew for every icon, the same picture.
    EXPECT_EQ(iconResource(id).pixmap(32, 32).toImage(), normal);
    // The icon modes and smaller sizes come from the one picture, as for an icon made from it.
    const QIcon plain(QPixmap::fromImage(normal));
    EXPECT_EQ(icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage(),
              plain.pixmap(QSize(32, 32), QIcon::Disabled).toImage());
    EXPECT_EQ(icon.pixmap(16, 16).toImage(), plain.pixmap(16, 16).toImage());
  }
  EXPECT_TRUE(iconResource(1).isNull());
}

}  // namespace resources_test
