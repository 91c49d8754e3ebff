#include "socketrenewal.h"

#include <QTcpSocket>

#include "rapireconnector.h"
#include "rapistream.h"
#include "socketio.h"

void SocketRenewal::giveUp(long code) {
  if (socket_->state() == QAbstractSocket::ConnectedState) {
    socket_->abort();
    abandoned_.store(true, std::memory_order_release);
    logReplyGivenUp(logger_);
  }
  throwRapiCode(code);
}

void SocketRenewal::renewIfAbandoned(quint16 version) {
  if (!abandoned()) return;
  if (reconnector_ == nullptr || !reconnector_->reconnectSocket(version)) socket_->abort();
  abandoned_.store(false, std::memory_order_release);
}
