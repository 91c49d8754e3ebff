/*
 * Paints a push button whose face comes from the widget style and whose content is one image.
 * Setting an icon drops the bitmap and the other way round, so the image style tells which of the
 * two members is in use. Painting asks for the image's size, places it in the face's content
 * rectangle, then adds the focus frame.
 */
#include "controls/imagebuttonwithstyle.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>
#include <utility>

CImageButtonWithStyle::CImageButtonWithStyle(QWidget* parent) : QPushButton(parent) {}

QIcon CImageButtonWithStyle::SetIcon(const QIcon& icon) {
  QIcon previous = std::exchange(m_icon, icon);
  m_bitmap = QPixmap();
  m_imageStyle = IconStyle;
  update();
  return previous;
}

QPixmap CImageButtonWithStyle::SetBitmap(const QPixmap& bitmap) {
  QPixmap previous = std::exchange(m_bitmap, bitmap);
  m_icon = QIcon();
  m_imageStyle = BitmapStyle;
  update();
  return previous;
}

void CImageButtonWithStyle::SetImageAlignment(Qt::Alignment alignment) {
  m_alignment = alignment;
  update();
}

QSize CImageButtonWithStyle::imageSize() const {
  if (m_imageStyle == BitmapStyle) return m_bitmap.deviceIndependentSize().toSize();
  if (m_imageStyle == IconStyle) {
    QSize largest;
    for (const QSize& size : m_icon.availableSizes())
      if (size.width() * size.height() > largest.width() * largest.height()) largest = size;
    return largest.isValid() ? largest : iconSize();
  }
  return QSize();
}

// Works without the button's state. For content at (4, 4) sized 100 x 20, a centred 16 x 16 image
// gets x = 4 + 84 / 2 = 46 and y = 4 + 4 / 2 = 6; right-aligned it gets x = 104 - 16 = 88. The + 1
// is needed because QRect::right() and bottom() name the last pixel inside.
QRect CImageButtonWithStyle::placeImage(const QRect& content, const QSize& image, Qt::Alignment alignment) {
  const int width = image.width();
  const int height = std::min(image.height(), content.height());
  int x = content.left() + (content.width() - width) / 2;
  if (width > content.width())
    x = content.left();
  else if (alignment & Qt::AlignLeft)
    x = content.left();
  else if (alignment & Qt::AlignRight)
    x = content.right() + 1 - width;
  int y = content.top() + (content.height() - height) / 2;
  if (alignment & Qt::AlignTop)
    y = content.top();
  else if (alignment & Qt::AlignBottom)
    y = content.bottom() + 1 - height;
  return QRect(x, y, width, height);
}

void CImageButtonWithStyle::paintEvent(QPaintEvent* event) {
  if (m_imageStyle == NoImage) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  // The face (normal, hot, pressed, default or disabled) comes from the style; the image goes into
  // the face's content rectangle.
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  const QRect target = placeImage(content, imageSize(), m_alignment);
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  QPixmap image = m_imageStyle == BitmapStyle ? m_bitmap : m_icon.pixmap(imageSize(), devicePixelRatio(), mode);
  // An icon was already asked for its disabled rendering through the mode; a plain pixmap has no
  // modes, so the style makes the greyed version.
  if (m_imageStyle == BitmapStyle && !isEnabled())
    image = style()->generatedIconPixmap(QIcon::Disabled, image, &option);
  painter.save();
  // The pixmap is drawn unscaled, so the clip cuts off the rows of an image taller than the
  // content.
  painter.setClipRect(target);
  painter.drawPixmap(target.topLeft(), image);
  painter.restore();
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = content;
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}
