#pragma once
#include <QHostAddress>
#include <QObject>
#include <memory>
#include <mutex>

#include "eventloopthread.h"
#include "rapistream.h"

class CallLink;
class QTcpSocket;
class RAPIServerVersionInfo;
class RapiLogger;

// The outgoing side of a connection: its socket and the handshake. Afterwards the calls of protocol 3
// run on the calling threads over a call link that has taken the connection over; those of the older
// protocols run on the socket's own thread.
class RAPIOutgoing : public QObject {
  Q_OBJECT
 public:
  RAPIOutgoing(RAPIServerVersionInfo* versionInfo, quint16 outgoingPort, RapiLogger* logger);
  ~RAPIOutgoing() override;

  void setAddress(const QHostAddress& address);
  // The protocol the handshake produced; -23 when there is none.
  std::shared_ptr<RAPIProtocol> protocol() const;
  std::shared_ptr<RAPIProtocol> protocolIfAny() const;
  void closeConnection();
  // Drops the connection at once (no waiting for pending writes); what uses it next fails with -23.
  void abortConnection();
  // True when the handshake produced a protocol and its connection has gone since (the peer closed or
  // reset it, or it was closed here): no call can go out on it any more.
  bool connectionLost() const;

 signals:
  void versionSelected(quint16 version);

 public slots:
  // Server role: connects back to the peer and speaks the agreed version; no handshake.
  long beginConnection(const QString& address, quint16 version);
  // Client role: connects, runs the handshake, moves the socket to its thread. 0 or -14.
  long beginConnection();

 private:
  bool clientHandshake(quint16* chosen);
  std::shared_ptr<CallLink> linkIfAny() const;

  RapiLogger* logger_;
  QTcpSocket* socket_;
  mutable std::mutex protocolMutex_;
  std::shared_ptr<RAPIProtocol> protocol_;
  std::shared_ptr<CallLink> link_;  // set with protocol_ when the calls run on the calling threads
  RAPIServerVersionInfo* versionInfo_;
  QHostAddress address_;
  quint16 outgoingPort_;
  EventLoopThread socketThread_{"RAPIOutgoing socket"};
};
