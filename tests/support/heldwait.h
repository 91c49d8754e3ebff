#pragma once
// A wait that a held device never ends, run as the window's thread or a worker would run it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "RunHooks.h"
#include "tests/support/windowthread.h"

namespace heldwait {

// The window's thread as the waits see it: pumps, and a Stop at the fifth.
inline int pumps = 0;
inline bool stopped = false;
inline void pump() {
  if (++pumps == 5) stopped = true;
}
inline bool stopQuery() { return stopped; }

// Runs what on the window's thread (the pump and the Stop installed) or on another; a helper calls
// release after releaseAfterMs, so that a wait nothing ends cannot hold the test. How long it took.
// On another thread the window's thread waits for it through the one wait, pumped: the Stop comes
// at the fifth pump there too, while the other thread waits. The pump and the stop query are removed
// at the end.
inline std::chrono::steady_clock::duration run(bool windowsThread, const std::function<void()>& what,
                                               const std::function<void()>& release, int releaseAfterMs = 4000) {
  pumps = 0;
  stopped = false;
  runhooks::setMessagePump(&pump);
  runhooks::setStopQuery(&stopQuery);
  // A real wait: a test's sleeper may stand in for the run's own waits.
  std::mutex mutex;
  std::condition_variable cv;
  bool over = false;
  std::thread releaser([&] {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait_for(lock, std::chrono::milliseconds(releaseAfterMs), [&] { return over; });
    release();
  });
  const auto start = std::chrono::steady_clock::now();
  if (windowsThread)
    what();
  else
    windowthread::runOffTheWindowsThread(what);
  const auto took = std::chrono::steady_clock::now() - start;
  {
    std::lock_guard<std::mutex> lock(mutex);
    over = true;
  }
  cv.notify_one();
  releaser.join();
  runhooks::setStopQuery(nullptr);
  runhooks::setMessagePump(nullptr);
  return took;
}

}  // namespace heldwait
