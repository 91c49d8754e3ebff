#pragma once
// A watch of the window's thread for tests: from a thread of its own it samples the thread's state
// in the kernel, and the thread asleep there (state S or D) outside the one wait for more than
// kAsleepMs is a finding that names the place (the system call, the kernel's wait channel and the
// thread's stack). A thread that computes (state R) is not asleep, so a loaded machine finds
// nothing. Stacks that hold a function docs/waits.md names under "Where the rule is not kept" pass.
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

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The function names docs/waits.md lists under "Where the rule is not kept".
const std::vector<std::string>& allowedPlaces();

}  // namespace windowwatch
