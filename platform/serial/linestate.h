#pragma once
#include <cstdint>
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

}  // namespace platform::serial
