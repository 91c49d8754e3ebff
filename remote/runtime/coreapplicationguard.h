#pragma once

class QCoreApplication;

// The sockets, threads and timers of the runtime need a Qt core application. A library builds one of
// these when it loads: it creates the application only when the process has none, and destroys only
// the one it created.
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
};
