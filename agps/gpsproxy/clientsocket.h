#pragma once
// The data pipe's TCP client: a connect with the system's time-out (ended by a cancel of the call
// under way), then non-blocking reads of whatever has arrived.
#include <cstdint>
#include <string>

namespace gpsproxy {

class ServerState;

class ClientSocket {
 public:
  explicit ClientSocket(ServerState& server) : server_(server) {}
  bool StartWinsock();
  void EndWinsock() { started_ = false; }
  // The connected socket (also stored as the server's data-pipe socket), or -1. The socket is
  // always left non-blocking; isBlocking is accepted and not used.
  int32_t ConnectSock(const std::string& host, int32_t port, std::string* retIpPort = nullptr,
                      const bool* isBlocking = nullptr);
  // Bytes sent, -1 on a socket error, 0 when there was nothing to send.
  int32_t SendDataToBuffer(int32_t socket, const std::string& bytes);
  // Everything that has arrived, without waiting, up to a megabyte; closed tells whether the peer
  // has closed.
  std::string ReadDataToBuffer(int32_t socket, bool* closed = nullptr);
  static int32_t GetHostByNameAlias(const std::string& host);
  static std::string getascip(uint32_t address);
  static int32_t SetSockLinger(int32_t socket, int16_t onOff, int16_t seconds);
  // Switch the stored data-pipe socket to blocking or non-blocking mode; no flow of the proxy
  // calls them. Without a data-pipe socket they raise.
  void MakeSocketBlocking();
  void MakeSocketNonBlocking();
  void ShutdownSocket();

 private:
  void setBlocking(bool blocking, const char* member);
  ServerState& server_;
  bool started_ = false;
};

}  // namespace gpsproxy
