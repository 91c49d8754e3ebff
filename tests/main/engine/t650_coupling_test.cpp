// The coupling-factor wizard's operations on a T650 station: the T650 plug-in loaded through ModHub,
// the simulated T650 on a pseudo-terminal behind the serial line, the coupling host answering the
// technician's boxes. The coupler position finders and the GSM coupling-loss measurement.
#include <gtest/gtest.h>

#include "coupling_host.h"

namespace couplinghost {
namespace {

class T650CouplingHost : public CouplingHost {
 protected:
  T650CouplingHost() : CouplingHost({MT650_PLUGIN}, "T650", "T650", "USB/RS232") {}
  void useGsm900Channels() {
    common->EGsm900LowChannel = 975, common->EGsm900MidChannel = 62, common->EGsm900HighChannel = 124;
    common->EGsm900BcchChannel = 20;
  }
  // The traffic channels the test set was given, in order.
  vs trafficChannels() const {
    vs channels;
    const std::string head = "CONF:GSM:BS:TCH:ARFC ";
    for (const std::string& line : set.commands())
      if (line.rfind(head, 0) == 0) channels.push_back(line.substr(head.size()));
    return channels;
  }
};

// The 900 member: the call at its level, the extended-band channel first, TX against 33 dBm and RX
// against 110 dB at -60 dBm, the values for both 900 record keys.
TEST_F(T650CouplingHost, TheGsm900CouplingLossIsMeasuredOnTheSerialLine) {
  useGsm900Channels();
  set.setState("STAT:OPER:SIGN", "64");
  set.setAnswer(":MEAS:RFTR:POWER?", "15.25");
  set.setState("CALL:MSINFO:RXLevel", "29");
  prepare("GSM900");
  std::string imei;
  gsm->CPL_GSM_meas900(imei);
  EXPECT_EQ(imei, "-354321987654320");
  // The call is set up on the first channel, then each is measured.
  EXPECT_EQ(trafficChannels(), (vs{"975", "975", "62", "124"}));
  EXPECT_EQ(common->couplingText,
            "RXE900=21.0,21.0,21.0\nTXE900=17.7,17.7,17.7\nRX900=21.0,21.0,21.0\nTX900=17.7,17.7,17.7\n");
  EXPECT_TRUE(sentInOrder({"SYST:SETT:PATT:LEV 0.0,0.0", "CONF:GSM:BS:TCH:ARFC 975", "CONF:GSM:BS:TCH:ARFC 124"}));
  vs lossLines;
  for (const std::string& line : eventsOf("RESULT"))
    if (line.rfind("TX,", 0) == 0 || line.rfind("RX,", 0) == 0) lossLines.push_back(line);
  EXPECT_EQ(lossLines,
            (vs{"TX,,,17.7,dB", "RX,,,21.0,dB", "TX,,,17.7,dB", "RX,,,21.0,dB", "TX,,,17.7,dB", "RX,,,21.0,dB"}));
  EXPECT_FALSE(common->stopFlag);
}

// The finder on the 900 band: the technician moves the phone through the five positions when asked;
// the phone's power there gives the scores 40.7, 41.2, 39.9, 40.3 and 38.0 (RX 20 on every channel),
// and the best one by the truncating rule is the fifth.
TEST_F(T650CouplingHost, ThePositionFinderNamesTheBestPosition) {
  useGsm900Channels();
  set.setState("STAT:OPER:SIGN", "64");
  set.setState("CALL:MSINFO:RXLevel", "20");
  const vs powers = {"22.3", "21.8", "23.1", "22.7", "25"};
  size_t asked = 0;
  onContinueBox = [&](const std::string& text) {
    if (text.rfind("Position \n", 0) == 0 && asked < powers.size()) set.setAnswer(":MEAS:RFTR:POWER?", powers[asked++]);
  };
  prepare("GSM900");
  EXPECT_TRUE(gsm->CPL_GSM_positionFinder("GSM900"));
  EXPECT_EQ(asked, 5u);
  EXPECT_EQ(common->couplingText, "POSITION=5\n");
  const std::string log = programFile("PosLog.Log");
  EXPECT_NE(log.find("All positions\t900\t1800\t1900\t850\tSum\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Overall best position is 5\r\n"), std::string::npos) << log;
}

// The X finder at position 3: the technician declines every X position offered, so the first one
// stands and no power is read.
TEST_F(T650CouplingHost, TheXFinderKeepsTheFirstXPositionWhenEveryOneIsDeclined) {
  useGsm900Channels();
  set.setState("STAT:OPER:SIGN", "64");
  decisions = {2, 2, 2, 2, 2};
  prepare("GSM900,CouplerXY");
  EXPECT_TRUE(gsm->CPL_GSM_positionFinderXY(3));
  EXPECT_EQ(common->couplingText, "POSITION=3A\n");
  EXPECT_EQ(eventsOf("DECISION").size(), 5u);
  EXPECT_EQ(sentCount(":MEAS:RFTR:POWER?"), 0u);
}

}  // namespace
}  // namespace couplinghost
