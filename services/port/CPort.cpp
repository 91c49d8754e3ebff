#include "CPort.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/clock/clock.h"
#include "platform/text/numtext.h"
#include "platform/waits/onewait.h"
#include "platform/waits/waits.h"

namespace {

// The socket channel's time-out: how long its answer's first chunk is waited for, and each chunk
// after a full one.
constexpr int kSocketReadMs = 7000;
// The most one read takes: a device that sends without ever pausing cannot hold the caller or fill
// the memory. What it sends beyond stays for the next read.
constexpr size_t kMaxReadBytes = size_t{1} << 20;
constexpr const char* kConnFlagWrong = "ConnFlag wrong - maybe object instance was not connected properly";

[[noreturn]] void throwPort(const char* message, int code) { throw new CPortException(message, code); }

}  // namespace

CPortException::CPortException(std::string message) : CPortException(std::move(message), 0) {}
CPortException::CPortException(std::string message, int errorCode)
    : errorCode(errorCode), message(std::move(message)) {}
CPortException::~CPortException() = default;

std::string CPortException::errorMessage() const {
  return errorCode != 0 ? platform::formatC("%s ERROR #%d", message.c_str(), errorCode)
                        : platform::formatC("%s ERROR", message.c_str());
}

bool CPortException::GetErrorMessage(char* buffer, size_t size, unsigned*) const {
  if (buffer == nullptr || size == 0) return true;
  std::string text = errorMessage();
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return true;
}

CPort::CPort() = default;

CPort::~CPort() {
  if (serial_ != platform::serial::kInvalidPort) platform::serial::closePort(serial_);
  if (socket_ != platform::net::kInvalidSocket) platform::net::closeSocket(socket_);
}

bool CPort::isStandardBaudRate(int rate) {
  switch (rate) {
    case 110:
    case 300:
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 14400:
    case 19200:
    case 38400:
    case 56000:
    case 57600:
    case 115200:
    case 128000:
    case 256000:
      return true;
    default:
      return false;
  }
}

int CPort::mapBaudRate(int requested) { return isStandardBaudRate(requested) ? requested : 57600; }

int CPort::OpenSerial(int port, int baudRate, int dataBits, int parity, int stopBits, int handshake, int,
                      int readTimeoutMs) {
  connectionFlag_ = 0;
  serial_ = platform::serial::kInvalidPort;
  serialSettings_ = SerialSettings();
  serialSettings_.device = "\\\\.\\COM" + std::to_string(port);
  serial_ = platform::serial::openPort(serialSettings_.device);
  if (serial_ == platform::serial::kInvalidPort) throwPort("Can't open Port.\n", errno);

  platform::serial::PortState state;
  if (!platform::serial::getState(serial_, &state)) throwPort("Error: no getcommstate\n", errno);
  serialSettings_.baudRate = mapBaudRate(baudRate);
  serialSettings_.dataBits = dataBits >= 5 && dataBits <= 8 ? dataBits : 8;
  serialSettings_.parity = parity >= 0 && parity <= 4 ? parity : 0;
  serialSettings_.stopBits = stopBits >= 0 && stopBits <= 2 ? stopBits : 0;
  serialSettings_.xonXoff = (handshake & 1) != 0;
  // The port layer runs every line with 8 data bits, no parity and one stop bit; the other framing
  // values are kept above for the caller.
  state.baudRate = serialSettings_.baudRate;
  state.xonXoff = serialSettings_.xonXoff;
  state.dtr = true;
  state.rts = true;
  if (!platform::serial::setState(serial_, state)) throwPort("Error: no setcommstate\n", errno);

  platform::serial::Timeouts timeouts;
  timeouts.readIntervalMs = 100;
  timeouts.readTotalPerByteMs = 10;
  timeouts.readTotalConstantMs = readTimeoutMs;
  platform::serial::setTimeouts(serial_, timeouts);
  if (serial_ == platform::serial::kInvalidPort) throwPort("Connection did not work", 0);
  return 0;
}

int CPort::ConnectSocket(const std::string& host, int port) {
  connectionFlag_ = 1;
  socket_ = platform::net::createTcpSocket();
  receiveTimeout_ = {};
  if (socket_ == platform::net::kInvalidSocket) throwPort("no handle Create", platform::net::lastError());
  // The channel has no connect time-out of its own: the resolver's bounds the lookup of a host name
  // and the system's the connect. On the window's thread both wait through the one wait, and a Stop
  // ends either as a refused connect.
  platform::waits::Wait wait;
  uint32_t address = 0;
  if (platform::net::resolveIPv4Within(host, &address, -1, wait) != platform::net::Lookup::Found) {
    if (wait.ended()) throwPort("Connect", platform::net::WSAECONNREFUSED);
    throwPort("GetHostByName", platform::net::lastError());
  }
  if (!platform::net::connectIPv4Within(socket_, address, static_cast<uint16_t>(port & 0xFFFF), -1, wait))
    throwPort("Connect", wait.ended() ? platform::net::WSAECONNREFUSED : platform::net::lastError());
  return 0;
}

int CPort::Read(std::string& result) {
  if (connectionFlag_ == 0) return ReadSerial(result);
  if (connectionFlag_ == 1) return ReadSocket(result);
  throwPort(kConnFlagWrong, 0);
}

int CPort::ReadSerial(std::string& result) {
  result.clear();
  if (serial_ == platform::serial::kInvalidPort) return 0;
  // Each chunk is read under the port's time-outs through the one wait; a Stop, or a megabyte
  // read, ends the read with what came.
  platform::waits::Wait wait(platform::waits::Wait::For::Reply);
  for (;;) {
    char chunk[255];
    long n = platform::serial::readPort(serial_, chunk, sizeof chunk, wait);
    if (n > 0) result.append(chunk, static_cast<size_t>(n));
    if (n != static_cast<long>(sizeof chunk) || wait.ended() || result.size() >= kMaxReadBytes)
      return static_cast<int>(result.size());
  }
}

int CPort::ReadSocket(std::string& result) {
  if (socket_ == platform::net::kInvalidSocket) return 0;
  // The first chunk is waited for up to the channel's time-out from the read's start, and each
  // receive after a full chunk up to the same time-out from that chunk: an answer whose rest
  // follows within it is read whole however late its first chunk came, and a peer that sends a
  // full chunk and then holds the connection ends the read there with what came. Every receive
  // waits through the one wait; a Stop, or a megabyte taken, ends the read with what came.
  platform::waits::Wait wait(platform::waits::Wait::For::Reply);
  size_t taken = 0;
  for (bool first = true;; first = false) {
    char chunk[1024];
    long n = platform::net::receiveWithin(socket_, chunk, sizeof chunk, platform::scaledWaitMs(kSocketReadMs), wait,
                                          receiveTimeout_);
    if (n == platform::net::kTimedOut || n == platform::net::kEnded) return first ? 0 : static_cast<int>(result.size());
    if (n < 0) return 0;
    if (n == 0) return static_cast<int>(result.size());
    result.append(chunk, static_cast<size_t>(n));
    taken += static_cast<size_t>(n);
    if (n != static_cast<long>(sizeof chunk) || chunk[sizeof chunk - 2] == '\n' || wait.ended() ||
        taken >= kMaxReadBytes)
      return static_cast<int>(result.size());
  }
}

int CPort::Write(std::string text) {
  text += "\r\n";
  if (connectionFlag_ == 0) {
    if (serial_ == platform::serial::kInvalidPort) return -1;
    // A device that holds the output (XOFF) is given the channel's read time-out for the text; on
    // the window's thread the wait is the one wait, ended by a Stop.
    platform::waits::Wait wait;
    const bool written =
        platform::serial::writePortWithin(serial_, text, platform::serial::writeBoundMs(serial_, text.size()), wait);
    return written ? 0 : -1;
  }
  if (connectionFlag_ == 1) return static_cast<int>(SendAll(text.data(), text.size(), 1));
  throwPort(kConnFlagWrong, 0);
}

long CPort::SendAll(const char* data, size_t length, int waitSeconds) {
  size_t sent = 0;
  while (sent < length) {
    long n = SendChunk(data + sent, length - sent, waitSeconds);
    if (n < 0) return -1;
    sent += static_cast<size_t>(n);
  }
  return static_cast<long>(length);
}

long CPort::SendChunk(const char* data, size_t length, int waitSeconds) {
  if (socket_ == platform::net::kInvalidSocket) return -1;
  platform::waits::Wait wait;
  return platform::net::sendWithin(socket_, std::string(data, length), waitSeconds * 1000, wait);
}

int CPort::Close() {
  if (connectionFlag_ == 0) {
    if (serial_ != platform::serial::kInvalidPort) platform::serial::closePort(serial_);
    serial_ = platform::serial::kInvalidPort;
    return 1;
  }
  if (connectionFlag_ == 1) {
    if (socket_ != platform::net::kInvalidSocket) {
      platform::net::Socket s = socket_;
      socket_ = platform::net::kInvalidSocket;
      if (!platform::net::closeSocket(s)) throwPort("Close", platform::net::lastError());
    }
    return 1;
  }
  throwPort("Port could not be closed", 0);
}
