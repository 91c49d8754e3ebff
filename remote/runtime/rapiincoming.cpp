/*
 * Accepts TCP connections on an event-loop thread and turns each accepted socket into a protocol
 * object that answers incoming calls. A new connection passes the peer check (client role) or the
 * handshake (server role), then gets its protocol and the current call handler. The newest
 * connection's protocol replaces the one before, while older sockets stay held until they close.
 * Server, sockets and protocol are used on the incoming thread; the map of duplicated descriptors
 * is shared under a mutex, so that another thread can break a blocked read.
 */
#include "rapiincoming.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include "rapiconnection.h"
#include "rapilogger.h"
#include "rapitestseam.h"
#include "socketio.h"
#include "wirebytes.h"

namespace {

// An IPv4 peer of a dual-stack server shows as ::ffff:a.b.c.d; compare and print it as IPv4.
QHostAddress plainAddress(const QHostAddress& address) {
  bool isV4 = false;
  quint32 v4 = address.toIPv4Address(&isV4);
  // A genuine IPv6 address has no IPv4 form and comes back unchanged.
  return isV4 ? QHostAddress(v4) : address;
}
}  // namespace

RAPIIncoming::RAPIIncoming(const QHostAddress& listenAddress, quint16 incomingPort, RAPIServerVersionInfo* versionInfo,
                           RapiLogger* logger, bool server, const QHostAddress& instrument)
    : server_(new QTcpServer(this)),
      versionInfo_(versionInfo),
      listenAddress_(listenAddress),
      incomingPort_(incomingPort),
      serverRole_(server),
      instrument_(plainAddress(instrument)),
      logger_(logger) {
  // When the signal is emitted on another thread, Qt queues closeServer to the thread this object
  // lives on.
  connect(this, &RAPIIncoming::closeServerConnection, this, &RAPIIncoming::closeServer);
}

RAPIIncoming::~RAPIIncoming() {
  std::lock_guard<std::mutex> lock(abortMutex_);
  // Deleting the sockets in shutDown already empties this map; the loop closes duplicates that are
  // left when that did not happen.
  for (const auto& [socket, handle] : abortHandles_) ::close(handle);
  abortHandles_.clear();
}

void RAPIIncoming::setCallHandler(std::shared_ptr<IncomingCallHandler> handler) {
  // Stored before the current protocol is updated, so a connection accepted in between already
  // picks up the new handler.
  handler_.set(handler);
  runOnThreadOf(this, [this, handler] {
    if (protocol_) protocol_->setCallHandler(handler);
  });
}

bool RAPIIncoming::listen() {
  server_->setMaxPendingConnections(1);
  connect(server_, &QTcpServer::newConnection, this, &RAPIIncoming::connectionStarted);
  bool listening = server_->listen(listenAddress_, incomingPort_);
  // Asks the server rather than copying incomingPort_, because a requested port of 0 lets the
  // system choose one.
  listeningPort_ = listening ? server_->serverPort() : 0;
  return listening;
}

void RAPIIncoming::shutDown() {
  // The protocol goes before the server, whose deletion also deletes the accepted sockets, its
  // children. The null server_ then turns later calls of close and connectionStarted into no-ops.
  protocol_.reset();
  protocolSocket_ = nullptr;
  if (server_ != nullptr) server_->close();
  delete server_;
  server_ = nullptr;
}

void RAPIIncoming::abortConnections() {
  std::lock_guard<std::mutex> lock(abortMutex_);
  // Shutdown acts on the connection itself, so the socket's own descriptor sees it too. The
  // duplicates stay open here; the lock keeps them from being closed meanwhile.
  for (const auto& [socket, handle] : abortHandles_) ::shutdown(handle, SHUT_RDWR);
}

void RAPIIncoming::endServer() { emit closeServerConnection(); }

void RAPIIncoming::close() {
  if (server_ != nullptr) server_->close();
}

void RAPIIncoming::closeServer() {
  // exit only tells the loop to end, so close still runs before the loop returns.
  thread()->exit(0);
  close();
}

void RAPIIncoming::forceProtocolVersion(quint16 version) {
  logger_->log("RAPIIncoming::forceProtocolVersion version = " + QByteArray::number(version), 1);
  forcedVersion_ = version;
}

void RAPIIncoming::connectionStarted() {
  if (server_ == nullptr) return;
  QTcpSocket* socket = server_->nextPendingConnection();
  if (socket == nullptr) return;
  QHostAddress peer = plainAddress(socket->peerAddress());
  // A null or wildcard instrument address admits every peer.
  bool anyInstrument = instrument_.isNull() || instrument_ == QHostAddress(QHostAddress::Any) ||
                       instrument_ == QHostAddress(QHostAddress::AnyIPv4);
  if (!serverRole_ && !anyInstrument && peer != instrument_) {
    // Only the instrument may call into the client; others are turned away, logged once per address.
    QString text = peer.toString();
    if (!refusedPeers_.contains(text)) {
      refusedPeers_.insert(text);
      logger_->log("RAPIIncoming: connection from " + text.toLocal8Bit() + " refused, it is not the instrument", 1);
    }
    socket->abort();
    socket->deleteLater();
    return;
  }
  // The socket goes once its connection has closed. Queued, so that a call being answered on it, which
  // may notice the close, has returned before its protocol goes.
  ++heldConnections_;
  {
    std::lock_guard<std::mutex> lock(abortMutex_);
    // If duplicating fails, the connection is still served, but abortConnections cannot reach it.
    const int handle = ::fcntl(static_cast<int>(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (handle >= 0) abortHandles_[socket] = handle;
  }
  // By the time destroyed is emitted the socket is partly torn down, so its pointer serves only as
  // the map key.
  connect(
      socket, &QObject::destroyed, this,
      [this, socket] {
        --heldConnections_;
        std::lock_guard<std::mutex> lock(abortMutex_);
        auto found = abortHandles_.find(socket);
        if (found == abortHandles_.end()) return;
        ::close(found->second);
        abortHandles_.erase(found);
      },
      Qt::DirectConnection);
  connect(
      socket, &QTcpSocket::disconnected, this, [this, socket] { dropConnection(socket); }, Qt::QueuedConnection);
  // Without a forced version this is 0xFFFF, which createProtocol treats as 3. In the server role
  // the handshake overwrites it.
  quint16 version = forcedVersion_;
  if (serverRole_) {
    // A refused client leaves protocol_ alone, so an earlier connection keeps being answered.
    if (!serverHandshake(socket, &version)) {
      socket->disconnectFromHost();
      logger_->log("Client connection REJECTED : Handshake FAILED", 1);
      return;
    }
    emit versionSelected(version);
  }
  protocol_ = versionInfo_->createProtocol(version, socket, true);
  protocolSocket_ = socket;
  if (protocol_) protocol_->setCallHandler(handler_.get());
  emit beginConnection(peer.toString(), version);
}

void RAPIIncoming::dropConnection(QTcpSocket* socket) {
  // If A was accepted before B, A's closing frees only A's socket, and B's protocol stays.
  if (socket == protocolSocket_) {
    protocol_.reset();
    protocolSocket_ = nullptr;
  }
  socket->deleteLater();
}

// The exchange in order: read the 8-byte magic, send handshake version 1, read the client's, send
// the lowest and highest protocol versions, read the client's choice, send the four-part server
// version. *version is set only once its outcome is certain.
bool RAPIIncoming::serverHandshake(QTcpSocket* socket, quint16* version) {
  if (versionInfo_ == nullptr) return true;
  const int wait = rapiScaledWait(30000);
  // The result is not needed: after a timeout the read comes up short and fails the comparison.
  // The wait applies to each read separately, not to the whole handshake.
  socketwire::waitForBytes(socket, 8, wait);
  QByteArray magic = socket->read(8);
  if (magic != "$RAPIHS$") {
    // ungetChar puts a byte in front of the unread ones, so the last goes back first: for "ab", b
    // and then a.
    if (versionInfo_->acceptsClientWithoutHandshake()) {
      // The bytes belong to the first call: put them back.
      for (int i = magic.size() - 1; i >= 0; --i) socket->ungetChar(magic[i]);
      *version = versionInfo_->maximumProtocolVersion();
      return true;
    }
    logger_->log("RAPIIncoming: Handshaking failure; no initial handshake established.", 1);
    return false;
  }
  quint16 clientHandshake = 0;
  if (!socketwire::writeUInt16(socket, 1) || !socketwire::readUInt16(socket, wait, &clientHandshake)) return false;
  if (clientHandshake > 1) {
    logger_->log("RAPIIncoming: Handshaking failure. The client requested too high a handshake version.", 1);
    return false;
  }
  if (clientHandshake == 0) {
    logger_->log("RAPIIncoming: Handshaking failure. The client requested a 0 handshake version.", 1);
    return false;
  }
  quint16 lowest = versionInfo_->minimumProtocolVersion();
  quint16 highest = versionInfo_->maximumProtocolVersion();
  quint16 requested = 0;
  if (!socketwire::writeUInt16(socket, lowest) || !socketwire::writeUInt16(socket, highest) ||
      !socketwire::readUInt16(socket, wait, &requested)) {
    return false;
  }
  // Tested before the range check so that a client that found no common version gets its own log
  // entry.
  if (requested == 0xFFFF) {
    logger_->log("RAPIIncoming: Minimum protocol version not supported by client.", 1);
    return false;
  }
  // With a range of 1 to 3, a request for 0 or 4 ends here.
  if (requested < lowest || requested > highest) {
    logger_->log("RAPIIncoming: Requested protocol version not supported by server.", 1);
    return false;
  }
  // A part that fillServerVersion leaves alone goes out as -1; the record is always 16 bytes,
  // little-endian.
  int record[4] = {-1, -1, -1, -1};
  versionInfo_->fillServerVersion(record[0], record[1], record[2], record[3]);
  QByteArray bytes;
  for (int value : record) rapiwire::putLE<qint32>(bytes, value);
  if (!socketwire::writeAll(socket, bytes.constData(), bytes.size())) return false;
  *version = requested;
  return true;
}

RAPIIncomingThread::RAPIIncomingThread(const QHostAddress& listenAddress, quint16 incomingPort,
                                       RAPIServerVersionInfo* versionInfo, RapiLogger* logger, bool server,
                                       const QHostAddress& instrument)
    : incoming_(new RAPIIncoming(listenAddress, incomingPort, versionInfo, logger, server, instrument)),
      logger_(logger) {}

RAPIIncomingThread::~RAPIIncomingThread() {
  // The thread has to be finished before the object living on it is deleted.
  stop();
  delete incoming_;
}

void RAPIIncomingThread::startServer() {
  if (thread_.thread() != nullptr) return;
  thread_.start([incoming = incoming_] { incoming->shutDown(); });
  // The move precedes listen so that the server, a child of incoming_, is already on the thread
  // whose loop delivers its connections.
  incoming_->moveToThread(thread_.thread());
  runOnThreadOf(incoming_, [incoming = incoming_] { incoming->listen(); });
  QCoreApplication::processEvents();
}

void RAPIIncomingThread::stop() {
  const int waitMs = rapiScaledWait(kStopWaitMs);
  thread_.stop(waitMs, [this, waitMs] {
    logger_->log("RAPIIncoming: the incoming thread did not end within " + QByteArray::number(waitMs) +
                     " ms (an incoming call was not finished); its connections are closed",
                 1);
    // Called directly from the stopping thread, since a call queued to the blocked incoming thread
    // would not be run.
    incoming_->abortConnections();
  });
}
