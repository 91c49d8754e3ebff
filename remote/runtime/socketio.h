#pragma once
#include <QtGlobal>
#include <cstring>
#include <functional>

#include "wirebytes.h"

class CallLink;
class QMutex;
class QObject;
class QTcpSocket;
class RapiLogger;

// Runs `work` on the thread that owns `object` and waits for it to finish; a result code thrown
// there is thrown again here, anything else thrown there becomes -30. Runs directly when the caller
// already is that thread.
void runOnThreadOf(QObject* object, const std::function<void()>& work);

// The reads and writes of one call, on a socket or on a call link. A socket may belong to another
// thread, and then every exchange with it is one hand-off to that thread while the calling thread
// waits; a call link is driven on the calling thread itself. Either way writes collect here until the
// call reads (or the device is released) and go out together, and a read takes everything that has
// arrived at that moment; what is left unread when the device goes is given back, so the bytes on
// the wire and their order are those of value-by-value I/O.
class CSocketDataIO {
 public:
  explicit CSocketDataIO(QTcpSocket* socket) : socket_(socket) {}
  explicit CSocketDataIO(CallLink* link) : link_(link) {}
  ~CSocketDataIO() { finish(); }
  // Sends what is still pending and gives back what is unread; never throws. Borrowed buffers go
  // back to the link, emptied.
  void finish() noexcept;
  // Takes the link's buffers for this call's writes and reads, so a call on a link allocates none
  // once the link has carried one like it. Only the holder of the link's call lock may borrow them.
  void borrowLinkBuffers();
  CSocketDataIO(const CSocketDataIO&) = delete;
  CSocketDataIO& operator=(const CSocketDataIO&) = delete;

  // Exactly size bytes; -23 once the peer is gone.
  void read(char* data, qint64 size) {
    if (size <= 0) return;
    if (unread() < size) takeAtLeast(size);
    std::memcpy(data, received_.data() + readAt_, static_cast<size_t>(size));
    readAt_ += size;
    bytesRead_ += size;
  }
  // Queued until the next read or sendPending.
  void write(const char* data, qint64 size) { pending_.append(data, size); }
  // Sends the pending writes now: -23 not connected, -25 write error.
  void sendPending();
  // Sends the pending writes, then waits until readable data is there (or about timeoutMs, already
  // scaled, have passed, the peer is gone, or a Stop ended the wait of the window's thread) and
  // takes what has arrived; true when there is any.
  bool sendAndWait(int timeoutMs);
  CallLink* link() const { return link_; }
  qint64 bytesRead() const { return bytesRead_; }
  qint64 bytesWritten() const { return bytesWritten_; }

 private:
  qint64 unread() const { return received_.size() - readAt_; }
  // Waits until at least `size` bytes are unread.
  void takeAtLeast(qint64 size);
  // Starts received_ afresh once all of it has been read.
  void dropConsumed();
  // On the socket's thread, or on the link.
  void writePendingHere();
  void takeAvailableHere();

  QTcpSocket* socket_ = nullptr;
  CallLink* link_ = nullptr;
  rapiwire::Bytes pending_;
  rapiwire::Bytes received_;
  qsizetype readAt_ = 0;
  bool borrowed_ = false;
  qint64 bytesRead_ = 0;
  qint64 bytesWritten_ = 0;
};

// Switches the socket's low-delay option on, on the socket's thread.
void setLowDelay(QTcpSocket* socket);

// The recovery after a failed call: at least 10 passes of a wait of up to 1 ms and a read of up to
// 8192 bytes that are dropped, then more passes until one starts with nothing available. Runs on
// the socket's thread; returns the passes it took.
int flushSocket(QTcpSocket* socket);
// The same only while no exchange holds `exchangeLock`; else at once, with 0 passes: the bytes that
// are coming belong to the exchange in flight, and the flush does not wait for it.
int flushIdleSocket(QMutex& exchangeLock, QTcpSocket* socket);
// Those passes over any source: `available` tells how many bytes can be read at once, `waitShortly`
// waits up to 1 ms for some, `drop` reads and drops up to the given count.
int flushPasses(const std::function<qint64()>& available, const std::function<void()>& waitShortly,
                const std::function<void(qint64)>& drop);

// Before a call goes out: drops what the socket holds or has received and not been read, without
// waiting. Runs on the socket's thread; returns the bytes dropped.
qint64 dropUnread(QTcpSocket* socket);
// The level-1 entry for bytes dropped before `what` ("the call of <name>", "the request").
void logDroppedInput(RapiLogger* logger, const QByteArray& what, qint64 bytes);
// The level-1 entry for a call that gave up waiting for its reply and with it the connection.
void logReplyGivenUp(RapiLogger* logger);

// Blocking helpers of the socket's own thread (handshake, protocols 1 and 2). All little-endian.
namespace socketwire {
bool writeAll(QTcpSocket* socket, const char* data, qint64 size);
// Waits once for readable data when fewer than `size` bytes are there; true when they are.
bool waitForBytes(QTcpSocket* socket, qint64 size, int timeoutMs);
bool readUInt16(QTcpSocket* socket, int waitMs, quint16* value);
bool writeUInt16(QTcpSocket* socket, quint16 value);
}  // namespace socketwire
