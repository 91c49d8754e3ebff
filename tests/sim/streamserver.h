#pragma once
// The line-serving loop shared by the TCP server and the pseudo-terminal: reads commands from a
// stream file descriptor, hands each line to a TestSet and writes the replies, with the faults the
// TestSet names for each line.
#include <chrono>
#include <deque>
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

// Output that goes out at set times: a reply whole, cut in pieces, or a byte at a time.
struct TimedChunk {
  std::chrono::steady_clock::time_point due;
  std::string bytes;
  bool drop = false;           // a disconnect fault: end the stream at this point
  std::function<void()> sent;  // called once the chunk is written
};
using TimedOutput = std::deque<TimedChunk>;

// Queues bytes one at a time, intervalMs apart, the first at due: a device that trickles its
// answer, as a slow line does. Returns when output after them may follow (one interval after the
// last byte).
std::chrono::steady_clock::time_point queueTrickled(TimedOutput& output, const std::string& bytes,
                                                    std::chrono::steady_clock::time_point due, int intervalMs);

enum class WriteEnd {
  Done,     // no chunk that is due is left
  Full,     // the descriptor takes no more for now
  Dropped,  // a disconnect chunk is due
  Failed,   // the write failed (the peer has gone)
};
// Writes the chunks of output that are due to fd (non-blocking; a socket or a terminal), calling
// each chunk's sent once it is written whole.
WriteEnd writeDue(int fd, TimedOutput& output);
// Milliseconds until the first chunk is due (0 when it is), -1 when nothing is queued.
int msUntilDue(const TimedOutput& output);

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
