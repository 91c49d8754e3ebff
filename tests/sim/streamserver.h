#pragma once
// The line-serving loop shared by the TCP server and the pseudo-terminal: reads commands from a
// stream file descriptor, hands each line to a TestSet and writes the replies, with the faults the
// TestSet names for each line.
#include <functional>
#include <string>

namespace sim {

class TestSet;

enum class StreamEnd {
  PeerClosed,  // end of file or a read error on the stream
  Stopped,     // the wake descriptor became readable
  Dropped,     // a disconnect fault
};

struct StreamOptions {
  bool honourXonXoff = false;                      // XOFF holds the output until XON; both kept out of the lines
  std::function<void(const char*, size_t)> onRaw;  // every byte read
};

// Serves until one of the ends above; fd must be non-blocking.
StreamEnd serveStream(int fd, int wakeFd, TestSet& set, const StreamOptions& options);

// An eventfd-style wake-up: a pipe whose read end polls readable once signalled.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;
  int fd() const { return fds_[0]; }
  void signal();

 private:
  int fds_[2];
};

// Opens a pseudo-terminal pair in raw mode (no echo, no line editing, no CR/LF mapping until the
// port configures the line itself); the master is non-blocking. The slave stays open with the
// device so that the master never sees a hang-up while the port is closed. Throws
// std::system_error naming the step that failed.
void openRawPty(int& master, int& slave, std::string& path);

// The device at a pseudo-terminal's master sends XOFF, and writer (an end of the terminal's slave
// side, made non-blocking) fills the terminal's output until it takes no more, so that the next
// write to the port is held whole. False when the terminal never held (5 s at the most).
bool holdWithXoff(int master, int writer);
// The device lets go again (XON) and reads what reaches it within half a second (the master made
// non-blocking, as openRawPty makes it).
std::string releaseXoff(int master);

}  // namespace sim
