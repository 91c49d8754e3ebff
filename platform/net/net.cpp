#include "platform/net/net.h"

#include <ares.h>
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <set>

#include "platform/waits/onewait.h"

namespace platform::net {

namespace {

using Clock = std::chrono::steady_clock;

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

// The milliseconds left to a deadline, rounded up so a wait never ends before it; 0 once it has
// passed.
int msLeft(Deadline deadline) {
  const auto leftNs = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
  if (leftNs <= 0) return 0;
  const long long ms = (leftNs + 999999) / 1000000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Waits for events up to the deadline, or without a bound when there is none, through the one
// wait. After a signal the wait goes on for what is left of it, not for its whole length again.
Wait waitFor(Socket socket, short events, const Deadline* deadline, waits::Wait& wait) {
  if (socket < 0) {  // poll would skip it and sleep out the whole wait
    errno = EBADF;
    return fail(Wait::Failed);
  }
  switch (waits::pollFd(socket, events, deadline ? msLeft(*deadline) : -1, wait)) {
    case waits::Ready::Yes:
      return Wait::Ready;
    case waits::Ready::TimedOut:
      return Wait::TimedOut;
    case waits::Ready::Ended:
      return Wait::Ended;
    case waits::Ready::Failed:
      break;
  }
  return fail(Wait::Failed);
}

Wait waitFor(Socket socket, short events, const Deadline* deadline) {
  waits::Wait wait;
  return waitFor(socket, events, deadline, wait);
}

Wait waitFor(Socket socket, short events, int timeoutMs, waits::Wait& wait) {
  if (timeoutMs < 0) return waitFor(socket, events, nullptr, wait);
  const Deadline deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  return waitFor(socket, events, &deadline, wait);
}

// The socket's receive time-out in milliseconds; 0 when it has none.
int receiveTimeoutMs(Socket socket) {
  timeval limit{};
  socklen_t size = sizeof limit;
  if (::getsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, &size) != 0) return 0;
  return static_cast<int>(limit.tv_sec * 1000 + (limit.tv_usec + 999) / 1000);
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

namespace {

// The resolver library is set up once for the process.
bool resolverReady() {
  static const bool ready = ::ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS;
  return ready;
}

// One host name's lookup on the calling thread: a resolver channel of its own, which reads the
// system's resolver settings and /etc/hosts itself and asks the name servers on sockets that do not
// block. Those sockets are watched by one epoll descriptor, which the one wait polls; the library's
// own time-outs fall due at the poll's end. Its destruction ends the lookup and closes its sockets:
// nothing of it is left behind to hold a later lookup.
class NameLookup {
 public:
  NameLookup() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}
  ~NameLookup() {
    if (channel_ != nullptr) ::ares_destroy(channel_);  // answers a query in flight as ended
    if (epoll_ >= 0) ::close(epoll_);
  }
  NameLookup(const NameLookup&) = delete;
  NameLookup& operator=(const NameLookup&) = delete;

  // Asks for host's IPv4 addresses; false when the lookup cannot be made. A name that /etc/hosts
  // answers is answered here, before any wait.
  bool start(const std::string& host) {
    if (epoll_ < 0 || !resolverReady()) return false;
    ares_options options{};
    options.sock_state_cb = &NameLookup::socketState;
    options.sock_state_cb_data = this;
    if (::ares_init_options(&channel_, &options, ARES_OPT_SOCK_STATE_CB) != ARES_SUCCESS) {
      channel_ = nullptr;
      return false;
    }
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = ARES_AI_NOSORT;  // the first address is taken: no sorting, which opens sockets
    ::ares_getaddrinfo(channel_, host.c_str(), nullptr, &hints, &NameLookup::answered, this);
    return true;
  }

  // Waits for the answer up to the deadline through the wait given.
  Lookup finish(Deadline deadline, uint32_t* address, waits::Wait& wait) {
    while (!answered_) {
      const int leftMs = msLeft(deadline);
      if (leftMs == 0) return Lookup::TimedOut;
      // The library's next time-out (a try given up, the next name server), if it is nearer.
      timeval next{};
      int waitMs = leftMs;
      if (::ares_timeout(channel_, nullptr, &next) != nullptr) {
        const long long nextMs = static_cast<long long>(next.tv_sec) * 1000 + (next.tv_usec + 999) / 1000;
        waitMs = static_cast<int>(std::min<long long>(waitMs, nextMs));
      }
      switch (waits::pollFd(epoll_, POLLIN, waitMs, wait)) {
        case waits::Ready::Yes:
          takeEvents();
          break;
        case waits::Ready::TimedOut:
          ::ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD);  // the time-outs due
          break;
        case waits::Ready::Ended:
          return Lookup::Ended;
        case waits::Ready::Failed:
          return Lookup::NotFound;
      }
    }
    if (!found_) return Lookup::NotFound;
    *address = address_;
    return Lookup::Found;
  }

 private:
  // The library opens, watches and closes a socket: the epoll set follows it.
  static void socketState(void* data, ares_socket_t socket, int readable, int writable) {
    auto* self = static_cast<NameLookup*>(data);
    if (!readable && !writable) {
      ::epoll_ctl(self->epoll_, EPOLL_CTL_DEL, socket, nullptr);
      self->watched_.erase(socket);
      return;
    }
    epoll_event event{};
    event.events = (readable ? EPOLLIN : 0u) | (writable ? EPOLLOUT : 0u);
    event.data.fd = socket;
    const bool known = self->watched_.count(socket) != 0;
    if (::epoll_ctl(self->epoll_, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event) == 0) {
      self->watched_.insert(socket);
    }
  }

  static void answered(void* data, int status, int /*timeouts*/, ares_addrinfo* result) {
    auto* self = static_cast<NameLookup*>(data);
    self->answered_ = true;
    if (status == ARES_SUCCESS && result != nullptr) {
      for (const ares_addrinfo_node* node = result->nodes; node != nullptr; node = node->ai_next) {
        if (node->ai_family != AF_INET || node->ai_addr == nullptr) continue;
        self->address_ = reinterpret_cast<const sockaddr_in*>(node->ai_addr)->sin_addr.s_addr;
        self->found_ = true;
        break;
      }
    }
    if (result != nullptr) ::ares_freeaddrinfo(result);
  }

  // The sockets the poll found ready: each is read or written by the library without waiting.
  void takeEvents() {
    epoll_event events[8];
    int n;
    do {
      n = ::epoll_wait(epoll_, events, 8, 0);
    } while (n < 0 && errno == EINTR);
    for (int i = 0; i < n; ++i) {
      const ares_socket_t socket = events[i].data.fd;
      const bool readable = (events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP)) != 0;
      const bool writable = (events[i].events & EPOLLOUT) != 0;
      ::ares_process_fd(channel_, readable ? socket : ARES_SOCKET_BAD, writable ? socket : ARES_SOCKET_BAD);
    }
  }

  int epoll_;
  ares_channel channel_ = nullptr;
  std::set<ares_socket_t> watched_;
  bool answered_ = false;
  bool found_ = false;
  uint32_t address_ = 0;
};

}  // namespace

Lookup resolveIPv4Within(const std::string& host, uint32_t* address, int timeoutMs, waits::Wait& wait) {
  in_addr literal{};
  if (::inet_pton(AF_INET, host.c_str(), &literal) == 1) {
    *address = literal.s_addr;
    return Lookup::Found;
  }
  if (!looksLikeHostName(host)) {
    t_lastError = WSAHOST_NOT_FOUND;
    return Lookup::NotFound;
  }
  if (wait.ended()) {
    t_lastError = WSAEINTR;
    return Lookup::Ended;
  }
  const Deadline deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? kLongestLookupMs : timeoutMs);
  NameLookup lookup;
  if (!lookup.start(host)) {
    t_lastError = WSAENOBUFS;  // no channel or descriptor to be had: no lookup either
    return Lookup::NotFound;
  }
  const Lookup outcome = lookup.finish(deadline, address, wait);
  switch (outcome) {
    case Lookup::Found:
      break;
    case Lookup::TimedOut:
      t_lastError = WSAETIMEDOUT;
      break;
    case Lookup::Ended:
      t_lastError = WSAEINTR;
      break;
    case Lookup::NotFound:
      t_lastError = WSAHOST_NOT_FOUND;
      break;
  }
  return outcome;
}

bool resolveIPv4(const std::string& host, uint32_t* address) {
  waits::Wait wait;
  return resolveIPv4Within(host, address, -1, wait) == Lookup::Found;
}

// A blocking connect is the bounded one without a bound.
bool connectIPv4(Socket socket, uint32_t address, uint16_t port) {
  return connectIPv4Within(socket, address, port, -1);
}

bool connectIPv4Within(Socket socket, uint32_t address, uint16_t port, int timeoutMs) {
  waits::Wait wait;
  return connectIPv4Within(socket, address, port, timeoutMs, wait);
}

bool connectIPv4Within(Socket socket, uint32_t address, uint16_t port, int timeoutMs, waits::Wait& wait) {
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
    // The connection goes on in the background: its outcome, the time-out, or the wait's end.
    const Wait w = waitFor(socket, POLLOUT, timeoutMs, wait);
    if (w == Wait::TimedOut) t_lastError = WSAETIMEDOUT;
    if (w == Wait::Ended) t_lastError = WSAEINTR;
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

Wait waitReadable(Socket socket, int timeoutMs) {
  waits::Wait wait;
  return waitFor(socket, POLLIN, timeoutMs, wait);
}
Wait waitWritable(Socket socket, int timeoutMs) {
  waits::Wait wait;
  return waitFor(socket, POLLOUT, timeoutMs, wait);
}
Wait waitReadable(Socket socket, int timeoutMs, waits::Wait& wait) { return waitFor(socket, POLLIN, timeoutMs, wait); }
Wait waitWritable(Socket socket, int timeoutMs, waits::Wait& wait) { return waitFor(socket, POLLOUT, timeoutMs, wait); }
Wait waitReadableUntil(Socket socket, Deadline deadline) { return waitFor(socket, POLLIN, &deadline); }

long sendOnce(Socket socket, const std::string& data) {
  for (;;) {
    ssize_t n = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return fail(-1L);
  }
}

namespace {

// The rest of sendWithin's send once its first try (its result n) did not take the whole text: the
// wait given, or else one of its own, waits for room up to the deadline through the one wait.
long sendRest(Socket socket, const std::string& data, ssize_t n, int timeoutMs, waits::Wait* given) {
  std::optional<waits::Wait> own;
  Deadline deadline{};
  waits::Wait* wait = nullptr;
  size_t sent = 0;
  for (;;) {
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fail(-1L);
    if (n > 0) sent += static_cast<size_t>(n);
    if (sent == data.size()) return static_cast<long>(sent);
    // No room for the rest: wait for it up to the deadline, through the one wait.
    if (wait == nullptr) {
      wait = given != nullptr ? given : &own.emplace();
      deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    }
    const Wait w =
        timeoutMs < 0 ? waitFor(socket, POLLOUT, nullptr, *wait) : waitFor(socket, POLLOUT, &deadline, *wait);
    if (w == Wait::Failed) return -1;
    if (w == Wait::Ended) {
      t_lastError = WSAEINTR;
      return -1;
    }
    if (w == Wait::TimedOut) {
      t_lastError = WSAETIMEDOUT;
      return -1;
    }
    do {
      n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
  }
}

// The send of sendWithin: a send that goes out whole, which is the rule, is one system call; it
// reads no clock and makes no wait.
long sendAll(Socket socket, const std::string& data, int timeoutMs, waits::Wait* given) {
  ssize_t n;
  do {
    n = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(data.size())) [[likely]]
    return static_cast<long>(n);
  return sendRest(socket, data, n, timeoutMs, given);
}

}  // namespace

long sendWithin(Socket socket, const std::string& data, int timeoutMs) {
  return sendAll(socket, data, timeoutMs, nullptr);
}

long sendWithin(Socket socket, const std::string& data, int timeoutMs, waits::Wait& wait) {
  return sendAll(socket, data, timeoutMs, &wait);
}

bool setReceiveTimeout(Socket socket, int timeoutMs) {
  timeval limit{timeoutMs / 1000, static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
  if (::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0) return true;
  return fail(false);
}

long receive(Socket socket, char* buffer, size_t size) {
  // Taken before the receive: its time-out runs from there.
  const Clock::time_point start = Clock::now();
  int flags = 0;
  Deadline deadline{};
  for (;;) {
    ssize_t n = ::recv(socket, buffer, size, flags);
    if (n >= 0) return static_cast<long>(n);
    const bool nothing = errno == EAGAIN || errno == EWOULDBLOCK;
    if (nothing && flags == 0) {
      t_lastError = WSAETIMEDOUT;
      return kTimedOut;
    }
    if (!nothing && errno != EINTR) return fail(-1L);
    if (flags == 0) {
      // A signal cut the receive short. Receiving again would start the whole time-out again: what
      // is left of it is polled for, and the data then taken without waiting.
      const int timeoutMs = receiveTimeoutMs(socket);
      if (timeoutMs == 0) continue;  // no time-out: the receive waits on
      deadline = start + std::chrono::milliseconds(timeoutMs);
      flags = MSG_DONTWAIT;
    }
    const Wait w = waitFor(socket, POLLIN, &deadline);
    if (w == Wait::Failed) return -1L;
    if (w == Wait::TimedOut) {
      t_lastError = WSAETIMEDOUT;
      return kTimedOut;
    }
  }
}

namespace {

// The wait for data, then the receive that takes it without waiting: two system calls for an
// answer that comes later, where trying the receive first made three. The wait is asked after
// every poll (waits::pollFd), also one that found bytes.
long receiveAfterWait(Socket socket, char* buffer, size_t size, int timeoutMs, waits::Wait& wait) {
  const Deadline deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    const Wait w = timeoutMs < 0 ? waitFor(socket, POLLIN, nullptr, wait) : waitFor(socket, POLLIN, &deadline, wait);
    if (w == Wait::Failed) return -1L;
    if (w == Wait::Ended) {
      t_lastError = WSAEINTR;
      return kEnded;
    }
    if (w == Wait::TimedOut) {
      t_lastError = WSAETIMEDOUT;
      return kTimedOut;
    }
    ssize_t n;
    do {
      n = ::recv(socket, buffer, size, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EAGAIN && errno != EWOULDBLOCK) return fail(-1L);
    // Readable, and then not (another reader took the bytes): wait again for what is left.
  }
}

}  // namespace

long receiveWithin(Socket socket, char* buffer, size_t size, int timeoutMs, waits::Wait& wait) {
  return receiveAfterWait(socket, buffer, size, timeoutMs, wait);
}

long receiveWithin(Socket socket, char* buffer, size_t size, int timeoutMs, waits::Wait& wait, ReceiveTimeout& set,
                   int64_t* beganUs) {
  int64_t startUs = waits::steadyUs();
  if (beganUs != nullptr) *beganUs = startUs;
  if (timeoutMs == 0) return receiveAfterWait(socket, buffer, size, timeoutMs, wait);
  if (wait.ended()) {
    t_lastError = WSAEINTR;
    return kEnded;
  }
  constexpr int64_t kBlockUs = int64_t{kReceiveSliceMs} * 1000;
  const int64_t endUs = startUs + int64_t{timeoutMs} * 1000;
  for (bool first = true;; first = false) {
    if (!first) startUs = waits::steadyUs();
    const int64_t leftUs = endUs - startUs;
    // The end of the wait is nearer than a receive time-out could last (the timer's tick may add
    // to it): the rest is polled for, to the millisecond.
    if (timeoutMs > 0 && leftUs < 2 * kBlockUs)
      return receiveAfterWait(socket, buffer, size, static_cast<int>(std::max<int64_t>(0, (leftUs + 999) / 1000)),
                              wait);
    if (!set.slice) {
      if (!setReceiveTimeout(socket, kReceiveSliceMs)) return -1L;
      set.slice = true;
    }
    // On the window's thread the pump that would fall due during the receive is made before it.
    if (wait.checkBefore(kReceiveSliceMs, startUs)) {
      t_lastError = WSAEINTR;
      return kEnded;
    }
    const ssize_t n = ::recv(socket, buffer, size, 0);
    const int error = errno;
    // Asked whatever the receive brought: bytes that came are still taken, and the caller's next
    // receive ends at once.
    const bool ended = wait.check();
    if (n >= 0) return static_cast<long>(n);
    if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK) {
      errno = error;
      return fail(-1L);
    }
    if (ended) {
      t_lastError = WSAEINTR;
      return kEnded;
    }
    if (error == EINTR) continue;  // what is left of the wait is counted from the same end
    // A receive time-out without data; a socket that does not block (it came back at once) is
    // polled for the rest of the wait instead.
    if (waits::steadyUs() - startUs < kBlockUs / 2) {
      const int64_t restUs = std::max<int64_t>(0, endUs - waits::steadyUs());
      return receiveAfterWait(socket, buffer, size, timeoutMs < 0 ? -1 : static_cast<int>((restUs + 999) / 1000), wait);
    }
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
