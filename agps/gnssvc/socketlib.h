#pragma once
// The simulator client's TCP transport: one connection, one send or one receive per call.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/com/com.h"
#include "platform/net/net.h"

namespace gnssvc {

class SocketLib {
 public:
  SocketLib();
  ~SocketLib();
  SocketLib(const SocketLib&) = delete;
  SocketLib& operator=(const SocketLib&) = delete;

  // A dotted address or a host name; an open socket is closed first. The connect waits up to the
  // system's time-out; a cancel of the calling thread's call ends it (platform/com/callcancel.h).
  com::HRESULT Connect(const std::string& host, uint16_t port);
  // One send call; fewer bytes than asked may be taken.
  com::HRESULT Send(const char* bytes, int length, int* sent);
  // One receive call, blocking; 0 bytes with S_OK once when the peer closed, E_FAIL afterwards.
  com::HRESULT Recv(char* buffer, int maximum, int* received);
  void Close();
  // Ends a receive pending on another thread without giving up the handle (Close does that).
  void Interrupt();
  bool connected() const { return connected_; }

 private:
  void drop();
  std::atomic<platform::net::Socket> socket_{platform::net::kInvalidSocket};
  std::atomic<bool> connected_{false};
};

}  // namespace gnssvc
