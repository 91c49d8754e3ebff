#pragma once
// Holds the simulated test set's reply to the first line equal to a command until the test releases
// it, so that the window's wait for that reply is under way for as long as the test needs. The
// reply is held on the simulator's serving thread for at most the bound: a test whose window never
// gets to the release goes on (failing on what it checks) instead of hanging.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "scpisim.h"

namespace uitest {

class HeldReply {
 public:
  HeldReply(sim::TestSet& set, std::string command, std::chrono::milliseconds bound = std::chrono::seconds(10))
      : set_(set), state_(std::make_shared<State>()) {
    state_->command = std::move(command);
    // The simulator calls a copy of its observer outside its lock, so a call may still run (held
    // in the wait below) when this object has gone: the call keeps the state it waits on.
    set_.setObserver([state = state_, bound](const std::string& line) {
      std::unique_lock<std::mutex> lock(state->mutex);
      if (line != state->command || state->seen) return;
      state->seen = true;
      if (!state->released.wait_for(lock, bound, [&state] { return state->let; })) state->expired = true;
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
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->seen && !state_->let && !state_->expired;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->let = true;
    }
    state_->released.notify_all();
  }
  // The bound passed before the release.
  bool expired() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->expired;
  }

 private:
  struct State {
    std::string command;
    std::mutex mutex;
    std::condition_variable released;
    bool seen = false;
    bool let = false;
    bool expired = false;
  };
  sim::TestSet& set_;
  std::shared_ptr<State> state_;
};

}  // namespace uitest
