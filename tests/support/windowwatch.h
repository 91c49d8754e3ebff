#pragma once
// A watch of the window's thread for tests: from a thread of its own it samples the thread's state
// in the kernel, and the thread asleep there waiting for an event without a break (state S, no
// switch in between) for more than kAsleepMs is a finding that names the place: the system call, the kernel's
// wait channel and the thread's stack. The one wait sleeps a slice (50 ms) at most, and a thread
// that computes or waits for a processor shows R, and one that waits for the disk or a page D, so
// neither the one wait nor a loaded machine finds anything; nor does the window's own event loop waiting for its next
// event. Stacks that hold a function docs/waits.md names under "Where the rule is not kept" pass.
//
// Every test program watches the window's thread from its main (watchEveryWindowThread): a watch
// begins where a pump is installed (platform::waits::setPump: windowthread::Scope, the run
// controller, a test's own pump) and its findings fail the test when the pump is removed.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace windowwatch {

constexpr int kAsleepMs = 200;

class Watch {
 public:
  // Watches the calling thread until the watch ends; the findings fail the test then.
  explicit Watch(int asleepMs = kAsleepMs);
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  // The findings so far, taken: the destructor no longer reports them.
  std::vector<std::string> take();
  // How many findings there are so far, not taken (a finding whose place is being read counted).
  size_t count();
  // Whether the watch is of the calling thread.
  bool ofThisThread() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Makes every installation of the window's pump start a watch of the installing thread, ended (its
// findings failing the test under way) when the pump is removed. Called once from the tests' main.
void watchEveryWindowThread();
// The findings of the watch under way, taken (a test of the watch itself looks at them).
std::vector<std::string> takeFindings();
// How many findings the watch under way has so far, left to fail the test when it ends.
size_t findingCount();

// The function names docs/waits.md lists under "Where the rule is not kept".
const std::vector<std::string>& allowedPlaces();

}  // namespace windowwatch
