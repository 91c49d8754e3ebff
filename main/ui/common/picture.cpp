/*
 * Reads pictures from files, resamples them and fits them into boxes. LoadFittedPicture runs the
 * whole path: Load, ScaleImageToFit, then toPixmap, with a built-in bitmap when loading fails.
 * Bicubic resampling works in two passes, each led by a table from tapsFor: first along the rows
 * into a buffer of doubles, then down the columns. Values are rounded to bytes only at the end.
 */
#include "common/picture.h"

#include <log4cxx/logger.h>

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "common/resources.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"

namespace picture {

// The Qt format name of a picture format code; empty for formats Qt reads by content only.
QByteArray formatOf(int type) {
  switch (type) {
    case 1:
      return "BMP";
    case 2:
      return "GIF";
    case 3:
      return "JPEG";
    case 4:
      return "ICO";
    default:
      return QByteArray();
  }
}

// Catmull-Rom weight of a distance.
double cubicWeight(double x) {
  // The weight is 1 at distance 0 and 0 at 1 and 2, so resampling to the same size changes
  // nothing. Between 1 and 2 it is negative: 0.5625 at 0.5, but -0.0625 at 1.5.
  x = std::fabs(x);
  if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
  if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
  return 0.0;
}

// For each target position the four source positions and their weights along one axis.
struct Taps {
  int index[4];
  double weight[4];
};

// Both sizes must be at least 1; resampleBicubic checks this before calling.
std::vector<Taps> tapsFor(int sourceSize, int targetSize) {
  std::vector<Taps> taps(static_cast<size_t>(targetSize));
  const double scale = static_cast<double>(sourceSize) / targetSize;
  for (int t = 0; t < targetSize; ++t) {
    // Pixel centres are matched, not corners. From 4 to 2 pixels, target 0 lies at 0.5 in the
    // source, so positions -1, 0, 1 and 2 are taken.
    const double center = (t + 0.5) * scale - 0.5;
    const int base = static_cast<int>(std::floor(center));
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
      const int s = base - 1 + k;
      // Positions beyond the edge repeat the edge pixel, here -1 becomes 0, while the weight still
      // uses the unclamped distance.
      taps[t].index[k] = std::clamp(s, 0, sourceSize - 1);
      taps[t].weight[k] = cubicWeight(center - s);
      sum += taps[t].weight[k];
    }
    // Weights that add up to 1 keep an even area at its own colour.
    for (double& w : taps[t].weight) w /= sum;
  }
  return taps;
}

// The nearest of 0 to 255, halves rounded up (as std::lround rounds them), without a call per channel.
uchar clampChannel(double value) {
  // Written as a negation so that NaN gives 0 as well. Both limits are tested before the cast,
  // which is undefined for values no int holds.
  if (!(value > 0.0)) return 0;
  if (value >= 255.0) return 255;
  const int whole = static_cast<int>(value);
  return static_cast<uchar>(value - whole >= 0.5 ? whole + 1 : whole);
}

}  // namespace picture

bool Picture::Load(const QString& path, int type) {
  // Cleared first, so a failed load never leaves the former picture behind.
  image_ = QImage();
  if (type == 0) type = GetImageTypeFromExtension(path.toStdString());
  // Read whole first: the image reader would open a named pipe under the name and wait on it.
  std::string bytes;
  // Cleared so that an old error is not taken for this read's. A missing file (ENOENT) returns
  // false without a log entry.
  errno = 0;
  if (!platform::readWholeFile(platform::resolvePath(path.toStdString()), bytes)) {
    if (errno != ENOENT)
      LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), platform::lastReadError() << "; the picture is not shown");
    return false;
  }
  // fromRawData copies nothing: bytes must stay alive and unchanged until reader.read() is done.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, picture::formatOf(type));
  // The content decides over the name, so a JPEG named .bmp still loads.
  reader.setDecideFormatFromContent(true);
  image_ = reader.read();
  return !image_.isNull();
}

bool Picture::Resample(int width, int height, int mode) {
  if (image_.isNull()) return false;
  // A computed size of 0 becomes 1, since an image without width or height would be null.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Every mode other than kBicubic takes Qt's smooth scaling.
  if (mode == kBicubic)
    image_ = resampleBicubic(image_, width, height);
  else
    image_ = image_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return true;
}

QImage resampleBicubic(const QImage& source, int width, int height) {
  // The pixel casts below need 32 bits per pixel in this layout, whatever format the source has.
  const QImage in = source.convertToFormat(QImage::Format_ARGB32);
  const int sw = in.width();
  const int sh = in.height();
  if (sw == 0 || sh == 0 || width <= 0 || height <= 0) return QImage();
  const auto across = picture::tapsFor(sw, width);
  const auto down = picture::tapsFor(sh, height);

  // Horizontal pass into a floating-point buffer of width x sh, four channels per pixel.
  std::vector<double> rows(static_cast<size_t>(width) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
    // Row y starts at y * width * 4; the cast to size_t keeps large products from overflowing an
    // int.
    double* out = &rows[static_cast<size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x) {
      double a = 0, r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const QRgb p = line[across[x].index[k]];
        const double w = across[x].weight[k];
        a += w * qAlpha(p);
        r += w * qRed(p);
        g += w * qGreen(p);
        b += w * qBlue(p);
      }
      out[x * 4] = a;
      out[x * 4 + 1] = r;
      out[x * 4 + 2] = g;
      out[x * 4 + 3] = b;
    }
  }

  // Vertical pass into the result.
  QImage result(width, height, QImage::Format_ARGB32);
  // Each result row mixes four rows of the buffer, which already have the target width.
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < width; ++x) {
      double c[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        const double* p = &rows[(static_cast<size_t>(down[y].index[k]) * width + x) * 4];
        for (int i = 0; i < 4; ++i) c[i] += down[y].weight[k] * p[i];
      }
      // c holds alpha first, as the buffer does, while qRgba takes it last. Negative weights can
      // push sums outside 0 to 255, hence the clamping.
      line[x] = qRgba(picture::clampChannel(c[1]), picture::clampChannel(c[2]), picture::clampChannel(c[3]),
                      picture::clampChannel(c[0]));
    }
  }
  return result;
}

void ScaleImageToFit(Picture& picture, int boxWidth, int boxHeight, bool small) {
  if (!picture.IsValid()) return;
  int width = 0;
  int height = 0;
  ScaleImageToFitSize(picture.GetWidth(), picture.GetHeight(), boxWidth, boxHeight, small, width, height);
  picture.Resample(width, height, Picture::kBicubic);
}

QPixmap LoadFittedPicture(const QString& path, int boxWidth, int boxHeight, int fallbackBitmap) {
  Picture picture;
  // An empty path goes straight to the built-in bitmap, which is returned without being fitted to
  // the box.
  if (path.isEmpty() || !picture.Load(path)) return bitmapResource(fallbackBitmap);
  ScaleImageToFit(picture, boxWidth, boxHeight, false);
  return picture.toPixmap();
}
