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

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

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

// The resolver's lookup, on the calling thread: it waits for the name servers as long as the
// system's resolver settings say.
bool lookUp(const std::string& host, uint32_t* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
  *address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(result);
  return true;
}

// A lookup handed to the lookup threads. It is shared by every caller that waits for the same name
// meanwhile and by the thread that looks it up: a caller that gives up leaves it to end alone, and
// what it found is dropped with it.
struct HandedLookup {
  std::string host;
  bool found = false;
  uint32_t address = 0;
  int waiting = 0;       // the callers that wait for it (under the pool's lock)
  waits::Errand errand;  // finished once found and address are written
};

// The lookups in flight. The resolver may take a name server's time for ever (one that answers
// "truncated" and then holds the TCP connection has no bound there), and a lookup cannot be ended
// from outside: so one name is looked up once at a time (a caller of a name in flight waits for
// that lookup), and at most kLookupThreads threads look names up; further names wait their turn in
// the queue. A thread ends once the queue is empty; a name whose callers have all given up is
// dropped from the queue unasked.
class LookupPool {
 public:
  static constexpr size_t kLookupThreads = 4;

  // The lookup of host, in flight or queued; nullptr when no thread can be started.
  std::shared_ptr<HandedLookup> join(const std::string& host) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = inFlight_.find(host);
    if (found != inFlight_.end()) {
      ++found->second->waiting;
      return found->second;
    }
    auto lookup = std::make_shared<HandedLookup>();
    lookup->host = host;
    lookup->waiting = 1;
    if (threads_ < kLookupThreads) {
      try {
        // The thread holds its first lookup only while it serves it.
        std::thread([this, first = lookup]() mutable { serve(std::move(first)); }).detach();
        ++threads_;
      } catch (const std::system_error&) {
        if (threads_ == 0) return nullptr;  // no thread to be had, and none to take the queue
        queue_.push_back(lookup);
      }
    } else {
      queue_.push_back(lookup);
    }
    inFlight_[host] = lookup;
    return lookup;
  }
  // A caller of the lookup has its result or has given it up.
  void leave(const std::shared_ptr<HandedLookup>& lookup) {
    std::lock_guard<std::mutex> guard(lock_);
    --lookup->waiting;
  }
  size_t threads() {
    std::lock_guard<std::mutex> guard(lock_);
    return threads_;
  }

 private:
  void serve(std::shared_ptr<HandedLookup> lookup) {
    while (lookup) {
      lookup->found = lookUp(lookup->host, &lookup->address);
      std::lock_guard<std::mutex> guard(lock_);
      inFlight_.erase(lookup->host);
      lookup->errand.finish();
      lookup.reset();
      while (!queue_.empty() && !lookup) {
        lookup = std::move(queue_.front());
        queue_.pop_front();
        if (lookup->waiting == 0) {
          inFlight_.erase(lookup->host);
          lookup.reset();
        }
      }
      if (!lookup) --threads_;
    }
  }

  std::mutex lock_;
  std::map<std::string, std::shared_ptr<HandedLookup>> inFlight_;
  std::deque<std::shared_ptr<HandedLookup>> queue_;
  size_t threads_ = 0;
};

// Never destroyed: a lookup thread may still use it when the program ends.
LookupPool& lookupPool() {
  static LookupPool* const pool = new LookupPool;
  return *pool;
}

}  // namespace

size_t lookupThreads() { return lookupPool().threads(); }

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
  // Names differ in case only as the same name.
  std::string name = host;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::shared_ptr<HandedLookup> lookup = lookupPool().join(name);
  if (!lookup) {
    t_lastError = WSAENOBUFS;  // no thread to be had: no lookup either
    return Lookup::NotFound;
  }
  const waits::Ready ready = lookup->errand.waitFor(timeoutMs < 0 ? kLongestLookupMs : timeoutMs, wait);
  lookupPool().leave(lookup);
  switch (ready) {
    case waits::Ready::Yes:
      if (!lookup->found) break;
      *address = lookup->address;
      return Lookup::Found;
    case waits::Ready::TimedOut:
      t_lastError = WSAETIMEDOUT;
      return Lookup::TimedOut;
    case waits::Ready::Ended:
      t_lastError = WSAEINTR;
      return Lookup::Ended;
    case waits::Ready::Failed:
      break;
  }
  t_lastError = WSAHOST_NOT_FOUND;
  return Lookup::NotFound;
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
