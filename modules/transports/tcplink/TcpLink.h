#pragma once
#include "common/TransportBase.h"
#include "platform/net/net.h"

// The transport "TCP": SCPI over one TCP connection (parameters TCP_IP_ADDR, TCP_PORT).
class TcpLink : public TransportBase {
 public:
  TcpLink();

  int connect_() override;
  int disconnect() override;
  void sendSCPICmd(std::string command, bool readReply) override;
  std::string sendSCPIAsk(std::string command) override;
  std::string receiveMessage() override;
  void SetTimeOut(int count) override;

 private:
  int sendMessage(std::string command);
  // One read attempt: true with the reply when one came.
  bool readAttempt(std::string& reply);
  [[noreturn]] void throwSocketError(int winsockError);

  platform::net::Socket socketHandle = platform::net::kInvalidSocket;
  std::string address;
  int port = 0;
  // The last reply ended at a CR that was the last byte received: an LF that follows belongs to it.
  bool dropLeadingLf = false;
};
