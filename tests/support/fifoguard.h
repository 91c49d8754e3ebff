#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "tests/support/watchdog.h"

namespace testsupport {

// Sets free a writer that a fault makes wait on the named pipe at path: unless the scope ends
// first, the pipe is opened for reading after the time-out and held open until the scope ends, so
// the writer's open returns and its few bytes land in the pipe. waited() then tells the test that
// the writer waited.
class FifoGuard {
 public:
  explicit FifoGuard(const std::filesystem::path& path, int timeoutMs = 5000)
      : watchdog_(std::make_unique<Watchdog>(timeoutMs, [this, path] {
          reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        })) {}
  ~FifoGuard() {
    watchdog_.reset();
    if (reader_ >= 0) ::close(reader_);
  }
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;

  bool waited() const { return watchdog_->expired(); }

 private:
  std::atomic<int> reader_{-1};
  std::unique_ptr<Watchdog> watchdog_;
};

}  // namespace testsupport
