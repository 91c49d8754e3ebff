#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include "scpisim.h"
#include "streamserver.h"

namespace sim {

struct PtyDevice::Impl {
  TestSet& set;
  int master = -1;
  int slave = -1;  // held open so the master never sees a hang-up while the port is closed
  std::string path;
  Waker waker;
  std::thread thread;
  std::once_flag stopped;
  mutable std::mutex rawMutex;
  std::string raw;

  explicit Impl(TestSet& s) : set(s) {}
  void closeFds() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    master = slave = -1;
  }
};

PtyDevice::PtyDevice(TestSet& set) : impl_(std::make_unique<Impl>(set)) {
  Impl& d = *impl_;
  openRawPty(d.master, d.slave, d.path);

  d.thread = std::thread([&d] {
    StreamOptions options;
    options.honourXonXoff = true;
    options.onRaw = [&d](const char* data, size_t size) {
      std::lock_guard<std::mutex> lock(d.rawMutex);
      d.raw.append(data, size);
    };
    // A disconnect fault hangs the line up: both ends close, the port sees end of file.
    if (serveStream(d.master, d.waker.fd(), d.set, options) == StreamEnd::Dropped) {
      std::lock_guard<std::mutex> lock(d.rawMutex);
      d.closeFds();
    }
  });
}

PtyDevice::~PtyDevice() { stop(); }

std::string PtyDevice::path() const { return impl_->path; }

std::string PtyDevice::rawReceived() const {
  std::lock_guard<std::mutex> lock(impl_->rawMutex);
  return impl_->raw;
}

void PtyDevice::stop() {
  std::call_once(impl_->stopped, [this] {
    impl_->waker.signal();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->closeFds();
  });
}

}  // namespace sim
