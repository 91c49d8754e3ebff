#pragma once
#include <QtGlobal>
#include <memory>

class CallLink;

// How the protocol of a client's outgoing connection connects to the same server again after a call
// gave up waiting for its reply. That reply may still come, and nothing on the wire tells it from the
// reply of a later call, so the connection it would come on is given up and the next call goes out on
// a new one: connected to the same address and port, with the handshake again, in the same protocol
// version. Used by the holder of the protocol's call lock; a connection that is closing (or was
// terminated) is not made again.
class RapiReconnector {
 public:
  virtual ~RapiReconnector() = default;
  // Protocol 3: a new call link; null when none came about.
  virtual std::shared_ptr<CallLink> reconnectLink() = 0;
  // Protocols 1 and 2, on the socket's thread: the outgoing socket connected again and its handshake
  // run, agreeing on `version`; false (the socket left unconnected) when that did not come about.
  virtual bool reconnectSocket(quint16 version) = 0;
};
