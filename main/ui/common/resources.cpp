#include "common/resources.h"

#include <QImage>
#include <QMap>

#include "common/builtinpictures.h"

namespace resources {

// The picture of a resource number as the program keeps it (empty for an unknown number).
QImage builtInImage(int id) {
  const BuiltInPicture picture = builtInPicture(id);
  if (!picture.data) return QImage();
  return QImage::fromData(picture.data, static_cast<int>(picture.size), "PNG").convertToFormat(QImage::Format_ARGB32);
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
