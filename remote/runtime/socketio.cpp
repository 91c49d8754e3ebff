#include "socketio.h"

#include <sys/socket.h>

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QTcpSocket>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "calllink.h"
#include "rapilogger.h"
#include "rapistream.h"
#include "rapitestseam.h"
#include "wirebytes.h"

void runOnThreadOf(QObject* object, const std::function<void()>& work) {
  QThread* owner = object->thread();
  if (owner == QThread::currentThread() || owner == nullptr || !owner->isRunning()) {
    work();
    return;
  }
  long code = 0;
  bool failed = false;
  QMetaObject::invokeMethod(
      object,
      [&] {
        try {
          work();
        } catch (long thrown) {
          code = thrown;
          failed = true;
        } catch (...) {
          code = -30;
          failed = true;
        }
      },
      Qt::BlockingQueuedConnection);
  if (failed) throwRapiCode(code);
}

void CSocketDataIO::finish() noexcept {
  if (!pending_.isEmpty() || unread() != 0) {
    try {
      if (link_ != nullptr) {
        if (!pending_.isEmpty() && link_->isOpen()) writePendingHere();
        link_->giveBack(received_.data() + readAt_, unread());
      } else {
        runOnThreadOf(socket_, [this] {
          if (!pending_.isEmpty() && socket_->state() == QAbstractSocket::ConnectedState) writePendingHere();
          if (!socket_->isReadable()) return;
          for (qsizetype i = received_.size() - 1; i >= readAt_; --i) socket_->ungetChar(received_[i]);
        });
      }
    } catch (...) {
    }
  }
  // Emptied, the buffers keep their room for the next call.
  pending_.clear();
  received_.clear();
  readAt_ = 0;
  if (borrowed_) {
    borrowed_ = false;
    link_->returnBuffers(pending_, received_);
  }
}

void CSocketDataIO::borrowLinkBuffers() {
  if (link_ == nullptr || borrowed_ || !pending_.isEmpty() || !received_.isEmpty()) return;
  link_->lendBuffers(pending_, received_);
  borrowed_ = true;
}

// Sends what it can straight on the descriptor while the socket's own write buffer is empty, so the
// bytes keep their order: a write through the socket object posts a flush event that wakes this
// thread once more after every call. Returns the number of bytes sent; the rest goes the socket's way.
static qint64 sendDirect(QTcpSocket* socket, const char* data, qint64 size) {
  if (socket->bytesToWrite() != 0) return 0;
  const qintptr descriptor = socket->socketDescriptor();
  if (descriptor < 0) return 0;
  qint64 done = 0;
  while (done < size) {
    const ssize_t now =
        ::send(static_cast<int>(descriptor), data + done, static_cast<size_t>(size - done), MSG_NOSIGNAL);
    if (now > 0) {
      done += now;
    } else if (now < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return done;
}

void CSocketDataIO::writePendingHere() {
  if (link_ != nullptr) {
    link_->send(pending_.data(), pending_.size());
    bytesWritten_ += pending_.size();
    pending_.clear();
    return;
  }
  qint64 done = 0;
  if (socket_->state() == QAbstractSocket::ConnectedState) done = sendDirect(socket_, pending_.data(), pending_.size());
  while (done < pending_.size()) {
    if (socket_->state() != QAbstractSocket::ConnectedState) throwRapiCode(-23);
    qint64 now = socket_->write(pending_.data() + done, pending_.size() - done);
    if (now < 0) throwRapiCode(-25);
    done += now;
  }
  socket_->flush();
  bytesWritten_ += pending_.size();
  pending_.clear();
}

void CSocketDataIO::dropConsumed() {
  if (readAt_ != received_.size() || readAt_ == 0) return;
  received_.clear();
  readAt_ = 0;
}

void CSocketDataIO::takeAvailableHere() {
  dropConsumed();
  if (socket_->bytesAvailable() > 0) {
    const QByteArray arrived = socket_->readAll();
    received_.append(arrived.constData(), arrived.size());
  }
}

void CSocketDataIO::takeAtLeast(qint64 size) {
  if (link_ != nullptr) {
    if (!pending_.isEmpty()) writePendingHere();
    dropConsumed();
    // A peer that is still there but silent is waited for round after round, as on a socket; a
    // Stop on the window's thread gives the reply up as a call's time-out does.
    while (unread() < size) {
      const qint64 got = link_->receive(received_, rapiScaledWait(30000));
      if (got == CallLink::kEnded) {
        link_->abandon();
        throwRapiCode(-25);
      }
      if (got < 0) throwRapiCode(-23);
    }
    return;
  }
  runOnThreadOf(socket_, [&] {
    writePendingHere();
    for (;;) {
      takeAvailableHere();
      if (unread() >= size) return;
      if (socket_->state() != QAbstractSocket::ConnectedState) throwRapiCode(-23);
      socket_->waitForReadyRead(rapiScaledWait(30000));
    }
  });
}

void CSocketDataIO::sendPending() {
  if (pending_.isEmpty()) return;
  if (link_ != nullptr) {
    writePendingHere();
    return;
  }
  runOnThreadOf(socket_, [this] { writePendingHere(); });
}

bool CSocketDataIO::sendAndWait(int timeoutMs) {
  if (link_ != nullptr) {
    if (!pending_.isEmpty()) writePendingHere();
    dropConsumed();
    if (unread() == 0) link_->receive(received_, timeoutMs < 0 ? 0 : timeoutMs);
    return unread() > 0;
  }
  runOnThreadOf(socket_, [&] {
    writePendingHere();
    QDeadlineTimer deadline(timeoutMs < 0 ? 0 : timeoutMs);
    while (unread() == 0 && socket_->bytesAvailable() == 0 && socket_->state() == QAbstractSocket::ConnectedState &&
           !deadline.hasExpired()) {
      socket_->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    takeAvailableHere();
  });
  return unread() > 0;
}

void setLowDelay(QTcpSocket* socket) {
  runOnThreadOf(socket, [socket] { socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
}

int flushPasses(const std::function<qint64()>& available, const std::function<void()>& waitShortly,
                const std::function<void(qint64)>& drop) {
  int passes = 0;
  while (available() > 0 || passes < 10) {
    if (available() == 0) waitShortly();
    const qint64 now = available();
    if (now > 0) drop(qMin<qint64>(now, 8192));
    ++passes;
  }
  return passes;
}

int flushSocket(QTcpSocket* socket) {
  int passes = 0;
  runOnThreadOf(socket, [&] {
    passes = flushPasses([socket] { return socket->bytesAvailable(); }, [socket] { socket->waitForReadyRead(1); },
                         [socket](qint64 size) {
                           char scratch[8192];
                           socket->read(scratch, size);
                         });
  });
  return passes;
}

int flushIdleSocket(QMutex& exchangeLock, QTcpSocket* socket) {
  std::unique_lock<QMutex> held(exchangeLock, std::try_to_lock);
  if (!held.owns_lock()) return 0;
  return flushSocket(socket);
}

qint64 dropUnread(QTcpSocket* socket) {
  qint64 dropped = 0;
  char scratch[8192];
  // What the socket has buffered, then what has reached the descriptor since, in a bounded number of
  // passes: a peer that keeps sending cannot hold the call here.
  for (int pass = 0; pass < 64; ++pass) {
    while (socket->bytesAvailable() > 0) {
      const qint64 now = socket->read(scratch, sizeof scratch);
      if (now <= 0) break;
      dropped += now;
    }
    if (socket->state() != QAbstractSocket::ConnectedState || !socket->waitForReadyRead(0)) break;
  }
  return dropped;
}

void logDroppedInput(RapiLogger* logger, const QByteArray& what, qint64 bytes) {
  if (logger == nullptr || !logger->writes(1)) return;
  logger->log("Dropped " + QByteArray::number(bytes) + " unread bytes before " + what +
                  ": they came after the previous call had its reply",
              1);
}

void logReplyGivenUp(RapiLogger* logger) {
  if (logger == nullptr) return;
  logger->log("No reply within the wait: the connection is given up and made again before the next call", 1);
}

namespace socketwire {

bool writeAll(QTcpSocket* socket, const char* data, qint64 size) {
  qint64 written = socket->write(data, size);
  socket->flush();
  return written == size;
}

bool waitForBytes(QTcpSocket* socket, qint64 size, int timeoutMs) {
  if (socket->bytesAvailable() < size) socket->waitForReadyRead(timeoutMs);
  return socket->bytesAvailable() >= size;
}

bool readUInt16(QTcpSocket* socket, int waitMs, quint16* value) {
  if (!waitForBytes(socket, 2, waitMs)) return false;
  char bytes[2];
  if (socket->read(bytes, 2) != 2) return false;
  *value = rapiwire::getLE<quint16>(bytes);
  return true;
}

bool writeUInt16(QTcpSocket* socket, quint16 value) {
  QByteArray bytes;
  rapiwire::putLE(bytes, value);
  return writeAll(socket, bytes.constData(), bytes.size());
}

}  // namespace socketwire
