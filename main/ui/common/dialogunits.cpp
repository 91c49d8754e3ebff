#include "common/dialogunits.h"

#include <QApplication>
#include <QFont>
#include <QString>
#include <QWidget>

void setControlId(QWidget* widget, int id) { widget->setObjectName(QString::number(id)); }

void useDialogFont() {
  QFont font = QApplication::font();
  font.setPointSize(8);
  QApplication::setFont(font);
}
