#pragma once
#include <QtGlobal>
#include <atomic>

class QTcpSocket;
class RapiLogger;
class RapiReconnector;

// The outgoing socket of a protocol 1 or 2 connection once a call has given up waiting for its
// reply: the socket is cut off at once, so the late reply finds no one, and before the next exchange
// it is connected again through the connection's reconnector. The operations run on the socket's
// thread by the holder of the protocol's exchange lock; abandoned() may be asked from any thread.
class SocketRenewal {
 public:
  SocketRenewal(QTcpSocket* socket, RapiLogger* logger) : socket_(socket), logger_(logger) {}

  // Null: the socket is never connected again (the server role, or a connection going away).
  void setReconnector(RapiReconnector* reconnector) { reconnector_ = reconnector; }
  // The exchange gives up on its reply with `code`: a socket still connected is aborted and marked
  // for a new connection. Throws the code.
  [[noreturn]] void giveUp(long code);
  // Before an exchange: an abandoned socket is connected again in `version`, or stays unconnected.
  void renewIfAbandoned(quint16 version);
  // Abandoned and not connected again yet: the connection is not lost.
  bool abandoned() const { return abandoned_.load(std::memory_order_acquire); }

 private:
  QTcpSocket* socket_;
  RapiLogger* logger_;
  RapiReconnector* reconnector_ = nullptr;
  std::atomic<bool> abandoned_{false};
};
