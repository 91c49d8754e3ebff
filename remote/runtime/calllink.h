#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <memory>

#include "wirebytes.h"

class QTcpSocket;
namespace platform::waits {
class Wait;
}

// The connection a client's calls go out on, driven on the calling thread: the descriptor of the
// socket that shook hands, written with send and read by a receive that waits under the socket's
// receive time-out for most of a wait (one system call when the reply comes) and with a poll to the
// wait's deadline for the rest. No event notifier watches it, so nothing reads behind the caller's
// back and a call needs no other thread.
// One caller at a time: everything but close() and isOpen() is used by the holder of the
// connection's call lock (the protocol's), so the link takes no lock of its own.
// close() may come from any thread at any time: it shuts the connection down, which wakes a caller
// waiting on it; the descriptor itself is closed only when the link is destroyed.
// A link whose call gave up waiting for its reply is abandoned: shut down like a closed one, but
// waiting to be replaced by a new connection to the same server (the reply may still come, and
// nothing on the wire tells it from the reply of a later call).
class CallLink {
 public:
  // Takes over the connected socket's connection and what the socket has already read; the socket
  // is left closed. Null when the socket has no connection.
  static std::shared_ptr<CallLink> takeOver(QTcpSocket* socket);
  CallLink(int descriptor, QByteArray unread);
  ~CallLink();
  CallLink(const CallLink&) = delete;
  CallLink& operator=(const CallLink&) = delete;

  // Sends every byte: -23 once the link is closed or the peer is gone, -25 on another write error,
  // when the peer takes nothing for the length of a read wait, or when a Stop ends the wait for room
  // on the window's thread.
  void send(const char* data, qint64 size);
  // Appends what has arrived to `into`, waiting up to timeoutMs (0: not at all) for it. Returns the
  // bytes appended, 0 when none came in time, -1 once the link is closed or the peer is gone, and
  // kEnded when a Stop ended the wait (on the window's thread the wait is the one wait of
  // platform/waits/onewait.h: the window is pumped and a Stop ends it).
  qint64 receive(rapiwire::Bytes& into, int timeoutMs);
  static constexpr qint64 kEnded = -2;
  // Puts bytes taken but not used back in front of what the next receive returns.
  void giveBack(const char* data, qint64 size);
  // Drops what is there before a call goes out: bytes given back and bytes that have arrived since
  // the last receive (a late or repeated reply), so that no call reads another's reply. Does not
  // wait; returns the bytes dropped.
  qint64 dropUnread();
  // Drops what is waiting, in the passes of flushSocket; returns the passes.
  int flush();
  // The buffers of the call that holds the connection's call lock: lendBuffers swaps the link's
  // spare ones (empty, with the room earlier calls left them) into `pending` and `received`;
  // returnBuffers takes them back emptied, dropping buffers grown beyond a small call's size.
  void lendBuffers(rapiwire::Bytes& pending, rapiwire::Bytes& received);
  void returnBuffers(rapiwire::Bytes& pending, rapiwire::Bytes& received);
  // Shuts the connection down in both directions; what uses the link afterwards fails with -23.
  void close();
  // Shuts an open link down as abandoned; false (nothing done) when it is not open.
  bool abandon();
  bool isOpen() const { return state_.load(std::memory_order_acquire) == kOpen; }
  // Abandoned and not closed since: to be replaced by a new connection.
  bool abandoned() const { return state_.load(std::memory_order_acquire) == kAbandoned; }

 private:
  // Nanoseconds of the steady clock.
  static qint64 steadyNowNs();
  enum class Waited { Ready, TimedOut, Ended };
  // Whether the descriptor has the events (or an end) within timeoutMs.
  bool waitFor(short events, int timeoutMs);
  // The same up to a deadline of steadyNowNs(), through the wait given when it pumps the window.
  Waited waitUntil(short events, qint64 deadlineNs, platform::waits::Wait& wait);
  // Makes a blocking receive give up after timeoutMs (> 0); the option is set only when it changes.
  bool boundReceives(int timeoutMs);
  void markGone() { state_.store(kGone, std::memory_order_release); }

  enum State { kOpen, kAbandoned, kGone };

  const int descriptor_;
  QByteArray unread_;             // given back or left by the socket; read before the descriptor
  int receiveTimeoutMs_ = 0;      // the receive time-out set on the descriptor; 0 before the first
  rapiwire::Bytes sparePending_;  // lent to the call in progress; see lendBuffers
  rapiwire::Bytes spareReceived_;
  std::atomic<int> state_{kOpen};
};
