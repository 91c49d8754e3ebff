#include "common/resources.h"

#include <QImage>
#include <QMap>

#include "common/builtinpictures.h"

namespace resources {

// The picture of a resource number over the program's own pixels (empty for an unknown number);
// the pixels are copied only when the image is changed.
QImage builtInImage(int id) {
  const BuiltInPicture picture = builtInPicture(id);
  if (!picture.pixels) return QImage();
  return QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height, picture.width * 4,
                QImage::Format_ARGB32);
}

}  // namespace resources

QPixmap bitmapResource(int id) {
  // Images, not pixmaps, are kept: they outlive the application object safely.
  static QMap<int, QImage> cache;
  auto found = cache.constFind(id);
  if (found != cache.constEnd()) return QPixmap::fromImage(*found);
  switch (id) {
    case resource::kBitmapBanner:
    case resource::kBitmapLogo:
    case resource::kBitmapNoPhone:
      break;
    default:
      return QPixmap();
  }
  const QImage image = resources::builtInImage(id);
  cache.insert(id, image);
  return QPixmap::fromImage(image);
}

QIcon iconResource(int id) {
  switch (id) {
    case resource::kIconMain:
    case resource::kIconUpdateAvailable:
    case resource::kIconSyncWaiting:
    case resource::kIconInformation:
      return QIcon(QPixmap::fromImage(resources::builtInImage(id)));
    default:
      return QIcon();
  }
}
