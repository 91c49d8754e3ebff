/*
 * Draws the print layouts on a paged Qt device through one painter. The scale found by fitWidth
 * reaches the painter in startDocument, so fitWidth has to come first. A font can be selected
 * before or after the start, because it is kept in font_ and handed over when the painter begins.
 */
#include "reports/printsurface.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <algorithm>
#include <cstdlib>

#include "common/printsupport.h"
#include "common/stationtext.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"

namespace {

// PrintRect excludes its right and bottom edges, while QRect includes its corner points: left 10
// and right 20 become pixels 10 to 19, a width of 10.
QRect toRect(const PrintRect& box) { return QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)); }
// Red is in the high byte: 0xFF0000 is red and 0x0000FF is blue.
QColor toColour(unsigned colour) { return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF); }

}  // namespace

QtPrintSurface::QtPrintSurface(QPagedPaintDevice& printer) : printer_(printer) {}

QtPrintSurface::~QtPrintSurface() {
  if (painter_.isActive()) painter_.end();
}

// Given in drawing units, not device pixels: a page 5000 pixels wide at scale 0.5 reports 10000.
int QtPrintSurface::horizontalResolution() { return static_cast<int>(printer_.width() / scale_); }
int QtPrintSurface::verticalResolution() { return static_cast<int>(printer_.height() / scale_); }
int QtPrintSurface::pixelsPerInchY() { return printer_.logicalDpiY(); }

void QtPrintSurface::fitWidth(int width) {
  scale_ = 1.0;
  if (width <= printer_.width()) return;
  if (printer_.pageLayout().orientation() == QPageLayout::Portrait) printer_.setPageOrientation(QPageLayout::Landscape);
  // Measured again because the page may have been turned. With 800 pixels upright and 1100 across,
  // a width of 1000 fits after turning, while 2200 gets scale 0.5.
  if (width > printer_.width()) scale_ = static_cast<double>(printer_.width()) / width;
}

bool QtPrintSurface::startDocument(const std::string& name) {
  printsupport::setDocumentName(printer_, QString::fromStdString(name));
  pagesStarted_ = 0;
  if (!painter_.begin(&printer_)) return false;
  painter_.scale(scale_, scale_);
  painter_.setFont(font_);
  return true;
}

void QtPrintSurface::endDocument() {
  if (painter_.isActive()) painter_.end();
}

// Returns the page number, counted from 1, or 0 when the device refuses a new page.
int QtPrintSurface::startPage() {
  // The painter opens the first page itself.
  if (pagesStarted_++ > 0 && !printer_.newPage()) return 0;
  return pagesStarted_;
}

void QtPrintSurface::selectFont(const PrintFont& font) {
  font_ = QFont(QString::fromStdString(font.face));
  // The sign of the height is dropped, so -24 and 24 both give 24 pixels; the minimum of 1 is
  // there because Qt rejects a pixel size of 0.
  font_.setPixelSize(std::max(1, std::abs(font.height)));
  font_.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
  if (painter_.isActive()) painter_.setFont(font_);
}

PrintSize QtPrintSurface::textExtent(const std::string& text) {
  // Measured against the printer, since screen metrics would not match the printed widths.
  QFontMetrics metrics(font_, &printer_);
  return {metrics.horizontalAdvance(stationtext::text(text)), metrics.height()};
}

void QtPrintSurface::setTextColour(unsigned colour) { textColour_ = toColour(colour); }

void QtPrintSurface::textOut(int x, int y, const std::string& text) {
  painter_.setPen(textColour_);
  QFontMetrics metrics(font_, &printer_);
  // The caller's y is the top of the text but Qt draws from the baseline: y 100 with an ascent of
  // 20 draws at 120.
  painter_.drawText(QPoint(x, y + metrics.ascent()), stationtext::text(text));
}

void QtPrintSurface::drawText(const PrintRect& box, const std::string& text, bool centred) {
  painter_.setPen(textColour_);
  painter_.drawText(toRect(box), (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                    stationtext::text(text));
}

void QtPrintSurface::rectangle(const PrintRect& box) {
  painter_.setPen(Qt::black);
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(toRect(box));
}

void QtPrintSurface::fillRect(const PrintRect& box, unsigned colour) {
  painter_.fillRect(toRect(box), toColour(colour));
}

void PrintTextFileOn(QPagedPaintDevice* printer, const std::string& path, const std::string& documentName) {
  if (printer == nullptr) return;
  std::string bytes;
  platform::readWholeFile(platform::resolvePathFrom(".", path), bytes);
  QtPrintSurface surface(*printer);
  PrintTextToDC(&surface, bytes, documentName);
}
