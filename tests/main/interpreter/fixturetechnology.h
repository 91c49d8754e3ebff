#pragma once
// A CommonTechnology with no instrument behind it: only its shared run data is used.
#include "CommonTechnology.h"

class FixtureTechnology : public CommonTechnology {
 public:
  std::string identifyDevice() override { return {}; }
  void disconnectTransport() override {}
  void COMMON_audioOption(std::string, std::string, std::string, vs&) override {}
  void COMMON_bluetooth(vs&) override {}
  void COMMON_checkVersion(vs) override {}
  void COMMON_getLocal(vs) override {}
  void COMMON_continueStopWatch() override {}
  void COMMON_pauseStopWatch() override {}
  void COMMON_resetStopWatch() override {}
  void COMMON_limit(std::string) override {}
  void COMMON_channel(std::string) override {}
  void COMMON_couplingData(vs, vs&) override {}
  void COMMON_couplingLoss(std::string, vs&) override {}
  void COMMON_description(std::string) override {}
  void COMMON_fixText(std::string, vs&) override {}
  void COMMON_imeiRdcmp(vs&) override {}
  void COMMON_lap(vs, vs&) override {}
  void COMMON_message(std::string) override {}
  void COMMON_orderNr(vs, vs&) override {}
  void COMMON_userQuery(std::string, std::string, vs&) override {}
  void COMMON_pause() override {}
  void COMMON_powMeas(std::string, vs&) override {}
  void COMMON_powSupply(std::string) override {}
  void COMMON_powVolt(std::string) override {}
  void COMMON_pushResult(vs, vs&) override {}
  void COMMON_rem(std::string) override {}
  void COMMON_stop() override {}
  void COMMON_timeStamp(std::string, vs&) override {}
  void COMMON_wait(std::string) override {}
  void COMMON_BatteryTest(vs&) override {}
  void InitProgram() override {}
  void COMMON_ScpiCmd(std::string) override {}
  std::string COMMON_ScpiAsk(std::string) override { return {}; }
  void svReset() override {}
  void svCheckOption() override {}
  std::bitset<86> svGetMobileDbEntry(std::string) override { return {}; }
  void COMMON_ChScan(std::string) override {}
  int COMMON_ScanChannel(double) override { return {}; }
  void COMMON_ReadChannelLimits(std::string) override {}
  void COMMON_StoragePath(std::string) override {}
  SYSTEMTIME COMMON_CalibrationAsk() override { return {}; }
};
