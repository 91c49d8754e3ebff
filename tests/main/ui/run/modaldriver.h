#pragma once
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <functional>

namespace runtest {

// How long a watcher waits for its dialog before it fails the test.
inline constexpr std::chrono::milliseconds kModalWait{10000};

// Runs the action on the next modal dialog as soon as it is open (polled from the event loop, so
// the modal run that follows the call sees it). The action must end the dialog. A test never
// waits forever in a dialog: a dialog that does not come within the wait fails the test, and the
// watcher then closes any modal that comes later; a dialog its action leaves open fails the test
// and is closed; a watcher still waiting when the test ends fails it.
void onModal(std::function<void(QWidget* dialog)> action, std::chrono::milliseconds wait = kModalWait);

// Ends the watchers still alive, failing the test for each one whose dialog never came; gives
// how many there were. Runs at the end of every test.
int endModalWatchers();
// How many watchers are still waiting for their dialog.
int waitingModalWatchers();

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
