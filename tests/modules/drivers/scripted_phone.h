#pragma once
// A phone on the far side of a pseudo-terminal: it records every byte the port writes and plays a
// script of answer pieces, each after its own delay, so that tests control what one read brings.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/serial/serial.h"

namespace drivertest {

class ScriptedPhone {
 public:
  ScriptedPhone() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) path_ = ::ptsname(master_);
    reader_ = std::thread([this] { readLoop(); });
  }
  ~ScriptedPhone() {
    stop_ = true;
    if (player_.joinable()) player_.join();
    reader_.join();
    if (master_ >= 0) ::close(master_);
  }
  ScriptedPhone(const ScriptedPhone&) = delete;
  ScriptedPhone& operator=(const ScriptedPhone&) = delete;

  const std::string& path() const { return path_; }

  // Opens the port as the main program does: raw 8N1, the given read time-outs.
  platform::serial::PortHandle openPort(int intervalMs, int totalMs) {
    platform::serial::PortHandle port = platform::serial::openPort(path_);
    platform::serial::setState(port, platform::serial::PortState());
    platform::serial::Timeouts t;
    t.readIntervalMs = intervalMs;
    t.readTotalConstantMs = totalMs;
    platform::serial::setTimeouts(port, t);
    return port;
  }

  // Answers every line the port writes (ended by '\n') with the reply; empty: no answers.
  void autoReply(const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_ = reply;
  }

  void send(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }

  // Sends each piece after its delay in ms, counted from the previous piece.
  void play(std::vector<std::pair<int, std::string>> pieces) {
    if (player_.joinable()) player_.join();
    player_ = std::thread([this, pieces = std::move(pieces)] {
      for (const auto& [delay, bytes] : pieces) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        send(bytes);
      }
    });
  }
  void waitPlayed() {
    if (player_.joinable()) player_.join();
  }

  // What the port wrote so far; waits up to a second for at least `size` bytes.
  std::string received(size_t size = 0) {
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (received_.size() >= size) return received_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  void readLoop() {
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
        if (p.revents & (POLLHUP | POLLERR)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      char buffer[256];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, static_cast<size_t>(n));
        if (!reply_.empty())
          for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\n') send(reply_);
      }
    }
  }

  int master_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
  std::string reply_;
  std::thread reader_;
  std::thread player_;
};

}  // namespace drivertest
