/*
 * Widens controls to their texts, starting from the template's width in pixels, names widgets by
 * control id, and sets the application font to 8 points with its family unchanged.
 */
#include "common/dialogunits.h"

#include <QApplication>
#include <QFont>
#include <QString>
#include <QWidget>
#include <algorithm>

int dlu::widthFittingTexts(const QList<QWidget*>& controls, int minimumUnits) {
  int width = toPixelsX(minimumUnits);
  for (const QWidget* control : controls) width = std::max(width, control->sizeHint().width());
  return width;
}

void setControlId(QWidget* widget, int id) { widget->setObjectName(QString::number(id)); }

void useDialogFont() {
  QFont font = QApplication::font();
  font.setPointSize(8);
  QApplication::setFont(font);
}
