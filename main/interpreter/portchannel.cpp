#include "portchannel.h"

#include <cerrno>

#include "interpreterhost.h"
#include "platform/net/net.h"
#include "platform/serial/serial.h"
#include "platform/text/numtext.h"

namespace {

// The port error text: the message, then " ERROR" and the system error number when there is one,
// at most 100 characters.
std::string portErrorText(const std::string& message, int code) {
  std::string text = code ? platform::formatC("%s ERROR #%d", message.c_str(), code)
                          : platform::formatC("%s ERROR", message.c_str());
  if (text.size() > 99) text.resize(99);
  return text;
}

}  // namespace

int MapChannelBaudRate(int requested) {
  switch (requested) {
    case 110: case 300: case 1200: case 2400: case 4800: case 9600: case 19200: case 38400: case 115200:
    case 128000: case 256000:
      return requested;
    default:
      return 57600;
  }
}

PortChannel::~PortChannel() { close(); }

std::unique_ptr<PortChannel> PortChannel::serial(int handle, int baudRate) {
  return std::unique_ptr<PortChannel>(new PortChannel(Kind::Serial, handle, baudRate));
}

std::unique_ptr<PortChannel> PortChannel::tcp(int socket) {
  return std::unique_ptr<PortChannel>(new PortChannel(Kind::Tcp, socket, 0));
}

bool PortChannel::write(const std::string& text) {
  if (handle_ < 0) return false;
  if (kind_ == Kind::Serial) return platform::serial::writePort(handle_, text);
  if (platform::net::waitWritable(handle_, 1000) != platform::net::Wait::Ready) return false;
  return platform::net::sendOnce(handle_, text) == static_cast<long>(text.size());
}

std::string PortChannel::read(int waitMs) {
  if (handle_ < 0) return std::string();
  char buffer[1024];
  long n = 0;
  if (kind_ == Kind::Serial) {
    n = platform::serial::readPort(handle_, buffer, sizeof buffer);
  } else if (platform::net::waitReadable(handle_, waitMs) == platform::net::Wait::Ready) {
    n = platform::net::receive(handle_, buffer, sizeof buffer);
  }
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void PortChannel::close() {
  if (handle_ < 0) return;
  if (kind_ == Kind::Serial) platform::serial::closePort(handle_);
  else platform::net::closeSocket(handle_);
  handle_ = -1;
}

std::unique_ptr<PortChannel> OpenComPortChannel(InterpreterHost& host, int comPort, int baudRate, bool xonXoff,
                                                bool rts, int readTimeoutMs) {
  int rate = MapChannelBaudRate(baudRate);
  std::string name = "COM" + std::to_string(comPort);
  platform::serial::PortHandle port = platform::serial::openPort(name);
  if (port == platform::serial::kInvalidPort) {
    host.showStopBox(portErrorText("Can't open Port.\n", errno));
    return nullptr;
  }
  platform::serial::PortState state;
  state.baudRate = rate;
  state.xonXoff = xonXoff;
  state.rts = rts;
  state.dtr = true;
  platform::serial::Timeouts timeouts;
  timeouts.readIntervalMs = 100;
  timeouts.readTotalPerByteMs = 10;
  timeouts.readTotalConstantMs = readTimeoutMs;
  if (!platform::serial::setState(port, state)) {
    int err = errno;
    platform::serial::closePort(port);
    host.showStopBox(portErrorText("Error: no setcommstate\n", err));
    return nullptr;
  }
  platform::serial::setTimeouts(port, timeouts);
  return PortChannel::serial(port, rate);
}

std::unique_ptr<PortChannel> OpenTcpChannel(InterpreterHost& host, const std::string& address, int port) {
  platform::net::Socket s = platform::net::createTcpSocket();
  if (s == platform::net::kInvalidSocket) {
    host.showStopBox(portErrorText("no handle Create", platform::net::lastError()));
    return nullptr;
  }
  uint32_t ip = 0;
  if (!platform::net::resolveIPv4(address, &ip)) {
    int err = platform::net::lastError();
    platform::net::closeSocket(s);
    host.showStopBox(portErrorText("GetHostByName", err));
    return nullptr;
  }
  if (!platform::net::connectIPv4(s, ip, static_cast<uint16_t>(port & 0xFFFF))) {
    int err = platform::net::lastError();
    platform::net::closeSocket(s);
    host.showStopBox(portErrorText("Connect", err));
    return nullptr;
  }
  return PortChannel::tcp(s);
}
