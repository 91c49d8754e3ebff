#include "platform/net/net.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace platform::net {

namespace {

thread_local int t_lastError = 0;

template <class T>
T fail(T result) {
  t_lastError = winsockError(errno);
  return result;
}

bool looksLikeHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (unsigned char c : host) {
    if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_')) return false;
  }
  return true;
}

Wait waitFor(Socket socket, short events, int timeoutMs) {
  if (socket < 0) {  // poll would skip it and sleep out the whole wait
    errno = EBADF;
    return fail(Wait::Failed);
  }
  pollfd p{socket, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, timeoutMs);
    if (n > 0) return Wait::Ready;
    if (n == 0) return Wait::TimedOut;
    if (errno != EINTR) return fail(Wait::Failed);
  }
}

}  // namespace

int winsockError(int e) {
  switch (e) {
    case 0:
      return 0;
    case EINTR:
      return WSAEINTR;
    case EBADF:
      return WSAEBADF;
    case EACCES:
      return WSAEACCES;
    case EFAULT:
      return WSAEFAULT;
    case EINVAL:
      return WSAEINVAL;
    case EMFILE:
      return WSAEMFILE;
    case EWOULDBLOCK:
      return WSAEWOULDBLOCK;
    case EINPROGRESS:
      return WSAEINPROGRESS;
    case EALREADY:
      return WSAEALREADY;
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETDOWN:
      return WSAENETDOWN;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ENETRESET:
      return WSAENETRESET;
    case ECONNABORTED:
      return WSAECONNABORTED;
    case ECONNRESET:
      return WSAECONNRESET;
    case ENOBUFS:
      return WSAENOBUFS;
    case EISCONN:
      return WSAEISCONN;
    case ENOTCONN:
      return WSAENOTCONN;
    case EPIPE:  // writing after the connection was shut down
    case ESHUTDOWN:
      return WSAESHUTDOWN;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTDOWN:
      return WSAEHOSTDOWN;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    default:
      return 10000 + e;
  }
}

int lastError() { return t_lastError; }

Socket createTcpSocket() {
  Socket s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) return fail(kInvalidSocket);
  // A command and its line end go out at once: without this, Nagle's algorithm and the peer's
  // delayed acknowledgement add tens of milliseconds to every exchange.
  int one = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return s;
}

bool resolveIPv4(const std::string& host, uint32_t* address) {
  in_addr literal{};
  if (::inet_pton(AF_INET, host.c_str(), &literal) == 1) {
    *address = literal.s_addr;
    return true;
  }
  if (!looksLikeHostName(host)) {
    t_lastError = WSAHOST_NOT_FOUND;
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) {
    t_lastError = WSAHOST_NOT_FOUND;
    return false;
  }
  *address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(result);
  return true;
}

// A blocking connect is the bounded one without a bound.
bool connectIPv4(Socket socket, uint32_t address, uint16_t port) { return connectIPv4Within(socket, address, port, -1); }

bool connectIPv4Within(Socket socket, uint32_t address, uint16_t port, int timeoutMs) {
  int flags = ::fcntl(socket, F_GETFL);
  if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) return fail(false);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  if (!connected && errno != EINPROGRESS && errno != EINTR) {
    fail(false);
  } else if (!connected) {
    // The connection goes on in the background: its outcome, or the time-out.
    Wait w = waitWritable(socket, timeoutMs);
    if (w == Wait::TimedOut) t_lastError = WSAETIMEDOUT;
    if (w == Wait::Ready) {
      int error = 0;
      socklen_t len = sizeof error;
      ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len);
      connected = error == 0;
      if (!connected) t_lastError = winsockError(error);
    }
  }
  ::fcntl(socket, F_SETFL, flags);
  return connected;
}

Wait waitReadable(Socket socket, int timeoutMs) { return waitFor(socket, POLLIN, timeoutMs); }
Wait waitWritable(Socket socket, int timeoutMs) { return waitFor(socket, POLLOUT, timeoutMs); }

long sendOnce(Socket socket, const std::string& data) {
  for (;;) {
    ssize_t n = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return fail(-1L);
  }
}

long sendWithin(Socket socket, const std::string& data, int timeoutMs) {
  ssize_t n;
  do {
    n = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fail(-1L);
  if (n == static_cast<ssize_t>(data.size())) return static_cast<long>(n);
  size_t sent = n > 0 ? static_cast<size_t>(n) : 0;
  if (sent == 0) {
    Wait w = waitWritable(socket, timeoutMs);
    if (w == Wait::Failed) return -1;
    if (w == Wait::TimedOut) {
      t_lastError = WSAETIMEDOUT;
      return -1;
    }
  }
  // The rest goes out in one blocking send, as it would have after waiting for room.
  long rest = sendOnce(socket, sent == 0 ? data : data.substr(sent));
  if (rest < 0) return rest;
  return static_cast<long>(sent) + rest;
}

bool setReceiveTimeout(Socket socket, int timeoutMs) {
  timeval limit{timeoutMs / 1000, static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
  if (::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0) return true;
  return fail(false);
}

long receive(Socket socket, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::recv(socket, buffer, size, 0);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      t_lastError = WSAETIMEDOUT;
      return kTimedOut;
    }
    if (errno != EINTR) return fail(-1L);
  }
}

std::string takePending(Socket socket) {
  // Mostly nothing is waiting: one non-blocking receive finds that out.
  char first[4096];
  ssize_t n;
  do {
    n = ::recv(socket, first, sizeof first, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return {};
  std::string taken(first, static_cast<size_t>(n));
  if (taken.size() < sizeof first) return taken;
  // More may be waiting: take only what is there now, so a peer that keeps sending cannot hold the
  // caller here.
  int waiting = 0;
  if (::ioctl(socket, FIONREAD, &waiting) != 0 || waiting <= 0) return taken;
  size_t got = taken.size();
  taken.resize(got + static_cast<size_t>(waiting));
  while (got < taken.size()) {
    n = ::recv(socket, taken.data() + got, taken.size() - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  taken.resize(got);
  return taken;
}

bool closeSocket(Socket socket) {
  // close is not retried on EINTR: on Linux the descriptor is gone either way.
  if (::close(socket) == 0 || errno == EINTR) return true;
  return fail(false);
}

Socket listenLoopback(uint16_t* port) {
  Socket s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) return fail(kInvalidSocket);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof at;
  if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(s, 4) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &len) != 0) {
    fail(0);
    ::close(s);
    return kInvalidSocket;
  }
  if (port) *port = ntohs(at.sin_port);
  return s;
}

Socket acceptConnection(Socket listener) {
  for (;;) {
    Socket s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0) {
      int one = 1;
      ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return s;
    }
    if (errno != EINTR) return fail(kInvalidSocket);
  }
}

}  // namespace platform::net
