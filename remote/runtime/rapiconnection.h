#pragma once
#include <QHostAddress>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "rapistream.h"

class CallLink;
class CallbackIdTable;
class QTcpSocket;
class RAPIIncomingThread;
class RAPIOutgoing;
class RapiLogger;

// What both sides of a connection ask about the protocol versions this runtime speaks.
class RAPIServerVersionInfo {
 public:
  virtual ~RAPIServerVersionInfo() = default;
  // Version 1 text, 2 buffered binary, 3 unbuffered binary; above 4 counts as 3; 0 and 4 give none.
  virtual std::shared_ptr<RAPIProtocol> createProtocol(quint16 version, QTcpSocket* socket, bool connectReadyRead) = 0;
  // Protocol 3 for the calls a client makes over `link`.
  virtual std::shared_ptr<RAPIProtocol> createCallProtocol(std::shared_ptr<CallLink> link) = 0;
  virtual void fillServerVersion(int& v1, int& v2, int& v3, int& v4) = 0;
  virtual quint16 minimumProtocolVersion() = 0;
  virtual quint16 maximumProtocolVersion() = 0;
  virtual bool acceptsClientWithoutHandshake() = 0;
};

// One instrument over two TCP connections. Client role (the client libraries): the outgoing side
// connects to the instrument, runs the "$RAPIHS$" handshake that fixes the protocol version and
// carries the library's calls; the incoming side listens on the incoming port (any local address)
// for the calls that the instrument makes into the client, and accepts them only from the
// instrument's address. Server role: the incoming side runs the server's half of the handshake and
// the outgoing side connects back to the peer.
class RAPIConnection : public QObject, public RAPIServerVersionInfo {
  Q_OBJECT
 public:
  // A client-role connection; with start it is connected at once and *result holds 0 or the
  // set-up's failure (-14: no connection or a failed handshake). The protocol version argument is not
  // used: the handshake decides the version.
  static RAPIConnection* create(const QHostAddress& address, int incomingPort, int outgoingPort, int protocolVersion,
                                RapiLogger* logger, bool start, int* result);

  RAPIConnection(const QHostAddress& address, quint16 incomingPort, quint16 outgoingPort, RapiLogger* logger,
                 bool server);
  ~RAPIConnection() override;

  // The outgoing side's protocol: throws the code -23 until the handshake has produced one;
  // empty for a connection without an outgoing side.
  std::shared_ptr<RAPIProtocol> protocol() const;
  // The same, empty without throwing.
  std::shared_ptr<RAPIProtocol> protocolIfAny() const;
  // True when the outgoing connection has gone since the handshake: its calls can only fail.
  bool outgoingLost() const;
  // The handler for calls from the instrument, given to every incoming connection now and later.
  void setCallHandler(std::shared_ptr<IncomingCallHandler> handler);
  void setIncomingCallHandler(std::shared_ptr<IncomingCallHandler> handler) { setCallHandler(std::move(handler)); }
  // Starts the incoming thread and waits until it listens (or failed to).
  void startIncoming();
  // The port the incoming side listens on (0 when it could not listen).
  quint16 listeningPort() const;
  // The incoming connections whose sockets are still held (closed ones are freed).
  int heldIncomingConnections() const;
  bool isServer() const { return server_; }
  CallbackIdTable* callbackIdTable() const { return callbackIds_.get(); }

  // Counts a call in flight until the returned token is released; -23 once the connection is closing.
  std::shared_ptr<void> enterCall();
  // The same count without a token: false (nothing counted) once the connection is closing; every
  // true is matched by one leaveCall, which may let closeAndWaitForCalls return and the connection go.
  bool tryEnterCall();
  void leaveCall();
  // Refuses new calls, closes the outgoing link (a call in flight ends with its error code at its next
  // exchange) and waits until every call in flight has released its token.
  void closeAndWaitForCalls();

  std::shared_ptr<RAPIProtocol> createProtocol(quint16 version, QTcpSocket* socket, bool connectReadyRead) override;
  std::shared_ptr<RAPIProtocol> createCallProtocol(std::shared_ptr<CallLink> link) override;
  void fillServerVersion(int& v1, int& v2, int& v3, int& v4) override;
  quint16 minimumProtocolVersion() override { return 1; }
  quint16 maximumProtocolVersion() override { return 3; }
  bool acceptsClientWithoutHandshake() override { return false; }

 public slots:
  long startConnection();
  void terminateConnection();

 private:
  void logProtocolCreation(quint16 version);

  RapiLogger* logger_;
  quint16 incomingPort_;
  quint16 outgoingPort_;
  bool server_;
  QHostAddress address_;
  std::unique_ptr<RAPIIncomingThread> incomingThread_;
  std::unique_ptr<RAPIOutgoing> outgoing_;
  std::unique_ptr<CallbackIdTable> callbackIds_;
  // The calls in flight, plus kClosing once the connection refuses new ones. A call comes and goes
  // with one atomic step each; callsMutex_ is taken only while the connection is closing.
  static constexpr int kClosing = 1 << 30;
  std::atomic<int> callState_{0};
  std::mutex callsMutex_;
  std::condition_variable callsEnded_;
};
