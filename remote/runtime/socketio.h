#pragma once
#include <QtGlobal>
#include <functional>

class QObject;
class QTcpSocket;

// Runs `work` on the thread that owns `object` and waits for it to finish; a result code thrown
// there is thrown again here, anything else thrown there becomes -30. Runs directly when the caller
// already is that thread.
void runOnThreadOf(QObject* object, const std::function<void()>& work);

// The reads and writes of one call on its socket. Each operation runs on the socket's own thread
// while the calling thread waits; reads wait for as long as the peer stays connected.
class CSocketDataIO {
 public:
  explicit CSocketDataIO(QTcpSocket* socket);  // switches the socket's low-delay option on

  void read(char* data, qint64 size);         // exactly size bytes; -23 once the peer is gone
  void write(const char* data, qint64 size);  // -23 not connected, -25 write error
  // Returns when readable data is there or after about timeoutMs (already scaled).
  void performWait(int timeoutMs);
  qint64 bytesAvailable();
  qint64 bytesRead() const { return bytesRead_; }
  qint64 bytesWritten() const { return bytesWritten_; }
  QTcpSocket* socket() const { return socket_; }

 private:
  QTcpSocket* socket_;
  qint64 bytesRead_ = 0;
  qint64 bytesWritten_ = 0;
};

// The recovery after a failed call: at least 10 passes of a wait of up to 1 ms and a read of up to
// 8192 bytes that are dropped, then more passes until one starts with nothing available. Runs on
// the socket's thread; returns the passes it took.
int flushSocket(QTcpSocket* socket);

// Blocking helpers of the socket's own thread (handshake, protocols 1 and 2). All little-endian.
namespace socketwire {
bool writeAll(QTcpSocket* socket, const char* data, qint64 size);
// Waits once for readable data when fewer than `size` bytes are there; true when they are.
bool waitForBytes(QTcpSocket* socket, qint64 size, int timeoutMs);
bool readUInt16(QTcpSocket* socket, int waitMs, quint16* value);
bool writeUInt16(QTcpSocket* socket, quint16 value);
}  // namespace socketwire
