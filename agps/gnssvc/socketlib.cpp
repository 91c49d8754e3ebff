#include "socketlib.h"

#include <sys/socket.h>

#include <cstdio>
#include <iostream>

#include "gnssvc.h"
#include "serverconnect.h"

namespace gnssvc {

namespace net = platform::net;

namespace {
std::atomic<uint64_t> sentTotal{0};
}  // namespace

uint64_t bytesSent() { return sentTotal.load(); }

SocketLib::SocketLib() = default;

SocketLib::~SocketLib() { Close(); }

void SocketLib::drop() {
  const net::Socket s = socket_.exchange(net::kInvalidSocket);
  if (s != net::kInvalidSocket) {
    ::shutdown(s, SHUT_RDWR);
    net::closeSocket(s);
  }
}

void SocketLib::Interrupt() {
  const net::Socket s = socket_.load();
  if (s != net::kInvalidSocket) ::shutdown(s, SHUT_RDWR);
}

void SocketLib::Close() {
  drop();
  connected_ = false;
}

com::HRESULT SocketLib::Connect(const std::string& host, uint16_t port) {
  Close();
  const net::Socket s = net::createTcpSocket();
  if (s == net::kInvalidSocket) return com::E_FAIL;
  uint32_t address = 0;
  if (!agps::resolveHost(host, &address)) {
    std::cerr << "Cannot resolve " << host << " as either a domain name or an address" << std::endl;
    ::shutdown(s, SHUT_RDWR);
    net::closeSocket(s);
    return com::E_FAIL;
  }
  int size = 8192;
  ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  std::cout << "Socket SND BUF option set" << std::endl;
  ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  std::cout << "Socket RCV BUF option set" << std::endl;
  if (!agps::connectSocket(s, address, port)) {
    std::printf("Get Last Error returned 0x%x\n", static_cast<unsigned>(net::lastError()));
    std::fflush(stdout);
    ::shutdown(s, SHUT_RDWR);
    net::closeSocket(s);
    return com::E_FAIL;
  }
  socket_ = s;
  connected_ = true;
  return com::S_OK;
}

com::HRESULT SocketLib::Send(const char* bytes, int length, int* sent) {
  const net::Socket s = socket_.load();
  if (s == net::kInvalidSocket) return com::E_FAIL;
  const long n = net::sendOnce(s, std::string(bytes, static_cast<size_t>(length > 0 ? length : 0)));
  if (n < 0) {
    std::cerr << net::lastError() << std::endl;
    Close();
    return com::E_FAIL;
  }
  sentTotal += static_cast<uint64_t>(n);
  if (sent != nullptr) *sent = static_cast<int>(n);
  if (n == 0) Close();
  return com::S_OK;
}

com::HRESULT SocketLib::Recv(char* buffer, int maximum, int* received) {
  const net::Socket s = socket_.load();
  if (s == net::kInvalidSocket) return com::E_FAIL;
  long n = 0;
  do {
    n = net::receive(s, buffer, static_cast<size_t>(maximum));
  } while (n == net::kTimedOut);
  if (n < 0) {
    Close();
    return com::E_FAIL;
  }
  if (received != nullptr) *received = static_cast<int>(n);
  if (n == 0) Close();
  return com::S_OK;
}

}  // namespace gnssvc
