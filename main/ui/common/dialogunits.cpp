#include "common/dialogunits.h"

#include <QString>
#include <QWidget>

void setControlId(QWidget* widget, int id) { widget->setObjectName(QString::number(id)); }
