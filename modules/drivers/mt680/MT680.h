#pragma once
#include <bitset>
#include <string>

#include "DriverCore.h"

// The T680's profile: no technology, no transport, the four WiFi limit items.
const ProductProfile& t680Profile();

// The external device: scripts of prompts, waits, time stamps, IMEI comparisons and the main
// program's own accessory steps run without a test set. Instrument commands do nothing or refuse
// with a text naming external devices; nothing checks for a transport and nothing is ever sent.
class MT680 : public DriverCore {
 public:
  MT680();

  std::string identifyDevice() override;
  void disconnectTransport() override;
  void COMMON_getLocal(vs args) override;
  void COMMON_channel(std::string name) override;
  void COMMON_timeStamp(std::string eventName, vs& results) override;
  void InitProgram() override;
  void COMMON_ScpiCmd(std::string command) override;
  std::string COMMON_ScpiAsk(std::string command) override;
  void svReset() override;
  void svCheckOption() override;
  std::bitset<86> svGetMobileDbEntry(std::string imei) override;
  void COMMON_ChScan(std::string arg) override;
  int COMMON_ScanChannel(double channel) override;
  SYSTEMTIME COMMON_CalibrationAsk() override;

 private:
  // No bit is ever set: the external device looks no phone up.
  std::bitset<86> phonePropertyBits_;
};
