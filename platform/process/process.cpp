#include "platform/process/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform::process {

namespace spawnproc {

bool spawn(const std::string& program, const std::vector<std::string>& arguments, pid_t& pid, std::string& error) {
  std::vector<std::string> all;
  all.push_back(program);
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int result = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (result != 0) {
    error = program + ": " + std::strerror(result);
    return false;
  }
  return true;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
