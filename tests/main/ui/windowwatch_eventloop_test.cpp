// The watch of the window's thread (tests/support/windowwatch.h) in a window's event loop: the loop
// waiting for its next event is the window waiting for the technician and passes; a sleep in an
// event the loop runs holds the window and fails.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include "tests/support/windowthread.h"
#include "tests/support/windowwatch.h"

namespace {

TEST(WindowWatchEventLoop, TheLoopWaitingForItsNextEventPasses) {
  windowthread::Scope scope;
  QEventLoop loop;
  QTimer::singleShot(400, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(windowwatch::takeFindings().empty());
}

void sleepInAnEventOfTheLoop() {
  windowthread::Scope scope;
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&loop] {
    ::usleep(600 * 1000);  // longer than the bound by far: a watch started late still sees it
    loop.quit();
  });
  loop.exec();
}

TEST(WindowWatchEventLoop, ASleepInAnEventTheLoopRunsFails) {
  EXPECT_NONFATAL_FAILURE(sleepInAnEventOfTheLoop(), "outside the one wait");
}

}  // namespace
