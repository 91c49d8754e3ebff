#include "calllink.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <cerrno>
#include <climits>

#include "platform/waits/onewait.h"
#include "rapistream.h"
#include "rapitestseam.h"
#include "replywait.h"
#include "socketio.h"

std::shared_ptr<CallLink> CallLink::takeOver(QTcpSocket* socket) {
  if (socket->state() != QAbstractSocket::ConnectedState) return nullptr;
  // The handshake's last bytes must be out before the socket lets go of the connection.
  const int wait = rapiScaledWait(30000);
  while (socket->bytesToWrite() > 0) {
    if (!socket->waitForBytesWritten(wait)) return nullptr;
  }
  const qintptr own = socket->socketDescriptor();
  if (own < 0) return nullptr;
  // A second descriptor of the same connection: closing the socket's own one below ends nothing.
  const int descriptor = ::fcntl(static_cast<int>(own), F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) return nullptr;
  // Calls are small request and reply exchanges: each request goes out at once.
  const int on = 1;
  ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  QByteArray unread = socket->readAll();
  socket->abort();
  return std::make_shared<CallLink>(descriptor, std::move(unread));
}

CallLink::CallLink(int descriptor, QByteArray unread) : descriptor_(descriptor), unread_(std::move(unread)) {}

CallLink::~CallLink() { ::close(descriptor_); }

void CallLink::close() {
  markGone();
  ::shutdown(descriptor_, SHUT_RDWR);
}

bool CallLink::abandon() {
  int open = kOpen;
  if (!state_.compare_exchange_strong(open, kAbandoned, std::memory_order_acq_rel)) return false;
  ::shutdown(descriptor_, SHUT_RDWR);
  return true;
}

qint64 CallLink::steadyNowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool CallLink::waitFor(short events, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    pollfd watched{descriptor_, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(deadline.remainingTime()));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR || deadline.hasExpired()) return false;
  }
}

CallLink::Waited CallLink::waitUntil(short events, qint64 deadlineNs, platform::waits::Wait& wait) {
  if (wait.pumps()) {
    const qint64 leftNs = deadlineNs - steadyNowNs();
    if (leftNs <= 0) return Waited::TimedOut;
    const int leftMs = static_cast<int>(qMin<qint64>((leftNs + 999999) / 1000000, INT_MAX));
    switch (platform::waits::pollFd(descriptor_, events, leftMs, wait)) {
      case platform::waits::Ready::Yes:
      case platform::waits::Ready::Failed:  // the descriptor's failure shows in the receive or send
        return Waited::Ready;
      case platform::waits::Ready::Ended:
        return Waited::Ended;
      case platform::waits::Ready::TimedOut:
        return Waited::TimedOut;
    }
  }
  for (;;) {
    const qint64 leftNs = deadlineNs - steadyNowNs();
    if (leftNs <= 0) return Waited::TimedOut;
    pollfd watched{descriptor_, events, 0};
    // Rounded up: the wait never ends before its deadline.
    const int ready = ::poll(&watched, 1, static_cast<int>((leftNs + 999999) / 1000000));
    if (ready > 0) return Waited::Ready;
    if (ready < 0 && errno != EINTR) return Waited::TimedOut;
  }
}

bool CallLink::boundReceives(int timeoutMs) {
  if (timeoutMs == receiveTimeoutMs_) return true;
  if (receiveTimeoutMs_ == 0) {
    // The socket left the connection non-blocking: a waiting receive needs it blocking (sends and
    // the other receives pass MSG_DONTWAIT themselves).
    const int flags = ::fcntl(descriptor_, F_GETFL);
    if (flags < 0 || ((flags & O_NONBLOCK) != 0 && ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK) != 0))
      return false;
  }
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  if (::setsockopt(descriptor_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return false;
  receiveTimeoutMs_ = timeoutMs;
  return true;
}

void CallLink::send(const char* data, qint64 size) {
  qint64 done = 0;
  while (done < size) {
    if (!isOpen()) throwRapiCode(-23);
    const ssize_t now = ::send(descriptor_, data + done, static_cast<size_t>(size - done), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (now > 0) {
      done += now;
      continue;
    }
    if (now < 0 && errno == EINTR) continue;
    if (now < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The peer's window is full: wait for room as long as a read waits for data.
      platform::waits::Wait wait;
      const qint64 deadlineNs = steadyNowNs() + static_cast<qint64>(rapiScaledWait(30000)) * 1000000;
      if (waitUntil(POLLOUT, deadlineNs, wait) != Waited::Ready) throwRapiCode(-25);
      continue;
    }
    if (now < 0 && (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN)) {
      markGone();
      throwRapiCode(-23);
    }
    throwRapiCode(-25);
  }
}

qint64 CallLink::receive(rapiwire::Bytes& into, int timeoutMs) {
  if (!unread_.isEmpty()) {
    const qint64 given = unread_.size();
    into.append(unread_.constData(), unread_.size());
    unread_.clear();
    return given;
  }
  if (!isOpen()) return -1;
  // A wait starts with one receive that blocks under the socket's receive time-out for the share of
  // the wait that the kernel's coarse timer ends in time; the rest of it is a poll to the deadline.
  // A link whose option cannot be set polls for the whole wait, and so does the window's thread,
  // through the one wait.
  platform::waits::Wait wait(platform::waits::Wait::For::Reply);
  int firstFlags = MSG_DONTWAIT;
  qint64 deadlineNs = 0;
  if (timeoutMs > 0) {
    deadlineNs = steadyNowNs() + static_cast<qint64>(timeoutMs) * 1000000;
    const int blockingMs = wait.pumps() ? 0 : replyWaitBlockingPartMs(timeoutMs);
    if (blockingMs > 0 && boundReceives(blockingMs)) {
      firstFlags = 0;
    } else if (const Waited waited = waitUntil(POLLIN, deadlineNs, wait); waited != Waited::Ready) {
      if (!isOpen()) return -1;
      return waited == Waited::Ended ? kEnded : 0;
    }
  }
  // Takes everything queued, straight into the buffer: a full chunk means more may be waiting.
  constexpr qsizetype kChunk = 16384;
  qint64 taken = 0;
  for (;;) {
    const ssize_t now =
        ::recv(descriptor_, into.tail(kChunk), static_cast<size_t>(kChunk), taken == 0 ? firstFlags : MSG_DONTWAIT);
    // A close from another thread wakes the wait; what was still queued then is not for this call.
    if (!isOpen()) return -1;
    if (now > 0) {
      into.grow(now);
      taken += now;
      if (now < kChunk) return taken;
      continue;
    }
    if (now < 0 && errno == EINTR && taken > 0) continue;
    const bool nothingYet = now < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
    if (taken == 0 && nothingYet && timeoutMs > 0) {
      // The blocking receive's share has passed, a signal cut it short, or a poll woke for nothing:
      // what is left of the wait is polled for.
      if (const Waited waited = waitUntil(POLLIN, deadlineNs, wait); waited != Waited::Ready) {
        if (!isOpen()) return -1;
        return waited == Waited::Ended ? kEnded : 0;
      }
      firstFlags = MSG_DONTWAIT;
      continue;
    }
    if (now < 0 && errno == EINTR) continue;
    if (taken > 0 || nothingYet) return taken;
    markGone();
    return -1;
  }
}

void CallLink::lendBuffers(rapiwire::Bytes& pending, rapiwire::Bytes& received) {
  pending.swap(sparePending_);
  received.swap(spareReceived_);
}

void CallLink::returnBuffers(rapiwire::Bytes& pending, rapiwire::Bytes& received) {
  // They come back emptied. A bulk transfer's megabytes are not kept for the small calls after it.
  constexpr qsizetype kKeptRoom = 64 * 1024;
  if (pending.capacity() > kKeptRoom) pending = rapiwire::Bytes();
  if (received.capacity() > kKeptRoom) received = rapiwire::Bytes();
  sparePending_.swap(pending);
  spareReceived_.swap(received);
}

void CallLink::giveBack(const char* data, qint64 size) {
  if (size <= 0) return;
  unread_.prepend(data, static_cast<qsizetype>(size));
}

qint64 CallLink::dropUnread() {
  qint64 dropped = unread_.size();
  unread_.clear();
  if (!isOpen()) return dropped;
  // Mostly nothing is there: one receive that does not wait finds that out. Only what is there now
  // is taken, in a bounded number of passes, so a peer that keeps sending cannot hold the call here.
  char scratch[8192];
  for (int pass = 0; pass < 64; ++pass) {
    const ssize_t now = ::recv(descriptor_, scratch, sizeof scratch, MSG_DONTWAIT);
    if (now < 0 && errno == EINTR) continue;
    if (now <= 0) break;
    dropped += now;
    if (static_cast<size_t>(now) < sizeof scratch) break;
  }
  return dropped;
}

int CallLink::flush() {
  const auto available = [this]() -> qint64 {
    if (!unread_.isEmpty()) return unread_.size();
    int queued = 0;
    if (!isOpen() || ::ioctl(descriptor_, FIONREAD, &queued) != 0) return 0;
    return queued;
  };
  return flushPasses(
      available, [this] { waitFor(POLLIN, 1); },
      [this](qint64 size) {
        if (!unread_.isEmpty()) {
          unread_.remove(0, static_cast<qsizetype>(qMin<qint64>(size, unread_.size())));
          return;
        }
        char scratch[8192];
        ::recv(descriptor_, scratch, static_cast<size_t>(qMin<qint64>(size, sizeof scratch)), MSG_DONTWAIT);
      });
}
