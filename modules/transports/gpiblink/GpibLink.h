#pragma once
#include "common/TransportBase.h"

// The transport "GPIB": SCPI to a GPIB device through the GPIB driver library (parameters
// GPIB_ADDR, GPIB_TERM).
class GpibLink : public TransportBase {
 public:
  GpibLink();

  int connect_() override;
  int disconnect() override;
  void sendSCPICmd(std::string command, bool readReply) override;
  std::string sendSCPIAsk(std::string command) override;
  std::string receiveMessage() override;
  void SetTimeOut(int count) override;

 private:
  int sendMessage(std::string command);

  int device = -1;
  int terminator = 3;  // 0 LF, 1 CR, 2 CR LF, anything else: none
};
