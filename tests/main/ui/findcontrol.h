#pragma once
// Finds a window's child control by its control id (the object name every control carries).
#include <QString>
#include <QWidget>

namespace uitest {

template <typename T>
T* control(QWidget* parent, int id) {
  return parent->findChild<T*>(QString::number(id));
}

}  // namespace uitest
