#pragma once
// Signals that interrupt the waits of one thread: while the object lives, SIGUSR1, with a handler that
// does nothing installed without SA_RESTART (as other code sharing the process may install its
// handlers), reaches the thread that made it every few milliseconds, so each system call it waits in
// ends with EINTR. The signals stop after a bound number, so a wait that starts again at every
// signal still ends and the test can measure it.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace texttest {

// Written by the handler: constant-initialised, so touching it is safe in a signal handler.
inline std::atomic<int> g_signalsHandled{0};

class Interruptions {
 public:
  explicit Interruptions(int everyMs = 20, int atMost = 100) : target_(pthread_self()) {
    struct sigaction quiet {};
    quiet.sa_handler = [](int) { g_signalsHandled.fetch_add(1, std::memory_order_relaxed); };
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0;  // no SA_RESTART
    g_signalsHandled.store(0);
    sigaction(SIGUSR1, &quiet, &previous_);
    sender_ = std::thread([this, everyMs, atMost] {
      std::unique_lock<std::mutex> lock(mutex_);
      for (int sent = 0; sent < atMost; ++sent) {
        if (stopped_.wait_for(lock, std::chrono::milliseconds(everyMs), [this] { return stop_; })) return;
        pthread_kill(target_, SIGUSR1);
      }
    });
  }
  // Stops the signals and puts the old handler back, with none still to come to it.
  ~Interruptions() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    stopped_.notify_all();
    sender_.join();
    // Every signal sent is pending on this thread by now; the return from a system call hands it to
    // the handler still installed.
    sigset_t pending;
    sigpending(&pending);
    sigaction(SIGUSR1, &previous_, nullptr);
  }
  Interruptions(const Interruptions&) = delete;
  Interruptions& operator=(const Interruptions&) = delete;

  // The signals handled so far.
  static int handled() { return g_signalsHandled.load(); }

 private:
  pthread_t target_;
  struct sigaction previous_ {};
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread sender_;
};

}  // namespace texttest
