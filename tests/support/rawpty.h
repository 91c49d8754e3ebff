#pragma once
// The far side of a pseudo-terminal for the tests' simulated serial devices: opened raw and without
// blocking, and written whole while the device's thread runs.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace testsupport {

// A new pseudo-terminal's master, raw and not blocking (-1 when none could be made); *path is the
// terminal that a station's serial port opens.
inline int openRawPty(std::string* path) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) *path = ::ptsname(master);
  termios t{};
  if (master >= 0 && ::tcgetattr(master, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(master, TCSANOW, &t);
  }
  return master;
}

// Writes all of text to fd unless stop is set, waiting for room in polls of 5 ms.
inline void writeAll(int fd, const std::string& text, const std::atomic<bool>& stop) {
  size_t sent = 0;
  while (sent < text.size() && !stop) {
    const ssize_t n = ::write(fd, text.data() + sent, text.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 5);
  }
}

}  // namespace testsupport
