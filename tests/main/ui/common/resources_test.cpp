// The built-in pictures the program keeps are the drawings, pixel for pixel: the build drew them,
// and the pixels compiled into the program give them back unchanged (transparency included).
#include "common/resources.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "resourcegen/resourcedrawing.h"

namespace resources_test {

bool isIcon(int id) {
  return id == resource::kIconMain || id == resource::kIconUpdateAvailable || id == resource::kIconSyncWaiting ||
         id == resource::kIconInformation;
}

TEST(BuiltInPictures, AreTheDrawingsPixelForPixel) {
  for (const resources::Drawing& drawing : resources::drawings()) {
    SCOPED_TRACE(drawing.id);
    const QImage drawn = drawing.draw();
    QImage kept;
    if (isIcon(drawing.id)) {
      const QIcon icon = iconResource(drawing.id);
      ASSERT_EQ(icon.availableSizes(), QList<QSize>{drawn.size()});
      kept = icon.pixmap(drawn.size()).toImage();
    } else {
      kept = bitmapResource(drawing.id).toImage();
    }
    ASSERT_EQ(kept.size(), drawn.size());
    EXPECT_EQ(kept.convertToFormat(QImage::Format_ARGB32), drawn);
  }
  EXPECT_TRUE(iconResource(1).isNull());
  EXPECT_TRUE(bitmapResource(1).isNull());
}

}  // namespace resources_test
