#pragma once
// The window's thread as the one wait sees it, for tests below the main program: a pump that counts
// its calls and the longest time between two of them, a hook run at every pump, and a Stop the
// test raises. Installed on the thread that makes the scope, removed when it ends. The thread is
// watched meanwhile, as every thread that installs a pump is (windowwatch.h): asleep in the kernel
// outside the one wait for more than 200 ms fails the test.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/waits/onewait.h"

namespace windowthread {

inline std::atomic<int> pumps{0};
inline std::atomic<bool> stopped{false};
inline int64_t lastPumpUs = 0;
inline int64_t longestGapUs = 0;
inline std::function<void()> onPump;

inline void pump() {
  const int64_t now = platform::waits::steadyUs();
  longestGapUs = std::max(longestGapUs, now - lastPumpUs);
  lastPumpUs = now;
  ++pumps;
  if (onPump) onPump();
}
inline bool stopQuery() { return stopped.load(); }

class Scope {
 public:
  explicit Scope(std::function<void()> hook = {}) {
    pumps = 0;
    stopped = false;
    onPump = std::move(hook);
    platform::waits::setPump(&pump);
    platform::waits::setStopQuery(&stopQuery);
    restartGaps();
  }
  ~Scope() {
    platform::waits::setStopQuery(nullptr);
    platform::waits::setPump(nullptr);
    onPump = nullptr;
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  // Measures the longest gap between pumps from now on.
  static void restartGaps() {
    lastPumpUs = platform::waits::steadyUs();
    longestGapUs = 0;
  }
  // The longest gap so far, counting the time since the last pump.
  static int64_t longestGapMs() {
    return std::max(longestGapUs, platform::waits::steadyUs() - lastPumpUs) / 1000;
  }
};

// Runs work on a thread of its own while the window's thread waits for its end through the one wait,
// pumped and not ended by a Stop (a reset's wait): a test shows there what a call off the window's
// thread does while the window lives.
inline void runOffTheWindowsThread(const std::function<void()>& work) {
  platform::waits::Errand done;
  std::thread other([&] {
    work();
    done.finish();
  });
  platform::waits::Wait wait(platform::waits::Wait::For::Reset);
  done.waitFor(-1, wait);
  other.join();
}

}  // namespace windowthread
