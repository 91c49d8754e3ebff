#pragma once
// Removals of large files held as a file system holds one of gigabytes while it frees its blocks:
// each removal (platform::removeFile, removeTree) is held until the window has been pumped three
// times meanwhile, or three seconds at most (a removal on the window's thread, which no pump can
// reach, ends so and is counted as unpumped).
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fs/removal.h"

namespace removalhold {

struct State {
  std::mutex lock;
  std::condition_variable pumped;
  bool removing = false;
  int pumpsMeanwhile = 0;
  std::vector<std::string> held;      // every path held, in order
  std::vector<std::string> unpumped;  // those whose removal the window was not pumped through
};
inline State& state() {
  static State s;
  return s;
}

// Called by the test's pump (or a timer of the window's event loop): the window was pumped.
inline void pumped() {
  State& s = state();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.removing) ++s.pumpsMeanwhile;
  }
  s.pumped.notify_all();
}

inline void hold(const char* path) {
  State& s = state();
  std::unique_lock<std::mutex> guard(s.lock);
  s.removing = true;
  s.pumpsMeanwhile = 0;
  s.held.emplace_back(path);
  if (!s.pumped.wait_for(guard, std::chrono::seconds(3), [&] { return s.pumpsMeanwhile >= 3; }))
    s.unpumped.emplace_back(path);
  s.removing = false;
}

// Holds every removal while it lives.
class Scope {
 public:
  Scope() {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.held.clear();
    s.unpumped.clear();
    platform::setRemovalHoldForTest(&hold);
  }
  ~Scope() { platform::setRemovalHoldForTest(nullptr); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  std::vector<std::string> held() const {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().held;
  }
  std::vector<std::string> unpumped() const {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().unpumped;
  }
};

}  // namespace removalhold
