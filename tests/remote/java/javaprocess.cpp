#include "javaprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>

extern char** environ;

namespace javatest {

namespace {

// The child's environment: ours, with `extra` entries replacing or adding theirs.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& e : extra) replaced = replaced || e.rfind(name, 0) == 0;
    if (!replaced) result.push_back(text);
  }
  result.insert(result.end(), extra.begin(), extra.end());
#ifdef JAVA_TEST_PRELOAD
  result.push_back("LD_PRELOAD=" JAVA_TEST_PRELOAD);
  result.push_back("ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0");
#endif
  return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& t : texts) result.push_back(t.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

JavaRun runJava(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, bool loose,
                int timeoutMs) {
  JavaRun run;
  std::vector<std::string> argv = {JAVA_TEST_JAVA,
                                   "-Xcheck:jni",
                                   "-XX:+DisplayVMOutputToStderr",
                                   "-Xshare:auto",
                                   "-XX:+UseSerialGC",
                                   "-XX:-UsePerfData",  // no hsperfdata files in /tmp
                                   "-XX:TieredStopAtLevel=1",
                                   "-Xmx64m",
                                   "-Djava.library.path=" JAVA_TEST_STAGE,
                                   "-cp",
                                   loose ? JAVA_TEST_LOOSE ":" JAVA_TEST_CLASSES : JAVA_TEST_CLASSES};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = childEnvironment(environment);

  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  std::vector<char*> argp = pointers(argv), envpp = pointers(envp);
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argp.data(), envpp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    run.errors = std::string("cannot start java: ") + std::strerror(spawned);
    return run;
  }
  run.started = true;

  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) < 0) continue;
    for (pollfd& fd : fds) {
      if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char chunk[4096];
      const ssize_t got = read(fd.fd, chunk, sizeof chunk);
      if (got > 0) {
        (fd.fd == out[0] ? output : run.errors).append(chunk, static_cast<size_t>(got));
      } else {
        close(fd.fd);
        fd.fd = -1;
        --open;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

bool jniClean(const JavaRun& run) {
  auto bad = [](const std::string& text) { return text.find("in native method") != std::string::npos; };
  if (bad(run.errors)) return false;
  for (const std::string& line : run.lines) {
    if (bad(line)) return false;
  }
  return true;
}

}  // namespace javatest
