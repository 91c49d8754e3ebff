#include "platform/serial/serial.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <mutex>

#include "platform/waits/onewait.h"

namespace platform::serial {

// termios2 (custom rates) lives in its own file: its kernel header clashes with <termios.h>.
bool getState2(int fd, PortState* state);
bool setState2(int fd, const PortState& state);

namespace {

std::mutex g_mutex;
std::map<int, std::string> g_comDevices;
std::map<int, Timeouts> g_timeouts;

// "COMn" or "\\.\COMn": n, else 0.
int comNumber(const std::string& name) {
  std::string rest = name;
  if (rest.rfind("\\\\.\\", 0) == 0) rest = rest.substr(4);
  if (rest.size() < 4) return 0;
  for (int i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(rest[i])) != "COM"[i]) return 0;
  }
  int n = 0;
  for (size_t i = 3; i < rest.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(rest[i])) || n > 100000) return 0;
    n = n * 10 + (rest[i] - '0');
  }
  return n;
}

std::atomic<int> g_failGetState{0};
std::atomic<int> g_failSetState{0};

// Uses up one injected failure of the call, if any is left.
bool takeInjectedFailure(std::atomic<int>& left) {
  int n = left.load();
  while (n > 0) {
    if (left.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
}

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

std::string devicePath(const std::string& name) {
  int n = comNumber(name);
  if (n <= 0) return name;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_comDevices.find(n);
    if (it != g_comDevices.end()) return it->second;
  }
  std::string variable = "TALVIR_COM" + std::to_string(n);
  if (const char* env = std::getenv(variable.c_str()); env && *env) return env;
  return "/dev/ttyS" + std::to_string(n - 1);
}

void setComDevice(int number, const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (path.empty())
    g_comDevices.erase(number);
  else
    g_comDevices[number] = path;
}

PortHandle openPort(const std::string& name) {
  std::string path = devicePath(name);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kInvalidPort;
  // Exclusive like a Windows COM port: an advisory lock that holds for every user, and the
  // terminal's own exclusive mode against other programs.
  if (!isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved ? saved : ENOTTY;
    return kInvalidPort;
  }
  ::ioctl(fd, TIOCEXCL);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_timeouts[fd] = Timeouts();
  return fd;
}

bool closePort(PortHandle port) {
  if (port < 0) return false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_timeouts.erase(port);
  }
  ::ioctl(port, TIOCNXCL);
  return ::close(port) == 0 || errno == EINTR;
}

bool getState(PortHandle port, PortState* state) {
  if (takeInjectedFailure(g_failGetState)) return false;
  return port >= 0 && getState2(port, state);
}

bool setState(PortHandle port, const PortState& state) {
  if (takeInjectedFailure(g_failSetState)) return false;
  if (port < 0 || !setState2(port, state)) return false;
  int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  ::ioctl(port, state.dtr ? TIOCMBIS : TIOCMBIC, &dtr);  // no modem lines on a pseudo-terminal
  ::ioctl(port, state.rts ? TIOCMBIS : TIOCMBIC, &rts);
  return true;
}

bool setTimeouts(PortHandle port, const Timeouts& timeouts) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_timeouts.find(port);
  if (it == g_timeouts.end()) return false;
  it->second = timeouts;
  return true;
}

bool getTimeouts(PortHandle port, Timeouts* timeouts) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_timeouts.find(port);
  if (it == g_timeouts.end()) return false;
  *timeouts = it->second;
  return true;
}

long readPort(PortHandle port, char* buffer, size_t size) {
  waits::Wait wait;
  return readPort(port, buffer, size, wait);
}

long readPort(PortHandle port, char* buffer, size_t size, waits::Wait& wait) {
  Timeouts t;
  if (!getTimeouts(port, &t)) {
    errno = EBADF;
    return -1;
  }
  if (size == 0) return 0;
  const bool total = t.readTotalConstantMs > 0 || t.readTotalPerByteMs > 0;
  const bool untilFull = !total && t.readIntervalMs <= 0;
  Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(t.readTotalConstantMs + static_cast<long>(t.readTotalPerByteMs) * size);
  size_t got = 0;
  while (got < size) {
    int waitMs = -1;
    if (!untilFull) {
      int totalLeft = total ? msLeft(deadline) : -1;
      if (got > 0 && t.readIntervalMs > 0)
        waitMs = totalLeft < 0 ? t.readIntervalMs : std::min(totalLeft, t.readIntervalMs);
      else
        waitMs = totalLeft;
      if (total && totalLeft == 0) break;
    }
    short revents = 0;
    const waits::Ready readable = waits::pollFd(port, POLLIN, waitMs, wait, &revents);
    if (readable == waits::Ready::Failed) return -1;
    // A time-out (or the wait's end) ends the read with what came.
    if (readable != waits::Ready::Yes) break;
    if (revents & POLLERR) return -1;
    ssize_t r = ::read(port, buffer + got, size - got);
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno == EIO && got > 0) break;  // the other side went away after sending
      return -1;
    }
    if (r == 0) {
      if (got > 0) break;
      // End of file (hang-up): nothing more can come; wait out the time-out like a silent line.
      if (untilFull) return -1;
      const Clock::time_point quietEnd = total ? deadline : Clock::now() + std::chrono::milliseconds(t.readIntervalMs);
      waits::pause(msLeft(quietEnd), wait);
      break;
    }
    got += static_cast<size_t>(r);
  }
  return static_cast<long>(got);
}

bool writePort(PortHandle port, const std::string& data) {
  waits::Wait wait;
  return writePortWithin(port, data, -1, wait);
}

bool writePortWithin(PortHandle port, const std::string& data, int timeoutMs, waits::Wait& wait) {
  // A wait ended before it began (a reset that a second Stop ended) sends nothing.
  if (wait.ended()) {
    errno = ECANCELED;
    return false;
  }
  return waits::writeFd(port, data.data(), data.size(), timeoutMs, wait);
}

int writeBoundMs(PortHandle port, size_t bytes) {
  Timeouts t;
  if (!getTimeouts(port, &t)) return 0;
  const bool own = t.writeTotalConstantMs > 0 || t.writeTotalPerByteMs > 0;
  const int64_t constantMs = own ? t.writeTotalConstantMs : t.readTotalConstantMs;
  const int64_t perByteMs = own ? t.writeTotalPerByteMs : t.readTotalPerByteMs;
  // A bound past what an int holds is the longest one: it must never wrap into a negative
  // bound, which would mean none at all.
  constexpr int64_t kLongest = std::numeric_limits<int>::max();
  if (perByteMs > 0 && bytes > static_cast<uint64_t>(kLongest / perByteMs)) return static_cast<int>(kLongest);
  return static_cast<int>(std::min(kLongest, constantMs + perByteMs * static_cast<int64_t>(bytes)));
}

bool drainOutputWithin(PortHandle port, waits::Wait& wait) {
  for (;;) {
    int queued = 0;
    // A device without an output queue (not a terminal) has nothing to wait for.
    if (::ioctl(port, TIOCOUTQ, &queued) != 0 || queued <= 0) return true;
    if (!waits::pause(waits::kSliceMs / 5, wait)) {
      errno = ECANCELED;
      return false;
    }
  }
}

void discardOutput(PortHandle port) { ::tcflush(port, TCOFLUSH); }

long discardInput(PortHandle port) {
  int waiting = 0;
  if (port < 0 || ::ioctl(port, FIONREAD, &waiting) != 0 || waiting <= 0) return 0;
  // Only what is there now (the port does not block): a device that keeps sending cannot hold
  // the caller here.
  char buffer[256];
  long dropped = 0;
  while (dropped < waiting) {
    size_t want = std::min(sizeof buffer, static_cast<size_t>(waiting - dropped));
    ssize_t n = ::read(port, buffer, want);
    if (n > 0) {
      dropped += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return dropped;
}

void failNextCalls(InjectedFailure call, int count) {
  (call == InjectedFailure::GetState ? g_failGetState : g_failSetState) = count;
}

}  // namespace platform::serial
