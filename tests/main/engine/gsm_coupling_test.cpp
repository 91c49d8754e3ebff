// The GSM coupler operations through the coupling host: position finders and reference coupling.
#include <gtest/gtest.h>

#include <map>

#include "coupling_host.h"

namespace couplinghost {
namespace {

class GsmCoupling : public CouplingHost {
 protected:
  GsmCoupling() {
    if (common == nullptr) return;
    common->EGsm900LowChannel = 1, common->EGsm900MidChannel = 62, common->EGsm900HighChannel = 124;
    common->EGsm900BcchChannel = 20;
    common->Gsm1800LowChannel = 512, common->Gsm1800MidChannel = 698, common->Gsm1800HighChannel = 885;
    common->Gsm1800BcchChannel = 700;
    set.setAnswer(":CALL:MSINFo:RXLevel?", "45");
    set.setAnswer(":CALL:MSINFo:RXQual?", "0");
  }
  // The TX and RX loss lines among the result lines.
  vs lossLines() const {
    vs lines;
    for (const std::string& line : eventsOf("RESULT"))
      if (line.rfind("TX,", 0) == 0 || line.rfind("RX,", 0) == 0) lines.push_back(line);
    return lines;
  }
  // The phone's TX power on each traffic channel it is put on (the test set measures it there).
  void txPowerByChannel(std::map<std::string, std::string> powers) {
    set.setObserver([this, powers](const std::string& line) {
      const std::string head = ":CONF:GSM:ASSALL ";
      if (line.rfind(head, 0) != 0) return;
      const auto it = powers.find(line.substr(head.size(), line.find(',') - head.size()));
      if (it != powers.end()) set.setAnswer(":MEAS:RFTX:POWER?", it->second);
    });
  }
};

TEST_F(GsmCoupling, Measure900GivesLossesPerChannelAndTheEgsmKeysFromTheLowestChannel) {
  // LOW 1000 lies below channel 1 in frequency: it is measured first and gives the E-GSM keys.
  common->EGsm900LowChannel = 1000;
  txPowerByChannel({{"1000", "31.25"}, {"62", "33.5"}, {"124", "34.76"}});
  prepare("GSM900");
  std::string imei = "old";
  gsm->CPL_GSM_meas900(imei);

  EXPECT_EQ(imei, "\"354321987654320\"");
  EXPECT_EQ(common->couplingText, "RXE900=5.0,5.0,5.0\nTXE900=1.7,1.7,1.7\nRX900=5.0,5.0,5.0\nTX900=1.7,0.0,-1.7\n");
  EXPECT_EQ(lossLines(),
            (vs{"TX,,,1.7,dB", "RX,,,5.0,dB", "TX,,,0.0,dB", "RX,,,5.0,dB", "TX,,,-1.7,dB", "RX,,,5.0,dB"}));
  EXPECT_EQ(eventsOf("CONTINUE"), vs{"Please ensure the Shield Box is closed\n"});
  EXPECT_TRUE(
      sentInOrder({":CONF:COUP:STAT OFF", ":CALL:GSM:BSOriginate", ":CALL:MSINFO:IMEI?", ":CONF:GSM:ASSALL 1000,5",
                   ":MEAS:ARR:RFTX:POWER? 5", ":MEAS:RFTX:POWER? ", ":CALL:MSINFO:RXLevel?;RXQual?",
                   ":CONF:GSM:ASSALL 62,5", ":CONF:GSM:ASSALL 124,5", ":CALL:GSM:BSR"}));
  EXPECT_EQ(set.commands().back(), ":CONFIGURE:CSYStem NONe");
  EXPECT_FALSE(common->stopFlag);
}

}  // namespace
}  // namespace couplinghost
