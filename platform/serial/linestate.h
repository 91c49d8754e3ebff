#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/serial/serial.h"

namespace platform::serial {

// What a serial line owes and what its drain needs. A device answers in order whoever opened the
// port: an answer that a read gave up on, or the LF of a CR LF that a read cut, still comes on
// the line after the port is closed, after the link object that read it is gone and after the
// engine is made again for the next run. So it is kept with the line (the device the port reaches)
// for the program's life, not with the object that opened the port.
struct LineState {
  // The answer owed until then (on platform::msSinceStart; 0: nothing owed) and the head of the
  // command it answers.
  int64_t owedUntilMs = 0;
  std::string owedCommand;
  // The device's answer to "*IDN?" as the line carried it: the owed answer's drain asks it again
  // and drops what comes before it.
  std::string identity;
  // "*IDN?" queries a drain sent whose answers have not come yet (a drain the Stop ended).
  int identitiesOwed = 0;
  // The last read ended at a CR: the LF that may still come belongs to that answer.
  bool dropLeadingLf = false;
};

// The state of the line that port is open on, made at its first use. The reference stays valid for
// the program's life; the line's users take turns (one exchange at a time), as they do on the line.
LineState& lineOf(PortHandle port);

// The query a drain asks a device whose identity the line has carried.
inline constexpr const char* kIdentityQuery = "*IDN?";

// How a drain of an owed answer ended: the answer settled, its time over first (nothing is owed
// any more either way), or the drain's wait ended (a Stop, a Cancel, the close: still owed).
enum class Drain { Settled, NotInItsTime, Ended };
struct DrainEnd {
  Drain how = Drain::NotInItsTime;
  char last = 0;      // the last byte dropped (0 for none)
  std::string shown;  // the head of what was dropped, for the log
};

// Drops what the device on a line still owes (state), at most until untilMs (on
// platform::msSinceStart) and at most mostBytes. The drain is part of the command it comes before:
// its waits are that command's (a Stop ends them; inside a reset they are the reset's). A device
// whose identity the line has carried is asked it again (kIdentityQuery, written by sendLine as it
// is) and everything up to the line that is its identity is dropped: a device answers in order, so
// what comes before it is what it still owed. Otherwise what comes is dropped up to a line end.
// readSome(buffer, size, wait) is one read of the line at its own time-outs: the bytes read, 0 for
// none, negative when it failed. Each byte is looked at once and only the line under way is kept,
// so a device that floods the line costs no more than the bytes it sends. A drain that its wait
// ended leaves the answer owed until untilMs (and the identity it asked for owed with it); any
// other end leaves nothing owed.
DrainEnd drainOwedAnswer(LineState& state, int64_t untilMs, size_t mostBytes,
                         const std::function<void(const std::string&)>& sendLine,
                         const std::function<long(char*, size_t, waits::Wait&)>& readSome);

// How long one read of up to bytes on the port lasts when nothing comes: its total read time-out
// (0 when the port has none: such a read waits until its wait ends, and owes nothing).
int64_t readTimeMs(PortHandle port, size_t bytes);

// Notes on the line that the answer to its last line is owed for forMs more (a read gave up on it).
void noteOwed(LineState& state, int64_t forMs);

// Readies the line (the device behind port) for the next line it carries, for every reader that
// writes a line and reads its answer: what the device still owes an earlier read is settled
// (drainOwedAnswer, at the longest until the later of its own time and wholeAnswerMs from now,
// a megabyte at most), then what arrived unasked is dropped (either would be taken for this
// line's answer), and the line is named as the one an answer owed later belongs to. warn gets the
// log's texts of what was dropped. The settle is part of that line's exchange, and its waits are
// the exchange's: false when its wait ended (a Stop, a Cancel, the close): the line must not go out,
// and what is owed stays owed.
bool readyForLine(PortHandle port, const std::string& line, int64_t wholeAnswerMs,
                  const std::function<void(const std::string&)>& warn);

}  // namespace platform::serial
