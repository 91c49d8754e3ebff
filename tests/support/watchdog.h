#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

// Ends a wait that a fault would make endless: unless the scope ends first, the action runs on a
// thread of its own after the time-out (it releases what the test holds) and expired() turns true.
class Watchdog {
 public:
  Watchdog(int timeoutMs, std::function<void()> action) : action_(std::move(action)) {
    thread_ = std::thread([this, timeoutMs] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; })) return;
      expired_ = true;
      lock.unlock();
      action_();
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  bool expired() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return expired_;
  }

 private:
  std::function<void()> action_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  bool expired_ = false;
  std::thread thread_;
};

}  // namespace testsupport
