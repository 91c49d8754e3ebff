#pragma once
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <map>
#include <atomic>
#include <memory>
#include <mutex>

#include "eventloopthread.h"
#include "rapistream.h"

class QTcpServer;
class QTcpSocket;
class RAPIServerVersionInfo;
class RapiLogger;

// The listening side of a connection; lives on the incoming thread together with its server, the
// sockets it accepts and their protocols.
class RAPIIncoming : public QObject {
  Q_OBJECT
 public:
  // instrument: in the client role, the only address whose connections are accepted.
  RAPIIncoming(const QHostAddress& listenAddress, quint16 incomingPort, RAPIServerVersionInfo* versionInfo,
               RapiLogger* logger, bool server, const QHostAddress& instrument);
  ~RAPIIncoming() override;

  void setCallHandler(std::shared_ptr<IncomingCallHandler> handler);
  // On the incoming thread: listen with at most one pending connection; false when that failed.
  virtual bool listen();
  // On the incoming thread when its loop has ended: closes the server and drops its connections.
  void shutDown();
  quint16 listeningPort() const { return listeningPort_; }
  // The accepted connections whose sockets are still held; a connection that closes frees its socket.
  int heldConnections() const { return heldConnections_; }
  quint16 forcedProtocolVersion() const { return forcedVersion_; }
  // From any thread: shuts every accepted connection down, which ends a wait of the incoming thread
  // on one of them (the rest of a call the instrument never finishes sending).
  void abortConnections();

 signals:
  void versionSelected(quint16 version);
  void closeServerConnection();
  void beginConnection(const QString& address, quint16 version);

 public slots:
  void endServer();
  void close();
  void closeServer();
  void connectionStarted();
  void forceProtocolVersion(quint16 version);

 private:
  // The server's half of the handshake on an accepted socket; the agreed version in *version.
  bool serverHandshake(QTcpSocket* socket, quint16* version);
  // Frees the socket of a closed connection, and the protocol with it when it is the latest one.
  void dropConnection(QTcpSocket* socket);

  CallHandlerSlot handler_;
  std::atomic<quint16> forcedVersion_{0xFFFF};
  QTcpServer* server_;
  RAPIServerVersionInfo* versionInfo_;
  QHostAddress listenAddress_;
  quint16 incomingPort_;
  bool serverRole_;
  QHostAddress instrument_;
  std::shared_ptr<RAPIProtocol> protocol_;
  QTcpSocket* protocolSocket_ = nullptr;
  std::atomic<int> heldConnections_{0};
  // A second descriptor of each accepted connection, for abortConnections: it stays valid (and its
  // number unused by anything else) until its socket object is gone.
  std::mutex abortMutex_;
  std::map<QTcpSocket*, int> abortHandles_;
  RapiLogger* logger_;
  std::atomic<quint16> listeningPort_{0};
  QSet<QString> refusedPeers_;
};

// The incoming thread: owns its RAPIIncoming (created here and moved to the thread when it starts)
// and runs its event loop; the server is closed when the loop ends.
class RAPIIncomingThread {
 public:
  RAPIIncomingThread(const QHostAddress& listenAddress, quint16 incomingPort, RAPIServerVersionInfo* versionInfo,
                     RapiLogger* logger, bool server, const QHostAddress& instrument);
  ~RAPIIncomingThread();
  RAPIIncomingThread(const RAPIIncomingThread&) = delete;
  RAPIIncomingThread& operator=(const RAPIIncomingThread&) = delete;

  RAPIIncoming* incoming() const { return incoming_; }
  // Starts the thread and returns once it listens (or failed to).
  void startServer();
  // Ends the loop, closes the server and joins the thread. A thread that has not ended within
  // kStopWaitMs is waiting on an incoming call that does not come to an end: its connections are
  // shut down (and that is logged), which ends the wait, and then it is joined.
  void stop();
  // 2 s: an incoming call is answered in milliseconds, and a handler the library runs for one gets
  // that long to finish before its connection is cut. Scaled by the test seam.
  static constexpr int kStopWaitMs = 2000;

 private:
  RAPIIncoming* incoming_;
  RapiLogger* logger_;
  EventLoopThread thread_{"RAPIIncoming"};
};
