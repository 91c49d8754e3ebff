// The T630's module operations through the coupling host: the T630 plug-in loaded through ModHub,
// the simulated T630 behind the TCP transport, the events recorded.
#include <gtest/gtest.h>

#include <algorithm>

#include "coupling_host.h"

namespace couplinghost {
namespace {

class T630Module : public CouplingHost {
 protected:
  T630Module() : CouplingHost({MT630_PLUGIN}, "T630", "T630") {
    if (common != nullptr) useFinderChannels();
  }
};

// The refused TD-SCDMA coupling operations only tell the operator, and need no transport.
TEST_F(T630Module, TdscdmaCouplingIsRefusedWithoutInstrumentTraffic) {
  ASSERT_NE(tdscdma, nullptr);
  EXPECT_EQ(cdma, nullptr);
  prepare("TDSCDMA34");
  ASSERT_TRUE(product->selectTransport("NULL"));
  std::string text = "unchanged";
  tdscdma->CPL_TDSCDMA_measTdscdma(text);
  EXPECT_EQ(text, "xT630");
  EXPECT_FALSE(tdscdma->CPL_TDSCDMA_positionFinder("TDSCDMA34"));
  vs results{"kept"};
  tdscdma->TDSCDMA_Sem("10055", results);
  EXPECT_EQ(results, vs{"kept"});
  EXPECT_EQ(events, (vs{"CONTINUE|TDSCDMA CPL_Wizard not supported with this Hardware",
                        "CONTINUE|TDSCDMA Position Finder not Supported with this Hardware\n"}));
  EXPECT_TRUE(set.commands().empty());
}

// The error check after a set-up: an operating-system fault gives the fatal result, the restart
// advice and the abort result, two failures and one "9-0,"; no reboot. During a coupling
// measurement only the fatal result and one failure.
TEST_F(T630Module, AFatalErrorIsReportedWithoutReboot) {
  for (const int coupling : {0, 1}) {
    SCOPED_TRACE(coupling);
    prepare("");
    common->autoCouplingActive = coupling;
    common->Sv_Pfc = 0;
    common->failureCodes.clear();
    common->stopFlag = false;
    set.pushError("-310,\"QNX: process fault\"");
    vs results;
    gsm->GSM_gsmType("900", results);
    vs expected{"RESULT|FATAL ERROR !!!,,,,,FAIL"};
    if (coupling == 0) expected.push_back("RESULT|System Error - Test Aborted,,,,,FAIL");
    EXPECT_EQ(eventsOf("RESULT").size(), expected.size() + 1);  // the network's caption first
    for (const std::string& e : expected) EXPECT_TRUE(sawEvent(e)) << e;
    EXPECT_TRUE(sawEvent("TESTOVER"));
    EXPECT_EQ(common->Sv_Pfc, coupling == 0 ? 2 : 1);
    EXPECT_EQ(common->failureCodes, "9-0,");
    EXPECT_TRUE(common->stopFlag);
    EXPECT_EQ(results.back(), "SYST_ERROR," + common->resultPrefix + ",,! FATAL ERROR !");
    EXPECT_EQ(sentCount("REBoot") + sentCount("REStart") + sentCount("DEVIce:SYSTem:STATus?"), 0u);
    EXPECT_EQ(sentCount("*RST;*OPC?"), coupling == 0 ? 1u : 0u);
  }
}

// The 850 reference coupling of a phone without GSM voice hands its WCDMA call over to GSM in the
// call (no time slot) on the LOW 850 channel, and the 850 channels are measured.
TEST_F(T630Module, The850ReferenceCouplingHandsOverToGsm850) {
  common->gsmVoiceCapable = 0;
  set.setAnswer(":STATus:OPERation:SIGNalling:GSM:CONDition?", "4");
  prepare("GSM850");
  std::string imei;
  gsm->CPL_GSM_meas850(imei);
  EXPECT_TRUE(
      sentInOrder({":CONFigure:CSYStem WCDMA;*OPC?", ":CONFIGURE:GSM:TYPE GSM9001900", "CONFigure:GSM:BS:TCH:ARFCn 128",
                   "CALL:WCDMA:IRHO:PERF", ":CONFigure:GSM:BS:TCH:ARFCn 190", ":CONFigure:GSM:BS:TCH:ARFCn 251"}));
  EXPECT_EQ(sentCount("CONFigure:GSM:BS:TCH:TSLot 2"), 0u);
  EXPECT_EQ(common->couplingText, "RX850=5.0,5.0,5.0\nTX850=1.5,1.5,1.5\n");
}

// A first WCDMA connection that does not come up: the registration is cleared, the cell set up
// again, the phone registered again and the loopback tried once more with authentication.
TEST_F(T630Module, WcdmaFinderReregistersAfterAFailedFirstConnection) {
  set.setAnswer(":CALL:WCDMA:NB:LOOPBACK?", "OFF");
  set.setObserver([this](const std::string& line) {
    if (line == ":CALL:WCDMa:UE:REGistration:CLEar") set.setAnswer(":CALL:WCDMA:NB:LOOPBACK?", "ON");
  });
  decisions = {1, 2, 2, 2, 2, 2};
  prepare("WCDMABANDI");
  wcdma->CPL_WCDMA_positionFinder(common->couplingSetupText);
  EXPECT_TRUE(sentInOrder({":CALL:WCDMa:UE:REGistration:CLEar", ":CALL:WCDMa:UE:REGistration?", ":CONF:CSYS NONe",
                           "*RST;*OPC?", ":CONFigure:CSYStem NONe", ":CONFigure:WCDMa:NB:ULUarfcn 9888",
                           ":CALL:WCDMa:UE:REGistration?", ":CONF:WCDM:NB:LOOP:AUTH ON"}));
  EXPECT_EQ(sentCount(":CALL:WCDMa:UE:REGistration:CLEar"), 1u);
  EXPECT_EQ(common->couplingText.rfind("AUTHENTICATION = ON\n", 0), 0u) << common->couplingText;
}

// The technician's Stop during the failed first connection stays: no new registration, the
// search ends.
TEST_F(T630Module, WcdmaFinderKeepsTheTechniciansStop) {
  set.setAnswer(":CALL:WCDMA:NB:LOOPBACK?", "OFF");
  set.setObserver([this](const std::string& line) {
    if (line == ":CALL:WCDMa:UE:REGistration:CLEar") {
      HostClock::stopPressed = true;
      common->stopFlag = true;
    }
  });
  decisions = {1, 2, 2, 2, 2, 2};
  prepare("WCDMABANDI");
  EXPECT_FALSE(wcdma->CPL_WCDMA_positionFinder(common->couplingSetupText));
  EXPECT_TRUE(common->stopFlag);
  EXPECT_EQ(sentCount(":CONF:CSYS NONe"), 0u);
  EXPECT_EQ(sentCount(":CONF:WCDM:NB:LOOP:AUTH ON"), 0u);
}

// A channel whose RSCP report stays "-9999" counts in none of its position's sums; the search goes
// on, and a position without a counted channel cannot win.
TEST_F(T630Module, WcdmaFinderLeavesALostRscpOutOfThePositionsSums) {
  const char* const rscp = "MEASure:WCDMa:UEReport:CPICh:RSCP";
  onContinueBox = [&](const std::string& text) {
    if (text.rfind("Position \n2C", 0) == 0) set.setState(rscp, "-9999");
    if (text.rfind("Position \n3C", 0) == 0) set.setState(rscp, "40");
  };
  decisions = {1, 1, 2, 2, 2, 2};  // column C for the Y pass; of the X pass only column A
  prepare("WCDMABANDI");
  EXPECT_TRUE(wcdma->CPL_WCDMA_positionFinder(common->couplingSetupText));
  EXPECT_EQ(common->couplingText, "POSITION=1A\n");
  const std::string log = programFile("PosLog.Log");
  const size_t second = log.find("Position 2C");
  ASSERT_NE(second, std::string::npos) << log;
  const std::string block = log.substr(second, log.find("Position 3C") - second);
  EXPECT_NE(block.find("Rx Value -9999: channel not counted"), std::string::npos) << block;
  EXPECT_NE(block.find("RX/TX 0/0"), std::string::npos) << block;
  EXPECT_NE(block.find("Sum = 0"), std::string::npos) << block;
  EXPECT_NE(log.find("Best Y-Position = 1"), std::string::npos) << log;
}

// The GSM finder with a band tag measures each position with the channel and level as two
// commands, and ends with the position line.
TEST_F(T630Module, GsmFinderSetsChannelAndLevelSeparately) {
  prepare("GSM900");
  EXPECT_TRUE(gsm->CPL_GSM_positionFinder(common->couplingSetupText));
  EXPECT_EQ(sentCountStarting(":CONF:GSM:ASSALL"), 0u);
  EXPECT_GT(sentCountStarting(":CONFigure:GSM:MSTAtion:PLEVel "), 0u);
  EXPECT_TRUE(
      sentInOrder({":CONFigure:GSM:BS:TCH:ARFCn 1", ":CONFigure:GSM:MSTAtion:PLEVel 5", ":MEAS:ARR:RFTX:POW 10"}));
  EXPECT_EQ(common->couplingText.rfind("POSITION=", 0), 0u) << common->couplingText;
}

// With both band pairs the finder opens the link itself, sets up and releases two calls, shows no
// IMEI line, closes with "Test finished." and a dashed line, and writes the scores to PosLog.Log.
TEST_F(T630Module, GsmFinderOverBothPairsWritesItsLogAndClosingLines) {
  common->disconnectTransport();
  prepare("GSM900 GSM850");
  EXPECT_TRUE(gsm->CPL_GSM_positionFinder(common->couplingSetupText));
  EXPECT_TRUE(sentInOrder({"*RST;*OPC?", "FORM:RES 2", ":CONFigure:GSM:BS:TCH:ARFCn 1", "CALL:BSR",
                           ":CONFigure:GSM:BS:TCH:ARFCn 128", "CALL:BSR"}));
  EXPECT_EQ(sentCount("CALL:BSR"), 2u);
  const vs results = eventsOf("RESULT");
  for (const std::string& line : results) EXPECT_EQ(line.rfind("IMEI = ", 0), std::string::npos) << line;
  const auto best = std::find_if(results.begin(), results.end(), [](const std::string& line) {
    return line.rfind("Overall best position is ,,,", 0) == 0;
  });
  ASSERT_NE(best, results.end());
  const std::string position = best->substr(best->size() - 1);
  EXPECT_EQ(vs(best + 1, results.end()), (vs{"Test finished.", std::string(31, '-')}));
  EXPECT_EQ(common->couplingText, "POSITION=" + position + "\n");
  const std::string log = programFile("PosLog.Log");
  for (const std::string& line :
       {std::string("All positions\t900\t1800\t1900\t850\tSum"), std::string("Best position for 900 is "),
        std::string("Best position for 850 is "), "Overall best position is " + position})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("Best position for 1800"), std::string::npos) << log;
}

// A finder that measured no position gives none: false, a FAIL row and no position line, for a
// GSM set-up naming no band and for a WCDMA finder whose every column the operator refused.
TEST_F(T630Module, FindersWithoutAMeasuredPositionFail) {
  prepare("CouplerXY");
  common->couplingText.clear();
  EXPECT_FALSE(gsm->CPL_GSM_positionFinder(common->couplingSetupText));
  EXPECT_EQ(common->couplingText.find("POSITION="), std::string::npos) << common->couplingText;
  EXPECT_EQ(std::count(events.begin(), events.end(), "RESULT|Position Finder,,,,,FAIL"), 1);
  EXPECT_EQ(sentCountStarting(":MEAS:ARR:RFTX:POW"), 0u);

  events.clear();
  decisions = {2, 2, 2};  // columns C, B and A of the first row
  prepare("WCDMABANDI");
  common->couplingText.clear();
  EXPECT_FALSE(wcdma->CPL_WCDMA_positionFinder(common->couplingSetupText));
  EXPECT_EQ(common->couplingText.find("POSITION="), std::string::npos) << common->couplingText;
  EXPECT_EQ(std::count(events.begin(), events.end(), "RESULT|Position Finder,,,,,FAIL"), 1);
}

}  // namespace
}  // namespace couplinghost
