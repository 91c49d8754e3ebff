#include "socketio.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTcpSocket>
#include <QThread>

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

CSocketDataIO::CSocketDataIO(QTcpSocket* socket) : socket_(socket) {
  runOnThreadOf(socket_, [this] { socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
}

void CSocketDataIO::read(char* data, qint64 size) {
  runOnThreadOf(socket_, [&] {
    qint64 got = 0;
    while (got < size) {
      while (socket_->bytesAvailable() == 0) {
        if (socket_->state() != QAbstractSocket::ConnectedState) throwRapiCode(-23);
        socket_->waitForReadyRead(rapiScaledWait(30000));
      }
      qint64 now = socket_->read(data + got, size - got);
      if (now < 0) throwRapiCode(-23);
      got += now;
    }
  });
  bytesRead_ += size;
}

void CSocketDataIO::write(const char* data, qint64 size) {
  runOnThreadOf(socket_, [&] {
    qint64 done = 0;
    while (done < size) {
      if (socket_->state() != QAbstractSocket::ConnectedState) throwRapiCode(-23);
      qint64 now = socket_->write(data + done, size - done);
      if (now < 0) throwRapiCode(-25);
      done += now;
    }
    socket_->flush();
  });
  bytesWritten_ += size;
}

void CSocketDataIO::performWait(int timeoutMs) {
  runOnThreadOf(socket_, [&] {
    QDeadlineTimer deadline(timeoutMs < 0 ? 0 : timeoutMs);
    while (socket_->bytesAvailable() == 0 && socket_->state() == QAbstractSocket::ConnectedState &&
           !deadline.hasExpired()) {
      socket_->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
  });
}

qint64 CSocketDataIO::bytesAvailable() {
  qint64 available = 0;
  runOnThreadOf(socket_, [&] { available = socket_->bytesAvailable(); });
  return available;
}

int flushSocket(QTcpSocket* socket) {
  int passes = 0;
  runOnThreadOf(socket, [&] {
    char scratch[8192];
    while (socket->bytesAvailable() > 0 || passes < 10) {
      if (socket->bytesAvailable() == 0) socket->waitForReadyRead(1);
      qint64 available = socket->bytesAvailable();
      if (available > 0) socket->read(scratch, qMin<qint64>(available, sizeof scratch));
      ++passes;
    }
  });
  return passes;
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
