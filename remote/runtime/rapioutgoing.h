#pragma once
#include <QHostAddress>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

#include "eventloopthread.h"
#include "rapireconnector.h"
#include "rapistream.h"

class CallLink;
class QTcpSocket;
class RAPIServerVersionInfo;
class RapiLogger;

// The outgoing side of a connection: its socket and the handshake. Afterwards the calls of protocol 3
// run on the calling threads over a call link that has taken the connection over; those of the older
// protocols run on the socket's own thread. In the client role it connects to the server again when
// a call has given up waiting for its reply, until the connection is closed here. On the window's
// thread of a program that installed the one wait's pump (platform/waits/onewait.h) the connect and
// the handshake wait through the one wait: the window is pumped and a Stop ends them as failed.
class RAPIOutgoing : public QObject, public RapiReconnector {
  Q_OBJECT
 public:
  RAPIOutgoing(RAPIServerVersionInfo* versionInfo, quint16 outgoingPort, RapiLogger* logger);
  ~RAPIOutgoing() override;

  void setAddress(const QHostAddress& address);
  // The protocol the handshake produced; -23 when there is none.
  std::shared_ptr<RAPIProtocol> protocol() const;
  std::shared_ptr<RAPIProtocol> protocolIfAny() const;
  // Closes the connection for good; what uses it next fails with -23.
  void closeConnection();
  // Drops the connection at once (no waiting for pending writes); what uses it next fails with -23.
  void abortConnection();
  // True when the handshake produced a protocol and its connection has gone since (the peer closed or
  // reset it, or it was closed here) and is not to be made again: no call can go out on it any more.
  bool connectionLost() const;

  std::shared_ptr<CallLink> reconnectLink() override;
  bool reconnectSocket(quint16 version) override;

  // The bytes of the handshake: written whole, and read exactly, waiting up to waitMs for them.
  struct HandshakeWire {
    std::function<bool(const char* data, qint64 size)> write;
    std::function<bool(char* data, qint64 size, int waitMs)> read;
  };

 signals:
  void versionSelected(quint16 version);

 public slots:
  // Server role: connects back to the peer and speaks the agreed version; no handshake.
  long beginConnection(const QString& address, quint16 version);
  // Client role: connects, runs the handshake, moves the socket to its thread. 0 or -14.
  long beginConnection();

 private:
  // Connects `socket` to the address and port; false, with the failure logged, after the wait.
  bool connectSocket(QTcpSocket& socket);
  // On the window's thread: connects a bare descriptor and shakes hands on it through the one wait
  // (the window pumped, a Stop ends it); the socket object would have the window's events take the
  // bytes the wait is for. The descriptor, or -1 with the failure logged.
  int connectHere(quint16* chosen);
  bool clientHandshake(const HandshakeWire& wire, quint16* chosen);
  // Connects and shakes hands again, logging how that went; true when the server speaks `version`.
  bool connectAgain(const std::function<bool(quint16*)>& connectAndShakeHands, quint16 version);
  // Marks the connection closed for good, so that it is not made again; returns the current link.
  std::shared_ptr<CallLink> closeForGood();
  std::shared_ptr<CallLink> linkIfAny() const;

  RapiLogger* logger_;
  QTcpSocket* socket_;
  mutable std::mutex protocolMutex_;
  std::shared_ptr<RAPIProtocol> protocol_;
  std::shared_ptr<CallLink> link_;  // set with protocol_ when the calls run on the calling threads
  bool closed_ = false;             // closed here: not to be connected again (under protocolMutex_)
  RAPIServerVersionInfo* versionInfo_;
  QHostAddress address_;
  quint16 outgoingPort_;
  EventLoopThread socketThread_{"RAPIOutgoing socket"};
};
