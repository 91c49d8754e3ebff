// The WCDMA and TD-SCDMA coupler operations through the coupling host: the full, Y-only and best-XY
// position finders and the reference couplings.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "coupling_host.h"

namespace couplinghost {
namespace {

class RadioCoupling : public CouplingHost {
 protected:
  RadioCoupling() {
    if (common == nullptr) return;
    common->WcdmaUlMidChannel[1] = 9750, common->WcdmaDlMidChannel[1] = 10700;
    common->WcdmaUlMidChannel[2] = 9400, common->WcdmaDlMidChannel[2] = 9800;
    common->TdscdmaMidChannel[39 - 32] = 9500, common->TdscdmaMidChannel[34 - 32] = 10087;
  }
  // The TX power the phone shows at each measured position in turn (after the mean-power query).
  void txPowers(std::deque<std::string> powers, const std::string& meanQuery) {
    auto left = std::make_shared<std::deque<std::string>>(std::move(powers));
    set.setObserver([this, left, meanQuery](const std::string& line) {
      if (line != meanQuery || left->empty()) return;
      set.setAnswer(":CALC:MAV?", left->front());
      left->pop_front();
    });
  }
  vs logLines(const std::string& name) const {
    vs lines;
    const std::string text = programFile(name);
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
      lines.push_back(text.substr(from, at - from));
    return lines;
  }
  bool logged(const std::string& name, const std::string& line) const {
    const vs lines = logLines(name);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

const char* const kWcdmaMean = ":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? 3";

TEST_F(RadioCoupling, WcdmaFinderSearchesColumnCThenTheBestRow) {
  // Rows 1 to 5 in column C, then columns B and C of row 3 (A, D, E refused).
  txPowers({"10", "12", "15", "11", "9", "13", "16"}, kWcdmaMean);
  decisions = {1, 2, 1, 1, 2, 2};
  prepare("WCDMABANDI");
  EXPECT_TRUE(wcdma->CPL_WCDMA_positionFinder(common->couplingSetupText));

  EXPECT_EQ(common->couplingText, "POSITION=3C\n");
  EXPECT_TRUE(sentInOrder(
      {"FORM:RES 2", ":CONF:COUP:DATA \"User_cpl\",800.0,15,999.99,15,1700.0,15,2300.0,15", ":CONF:COUP:STAT ON",
       ":CALL:WCDMa:UE:REGistration?", ":CALL:WCDMa:NB:LOOPBACK:STARt;*OPC?", ":CONFigure:WCDMA:NB:LEVel -70.00",
       ":CONFigure:WCDMa:NB:ULUarfcn 9750;*OPC?", ":CALL:WCDMa:POWER:ULTArget:FORCe MAX;*OPC?", kWcdmaMean,
       ":CALL:WCDMa:POWER:ULTArget:FORCe NONE;*OPC?", ":CALC:MAV?", "MEASure:WCDMa:UEReport:CPICh:RSCP?",
       "CONF:WCDM:POWM:RRCF ON", ":MEASure:WCDMa:UEReport:CPICh:RSCP?", ":CALL:WCDMa:UE:REGistration:CLEar",
       ":CONF:CSYS NONe"}));
  EXPECT_EQ(sentCount(kWcdmaMean), 7u);
  EXPECT_EQ(sentCount(":CONF:COUP:STAT OFF"), 0u);  // the search table stays on
  const vs decided = eventsOf("DECISION");
  ASSERT_EQ(decided.size(), 6u);
  EXPECT_EQ(decided[0], "Position \n1C\n please.\n\nClick on NO if this position is not possible.\n");
  EXPECT_EQ(decided[1], "Position \n3A\n please.\n\nClick on NO if this position is not possible.\n");
  const vs prompts = eventsOf("CONTINUE");
  EXPECT_EQ(prompts[1], "Position \n2C\n please.\n");
  EXPECT_EQ(prompts.back(),
            "Please, \nset slider to position\n3C\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
  for (const char* line :
       {"Starting Position Finder Test (WCDMA)", "Position 1C", "WCDMA Channel Number DL = 10700 UL = 9750",
        "Tx Value 15", "Rx Value 40", "RX/TX 40/15", "Sum = 55", "Best Y-Position = 3", " RX/TX 40/16", " Sum = 56",
        "Best X-Position = C", "Best Overall-Position = 3C"})
    EXPECT_TRUE(logged("PosLog.Log", line)) << line << "\n" << programFile("PosLog.Log");
  EXPECT_EQ(common->runFlags[8], false);  // the loopback came up without authentication
}

TEST_F(RadioCoupling, ThreeRefusedColumnsAreNotPossible) {
  decisions = {2, 2, 2};
  prepare("WCDMABANDI");
  EXPECT_FALSE(wcdma->CPL_WCDMA_positionFinder(common->couplingSetupText));
  EXPECT_EQ(eventsOf("CONTINUE").back(), "Test Not Possible");
  EXPECT_EQ(common->couplingText, "");
  EXPECT_EQ(sentCount(kWcdmaMean), 0u);
  EXPECT_EQ(sentCount(":CONF:CSYS NONe"), 0u);  // the connection stays up
}

TEST_F(RadioCoupling, SetUpWithoutABandOrLteLossesGivesFalseBeforeAnyCall) {
  prepare("WCDMABANDIXX,GSM900");
  EXPECT_FALSE(wcdma->CPL_WCDMA_positionFinder(common->couplingSetupText));
  common->ltePositionLosses().clear();
  EXPECT_FALSE(wcdma->CPL_WCDMA_positionFinderBestXY("WCDMABANDI"));
  EXPECT_TRUE(set.commands().empty());
}

TEST_F(RadioCoupling, InvalidRscpAfterItsRetryEndsTheSearch) {
  set.setAnswer("MEASure:WCDMa:UEReport:CPICh:RSCP?", "-9999");
  decisions = {1};
  prepare("WCDMABANDI");
  EXPECT_FALSE(wcdma->CPL_WCDMA_positionFinder(common->couplingSetupText));
  EXPECT_TRUE(common->stopFlag);
  EXPECT_EQ(sentCount("MEASure:WCDMa:UEReport:CPICh:RSCP?"), 2u);
  EXPECT_EQ(sentCount(":System:Error?"), 4u);
  EXPECT_EQ(common->couplingText, "");
}

TEST_F(RadioCoupling, CombinedSearchHandsRowLossesOverAndAddsTheLteLosses) {
  // Power class 3 (24 dBm): TX loss (24 - 21 + 15); RX loss round(-70 - 10 + 115) - 40 + 15 = 10.
  set.setAnswer(":CONF:WCDMa:NB:LEV:CPIC?", "-10");
  txPowers({"21", "21", "20", "21", "21"}, kWcdmaMean);
  decisions = {1};
  prepare("WCDMABANDI");
  EXPECT_TRUE(wcdma->CPL_WCDMA_positionFinderYOnly(common->couplingSetupText));
  EXPECT_EQ(common->wcdmaPositionLosses(), (std::vector<double>{28, 28, 29, 28, 28}));
  EXPECT_EQ(common->wcdmaBestRawY, 1);
  EXPECT_EQ(common->couplingText, "");
  EXPECT_TRUE(logged("Combined_PosLog.Log", "Tx Value Loss18"));
  EXPECT_TRUE(logged("Combined_PosLog.Log", "Best Y-Position Based on Loss = 1"));
  EXPECT_TRUE(logged("Combined_PosLog.Log", "3C=10,19"));

  // The LTE finder chose row 2; its column losses decide between equal WCDMA losses.
  common->combinedBestY = 2;
  common->ltePositionLosses() = {5, 1, 3, 4, 6};
  txPowers({"21", "21", "21", "21"}, kWcdmaMean);
  decisions = {1, 1, 1, 2, 1};
  events.clear();
  EXPECT_TRUE(wcdma->CPL_WCDMA_positionFinderBestXY(common->couplingSetupText));
  EXPECT_EQ(common->couplingText, "POSITION=2B\n");
  EXPECT_TRUE(eventsOf("CONTINUE").front().rfind("Please, \nset slider to position\n2B", 0) == 0);
  EXPECT_TRUE(logged("Combined_PosLog.Log", "Total LOSS(LTE+WCDMA)2B= 29"));
  EXPECT_TRUE(logged("Combined_PosLog.Log", "Total LOSS(LTE+WCDMA)2D= 2002"));  // refused
  EXPECT_TRUE(logged("Combined_PosLog.Log", "Best Overall-Position Based on Loss= 2B"));
  EXPECT_TRUE(logged("Combined_PosLog.Log", "3C=10,19")) << "the Y-only lines stay";
}

TEST_F(RadioCoupling, WcdmaReferenceCouplingOfBandTwoKeepsTheConnectionForTheNextBand) {
  common->WCDMA_Band = 2;
  common->WcdmaUlLowChannel[2] = 9262, common->WcdmaUlHighChannel[2] = 9538;
  common->WcdmaDlLowChannel[2] = 9662, common->WcdmaDlHighChannel[2] = 9938;
  common->splitterLosses[8 + 2] = 0.5;  // uplink of band II
  common->wcdmaCplKeepConnection = 1;
  set.setAnswer(":STATus:OPERation:SIGNalling:WCDMA:CONDition?", "8");
  set.setAnswer(":CONF:WCDMa:NB:LEV:CPIC?", "-10");
  set.setAnswer(":MEASure:WCDMa:ARRay:UEReport:CPICh:RSCP?", "20");
  set.setAnswer("CALC:MAV?", "21.5");
  prepare("WCDMABANDII");
  std::string imei;
  wcdma->CPL_WCDMA_measWcdma(imei);

  // Class 3: (24 - 21.5) = 2.5 less 0.5; downlink round(-70 + 115 - 10) - 20 = 15.
  EXPECT_EQ(imei, "\"3543219876543201\"");
  EXPECT_EQ(common->couplingText, "UEPWRCLS=3\nDLWCDMA2=15.0,15.0,15.0\nULWCDMA2=2.0,2.0,2.0\n");
  for (const char* line : {"UL,,,9262,dB", "UL,,,9400,dB", "UL,,,9538,dB", "UL,,,2.0,dB"})
    EXPECT_TRUE(sawEvent(std::string("RESULT|") + line)) << line;
  EXPECT_TRUE(sentInOrder({":CONF:COUP:STAT OFF", ":CALL:WCDMa:UE:IMEIsv?;POWC?", ":System:Error?",
                           ":CALL:WCDMa:NB:LOOPBACK:STARt;*OPC?", ":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? 10",
                           "CALC:MAV?", ":MEASure:WCDMa:ARRay:UEReport:CPICh:RSCP? 1",
                           ":STATus:OPERation:SIGNalling:WCDMA:CONDition?", ":CALL:WCDMa:POWER:ULTArget 24",
                           ":CALL:WCDMa:POWER:ULTArget:Force NONE", ":CONF:WCDMa:NB:LEV:CPIC?"}));
  EXPECT_EQ(eventsOf("CONTINUE"), vs{"Please ensure the Shield Box is closed\n"});
  // Kept up for the next WCDMA band: no release, no registration clear, no call system reset.
  EXPECT_EQ(common->wcdmaCplContinued, 1);
  EXPECT_EQ(sentCount(":CONF:CSYS NONe"), 0u);
  EXPECT_EQ(sentCountStarting(":CALL:WCDMa:NB:LOOPback:RELease"), 0u);
  EXPECT_EQ(set.stateOf("CALL:WCDMa:NB:LOOPback"), "ON");

  // The next band continues on that connection: no reset, no registration, no shield-box prompt.
  common->WCDMA_Band = 1;
  common->wcdmaCplKeepConnection = 0;
  prepare("WCDMABANDI");
  wcdma->CPL_WCDMA_measWcdma(imei);
  EXPECT_EQ(sentCount("*RST;*OPC?"), 0u);
  EXPECT_EQ(sentCount(":CONF:COUP:STAT OFF"), 0u);
  EXPECT_TRUE(eventsOf("CONTINUE").empty());
  EXPECT_EQ(common->couplingText.substr(0, 8), "DLWCDMA=");
  EXPECT_EQ(common->wcdmaCplContinued, 0);
  EXPECT_EQ(sentCount(":CONF:CSYS NONe"), 1u);
}

TEST_F(RadioCoupling, LostConnectionEndsTheReferenceCouplingWithoutKeyLines) {
  common->WCDMA_Band = 1;
  prepare("WCDMABANDI");
  std::string imei;
  wcdma->CPL_WCDMA_measWcdma(imei);  // the signalling condition never shows a connection
  EXPECT_TRUE(common->stopFlag);
  EXPECT_EQ(common->couplingText, "UEPWRCLS=3\n");
}

TEST_F(RadioCoupling, TdscdmaFinderMeasuresTheBandsInTheirOrderInColumnB) {
  decisions = {2, 1, 1, 1, 1, 1, 1};
  prepare("TDSCDMABAND39,TDSCDMABAND34");
  EXPECT_TRUE(tdscdma->CPL_TDSCDMA_positionFinder(common->couplingSetupText));
  EXPECT_EQ(eventsOf("CONTINUE")[1], "Position \n2B\n please.\n");
  EXPECT_TRUE(sentInOrder({":CONFigure:TDSCdma:NB:LEVel -70", ":CONFigure:TDSCdma:NB:UARFcn 9500;*OPC?",
                           "MEASure:TDSCDMA:ARRay:RFTX:POWer:MEAN? 3", "MEASure:TDSCdma:UEReport:PCCPch:RSCP?",
                           ":CONFigure:TDSCdma:NB:UARFcn 10087;*OPC?", ":CONFigure:TDSCdma:NB:UARFcn 9500;*OPC?",
                           ":MEASure:TDSCdma:ARRay:RFTX:POWer:MEAN? 3", ":MEASure:TDSCdma:UEReport:PCCPch:RSCP?",
                           ":CALL:WCDMa:UE:REGistration:CLEar"}));
  EXPECT_EQ(sentCount(":CONF:CSYS NONe"), 0u);
  EXPECT_EQ(common->couplingText, "POSITION=1A\n");  // equal sums keep the first row and letter
  EXPECT_TRUE(logged("PosLog.Log", "Starting Position Finder Test (TDSCDMA)"));
  EXPECT_TRUE(logged("PosLog.Log", "Position 5B"));
  EXPECT_TRUE(logged("PosLog.Log", "TDSCDMA Channel Number = 9500"));
  EXPECT_TRUE(logged("PosLog.Log", " Sum = 105"));  // two bands of TX 12.5 and RSCP 40
}

TEST_F(RadioCoupling, TdscdmaReferenceCouplingOfBand33ForClassFour) {
  common->tdscdmaBand = 33;
  common->TdscdmaLowChannel[1] = 9504, common->TdscdmaMidChannel[1] = 9550, common->TdscdmaHighChannel[1] = 9596;
  common->splitterLosses[28] = 1.0;
  set.setAnswer(":CALL:TDSCdma:UE:POWClass?", "4");
  set.setAnswer(":STATus:OPERation:SIGNalling:WCDMa:CONDition?", "8");
  set.setAnswer("CALC:MAV?", "4.0");
  prepare("TDSCDMABAND33");
  std::string imei;
  tdscdma->CPL_TDSCDMA_measTdscdma(imei);
  // Class 4 (10 dBm): uplink 10 - 4 - 1 = 5; downlink round(-70 + 115 - 10) - 52 - 1 = -18 (the
  // phone reports RSCP 52), the one splitter loss taken from both.
  EXPECT_EQ(common->couplingText, "UEPWRCLS=4\nDLTDSCDMA33=-18.0,-18.0,-18.0\nULTDSCDMA33=5.0,5.0,5.0\n");
  EXPECT_TRUE(sentInOrder({":CALL:TDSCdma:UE:IMEIsv?;POWC?", ":CALL:TDSCdma:NB:LOOPBACK:STARt;*OPC?",
                           ":CONFigure:TDSCdma:NB:UARFcn 9504", ":CALL:TDSCdma:POWER:ULTArget:Force NONE",
                           ":CONF:TDSCdma:NB:LEV:PCCPch?", ":CONF:CSYS NONe"}));
  EXPECT_EQ(common->tdscdmaCplContinued, 0);
}

}  // namespace
}  // namespace couplinghost
