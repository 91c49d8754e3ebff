#pragma once
// Holds the simulated test set's reply to the first line equal to a command until the test releases
// it, so that the window's wait for that reply is under way for as long as the test needs. The
// reply is held on the simulator's serving thread for at most the bound: a test whose window never
// gets to the release goes on (failing on what it checks) instead of hanging.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "scpisim.h"

namespace uitest {

class HeldReply {
 public:
  HeldReply(sim::TestSet& set, std::string command, std::chrono::milliseconds bound = std::chrono::seconds(10))
      : set_(set), command_(std::move(command)), bound_(bound) {
    set_.setObserver([this](const std::string& line) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (line != command_ || seen_) return;
      seen_ = true;
      if (!released_.wait_for(lock, bound_, [this] { return let_; })) expired_ = true;
    });
  }
  ~HeldReply() {
    release();
    set_.setObserver(nullptr);
  }
  HeldReply(const HeldReply&) = delete;
  HeldReply& operator=(const HeldReply&) = delete;

  // The command has arrived and its reply is being held.
  bool held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_ && !let_ && !expired_;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      let_ = true;
    }
    released_.notify_all();
  }
  // The bound passed before the release.
  bool expired() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return expired_;
  }

 private:
  sim::TestSet& set_;
  std::string command_;
  std::chrono::milliseconds bound_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool seen_ = false;
  bool let_ = false;
  bool expired_ = false;
};

}  // namespace uitest
