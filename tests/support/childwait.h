#pragma once
// The end of a test's own child process, waited for as the window's thread waits: through the one
// wait (the window pumped, a Stop not ending it) when the caller is the window's thread, one plain
// wait otherwise.
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/waits/onewait.h"

namespace testsupport {

// Waits up to limitMs (negative: without a bound) for the descriptor's events; whether they came.
inline bool waitForEvents(int fd, short events, int limitMs) {
  platform::waits::Wait wait(platform::waits::Wait::For::Reset);
  return platform::waits::pollFd(fd, events, limitMs, wait) == platform::waits::Ready::Yes;
}

// Waits for the child to end and reaps it; its status.
inline int waitForChild(pid_t child) {
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (ended >= 0) {
    waitForEvents(ended, POLLIN, -1);
    ::close(ended);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace testsupport
