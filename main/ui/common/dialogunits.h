#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Dialog templates give positions and sizes in dialog units; the windows are laid out in pixels
// through these conversions only. The base units are those of the 8-point dialog font at 96 dpi
// (6 x 13 pixels), so a layout is the same on every machine and in tests.
namespace dlu {

constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

constexpr int toPixelsX(int units) { return (units * kBaseX + 2) / 4; }
constexpr int toPixelsY(int units) { return (units * kBaseY + 4) / 8; }

inline QSize toPixels(int widthUnits, int heightUnits) { return QSize(toPixelsX(widthUnits), toPixelsY(heightUnits)); }
inline QRect toPixels(int x, int y, int widthUnits, int heightUnits) {
  return QRect(QPoint(toPixelsX(x), toPixelsY(y)), toPixels(widthUnits, heightUnits));
}

// The width in pixels at which each of the controls shows its whole text in its own font (the
// widest size hint among them), at least the template's width in units. For a column of buttons
// whose texts the template's width cuts in a larger font.
int widthFittingTexts(const QList<QWidget*>& controls, int minimumUnits);

}  // namespace dlu

// Gives the application the 8-point dialog font that the base units above stand for, so that the
// texts fit the controls the templates size for them. Called once the QApplication exists.
void useDialogFont();

// Every control gets its control id as its object name ("1080"), so tests and the window code find
// it with findChild<T*>("1080").
void setControlId(QWidget* widget, int id);
