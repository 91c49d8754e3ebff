#include "rapioutgoing.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>

#include "calllink.h"
#include "rapiconnection.h"
#include "rapilogger.h"
#include "rapitestseam.h"
#include "socketio.h"
#include "wirebytes.h"

RAPIOutgoing::RAPIOutgoing(RAPIServerVersionInfo* versionInfo, quint16 outgoingPort, RapiLogger* logger)
    : logger_(logger),
      socket_(new QTcpSocket),
      versionInfo_(versionInfo),
      address_(QHostAddress::Any),
      outgoingPort_(outgoingPort) {
  socketThread_.start();
}

RAPIOutgoing::~RAPIOutgoing() {
  std::shared_ptr<CallLink> link;
  {
    std::lock_guard<std::mutex> lock(protocolMutex_);
    protocol_.reset();
    link = std::move(link_);
  }
  if (link) link->close();
  // The socket goes back to this thread, closed, before its thread ends.
  QThread* here = QThread::currentThread();
  QTcpSocket* socket = socket_;
  runOnThreadOf(socket, [socket, here] {
    socket->abort();
    if (socket->thread() != here) socket->moveToThread(here);
  });
  socketThread_.stop();
  delete socket_;
}

void RAPIOutgoing::setAddress(const QHostAddress& address) {
  if (socket_->isOpen()) logger_->log("RAPIOutgoing: Cannot change port of RAPIOutgoing whilst connected", 1);
  address_ = address;
}

std::shared_ptr<RAPIProtocol> RAPIOutgoing::protocol() const {
  auto current = protocolIfAny();
  if (!current) throwRapiCode(-23);
  return current;
}

std::shared_ptr<RAPIProtocol> RAPIOutgoing::protocolIfAny() const {
  std::lock_guard<std::mutex> lock(protocolMutex_);
  return protocol_;
}

std::shared_ptr<CallLink> RAPIOutgoing::linkIfAny() const {
  std::lock_guard<std::mutex> lock(protocolMutex_);
  return link_;
}

bool RAPIOutgoing::connectionLost() const {
  if (!protocolIfAny()) return false;
  if (auto link = linkIfAny()) return !link->isOpen();
  bool lost = false;
  QTcpSocket* socket = socket_;
  runOnThreadOf(socket, [socket, &lost] { lost = socket->state() != QAbstractSocket::ConnectedState; });
  return lost;
}

void RAPIOutgoing::closeConnection() {
  // A call link sends each write at once: there is nothing left to send before it closes.
  if (auto link = linkIfAny()) {
    link->close();
    return;
  }
  QTcpSocket* socket = socket_;
  runOnThreadOf(socket, [socket] { socket->disconnectFromHost(); });
}

void RAPIOutgoing::abortConnection() {
  if (auto link = linkIfAny()) {
    link->close();
    return;
  }
  QTcpSocket* socket = socket_;
  runOnThreadOf(socket, [socket] { socket->abort(); });
}

long RAPIOutgoing::beginConnection(const QString& address, quint16 version) {
  logger_->log("RAPIOutgoing::beginConnection Started -> address = " + address.toLocal8Bit(), 1);
  setAddress(QHostAddress(address));
  socket_->connectToHost(address_, outgoingPort_, QIODevice::ReadWrite);
  if (!socket_->waitForConnected(rapiScaledWait(30000))) {
    logger_->log("RAPIOutgoing: Wait for Connected failed", 1);
    return -14;
  }
  auto created = versionInfo_->createProtocol(version, socket_, false);
  {
    std::lock_guard<std::mutex> lock(protocolMutex_);
    protocol_ = created;
  }
  logger_->log("RAPIOutgoing::beginConnection finished", 1);
  return 0;
}

long RAPIOutgoing::beginConnection() {
  logger_->log("RAPIOutgoing::beginConnection Started", 1);
  QThread::yieldCurrentThread();
  QCoreApplication::processEvents();
  socket_->connectToHost(address_, outgoingPort_, QIODevice::ReadWrite);
  if (!socket_->waitForConnected(rapiScaledWait(30000))) {
    logger_->log("RAPIOutgoing::beginConnection() Failed to establish connection cause of QT Socket error : " +
                     socket_->errorString().toLocal8Bit() +
                     ".Error Code : = " + QByteArray::number(static_cast<int>(socket_->error())),
                 1);
    return -14;
  }
  QCoreApplication::processEvents();
  QThread::yieldCurrentThread();
  quint16 chosen = 3;
  if (!clientHandshake(&chosen)) {
    // The socket's error numbers start at 0 and would read as success: a failed handshake is -14.
    logger_->log("RAPIOutgoing::beginConnection() Handshake Failure", 1);
    return -14;
  }
  emit versionSelected(chosen);
  QCoreApplication::processEvents();
  std::shared_ptr<CallLink> link;
  if (chosen == 3) {
    // Protocol 3 calls run on the calling thread, straight on the connection: no hand-off per call.
    link = CallLink::takeOver(socket_);
    if (!link) {
      logger_->log("RAPIOutgoing::beginConnection() Connection lost after the handshake", 1);
      return -14;
    }
  }
  // Closed when the link has taken the connection over; it still ends its days on that thread.
  socket_->moveToThread(socketThread_.thread());
  auto created = link ? versionInfo_->createCallProtocol(link) : versionInfo_->createProtocol(chosen, socket_, false);
  {
    std::lock_guard<std::mutex> lock(protocolMutex_);
    protocol_ = created;
    link_ = link;
  }
  logger_->log("RAPIOutgoing::beginConnection finished", 1);
  return 0;
}

bool RAPIOutgoing::clientHandshake(quint16* chosen) {
  const int wait = rapiScaledWait(30000);
  if (!socketwire::writeAll(socket_, "$RAPIHS$", 8)) return false;
  quint16 handshakeVersion = 0;
  if (!socketwire::readUInt16(socket_, wait, &handshakeVersion)) return false;
  if (handshakeVersion > 1) handshakeVersion = 1;
  if (!socketwire::writeUInt16(socket_, handshakeVersion)) return false;
  if (handshakeVersion != 1) {
    logger_->log("RAPIOutgoing: Handshaking version not supported", 1);
    return false;
  }
  quint16 lowest = 0;
  quint16 highest = 0;
  if (!socketwire::readUInt16(socket_, wait, &lowest) || !socketwire::readUInt16(socket_, wait, &highest)) return false;
  quint16 version = qMin(highest, versionInfo_->maximumProtocolVersion());
  if (version < versionInfo_->minimumProtocolVersion()) return false;
  if (!socketwire::writeUInt16(socket_, version)) return false;
  if (!socketwire::waitForBytes(socket_, 16, wait)) return false;
  char record[16];
  if (socket_->read(record, 16) != 16) return false;
  QByteArray text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += '.';
    text += QByteArray::number(rapiwire::getLE<qint32>(record + 4 * i));
  }
  logger_->log("RAPIOutgoing: Server version received : " + text, 1);
  *chosen = version;
  return true;
}
