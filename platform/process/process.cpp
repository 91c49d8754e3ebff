#include "platform/process/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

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
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.timedOut = true;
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
