#pragma once
#include <cstdint>

#include "common/TransportBase.h"
#include "platform/serial/serial.h"

// The transport "USB/RS232": SCPI over a serial port (parameters COM_PORT, BAUDRATE, HANDSHAKE).
class UsbLink : public TransportBase {
 public:
  UsbLink();

  int connect_() override;
  int disconnect() override;
  void sendSCPICmd(std::string command, bool readReply) override;
  std::string sendSCPIAsk(std::string command) override;
  std::string receiveMessage() override;
  void SetTimeOut(int count) override;

 private:
  int sendMessage(std::string command);
  // Writes one line (what came unasked dropped first), with nothing owed settled before it.
  int writeLine(const std::string& command);
  void disconnectAfterFailure();
  // Drops the answer the line still owes (see TransportBase::noteOwedAnswer); false when a Stop
  // (a Cancel, the close) ended the drain, which leaves it owed.
  bool settleOwedAnswer();
  // The time a read of the port that brings nothing lasts (its total time-out).
  int readTotalMs() const;

  platform::serial::PortHandle portHandle = platform::serial::kInvalidPort;
  int handshake = 0;
  int baudRate = 0;
  int comPort = 0;
  int emptyReadLimit = 0;
  std::string outgoing;  // the command with its line end; its room is kept from one command to the next
  // The last read ended because its wait ended, not because the device failed: the port stays open.
  bool readEndedByWait = false;
};
