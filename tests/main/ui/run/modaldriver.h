#pragma once
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace runtest {

// Runs the action on the next modal dialog as soon as it is open (polled from the event loop, so
// the modal run that follows the call sees it). The action must end the dialog.
inline void onModal(std::function<void(QWidget* dialog)> action) {
  auto* timer = new QTimer(qApp);
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, action] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog && ++*tries < 500) return;
    timer->stop();
    timer->deleteLater();
    if (dialog) action(dialog);
  });
  timer->start(0);
}

// The push button of a control id inside the dialog.
inline QPushButton* button(QWidget* dialog, int id) { return dialog->findChild<QPushButton*>(QString::number(id)); }

// Presses the button of a control id, or Escape for id 0.
inline void press(QWidget* dialog, int id) {
  if (id == 0)
    QTest::keyClick(dialog, Qt::Key_Escape);
  else
    button(dialog, id)->click();
}

}  // namespace runtest
