#pragma once
#include <cstddef>
#include <string>

#include "platform/net/net.h"
#include "platform/serial/serial.h"

// A failure to open, connect or close a CPort: the message and the system error number of the
// failing call (a socket error in Winsock numbering, a serial error as the system's errno), taken
// when the exception is made. Created with new, thrown as a pointer, deleted by its catcher.
class CPortException {
 public:
  explicit CPortException(std::string message);
  CPortException(std::string message, int errorCode);
  virtual ~CPortException();

  // "<message> ERROR #<code>", or "<message> ERROR" for code 0, cut to size - 1 characters and
  // terminated. Always true.
  bool GetErrorMessage(char* buffer, size_t size, unsigned* helpContext = nullptr) const;
  // The same text, uncut.
  std::string errorMessage() const;

  int errorCode;
  std::string message;
};

// A byte-stream link to an outside device: a serial port or a blocking TCP client socket, chosen
// when it is opened. Commands go out as a line with CR LF appended; answers come back as text.
// Opening, connecting and closing throw CPortException pointers; reads and writes report trouble
// in their result. An object serves one link and is not reopened.
class CPort {
 public:
  CPort();
  virtual ~CPort();
  CPort(const CPort&) = delete;
  CPort& operator=(const CPort&) = delete;

  // Opens COM<port> ("\\.\COM<port>"). Rates outside the usual list become 57600; data bits
  // outside 5-8 become 8; parity 0 none, 1 odd, 2 even, 3 mark, 4 space, others none; stop bits 0
  // one, 1 one and a half, 2 two, others one. Bit 0 of handshake switches XON/XOFF on; DTR is held
  // on and RTS follows the handshake. Reads wait up to readTimeoutMs plus 10 ms per byte and end
  // after a 100 ms pause. Returns 0.
  int OpenSerial(int port, int baudRate, int dataBits, int parity, int stopBits, int handshake, int unused,
                 int readTimeoutMs);
  // Connects to host (a name or a dotted IPv4 address) at port (its low 16 bits). Returns 0.
  int ConnectSocket(const std::string& host, int port);

  // Serial: empties result and reads chunks of up to 255 bytes until a chunk is shorter. Socket:
  // appends to result what arrives within 7 seconds of the call (after a full 1024-byte chunk the
  // next is waited for, unless the chunk's second-to-last byte is a line feed, until those seconds
  // are over); 0 when nothing came or on an error. On the window's thread the socket's wait pumps
  // the window and ends on Stop (a wait begun after a Stop is short). Returns the length of result.
  int Read(std::string& result);
  // Sends text followed by CR LF. Serial: 0, or -1 without a port. Socket: the bytes sent, or -1.
  int Write(std::string text);
  // Closes the link; 1. Closing twice is harmless.
  int Close();

  // -1 nothing opened yet, 0 serial, 1 socket (kept after Close and after a failed open).
  int connectionFlag() const { return connectionFlag_; }

  // The serial settings the last OpenSerial chose.
  struct SerialSettings {
    std::string device;
    int baudRate = 0, dataBits = 0, parity = 0, stopBits = 0;
    bool xonXoff = false;
  };
  const SerialSettings& serialSettings() const { return serialSettings_; }

  static int mapBaudRate(int requested);
  // True for the rates the serial settings offer (110 to 256000 baud).
  static bool isStandardBaudRate(int rate);

 private:
  int ReadSerial(std::string& result);
  int ReadSocket(std::string& result);
  long SendAll(const char* data, size_t length, int waitSeconds);
  long SendChunk(const char* data, size_t length, int waitSeconds);

  platform::serial::PortHandle serial_ = platform::serial::kInvalidPort;
  platform::net::Socket socket_ = platform::net::kInvalidSocket;
  // The socket's receive time-out as its reads have set it (made anew with each socket).
  platform::net::ReceiveTimeout receiveTimeout_;
  int connectionFlag_ = -1;
  SerialSettings serialSettings_;
};
