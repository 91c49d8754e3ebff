/*
 * Opens the connection to a server, agrees on a protocol version with it and hands the connection
 * to whatever will carry the calls. The handshake is written once against two small read and write
 * functions, so it runs the same over a socket object and over a bare descriptor. Version 3 ends
 * in a call link; other versions keep the socket object, which moves to its own thread and is then
 * reached through runOnThreadOf. The protocol, the link and the closed flag share one mutex, which
 * is not held while connecting, so a close can arrive during a reconnection and is checked for
 * afterwards.
 */
#include "rapioutgoing.h"

#include <arpa/inet.h>

#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>
#include <chrono>
#include <string>

#include "calllink.h"
#include "platform/net/net.h"
#include "platform/waits/onewait.h"
#include "rapiconnection.h"
#include "rapilogger.h"
#include "rapitestseam.h"
#include "socketio.h"
#include "wirebytes.h"

namespace {

// The handshake's bytes on the socket object, waited for with the socket's own wait.
RAPIOutgoing::HandshakeWire socketWire(QTcpSocket& socket) {
  return {[&socket](const char* data, qint64 size) { return socketwire::writeAll(&socket, data, size); },
          [&socket](char* data, qint64 size, int waitMs) {
            // Waiting for the whole size first lets a single read return all of it; a shorter read
            // counts as failure.
            return socketwire::waitForBytes(&socket, size, waitMs) && socket.read(data, size) == size;
          }};
}

// The handshake's bytes on a bare descriptor, waited for through the one wait given.
RAPIOutgoing::HandshakeWire descriptorWire(int descriptor, platform::waits::Wait& wait) {
  // The wait is captured by reference, so it must outlive the returned functions.
  return {[descriptor, &wait](const char* data, qint64 size) {
            // A partial send also fails, as the count must equal size.
            return platform::net::sendWithin(descriptor, std::string(data, static_cast<size_t>(size)),
                                             rapiScaledWait(30000), wait) == size;
          },
          [descriptor, &wait](char* data, qint64 size, int waitMs) {
            // One deadline covers all pieces of a read: with waitMs 30000 and a first piece after
            // 20000 ms, the next receive gets about 10000 ms, not a fresh 30000.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
            for (qint64 got = 0; got < size;) {
              // Rounding up keeps a last fraction of a millisecond as a wait of 1 instead of 0;
              // past the deadline the value is negative and is raised to 0 below.
              const auto left =
                  std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
              const long n = platform::net::receiveWithin(descriptor, data + got, static_cast<size_t>(size - got),
                                                          static_cast<int>(qMax<qint64>(left.count(), 0)), wait);
              if (n <= 0) return false;
              got += n;
            }
            return true;
          }};
}

}  // namespace

// The socket belongs to the constructing thread at first, although its later thread is already
// started here; the client role's beginConnection moves it after the handshake.
RAPIOutgoing::RAPIOutgoing(RAPIServerVersionInfo* versionInfo, quint16 outgoingPort, RapiLogger* logger)
    : logger_(logger),
      socket_(new QTcpSocket),
      versionInfo_(versionInfo),
      address_(QHostAddress::Any),
      outgoingPort_(outgoingPort) {
  socketThread_.start();
}

RAPIOutgoing::~RAPIOutgoing() {
  std::shared_ptr<RAPIProtocol> protocol;
  std::shared_ptr<CallLink> link;
  {
    // The pointers are moved out under the lock, but closed and released outside it, so that
    // neither step runs with the mutex held.
    std::lock_guard<std::mutex> lock(protocolMutex_);
    closed_ = true;
    protocol = std::move(protocol_);
    link = std::move(link_);
  }
  if (link) link->close();
  // The socket goes back to this thread, closed, before its thread ends.
  QThread* here = QThread::currentThread();
  QTcpSocket* socket = socket_;
  // Qt lets an object be moved only from the thread it lives in, so both the abort and the move
  // run there.
  runOnThreadOf(socket, [socket, here] {
    socket->abort();
    if (socket->thread() != here) socket->moveToThread(here);
  });
  // A protocol that outlives this object (someone still holds it) no longer connects through it; a
  // call still in flight on it ends now that its connection is closed.
  if (protocol) protocol->setReconnector(nullptr);
  // This reference goes while the socket's thread still runs and the socket still exists; stopping
  // the thread and deleting the socket come after it.
  protocol.reset();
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

// The copy taken under the lock keeps the protocol alive for the caller even if this object drops
// its own reference meanwhile.
std::shared_ptr<RAPIProtocol> RAPIOutgoing::protocolIfAny() const {
  std::lock_guard<std::mutex> lock(protocolMutex_);
  return protocol_;
}

std::shared_ptr<CallLink> RAPIOutgoing::linkIfAny() const {
  std::lock_guard<std::mutex> lock(protocolMutex_);
  return link_;
}

bool RAPIOutgoing::connectionLost() const {
  const std::shared_ptr<RAPIProtocol> protocol = protocolIfAny();
  if (!protocol) return false;
  // With a link the socket object says nothing about the connection, so the link's own state
  // decides.
  if (auto link = linkIfAny()) return !link->isOpen() && !link->abandoned();
  if (protocol->awaitsReconnection()) return false;
  bool lost = false;
  QTcpSocket* socket = socket_;
  // The result is written to a local of this function through a reference, so the step has to
  // finish before the function returns.
  runOnThreadOf(socket, [socket, &lost] { lost = socket->state() != QAbstractSocket::ConnectedState; });
  return lost;
}

std::shared_ptr<CallLink> RAPIOutgoing::closeForGood() {
  // Setting the flag and taking the link in one locked step leaves no gap: a reconnection has
  // either stored its link already, which is then returned for closing, or finds closed_ set and
  // drops its new one.
  std::lock_guard<std::mutex> lock(protocolMutex_);
  closed_ = true;
  return link_;
}

void RAPIOutgoing::closeConnection() {
  // A call link sends each write at once: there is nothing left to send before it closes.
  if (auto link = closeForGood()) {
    link->close();
    return;
  }
  QTcpSocket* socket = socket_;
  // Unlike abort, disconnectFromHost lets the socket send its pending writes first.
  runOnThreadOf(socket, [socket] { socket->disconnectFromHost(); });
}

void RAPIOutgoing::abortConnection() {
  if (auto link = closeForGood()) {
    link->close();
    return;
  }
  QTcpSocket* socket = socket_;
  runOnThreadOf(socket, [socket] { socket->abort(); });
}

bool RAPIOutgoing::connectAgain(const std::function<bool(quint16*)>& connectAndShakeHands, quint16 version) {
  logger_->log("RAPIOutgoing: connecting again, as a call gave up waiting for its reply", 1);
  quint16 chosen = 0;
  // The protocol object lives on with its fixed version, so another outcome is of no use: if a
  // version 3 connection now agrees on 2, the handshake succeeds but this still yields false.
  bool connected = connectAndShakeHands(&chosen) && chosen == version;
  if (connected) {
    // Checked after connecting because that can take long, and the connection may have been closed
    // here in the meantime.
    std::lock_guard<std::mutex> lock(protocolMutex_);
    connected = !closed_;
  }
  logger_->log(connected ? QByteArray("RAPIOutgoing: connected again")
                         : "RAPIOutgoing: could not connect again in protocol version " + QByteArray::number(version) +
                               "; the connection is lost",
               1);
  return connected;
}

std::shared_ptr<CallLink> RAPIOutgoing::reconnectLink() {
  std::shared_ptr<CallLink> link;
  if (platform::waits::onWindowThread()) {
    int descriptor = -1;
    // The descriptor is kept outside the lambda because connectAgain can fail after a good
    // handshake, on a different version or a close; it is then still open and has to be closed
    // here.
    if (connectAgain([&](quint16* chosen) { return (descriptor = connectHere(chosen)) >= 0; }, 3))
      link = std::make_shared<CallLink>(descriptor, QByteArray());
    else if (descriptor >= 0)
      platform::net::closeSocket(descriptor);
  } else {
    // A socket of the calling thread only for the handshake: the link then takes its connection over.
    QTcpSocket socket;
    if (connectAgain(
            [&](quint16* chosen) { return connectSocket(socket) && clientHandshake(socketWire(socket), chosen); }, 3))
      link = CallLink::takeOver(&socket);
    socket.abort();
  }
  if (!link) return nullptr;
  std::lock_guard<std::mutex> lock(protocolMutex_);
  // A close may have come after connectAgain looked at the flag. Testing it again under the lock
  // that also stores the link keeps a new link from surviving that close.
  if (closed_) {
    link->close();
    return nullptr;
  }
  link_ = link;
  return link;
}

bool RAPIOutgoing::reconnectSocket(quint16 version) {
  // Drops the old connection with any unread bytes of the late reply, and leaves the socket
  // unconnected, as connectToHost needs it.
  socket_->abort();
  QTcpSocket& socket = *socket_;
  if (connectAgain(
          [&](quint16* chosen) { return connectSocket(socket) && clientHandshake(socketWire(socket), chosen); },
          version))
    return true;
  // The socket may be connected even though the attempt failed, for instance on a different
  // version.
  socket_->abort();
  return false;
}

bool RAPIOutgoing::connectSocket(QTcpSocket& socket) {
  socket.connectToHost(address_, outgoingPort_, QIODevice::ReadWrite);
  if (socket.waitForConnected(rapiScaledWait(30000))) return true;
  logger_->log("RAPIOutgoing::beginConnection() Failed to establish connection cause of QT Socket error : " +
                   socket.errorString().toLocal8Bit() +
                   ".Error Code : = " + QByteArray::number(static_cast<int>(socket.error())),
               1);
  return false;
}

long RAPIOutgoing::beginConnection(const QString& address, quint16 version) {
  logger_->log("RAPIOutgoing::beginConnection Started -> address = " + address.toLocal8Bit(), 1);
  setAddress(QHostAddress(address));
  socket_->connectToHost(address_, outgoingPort_, QIODevice::ReadWrite);
  if (!socket_->waitForConnected(rapiScaledWait(30000))) {
    logger_->log("RAPIOutgoing: Wait for Connected failed", 1);
    return -14;
  }
  // This role runs no handshake, sets no reconnector and leaves the socket on the calling thread.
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
  quint16 chosen = 3;
  std::shared_ptr<CallLink> link;
  if (platform::waits::onWindowThread()) {
    const int descriptor = connectHere(&chosen);
    if (descriptor < 0) return -14;
    emit versionSelected(chosen);
    QCoreApplication::processEvents();
    if (chosen == 3) {
      link = std::make_shared<CallLink>(descriptor, QByteArray());
    } else if (!socket_->setSocketDescriptor(descriptor)) {
      platform::net::closeSocket(descriptor);
      logger_->log("RAPIOutgoing::beginConnection() Connection lost after the handshake", 1);
      return -14;
    }
  } else {
    if (!connectSocket(*socket_)) return -14;
    QCoreApplication::processEvents();
    QThread::yieldCurrentThread();
    if (!clientHandshake(socketWire(*socket_), &chosen)) {
      // The socket's error numbers start at 0 and would read as success: a failed handshake is -14.
      logger_->log("RAPIOutgoing::beginConnection() Handshake Failure", 1);
      return -14;
    }
    emit versionSelected(chosen);
    QCoreApplication::processEvents();
    if (chosen == 3) {
      // Protocol 3 calls run on the calling thread, straight on the connection: no hand-off per call.
      link = CallLink::takeOver(socket_);
      if (!link) {
        logger_->log("RAPIOutgoing::beginConnection() Connection lost after the handshake", 1);
        return -14;
      }
    }
  }
  // Closed when the link has taken the connection over; it still ends its days on that thread.
  socket_->moveToThread(socketThread_.thread());
  auto created = link ? versionInfo_->createCallProtocol(link) : versionInfo_->createProtocol(chosen, socket_, false);
  // Set before the protocol is published below, so no other thread can obtain it from this object
  // without its reconnector.
  if (created) created->setReconnector(this);
  {
    std::lock_guard<std::mutex> lock(protocolMutex_);
    protocol_ = created;
    link_ = link;
  }
  logger_->log("RAPIOutgoing::beginConnection finished", 1);
  return 0;
}

int RAPIOutgoing::connectHere(quint16* chosen) {
  bool ipv4 = false;
  // The value is in host byte order, hence the htonl below. An address that is not IPv4 clears the
  // flag and fails without a connection attempt.
  const quint32 address = address_.toIPv4Address(&ipv4);
  const platform::net::Socket descriptor = platform::net::createTcpSocket();
  if (descriptor == platform::net::kInvalidSocket) return -1;
  {
    platform::waits::Wait wait;
    if (!ipv4 ||
        !platform::net::connectIPv4Within(descriptor, htonl(address), outgoingPort_, rapiScaledWait(30000), wait)) {
      // The error number is read before the descriptor is closed, since closing may change it.
      logger_->log("RAPIOutgoing::beginConnection() Failed to establish connection cause of socket error : " +
                       QByteArray::number(ipv4 ? platform::net::lastError() : platform::net::WSAEAFNOSUPPORT),
                   1);
      platform::net::closeSocket(descriptor);
      return -1;
    }
  }
  platform::waits::Wait wait(platform::waits::Wait::For::Reply);
  if (!clientHandshake(descriptorWire(descriptor, wait), chosen)) {
    logger_->log("RAPIOutgoing::beginConnection() Handshake Failure", 1);
    platform::net::closeSocket(descriptor);
    return -1;
  }
  return descriptor;
}

bool RAPIOutgoing::clientHandshake(const HandshakeWire& wire, quint16* chosen) {
  // The limit holds for each read separately, not for the handshake as a whole.
  const int wait = rapiScaledWait(30000);
  const auto readUInt16 = [&](quint16* value) {
    char bytes[2];
    if (!wire.read(bytes, 2, wait)) return false;
    *value = rapiwire::getLE<quint16>(bytes);
    return true;
  };
  const auto writeUInt16 = [&](quint16 value) {
    char bytes[2];
    rapiwire::putLE(bytes, value);
    return wire.write(bytes, 2);
  };
  if (!wire.write("$RAPIHS$", 8)) return false;
  quint16 handshakeVersion = 0;
  if (!readUInt16(&handshakeVersion)) return false;
  // A server offering 5 is answered with 1. An offer of 0 stays 0, is sent back, and then ends the
  // handshake below.
  if (handshakeVersion > 1) handshakeVersion = 1;
  if (!writeUInt16(handshakeVersion)) return false;
  if (handshakeVersion != 1) {
    logger_->log("RAPIOutgoing: Handshaking version not supported", 1);
    return false;
  }
  quint16 lowest = 0;
  quint16 highest = 0;
  if (!readUInt16(&lowest) || !readUInt16(&highest)) return false;
  // The lower of the two maxima wins: a server's highest of 2 against a local range of 1 to 3
  // gives 2. With a local minimum of 3 it fails before any version is sent.
  quint16 version = qMin(highest, versionInfo_->maximumProtocolVersion());
  if (version < versionInfo_->minimumProtocolVersion()) return false;
  if (!writeUInt16(version)) return false;
  // The record is only logged, but it must be consumed, or its 16 bytes would be read as the start
  // of the first reply.
  char record[16];
  if (!wire.read(record, 16, wait)) return false;
  QByteArray text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += '.';
    text += QByteArray::number(rapiwire::getLE<qint32>(record + 4 * i));
  }
  logger_->log("RAPIOutgoing: Server version received : " + text, 1);
  *chosen = version;
  return true;
}
