#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "services/port/CPort.h"

// A byte-stream link the main program opens through the interpreter's channel openers (test-set
// reset after a stopped print program, RF shield box): an open CPort, serial or TCP.
class PortChannel {
 public:
  enum class Kind { Serial, Tcp };
  explicit PortChannel(std::unique_ptr<CPort> port) : port_(std::move(port)) {}
  ~PortChannel();
  PortChannel(const PortChannel&) = delete;
  PortChannel& operator=(const PortChannel&) = delete;

  Kind kind() const { return port_->connectionFlag() == 0 ? Kind::Serial : Kind::Tcp; }
  int baudRate() const { return port_->serialSettings().baudRate; }
  // Sends the text as one line (CR LF appended); false when it did not go out whole (a closed
  // channel, a write that did not finish).
  bool write(const std::string& text);
  // What the port's read gives: a serial answer ends when the device pauses, a socket answer is
  // waited for up to 7 seconds. Empty when nothing came. The waits are the port's own; waitMs is
  // not used (callers written against the earlier channel still pass it).
  std::string read(int waitMs = 0);
  void close();
  // Open until close().
  bool isOpen() const { return open_; }
  CPort& port() { return *port_; }

 private:
  std::unique_ptr<CPort> port_;
  bool open_ = true;
};

// How an opener tells of a port that cannot be opened: a box with the stop icon.
using StopBox = std::function<void(const std::string& text)>;

// The baud rates used unchanged; any other becomes 57600.
int MapChannelBaudRate(int requested);

// Opens COM<port> as a CPort with the mapped rate, 8 data bits, no parity, one stop bit, XON/XOFF
// as asked and the read time-out. When the port throws, shows its error text (at most 99
// characters) in a stop box and gives null.
std::unique_ptr<PortChannel> OpenComPortChannel(const StopBox& stopBox, int comPort, int baudRate, bool xonXoff,
                                                bool rts, int readTimeoutMs);

// Connects a CPort to address:port as a TCP client. When the port throws, shows its error text in
// a stop box and gives null; any other failure shows "Unexpected exception".
std::unique_ptr<PortChannel> OpenTcpChannel(const StopBox& stopBox, const std::string& address, int port);
