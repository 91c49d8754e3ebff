// A module's pause between its commands (runhooks::pauseMs) as it runs for real, without a test's
// sleeper: on the window's thread the window is pumped through it, as through a wait under way, and
// the operator's Stop or a dialog's Cancel ends it; elsewhere it is one sleep.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "RunHooks.h"
#include "platform/waits/onewait.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window: its pumps, and the Stop (or Cancel) that the nth pump brings.
struct Window {
  static inline int pumps = 0;
  static inline int pumpsUnderWay = 0;
  static inline int stopAtPump = 0;
  static inline int cancelAtPump = 0;
  static void pump() {
    ++pumps;
    if (runhooks::ReplyWait::underWay()) ++pumpsUnderWay;
    if (pumps == cancelAtPump) runhooks::endReplyWaits();
  }
  static bool stopped() { return stopAtPump != 0 && pumps >= stopAtPump; }
};

class PauseTest : public ::testing::Test {
 protected:
  PauseTest() {
    Window::pumps = Window::pumpsUnderWay = Window::stopAtPump = Window::cancelAtPump = 0;
    runhooks::setMessagePump(&Window::pump);
    runhooks::setStopQuery(&Window::stopped);
  }
  ~PauseTest() override {
    runhooks::setMessagePump(nullptr);
    runhooks::setStopQuery(nullptr);
  }
};

TEST_F(PauseTest, OnTheWindowsThreadThePauseKeepsItsTimeWithTheWindowPumped) {
  const auto start = Clock::now();
  EXPECT_TRUE(runhooks::pauseMs(120));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(120));
  EXPECT_GE(Window::pumps, 1);
  EXPECT_EQ(Window::pumpsUnderWay, Window::pumps);
  EXPECT_FALSE(runhooks::ReplyWait::underWay());
}

// A pause ends at the pump that brings the Stop or the Cancel; one that begins after the Stop
// does not wait at all.
TEST_F(PauseTest, StopOrCancelEndsThePause) {
  Window::cancelAtPump = 1;
  EXPECT_FALSE(runhooks::pauseMs(2000));
  EXPECT_EQ(Window::pumps, 1);
  Window::stopAtPump = 2;
  EXPECT_FALSE(runhooks::pauseMs(2000));
  EXPECT_EQ(Window::pumps, 2);
  EXPECT_FALSE(runhooks::pauseMs(2000));
  EXPECT_EQ(Window::pumps, 2);
}

// Another thread (a worker's exchange) sleeps the whole pause: no pump, no Stop, no wait under way.
TEST_F(PauseTest, OffTheWindowsThreadThePauseIsOneSleep) {
  Window::stopAtPump = -1;  // stopped from the start
  bool whole = false;
  bool underWay = true;
  Clock::duration took{};
  std::thread worker([&] {
    const auto start = Clock::now();
    whole = runhooks::pauseMs(60);
    took = Clock::now() - start;
    underWay = runhooks::ReplyWait::underWay();
  });
  worker.join();
  EXPECT_TRUE(whole);
  EXPECT_GE(took, std::chrono::milliseconds(60));
  EXPECT_FALSE(underWay);
  EXPECT_EQ(Window::pumps, 0);
}

// The window's thread is the one that installed the pump last: once another thread installs it, the
// first one's waits no longer pump, and once it is removed nobody's do.
TEST_F(PauseTest, OnlyTheThreadThatInstalledThePumpLastPumps) {
  std::thread other([] {
    runhooks::setMessagePump(&Window::pump);
    EXPECT_TRUE(platform::waits::onWindowThread());
  });
  other.join();
  EXPECT_FALSE(platform::waits::onWindowThread());
  EXPECT_TRUE(runhooks::pauseMs(60));
  EXPECT_EQ(Window::pumps, 0);
  runhooks::setMessagePump(&Window::pump);
  EXPECT_TRUE(platform::waits::onWindowThread());
  runhooks::setMessagePump(nullptr);
  EXPECT_FALSE(platform::waits::onWindowThread());
  runhooks::setMessagePump(&Window::pump);
  EXPECT_TRUE(runhooks::pauseMs(60));
  EXPECT_GE(Window::pumps, 1);
}

// The last reply wait of the window's thread tells whether its reply came: an exchange that left it
// by an exception got none. A pause after it is no reply wait, and a window installed anew starts
// with none. An exchange made while another exception passes (a reset in a destructor) that gets its
// reply has not missed it.
void exchange(bool replied) {
  try {
    runhooks::ReplyWait wait;
    if (!replied) throw 10005;
  } catch (int) {
  }
}

TEST_F(PauseTest, TheLastReplyWaitTellsWhetherItsReplyCame) {
  EXPECT_FALSE(runhooks::ReplyWait::lastReplyMissing());
  exchange(false);
  EXPECT_TRUE(runhooks::ReplyWait::lastReplyMissing());
  EXPECT_TRUE(runhooks::pauseMs(1));
  EXPECT_TRUE(runhooks::ReplyWait::lastReplyMissing());
  exchange(true);
  EXPECT_FALSE(runhooks::ReplyWait::lastReplyMissing());
  exchange(false);
  runhooks::setMessagePump(&Window::pump);
  EXPECT_FALSE(runhooks::ReplyWait::lastReplyMissing());

  // Made in a destructor while another exception passes.
  struct ExchangeOnUnwinding {
    bool replied;
    bool& missing;
    ~ExchangeOnUnwinding() {
      exchange(replied);
      missing = runhooks::ReplyWait::lastReplyMissing();
    }
  };
  for (const bool replied : {true, false}) {
    bool missing = replied;  // the opposite of what is expected
    try {
      ExchangeOnUnwinding during{replied, missing};
      throw std::runtime_error("another failure");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(missing, !replied) << "replied: " << replied;
  }
}

}  // namespace
