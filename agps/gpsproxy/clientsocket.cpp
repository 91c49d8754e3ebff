/*
 * Connects, writes, reads and closes the one TCP socket that carries the data pipe. ConnectSock
 * resolves the host, makes the socket and stores its handle in the shared server state, where the
 * mode switches and ShutdownSocket find it again; the send and read calls take the handle as an
 * argument instead. Connect, send and read report trouble through return values or the closed
 * flag, while the mode switches throw.
 */
#include "clientsocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/net/net.h"
#include "server.h"
#include "serverconnect.h"

namespace gpsproxy {

namespace net = platform::net;

namespace {
// The most one read takes: a test set that sends without ever pausing cannot hold the proxy or fill
// its memory. What it sends beyond stays for the next read.
constexpr size_t kMaxReadBytes = size_t{1} << 20;
}  // namespace

bool ClientSocket::StartWinsock() {
  started_ = true;
  return started_;
}

// The address travels as a signed number in the byte order that getascip copies into s_addr, so -1
// is both the failure value and 255.255.255.255.
int32_t ClientSocket::GetHostByNameAlias(const std::string& host) {
  uint32_t address = 0;
  if (!agps::resolveHost(host, &address)) return -1;
  return static_cast<int32_t>(address);
}

std::string ClientSocket::getascip(uint32_t address) {
  in_addr a{};
  a.s_addr = address;
  char text[32] = {};
  if (inet_ntop(AF_INET, &a, text, sizeof text) == nullptr || text[0] == 0) return "255.255.255.255";
  return text;
}

int32_t ClientSocket::SetSockLinger(int32_t socket, int16_t onOff, int16_t seconds) {
  linger l{onOff, seconds};
  if (::setsockopt(socket, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) return -1;
  socklen_t size = sizeof l;
  if (::getsockopt(socket, SOL_SOCKET, SO_LINGER, &l, &size) != 0) return -1;
  return 0;
}

int32_t ClientSocket::ConnectSock(const std::string& host, int32_t port, std::string* retIpPort, const bool*) {
  // The port is judged by its low 16 bits: 65535 becomes -1 here and is refused before any lookup.
  if (static_cast<int16_t>(port) == -1) return -1;
  const int32_t address = GetHostByNameAlias(host);
  if (address == -1) return -1;
  if (retIpPort)
    *retIpPort = getascip(static_cast<uint32_t>(address)) + ":" + std::to_string(static_cast<int16_t>(port));
  const net::Socket s = net::createTcpSocket();
  if (s < 0) return -1;
  // Closing resets the connection at once.
  if (SetSockLinger(s, 1, 0) == -1 ||
      !agps::connectSocket(s, static_cast<uint32_t>(address), static_cast<uint16_t>(port))) {
    // The handle has not been stored yet, so it must be closed here or it would leak.
    net::closeSocket(s);
    return -1;
  }
  ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
  server_.dataPipeSocket = s;
  return s;
}

int32_t ClientSocket::SendDataToBuffer(int32_t socket, const std::string& bytes) {
  // This test comes before the handle test, so an empty message gives 0 even without an open
  // socket.
  if (bytes.empty()) return 0;
  if (socket < 0) return -1;
  const long n = net::sendOnce(socket, bytes);
  // A -1 must not reach the counter: converted to unsigned it would add a huge number.
  if (n > 0) noteBytesSent(static_cast<uint64_t>(n));
  return static_cast<int32_t>(n);
}

std::string ClientSocket::ReadDataToBuffer(int32_t socket, bool* closed) {
  std::string taken;
  if (closed) *closed = false;
  if (socket < 0) return taken;
  for (;;) {
    char buffer[1024];
    // MSG_DONTWAIT keeps this read from waiting even after MakeSocketBlocking.
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) taken.append(buffer, static_cast<size_t>(n));
    if (n == 0 && closed) *closed = true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && closed) *closed = true;
    // A read that does not fill the buffer ends the loop: 1500 bytes come as 1024 and 476. A close
    // right behind them is then seen by the next call.
    if (n != static_cast<ssize_t>(sizeof buffer) || taken.size() >= kMaxReadBytes) return taken;
  }
}

void ClientSocket::setBlocking(bool blocking, const char* member) {
  const std::string name = member;
  try {
    const int32_t s = server_.dataPipeSocket;
    // Thrown inside the try, so that the handler below logs it and adds the member's name like any
    // other failure.
    if (s < 0) throw raised("No data pipe socket is open.");
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) < 0)
      throw raised("The data pipe socket's mode cannot be changed (error " + std::to_string(net::winsockError(errno)) +
                   ").");
  } catch (...) {
    throw passOn(server_, "Err ClientSocket." + name + " : ", "ClientSocket." + name + " :");
  }
}

void ClientSocket::MakeSocketBlocking() { setBlocking(true, "MakeSocketBlocking"); }
void ClientSocket::MakeSocketNonBlocking() { setBlocking(false, "MakeSocketNonBlocking"); }

void ClientSocket::ShutdownSocket() {
  if (server_.dataPipeSocket == -1) return;
  ::shutdown(server_.dataPipeSocket, SHUT_RDWR);
  net::closeSocket(server_.dataPipeSocket);
  // The handle is given up: a later shut-down must not close a socket that reuses the number.
  server_.dataPipeSocket = -1;
  EndWinsock();
}

}  // namespace gpsproxy
