#pragma once
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

// A push button that shows a bitmap or an icon in place of its text and draws its face through the
// current widget style, so that image buttons look like the other buttons. A button given neither
// (or an image through QPushButton::setIcon only) paints as a plain push button.
class CImageButtonWithStyle : public QPushButton {
  Q_OBJECT

 public:
  enum ImageStyle { NoImage, IconStyle, BitmapStyle };

  explicit CImageButtonWithStyle(QWidget* parent = nullptr);

  // The button's image operations; each switches the button to its image style and returns the
  // image it replaces.
  QIcon SetIcon(const QIcon& icon);
  QIcon GetIcon() const { return m_icon; }
  QPixmap SetBitmap(const QPixmap& bitmap);
  QPixmap GetBitmap() const { return m_bitmap; }
  ImageStyle GetImageStyle() const { return m_imageStyle; }

  // Where the image sits in the face: one horizontal (left, right, else centred) and one vertical
  // flag (top, bottom, else centred). Centred both ways by default.
  void SetImageAlignment(Qt::Alignment alignment);
  Qt::Alignment GetImageAlignment() const { return m_alignment; }

  // The image's size: the bitmap's, or the icon's largest available size (the button's icon size
  // when the icon reports none).
  QSize imageSize() const;
  // The rectangle an image of the given size takes inside the face's content rectangle. An image
  // wider than the content starts at its left edge; the height is limited to the content's.
  static QRect placeImage(const QRect& content, const QSize& image, Qt::Alignment alignment);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ImageStyle m_imageStyle = NoImage;
  QIcon m_icon;
  QPixmap m_bitmap;
  Qt::Alignment m_alignment = Qt::AlignCenter;
};
