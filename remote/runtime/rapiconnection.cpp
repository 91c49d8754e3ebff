/*
 * Joins the two links of one connection: an incoming server with its own thread, and an outgoing
 * link whose protocol carries the calls. Queued signals tie the two together, in a direction that
 * depends on the client or server role. callState_ holds the number of calls in flight and a
 * closing bit in one atomic value; closing sets the bit, aborts the outgoing link and waits until
 * only the bit is left. The protocol objects are made here too, chosen by version number.
 */
#include "rapiconnection.h"

#include <QMetaObject>

#include "binaryprotocol.h"
#include "callbackidtable.h"
#include "rapiincoming.h"
#include "rapilogger.h"
#include "rapioutgoing.h"
#include "stringprotocol.h"
#include "unbufferedprotocol.h"

// The caller owns the returned object, which comes back even when the start failed. The outcome is
// reported only through *result, which stays untouched when start is false.
RAPIConnection* RAPIConnection::create(const QHostAddress& address, int incomingPort, int outgoingPort,
                                       int /*protocolVersion*/, RapiLogger* logger, bool start, int* result) {
  auto* connection = new RAPIConnection(address, static_cast<quint16>(incomingPort), static_cast<quint16>(outgoingPort),
                                        logger, false);
  if (start) {
    long outcome = connection->startConnection();
    if (result != nullptr) *result = static_cast<int>(outcome);
  }
  return connection;
}

RAPIConnection::RAPIConnection(const QHostAddress& address, quint16 incomingPort, quint16 outgoingPort,
                               RapiLogger* logger, bool server)
    : logger_(logger), incomingPort_(incomingPort), outgoingPort_(outgoingPort), server_(server), address_(address) {
  logger_->log("RAPIConnection::commonConstruction Started -> nIncomingPort = " + QByteArray::number(incomingPort) +
                   ", nOutgoingPort = " + QByteArray::number(outgoingPort) +
                   ", bServer = " + (server ? "true" : "false"),
               1);
  incomingThread_ = std::make_unique<RAPIIncomingThread>(QHostAddress(QHostAddress::Any), incomingPort, this, logger,
                                                         server, address);
  outgoing_ = std::make_unique<RAPIOutgoing>(this, outgoingPort, logger);
  RAPIIncoming* incoming = incomingThread_->incoming();
  // A server learns its peer's address from the incoming side, whose signal then starts the
  // outgoing link. A client knows the address already and passes the version selected on the
  // outgoing link to the incoming side. Queued delivery runs each slot from the receiver's event
  // loop.
  if (server) {
    callbackIds_ = std::make_unique<CallbackIdTable>();
    connect(incoming, &RAPIIncoming::beginConnection, outgoing_.get(),
            qOverload<const QString&, quint16>(&RAPIOutgoing::beginConnection), Qt::QueuedConnection);
  } else {
    outgoing_->setAddress(address);
    connect(outgoing_.get(), &RAPIOutgoing::versionSelected, incoming, &RAPIIncoming::forceProtocolVersion,
            Qt::QueuedConnection);
  }
  logger_->log("RAPIConnection::commonConstruction finished", 1);
}

RAPIConnection::~RAPIConnection() {
  // The incoming side was given a pointer to this connection, so it is stopped and destroyed while
  // outgoing_ and callbackIds_ still exist.
  incomingThread_->incoming()->endServer();
  incomingThread_->stop();
  incomingThread_.reset();
  outgoing_->closeConnection();
  outgoing_.reset();
  callbackIds_.reset();
}

std::shared_ptr<RAPIProtocol> RAPIConnection::protocol() const {
  return outgoing_ ? outgoing_->protocol() : std::shared_ptr<RAPIProtocol>();
}

std::shared_ptr<RAPIProtocol> RAPIConnection::protocolIfAny() const {
  return outgoing_ ? outgoing_->protocolIfAny() : std::shared_ptr<RAPIProtocol>();
}

bool RAPIConnection::outgoingLost() const { return outgoing_ && outgoing_->connectionLost(); }

void RAPIConnection::setCallHandler(std::shared_ptr<IncomingCallHandler> handler) {
  incomingThread_->incoming()->setCallHandler(std::move(handler));
}

void RAPIConnection::startIncoming() { incomingThread_->startServer(); }

quint16 RAPIConnection::listeningPort() const { return incomingThread_->incoming()->listeningPort(); }

int RAPIConnection::heldIncomingConnections() const { return incomingThread_->incoming()->heldConnections(); }

long RAPIConnection::startConnection() {
  // Listening is started first because a peer in the server role answers a connection by opening
  // one of its own.
  startIncoming();
  return outgoing_->beginConnection();
}

bool RAPIConnection::tryEnterCall() {
  // Adding first and then looking at the old value leaves no gap between check and count in which
  // closing could begin unseen. A refused call has still raised the count for a moment, so it must
  // take it back through leaveCall.
  if ((callState_.fetch_add(1, std::memory_order_acquire) & kClosing) == 0) return true;
  leaveCall();
  return false;
}

void RAPIConnection::leaveCall() {
  int state = callState_.load(std::memory_order_relaxed);
  // A plain subtraction could land just after the closing bit was set. The exchange succeeds only
  // if the state is unchanged, as from 2 to 1; a failed one reloads the state, so a new closing
  // bit ends the loop.
  while ((state & kClosing) == 0) {
    if (callState_.compare_exchange_weak(state, state - 1, std::memory_order_release, std::memory_order_relaxed))
      return;
  }
  // Closing: the count drops under the mutex the closer waits with, so the closer cannot see the last
  // call end (and destroy the connection) before this call is done with the connection.
  std::lock_guard<std::mutex> lock(callsMutex_);
  // fetch_sub returns the old value: kClosing | 1 means this was the last call, while kClosing | 2
  // leaves one more to wait for.
  if (callState_.fetch_sub(1, std::memory_order_acq_rel) == (kClosing | 1)) callsEnded_.notify_all();
}

std::shared_ptr<void> RAPIConnection::enterCall() {
  if (!tryEnterCall()) throwRapiCode(-23);
  // The token does not own the connection. The destructor does not wait for calls, so
  // closeAndWaitForCalls must have returned before the connection is destroyed.
  return std::shared_ptr<void>(nullptr, [this](void*) { leaveCall(); });
}

void RAPIConnection::closeAndWaitForCalls() {
  // The order matters: the bit turns new calls away, then the abort breaks the link under those in
  // flight, and only then is their end awaited. With no calls the wait returns at once. No method
  // here clears the bit, so the connection takes no calls afterwards.
  callState_.fetch_or(kClosing, std::memory_order_acq_rel);
  outgoing_->abortConnection();
  std::unique_lock<std::mutex> lock(callsMutex_);
  callsEnded_.wait(lock, [this] { return callState_.load(std::memory_order_acquire) == kClosing; });
}

// This closes the link without setting the closing bit or waiting for calls. Only a server has
// callback ids to clear.
void RAPIConnection::terminateConnection() {
  outgoing_->closeConnection();
  if (callbackIds_) callbackIds_->clear();
}

void RAPIConnection::logProtocolCreation(quint16 version) {
  if (!logger_->writes(1)) return;
  logger_->log("Starting RAPIConnection::createProtocol -> bIsServer = " + QByteArray::number(server_ ? 1 : 0) +
                   ", version = " + QByteArray::number(version),
               1);
}

std::shared_ptr<RAPIProtocol> RAPIConnection::createCallProtocol(std::shared_ptr<CallLink> link) {
  logProtocolCreation(3);
  return std::make_shared<UnBufferedBinaryRAPIProtocol>(std::move(link), logger_);
}

std::shared_ptr<RAPIProtocol> RAPIConnection::createProtocol(quint16 version, QTcpSocket* socket,
                                                             bool connectReadyRead) {
  logProtocolCreation(version);
  // Version 7 is treated as 3, although the log entry above shows 7. Versions 0 and 4 match no
  // case and give null, which callers must expect.
  if (version > 4) version = 3;
  switch (version) {
    case 1:
      return std::make_shared<StringRAPIProtocol>(socket, connectReadyRead, logger_);
    case 2:
      return std::make_shared<BinaryRAPIProtocol>(socket, connectReadyRead, logger_);
    case 3:
      return std::make_shared<UnBufferedBinaryRAPIProtocol>(socket, connectReadyRead, logger_);
    default:
      return nullptr;
  }
}

void RAPIConnection::fillServerVersion(int& v1, int& v2, int& v3, int& v4) { v1 = v2 = v3 = v4 = -1; }
