// The modal-dialog watcher of the window tests: a dialog that never opens, or that its action leaves
// open, fails the test and leaves no modal window behind.
#include "tests/main/ui/run/modaldriver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

// Runs a dialog; should nothing end it within a few seconds, the test fails and the dialog ends
// with 99, so the test itself never hangs.
int runGuarded(QDialog& dialog) {
  QTimer::singleShot(5000, &dialog, [&dialog] {
    ADD_FAILURE() << "Nothing ended the dialog";
    dialog.done(99);
  });
  return dialog.exec();
}

TEST(ModalWatcher, ADialogThatNeverOpensFailsTheTestAndOneOpeningLaterIsClosed) {
  bool acted = false;
  EXPECT_NONFATAL_FAILURE(
      {
        runtest::onModal([&acted](QWidget*) { acted = true; }, 20ms);
        const QDeadlineTimer limit(5000);
        while (runtest::waitingModalWatchers() > 0 && !limit.hasExpired())
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      },
      "did not open within 20 ms");
  EXPECT_EQ(runtest::waitingModalWatchers(), 0);

  QDialog late;
  EXPECT_EQ(runGuarded(late), QDialog::Rejected);
  EXPECT_FALSE(acted);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(runtest::endModalWatchers(), 1);  // the closer, without a further failure
}

TEST(ModalWatcher, ADialogItsActionLeavesOpenFailsTheTestAndIsClosed) {
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Left open"));
  int code = -1;
  EXPECT_NONFATAL_FAILURE(
      {
        runtest::onModal([](QWidget*) {});
        code = runGuarded(dialog);
      },
      "\"Left open\" is still open after its action");
  EXPECT_EQ(code, QDialog::Rejected);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ModalWatcher, AWatcherStillWaitingWhenTheTestEndsFailsIt) {
  int ended = 0;
  EXPECT_NONFATAL_FAILURE(
      {
        runtest::onModal([](QWidget*) {});
        ended = runtest::endModalWatchers();
      },
      "ended before the expected dialog opened");
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(runtest::endModalWatchers(), 0);
}

}  // namespace
