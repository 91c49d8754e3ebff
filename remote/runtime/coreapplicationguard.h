#pragma once

#include <thread>

class QCoreApplication;

// The sockets, threads and timers of the runtime need a Qt core application. A library builds one of
// these when it loads: it creates the application only when the process has none, and destroys only
// the one it created, and only on the thread that created it. A library loaded by a thread that ends
// before the process does (a JVM's main thread) leaves its application to the process's end: Qt
// cannot take it down from another thread.
class CoreApplicationGuard {
 public:
  CoreApplicationGuard();
  ~CoreApplicationGuard();
  CoreApplicationGuard(const CoreApplicationGuard&) = delete;
  CoreApplicationGuard& operator=(const CoreApplicationGuard&) = delete;

  bool created() const { return application_ != nullptr; }

 private:
  int argc_ = 0;
  char* argv_[1] = {nullptr};
  QCoreApplication* application_ = nullptr;
  std::thread::id creator_ = std::this_thread::get_id();
};
