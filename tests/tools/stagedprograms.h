#pragma once
// Programs staged into a temporary program folder for the tests of the installer: copies of the
// staged programs and of the stub program, the start reports the stubs send through the FIFO
// "started.fifo" beside them, and the processes the tests leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/childwait.h"
#include "platform/process/process.h"

namespace stagedprograms {

namespace fs = std::filesystem;

// Copies a program; executable false leaves it without the execute permission, as a fetched file.
inline void copyProgram(const fs::path& from, const fs::path& to, bool executable = true) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

// The processes of this user running the program at that path, in pid order.
inline std::vector<pid_t> runningFrom(const fs::path& program) {
  std::vector<pid_t> pids;
  for (const auto& p : platform::process::listProcesses())
    if (p.owner == geteuid() && p.path == program.string()) pids.push_back(p.pid);
  return pids;
}

// Waits at most limitMs for the process to end; true when it has ended (or is no more).
inline bool waitForEnd(pid_t pid, int limitMs) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return true;
  const bool ended = testsupport::waitForEvents(fd, POLLIN, limitMs);
  ::close(fd);
  return ended;
}

// The start reports of the stubs in one folder: one line each, argv joined by blanks.
class StartReports {
 public:
  explicit StartReports(const fs::path& folder) {
    const fs::path fifo = folder / "started.fifo";
    fs::create_directories(folder);
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
    fd_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << fifo;
  }
  ~StartReports() {
    if (fd_ >= 0) ::close(fd_);
  }
  StartReports(const StartReports&) = delete;
  StartReports& operator=(const StartReports&) = delete;

  // The next report, waiting at most limitMs; "" when none came.
  std::string next(int limitMs) {
    if (fd_ < 0 || !testsupport::waitForEvents(fd_, POLLIN, limitMs)) return "";
    char buffer[1024];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
  }

 private:
  int fd_ = -1;
};

// Stub processes started by the test ("wait": they sleep until a signal), and at the end every
// process of this user still running a program below the folder: killed, the test's own reaped.
class Processes {
 public:
  explicit Processes(fs::path folder) : folder_(std::move(folder)) {}
  ~Processes() {
    for (pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    const std::string below = folder_.string() + "/";
    for (const auto& p : platform::process::listProcesses())
      if (p.owner == geteuid() && p.path.rfind(below, 0) == 0) platform::process::terminate(p.pid, 1000);
  }
  Processes(const Processes&) = delete;
  Processes& operator=(const Processes&) = delete;

  pid_t start(const fs::path& program) {
    pid_t pid = 0;
    std::string path = program.string();
    std::string wait = "wait";
    char* argv[] = {path.data(), wait.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    pids_.push_back(pid);
    return pid;
  }
  // True when the stub has ended (it is reaped then).
  bool ended(pid_t pid) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) std::erase(pids_, pid);
    return got == pid;
  }

 private:
  fs::path folder_;
  std::vector<pid_t> pids_;
};

}  // namespace stagedprograms
