#include "linedevice.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "streamserver.h"

namespace sim {

namespace {

// How long the line stays quiet before the next reply line goes out: longer than the pause after
// which a serial read of the port ends.
constexpr int kQuietMs = 250;

}  // namespace

struct LineDevice::Impl {
  Responder responder;
  int trickleMs = 0;
  int master = -1;
  int slave = -1;  // held open so the master never sees a hang-up while the port is closed
  std::string path;
  Waker waker;
  std::thread thread;
  std::once_flag stopped;
  mutable std::mutex mutex;
  std::string raw;
  std::vector<std::string> lines;

  void closeFds() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    master = slave = -1;
  }

  // Bytes written to the port and not yet read by it.
  int pendingForPort() const {
    int count = 0;
    return ioctl(slave, FIONREAD, &count) == 0 ? count : 0;
  }

  void serve();
};

void LineDevice::Impl::serve() {
  std::string input;
  std::deque<std::string> replies;  // reply lines not begun yet
  TimedOutput line;                 // the bytes of the reply line under way not written yet
  using Clock = std::chrono::steady_clock;
  Clock::time_point quietSince = Clock::now();
  bool lineBusy = false;  // a reply line under way has not been taken by the port yet
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
    int timeout = replies.empty() && !lineBusy ? -1 : 10;
    if (!line.empty()) timeout = std::max(1, msUntilDue(line));
    if (poll(fds, 2, timeout) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) return;
    if (fds[0].revents & POLLIN) {
      char buffer[256];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        raw.append(buffer, static_cast<size_t>(n));
        for (ssize_t i = 0; i < n; ++i) {
          char c = buffer[i];
          if (c == 17 || c == 19) continue;
          if (c == '\r' || c == '\n') {
            if (input.empty()) continue;
            lines.push_back(input);
            for (std::string& reply : responder(input)) replies.push_back(reply + "\r\n");
            input.clear();
          } else {
            input.push_back(c);
          }
        }
      }
    }
    if (!lineBusy && !replies.empty() && Clock::now() - quietSince >= std::chrono::milliseconds(kQuietMs)) {
      if (trickleMs > 0)
        queueTrickled(line, replies.front(), Clock::now(), trickleMs);
      else
        line.push_back({Clock::now(), replies.front(), false, nullptr});
      replies.pop_front();
      lineBusy = true;
    }
    writeDue(master, line);
    if (lineBusy && line.empty() && pendingForPort() == 0) {
      lineBusy = false;
      quietSince = Clock::now();
    }
  }
}

LineDevice::LineDevice(Responder responder, int trickleMs) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.responder = std::move(responder);
  d.trickleMs = trickleMs;
  openRawPty(d.master, d.slave, d.path);
  d.thread = std::thread([&d] { d.serve(); });
}

LineDevice::~LineDevice() { stop(); }

std::string LineDevice::path() const { return impl_->path; }

std::vector<std::string> LineDevice::lines() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->lines;
}

std::string LineDevice::rawReceived() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->raw;
}

void LineDevice::stop() {
  std::call_once(impl_->stopped, [this] {
    impl_->waker.signal();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->closeFds();
  });
}

LineDevice::Responder bluetoothModule(std::vector<std::string> inquiryLines) {
  return [inquiryLines](const std::string& line) -> std::vector<std::string> {
    if (line == "AT+BTINQ?") return inquiryLines;
    if (line == "AT" || line == "AT+BTCANCEL") return {"OK"};
    return {"ERROR"};
  };
}

LineDevice::Responder shieldBox(std::vector<std::string> lidAnswers) {
  auto next = std::make_shared<size_t>(0);
  return [lidAnswers, next](const std::string& line) -> std::vector<std::string> {
    if (line != "LOCK:STATus?" || lidAnswers.empty()) return {};
    std::string answer = lidAnswers[std::min(*next, lidAnswers.size() - 1)];
    ++*next;
    return {answer};
  };
}

LineDevice::Responder wifiAdapter(WifiAdapterTable table) {
  auto count = std::make_shared<int>(0);
  auto scans = std::make_shared<size_t>(0);
  return [table, count, scans](const std::string& line) -> std::vector<std::string> {
    int number = (*count)++;
    if (table.silentFrom >= 0 && number >= table.silentFrom) return {};
    if (table.emptyAnswers) return {""};
    if (line == "ver?") return {"C743 WLAN V2.10"};
    if (line == "ERR?") return {"0"};
    if (line.rfind("PING ", 0) == 0) return {line.substr(5) == table.answeringAddress ? "OK" : "TIMEOUT"};
    if (line == "ARP?") return {table.arpAnswer};
    if (line == "WLAN?") return {table.wlanAnswer};
    if (line == "SCAN ANY" && !table.scanAnswers.empty())
      return {table.scanAnswers[std::min((*scans)++, table.scanAnswers.size() - 1)]};
    return {"OK"};
  };
}

}  // namespace sim
