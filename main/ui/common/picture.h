#pragma once
#include <QImage>
#include <QPixmap>
#include <QString>

// The picture layer of the windows: pictures are read through Qt's image plug-ins (JPEG, GIF,
// BMP, ICO) and resampled here. A picture that cannot be read stays empty; callers then show their
// built-in picture.
class Picture {
 public:
  // Resample modes.
  static constexpr int kBilinear = 1;
  static constexpr int kBicubic = 2;

  Picture() = default;
  explicit Picture(QImage image) : image_(std::move(image)) {}

  // Reads the file as the format of the given code (GetImageTypeFromExtension: 1 bitmap, 2 GIF,
  // 3 JPEG, 4 icon, ...; 0 takes the code from the name); a file whose content is another format
  // Qt knows is read all the same. False, and an empty picture, when it cannot be read.
  bool Load(const QString& path, int type = 0);

  bool IsValid() const { return !image_.isNull(); }
  int GetWidth() const { return image_.width(); }
  int GetHeight() const { return image_.height(); }

  // Resamples the picture in place to width x height (both at least 1); false for an empty picture.
  bool Resample(int width, int height, int mode = kBicubic);

  const QImage& image() const { return image_; }
  QPixmap toPixmap() const { return QPixmap::fromImage(image_); }

 private:
  QImage image_;
};

// Bicubic (Catmull-Rom) resampling of an image to width x height, in 32-bit ARGB.
QImage resampleBicubic(const QImage& source, int width, int height);

// Resamples the picture in place so that it fits the box with its aspect ratio kept (bicubic). With
// small set and a picture width of at most 165 the box is 184 x 232.
void ScaleImageToFit(Picture& picture, int boxWidth, int boxHeight, bool small);

// The picture of the file fitted into the box, or the built-in bitmap when the file cannot be read.
QPixmap LoadFittedPicture(const QString& path, int boxWidth, int boxHeight, int fallbackBitmap);
