/*
 * Serves a TestSet over one descriptor with a single poll loop. Received bytes are gathered into
 * lines, each line's reply becomes chunks with due times, and the chunks are written in queue
 * order once due. The loop's input, queue and hold flag are local to serveStream, and a readable
 * wakeFd ends it. The remaining functions set up a raw pseudo-terminal and drive its XON/XOFF flow
 * control.
 */
#include "streamserver.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "scpisim.h"

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

// Writes to the stream: a socket whose client has gone fails this write with an error instead of
// ending the process with SIGPIPE (a late reply after the client closed); a pseudo-terminal,
// which is no socket, is written plainly.
ssize_t writeOut(int fd, const char* data, size_t size) {
  const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
  if (n < 0 && errno == ENOTSOCK) return write(fd, data, size);
  return n;
}

}  // namespace

// Returns the time one interval after the last byte, so a following reply keeps the same gap:
// "OK\n" from 0 at 20 ms goes out at 0, 20 and 40, and the result is 60.
Clock::time_point queueTrickled(TimedOutput& output, const std::string& bytes, Clock::time_point due, int intervalMs) {
  for (char c : bytes) {
    output.push_back({due, std::string(1, c), false, nullptr});
    due += std::chrono::milliseconds(intervalMs);
  }
  return due;
}

// Stops at the first chunk not yet due, so nothing overtakes it. A partly written chunk stays at
// the front with its remaining bytes.
WriteEnd writeDue(int fd, TimedOutput& output) {
  while (!output.empty() && output.front().due <= Clock::now()) {
    TimedChunk& chunk = output.front();
    if (chunk.drop) return WriteEnd::Dropped;
    ssize_t n = writeOut(fd, chunk.bytes.data(), chunk.bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return WriteEnd::Full;
      return WriteEnd::Failed;
    }
    chunk.bytes.erase(0, static_cast<size_t>(n));
    if (chunk.bytes.empty()) {
      // The callback is moved out first because pop_front destroys the chunk that holds it.
      std::function<void()> sent = std::move(chunk.sent);
      output.pop_front();
      if (sent) sent();
    }
  }
  return WriteEnd::Done;
}

int msUntilDue(const TimedOutput& output) {
  if (output.empty()) return -1;
  // The cast cuts off fractions: 12.7 ms gives 12, and less than 1 ms gives 0. The poll loop adds
  // 1 ms to a positive wait so that it does not wake too early. The -1 for an empty queue is
  // poll's wait without limit.
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(output.front().due - Clock::now()).count();
  return wait <= 0 ? 0 : static_cast<int>(wait);
}

Waker::Waker() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
}

Waker::~Waker() {
  close(fds_[0]);
  close(fds_[1]);
}

void Waker::signal() {
  char c = 1;
  // The result can be ignored when the pipe is full: the bytes already in it wake the reader just
  // as well.
  [[maybe_unused]] ssize_t n = write(fds_[1], &c, 1);
}

StreamEnd serveStream(int fd, int wakeFd, TestSet& set, const StreamOptions& options) {
  std::string input;
  TimedOutput output;
  Clock::time_point lastDue = Clock::now();
  bool held = false;  // XOFF received

  auto schedule = [&](const std::string& line) {
    std::optional<std::string> reply = set.receive(line);
    Fault fault = set.takeFault(line);
    if (reply && fault.answer) reply = fault.answer;
    // Delays count from the previous reply's due time if that is still ahead, which keeps replies
    // in order. If one is due at 100 ms and a line with a delay of 50 arrives at 10 ms, its reply
    // is due at 150.
    Clock::time_point due = std::max(Clock::now(), lastDue) + std::chrono::milliseconds(fault.delayMs);
    if (fault.disconnect) {
      // The drop is queued like a reply, so output scheduled earlier still goes out before the
      // connection ends.
      output.push_back({due, {}, true, nullptr});
      lastDue = due;
      return;
    }
    if (fault.silent || !reply) return;
    std::string bytes = *reply + fault.terminator;
    if (fault.trickleMs > 0) {
      lastDue = queueTrickled(output, bytes, due, fault.trickleMs);
      // Only the last byte carries the callback, since it reports the whole reply as written.
      if (!output.empty()) output.back().sent = fault.onReplySent;
      return;
    }
    std::vector<size_t> cuts = fault.splitAt;
    // A line-end lag replaces the fault's own cuts: "OK\r\n" with a lag of 30 sends "OK\r", then
    // "\n" 30 ms later.
    if (fault.lineEndLagMs > 0 && bytes.size() > 1) {
      cuts = {bytes.size() - 1};
      fault.splitPauseMs = fault.lineEndLagMs;
    }
    std::sort(cuts.begin(), cuts.end());
    size_t from = 0;
    for (size_t cut : cuts) {
      // Skips zero, repeated and too large cuts: 2, 2 and 9 on six bytes give just two pieces, of
      // 2 and 4 bytes.
      if (cut <= from || cut >= bytes.size()) continue;
      output.push_back({due, bytes.substr(from, cut - from), false, nullptr});
      due += std::chrono::milliseconds(fault.splitPauseMs);
      from = cut;
    }
    output.push_back({due, bytes.substr(from), false, fault.onReplySent});
    lastDue = due;
  };

  for (;;) {
    // Write what is due, unless the port holds our output.
    if (!held) {
      const WriteEnd written = writeDue(fd, output);
      if (written == WriteEnd::Dropped) return StreamEnd::Dropped;
      if (written == WriteEnd::Failed) return StreamEnd::PeerClosed;
    }

    int timeout = -1;
    bool wantWrite = false;
    // While held, due times keep running but nothing is written, so after XON all overdue chunks
    // go out together.
    const int dueInMs = held ? -1 : msUntilDue(output);
    if (dueInMs == 0)
      wantWrite = true;  // due but the descriptor was full
    else if (dueInMs > 0)
      timeout = dueInMs + 1;
    // POLLOUT is asked for only when output is due; otherwise a writable descriptor would end each
    // poll at once and spin the loop.
    pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {wakeFd, POLLIN, 0}};
    int r = poll(fds, 2, timeout);
    if (r < 0) {
      if (errno == EINTR) continue;
      return StreamEnd::PeerClosed;
    }
    // The wake byte is left unread, so another serveStream call on the same wakeFd would stop at
    // its first poll.
    if (fds[1].revents & POLLIN) return StreamEnd::Stopped;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return StreamEnd::PeerClosed;
      }
      if (n == 0) return StreamEnd::PeerClosed;
      if (options.onRaw) options.onRaw(buffer, static_cast<size_t>(n));
      for (ssize_t i = 0; i < n; ++i) {
        char c = buffer[i];
        if (options.honourXonXoff && c == kXoff) {
          held = true;
        } else if (options.honourXonXoff && c == kXon) {
          held = false;
        } else {
          input += c;
        }
      }
      size_t end;
      // One read may hold several lines or part of one; an unfinished line waits in input for its
      // LF.
      while ((end = input.find('\n')) != std::string::npos) {
        std::string line = input.substr(0, end);
        input.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        schedule(line);
      }
    }
  }
}

// The caller must pass slave as a negative value, since a failure before the open closes whatever
// it holds. On success both descriptors belong to the caller.
void openRawPty(int& master, int& slave, std::string& path) {
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) throw std::system_error(errno, std::generic_category(), "posix_openpt");
  auto fail = [&](const std::string& step) {
    // Saved first because close may change errno.
    const int error = errno;
    if (slave >= 0) close(slave);
    close(master);
    master = slave = -1;
    throw std::system_error(error, std::generic_category(), step);
  };
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0)
    fail("pseudo-terminal set-up");
  path = name;
  slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) fail("open " + path);
  termios tio{};
  tcgetattr(slave, &tio);
  // Raw mode turns off echo and line-end translation, which would otherwise send the set's replies
  // back to it or alter them.
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  // A non-blocking master lets writeDue report Full instead of stalling the loop.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

// Expects a non-blocking master, as a blocking read would hang once the output runs dry. It always
// collects for 50 rounds of 10 ms, about half a second, because nothing marks the end of the
// released output.
std::string releaseXoff(int master) {
  std::string received;
  if (write(master, &kXon, 1) != 1) return received;
  char buffer[4096];
  for (int i = 0; i < 50; ++i) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return received;
}

bool holdWithXoff(int master, int writer) {
  if (write(master, &kXoff, 1) != 1) return false;
  // The terminal holds its output a moment after the XOFF came.
  fcntl(writer, F_SETFL, fcntl(writer, F_GETFL) | O_NONBLOCK);
  // Tries for at least five seconds until a write would block. Each "x" accepted before that
  // remains in the output for the master to read, and writer is left non-blocking.
  for (int i = 0; i < 5000; ++i) {
    if (write(writer, "x", 1) < 0 && errno == EAGAIN) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace sim
