#include "resourcegen/resourcedrawing.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "common/resources.h"

namespace resources {

static QFont boldFont(int pixelSize) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(pixelSize);
  font.setBold(true);
  return font;
}

QImage drawBanner() {
  QImage pixmap(820, 56, QImage::Format_ARGB32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, pixmap.width(), 0);
  gradient.setColorAt(0.0, QColor(14, 42, 92));
  gradient.setColorAt(0.6, QColor(28, 86, 160));
  gradient.setColorAt(1.0, QColor(210, 225, 240));
  p.fillRect(pixmap.rect(), gradient);
  p.setPen(QColor(255, 255, 255, 60));
  for (int x = -56; x < pixmap.width(); x += 14) p.drawLine(x, 56, x + 56, 0);
  p.setPen(Qt::white);
  p.setFont(boldFont(26));
  p.drawText(QRect(18, 0, 400, 56), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Talvir"));
  QFont small = boldFont(12);
  small.setBold(false);
  p.setFont(small);
  p.drawText(QRect(120, 0, 400, 56), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("T55X test station"));
  return pixmap;
}

QImage drawLogo() {
  QImage pixmap(112, 36, QImage::Format_ARGB32);
  pixmap.fill(Qt::white);
  {
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(190, 30, 45));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(2, 4, 28, 28));
    p.setPen(Qt::white);
    p.setFont(boldFont(18));
    p.drawText(QRect(2, 4, 28, 28), Qt::AlignCenter, QStringLiteral("K"));
    p.setPen(QColor(40, 40, 40));
    p.setFont(boldFont(14));
    p.drawText(QRect(36, 0, 76, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kestrova"));
  }
  // White is the transparent colour of the logo.
  for (int y = 0; y < pixmap.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(pixmap.scanLine(y));
    for (int x = 0; x < pixmap.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0xFFFFFF) line[x] = 0;
  }
  return pixmap;
}

QImage drawNoPhone() {
  QImage pixmap(145, 180, QImage::Format_ARGB32);
  pixmap.fill(QColor(236, 236, 236));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 150, 150), 3));
  p.setBrush(QColor(250, 250, 250));
  p.drawRoundedRect(QRectF(44, 18, 57, 144), 9, 9);
  p.setBrush(QColor(210, 214, 220));
  p.drawRect(QRectF(51, 34, 43, 62));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) p.drawEllipse(QRectF(53 + col * 14, 106 + row * 15, 8, 8));
  return pixmap;
}

static QImage iconCanvas() {
  QImage pixmap(32, 32, QImage::Format_ARGB32);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QImage drawMainIcon() {
  QImage pixmap = iconCanvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(28, 86, 160));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  p.setPen(Qt::white);
  p.setFont(boldFont(22));
  p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("T"));
  return pixmap;
}

QImage drawUpdateIcon() {
  QImage pixmap = iconCanvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 150, 60));
  QPainterPath arrow;
  arrow.moveTo(11, 2);
  arrow.lineTo(21, 2);
  arrow.lineTo(21, 15);
  arrow.lineTo(29, 15);
  arrow.lineTo(16, 30);
  arrow.lineTo(3, 15);
  arrow.lineTo(11, 15);
  arrow.closeSubpath();
  p.drawPath(arrow);
  return pixmap;
}

QImage drawSyncWaitingIcon() {
  QImage pixmap = iconCanvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(200, 130, 20), 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(5, 5, 22, 22), 30 * 16, 150 * 16);
  p.drawArc(QRectF(5, 5, 22, 22), 210 * 16, 150 * 16);
  p.setPen(QPen(QColor(200, 130, 20), 2));
  p.drawLine(16, 16, 16, 10);
  p.drawLine(16, 16, 20, 18);
  return pixmap;
}

QImage drawInformationIcon() {
  QImage pixmap = iconCanvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 90, 200));
  p.drawEllipse(QRectF(2, 2, 28, 28));
  p.setPen(Qt::white);
  p.setFont(QFont(QStringLiteral("Serif"), 16, QFont::Bold));
  p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("i"));
  return pixmap;
}

const std::array<Drawing, 7>& drawings() {
  static const std::array<Drawing, 7> all = {{
      {resource::kIconMain, &drawMainIcon},
      {resource::kIconUpdateAvailable, &drawUpdateIcon},
      {resource::kIconSyncWaiting, &drawSyncWaitingIcon},
      {resource::kIconInformation, &drawInformationIcon},
      {resource::kBitmapLogo, &drawLogo},
      {resource::kBitmapNoPhone, &drawNoPhone},
      {resource::kBitmapBanner, &drawBanner},
  }};
  return all;
}

}  // namespace resources
