#include "platform/process/process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

#include "platform/fs/readopen.h"
#include "platform/waits/onewait.h"

namespace platform::process {

namespace spawnproc {

bool spawn(const std::string& program, const std::vector<std::string>& arguments, pid_t& pid, std::string& error,
           bool ownGroup = false) {
  std::vector<std::string> all;
  all.push_back(program);
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  const int result = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    error = program + ": " + std::strerror(result);
    return false;
  }
  return true;
}

int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return exitCodeOf(status);
}

}  // namespace spawnproc

RunResult runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  RunResult result;
  pid_t pid = 0;
  if (!spawnproc::spawn(program, arguments, pid, result.error)) return result;
  result.started = true;
  result.exitCode = spawnproc::waitFor(pid);
  return result;
}

RunResult runAndWaitAtMost(const std::string& program, const std::vector<std::string>& arguments, int limitMs) {
  waits::Wait wait;
  return runAndWaitAtMost(program, arguments, limitMs, wait);
}

RunResult runAndWaitAtMost(const std::string& program, const std::vector<std::string>& arguments, int limitMs,
                           waits::Wait& wait) {
  RunResult result;
  pid_t pid = 0;
  if (!spawnproc::spawn(program, arguments, pid, result.error, true)) return result;
  result.started = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
      result.exitCode = spawnproc::exitCodeOf(status);
      return result;
    }
    if (ended < 0 && errno != EINTR) return result;
    if (std::chrono::steady_clock::now() >= deadline) break;
    // Looked at every 10 ms through the one wait: on the window's thread it pumps, and its end
    // (a Stop) stops the program as the limit does.
    if (!waits::pause(10, wait)) {
      result.ended = true;
      break;
    }
  }
  result.timedOut = !result.ended;
  kill(-pid, SIGKILL);
  spawnproc::waitFor(pid);
  return result;
}

bool startDetached(const std::string& program, const std::vector<std::string>& arguments, std::string* error) {
  pid_t pid = 0;
  std::string why;
  if (!spawnproc::spawn(program, arguments, pid, why)) {
    if (error) *error = why;
    return false;
  }
  std::thread([pid] { spawnproc::waitFor(pid); }).detach();
  return true;
}

}  // namespace platform::process

namespace platform::process {

namespace {

bool isZombieOrGone(pid_t pid) {
  platform::FileReadStream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' || text[close + 2] == 'X';
}

// Waits at most limitMs for the process to end; a child that ended but is not reaped counts as ended.
bool waitEnded(pid_t pid, int limitMs) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH || isZombieOrGone(pid);
  pollfd p{fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, limitMs);
  ::close(fd);
  return ready > 0 || isZombieOrGone(pid);
}

}  // namespace

std::vector<ProcessInfo> listProcesses() {
  std::vector<ProcessInfo> list;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pidText = entry.path().filename().string();
    if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessInfo info;
    info.pid = static_cast<pid_t>(std::stol(pidText));
    struct stat st;
    if (::stat(entry.path().c_str(), &st) != 0 || isZombieOrGone(info.pid)) continue;
    info.owner = st.st_uid;
    std::error_code linkError;
    const std::filesystem::path exe = std::filesystem::read_symlink(entry.path() / "exe", linkError);
    if (!linkError) {
      info.path = exe.string();
      // A replaced or removed executable shows as "path (deleted)".
      if (info.path.size() > 10 && info.path.ends_with(" (deleted)")) info.path.resize(info.path.size() - 10);
      info.name = std::filesystem::path(info.path).filename().string();
    } else {
      platform::FileReadStream comm((entry.path() / "comm").string());
      std::getline(comm, info.name);
    }
    list.push_back(info);
  }
  std::sort(list.begin(), list.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return list;
}

TerminateResult terminate(pid_t pid, int graceMs) {
  if (pid <= 0) return TerminateResult::NoSuchProcess;
  if (::kill(pid, SIGTERM) != 0) return errno == ESRCH ? TerminateResult::NoSuchProcess : TerminateResult::NotPermitted;
  if (waitEnded(pid, graceMs)) return TerminateResult::Ended;
  if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) return TerminateResult::Failed;
  return waitEnded(pid, graceMs) ? TerminateResult::Ended : TerminateResult::Failed;
}

}  // namespace platform::process
