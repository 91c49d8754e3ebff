/*
 * Runs a separate writer program and steers it through three pipes. The constructor starts it and
 * waits for the line on its standard output that names the temporary file; a line end or the end
 * of its standard input then lets it rename that file. Both the rename call and the destructor
 * finish through one routine, which closes the input, gathers the error text and reaps the
 * process. A pid of -1 means that there is no writer left to wait for.
 */
#include "tests/support/otherstation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "tests/support/childwait.h"

extern char** environ;

namespace testsupport {
namespace {

constexpr int kLimitMs = 20000;

// What fd gives until its end or until text holds a line end (at most kLimitMs).
std::string readFrom(int fd, bool lineOnly) {
  std::string text;
  // One deadline covers the whole read, however many chunks arrive; when it passes, the text so
  // far is returned, so the caller checks for the line end itself.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
  while (!(lineOnly && text.find('\n') != std::string::npos)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // On the window's thread (a station test) through the one wait.
    if (!waitForEvents(fd, POLLIN, static_cast<int>(left.count()))) break;
    char chunk[512];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

OtherStationWriter::OtherStationWriter(const std::string& path, const std::string& content) {
  int in[2], out[2], err[2];
  // The copies made by dup2 lose the close-on-exec flag while the originals keep it. Without the
  // flag the writer would inherit the write end of its own input and never see that input end.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipes: " << std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> arguments = {const_cast<char*>(TALVIR_OTHERSTATION), const_cast<char*>(path.c_str()),
                                  const_cast<char*>(content.c_str()), nullptr};
  const int spawned = ::posix_spawn(&pid_, TALVIR_OTHERSTATION, &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The child's ends are closed by now, so reading the output or the errors reaches an end once
  // the writer has exited.
  input_ = in[1];
  output_ = out[0];
  errors_ = err[0];
  if (spawned != 0) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << TALVIR_OTHERSTATION << ": " << std::strerror(spawned);
    return;
  }
  std::string line = readFrom(output_, true);
  if (line.empty() || line.back() != '\n') {
    std::string why;
    finish(why);
    ADD_FAILURE() << "the other station's writer did not begin: " << why;
    return;
  }
  line.pop_back();
  temporary_ = line;
}

OtherStationWriter::~OtherStationWriter() {
  std::string why;
  // A writer that was never told to rename still does so here, because the end of its input
  // releases it just as a line does.
  if (pid_ > 0) finish(why);
  for (const int fd : {input_, output_, errors_})
    if (fd >= 0) ::close(fd);
}

bool OtherStationWriter::rename(std::string& why) {
  if (pid_ <= 0) return false;
  return ::write(input_, "\n", 1) == 1 && finish(why);
}

bool OtherStationWriter::finish(std::string& why) {
  ::close(input_);
  input_ = -1;
  // The errors are read to their end before the wait, so the writer cannot block on a full pipe
  // while this side waits for it to exit.
  why = readFrom(errors_, false);
  // The writer ends once its input does; one that does not is stopped.
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      why += " (stopped: it did not end)";
      break;
    }
    ::usleep(5000);
  }
  // The process is reaped, so its number may be reused; -1 keeps the destructor from waiting for
  // it again.
  pid_ = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
