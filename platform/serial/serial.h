#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::waits {
class Wait;
}

// Serial ports with the behaviour of the Windows communication functions the system was written
// against: ports named "COMn", exclusive opens, a device control block of settings and the read
// time-outs (interval, per byte, total) emulated with poll.
namespace platform::serial {

// An open port; kInvalidPort when none is open.
using PortHandle = int;
constexpr PortHandle kInvalidPort = -1;

// The port as the untyped handle that the main program hands to product modules (the serial
// command channel to the phone), and back: no port is a null handle.
inline void* portToOpaque(PortHandle port) {
  return port < 0 ? nullptr : reinterpret_cast<void*>(static_cast<intptr_t>(port) + 1);
}
inline PortHandle opaqueToPort(void* handle) {
  return handle == nullptr ? kInvalidPort : static_cast<PortHandle>(reinterpret_cast<intptr_t>(handle) - 1);
}

// The device behind a port name. "COMn" and "\\.\COMn" (any case) map to the device set with
// setComDevice, else to the environment variable TALVIR_COMn, else to /dev/ttyS<n-1>; any other
// name (a path such as a pseudo-terminal) is used as it is.
std::string devicePath(const std::string& name);
// Process-wide mapping of "COMn" to a device; an empty path removes it.
void setComDevice(int number, const std::string& path);

// Opens for reading and writing, exclusively (a second open of the same device fails while this
// one is open), without becoming the controlling terminal. kInvalidPort on failure.
PortHandle openPort(const std::string& name);
bool closePort(PortHandle port);

// The settings the system sets on a port (8N1 raw mode always).
struct PortState {
  int baudRate = 9600;   // any rate; one without a standard constant is set as a custom rate
  bool xonXoff = false;  // XON/XOFF flow control on output and input
  bool rtsCts = false;   // hardware flow control
  bool dtr = false;      // DTR line held on
  bool rts = true;       // RTS line held on
  char xonChar = 17;
  char xoffChar = 19;
};
bool getState(PortHandle port, PortState* state);
// Applies the state (raw 8 data bits, no parity, 1 stop bit, no end-of-line translation). The DTR
// and RTS lines are set where the device has them (a pseudo-terminal has none).
bool setState(PortHandle port, const PortState& state);

// Read time-outs as the Windows communication time-outs define them: a read returns when the
// buffer is full, when intervalMs passed without a byte once bytes came, or when the total
// (constantMs + perByteMs * bytes asked for) has run out. All zero: wait until the buffer is full.
struct Timeouts {
  int readIntervalMs = 0;
  int readTotalPerByteMs = 0;
  int readTotalConstantMs = 0;
  int writeTotalPerByteMs = 0;
  int writeTotalConstantMs = 0;
};
bool setTimeouts(PortHandle port, const Timeouts& timeouts);
bool getTimeouts(PortHandle port, Timeouts* timeouts);

// Reads up to size bytes under the port's time-outs: the count read (0 when none came), -1 on
// failure. Its waits go through the one wait (platform/waits/onewait.h): on the window's thread
// they pump the window and end when the wait ends (the read then returns what came; wait.ended()
// tells it), and the port's time-outs are kept exactly whatever the slices. Without a wait given
// the read makes its own.
long readPort(PortHandle port, char* buffer, size_t size);
long readPort(PortHandle port, char* buffer, size_t size, waits::Wait& wait);
// Writes the whole text; false on failure. A port whose output is held (XOFF) holds the call.
bool writePort(PortHandle port, const std::string& data);
// The same write bounded by timeoutMs (negative: without a bound), waiting for the port to take
// more through the one wait. False on failure, once the time has passed (ETIMEDOUT) or when the
// wait ended (ECANCELED), the text perhaps cut.
bool writePortWithin(PortHandle port, const std::string& data, int timeoutMs, waits::Wait& wait);
// The bound of a write of bytes bytes: the port's write time-outs when it has them, otherwise its
// read time-out for as many bytes (a device that holds its output as long is taken for silent).
int writeBoundMs(PortHandle port, size_t bytes);
// Drops the bytes that have already arrived and not been read, without waiting for more: how many.
long discardInput(PortHandle port);
// Waits through the one wait until a terminal has sent what its output queue holds, so that its
// close does not wait for it in the kernel: true once the queue is empty (or the device keeps
// none), false when the wait ended first (ECANCELED).
bool drainOutputWithin(PortHandle port, waits::Wait& wait);
// Drops what a terminal's output queue still holds, without waiting: its close then waits for
// nothing.
void discardOutput(PortHandle port);

// For tests of the callers' failure paths, which no terminal device can be made to take: the next
// count calls of getState or setState fail as on a device that refuses them.
enum class InjectedFailure { GetState, SetState };
void failNextCalls(InjectedFailure call, int count);

}  // namespace platform::serial
