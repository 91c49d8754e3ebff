#pragma once
#include <cstddef>
#include <memory>
#include <string>

class InterpreterHost;

// A byte-stream link the main program opens through the interpreter's channel openers: a serial
// port or a TCP client socket (test-set reset after a stopped print program, RF shield box).
class PortChannel {
 public:
  enum class Kind { Serial, Tcp };
  ~PortChannel();
  PortChannel(const PortChannel&) = delete;
  PortChannel& operator=(const PortChannel&) = delete;

  Kind kind() const { return kind_; }
  int baudRate() const { return baudRate_; }
  // Writes the text as it stands; false on failure.
  bool write(const std::string& text);
  // Reads what arrives within the port's time-out (serial) or waitMs (socket); empty when none.
  std::string read(int waitMs = 1000);
  void close();

  static std::unique_ptr<PortChannel> serial(int handle, int baudRate);
  static std::unique_ptr<PortChannel> tcp(int socket);

 private:
  PortChannel(Kind kind, int handle, int baudRate) : kind_(kind), handle_(handle), baudRate_(baudRate) {}
  Kind kind_;
  int handle_;
  int baudRate_;
};

// The baud rates used unchanged; any other becomes 57600.
int MapChannelBaudRate(int requested);

// Opens COM<port> with the mapped rate, 8 data bits, no parity, one stop bit, the flow-control
// flags and the read time-out. On failure shows the error text in a stop box and gives null.
std::unique_ptr<PortChannel> OpenComPortChannel(InterpreterHost& host, int comPort, int baudRate, bool xonXoff,
                                                bool rts, int readTimeoutMs);

// Connects a TCP client socket to address:port. On failure shows the error text in a stop box and
// gives null.
std::unique_ptr<PortChannel> OpenTcpChannel(InterpreterHost& host, const std::string& address, int port);
