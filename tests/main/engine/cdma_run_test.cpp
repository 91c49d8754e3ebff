// Whole runs of CDMA scripts: the engine routes the CDMA words to the T610 plug-in, which drives the
// simulated test set.
#include <gtest/gtest.h>

#include "cdma_station_run.h"

namespace enginetest {
namespace {

class CdmaRun : public CdmaStationRun {};

TEST_F(CdmaRun, CarrierAndNetworkSwitchTheTestSetToCdmaOnce) {
  runScript({"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_NETWORK"});
  EXPECT_TRUE(sentInOrder({"CONFIGURE:CSYStem?", ":CONFIGURE:CSYStem NON", "*OPC?", ":CONFIGURE:CSYStem CDMA", "*OPC?",
                           ":RFG:CDMA:TXC:CAL?", ":SYSTEM:ERROR?", ":CONF:CDMA:BS:MEID:STAT ON", ":SYSTEM:ERROR?",
                           // the second network set-up finds the test set in CDMA already
                           "CONFIGURE:CSYStem?", ":RFG:CDMA:TXC:CAL?"}));
  EXPECT_EQ(sentCount(":CONFIGURE:CSYStem CDMA"), 1u);
  EXPECT_EQ(sentCount(":CONFIGURE:CSYStem NON"), 1u);
  EXPECT_EQ(sentCount(":RFG:CDMA:TXCO"), 0u);
  EXPECT_EQ(set.stateOf("CONF:CSYS"), "\"CDMA\"");
  EXPECT_TRUE(shown("Carrier: VZW|"));
  EXPECT_TRUE(shown("CDMA network activated|"));
  EXPECT_EQ(run.state.scriptRunning, 0);
}

TEST_F(CdmaRun, ControlChannelTakesTheCarrierAndTrafficSettingsCheckTheirWords) {
  runScript({"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,PCS,25,3,2",
             "SET_AWGN,ON,-3", "CDMA_DRATE,FULL"});
  EXPECT_TRUE(sentInOrder(
      {":CONFIGURE:CDMA:BS:CCH:BAND US800", ":CONFIGURE:CDMA:BS:CCH:ARFCN 283", ":CONFIGURE:CDMA:BS:SYNC:SID 4145",
       ":CONF:CDMA:BS:LEV -60", ":CONFIGURE:CDMA:BS:MCC 310", ":CONFIGURE:CDMA:BS:MNC 00",
       ":CONFIGURE:CDMA:BS:SYNC:NID 65535", ":CONFIGURE:CDMA:BS:TCH:BAND USPC", ":CALL:CDMA:HAND:BAND USPC",
       ":CONFIGURE:CDMA:BS:TCH:ARFCN 25,USPC", ":CALL:CDMA:HAND:TCH 25", ":CONFIGURE:CDMA:BS:TCH:RCON 3;SOPT 2",
       ":CALL:CDMA:HAND:RCON 3", ":RFG:CDMA:AWGN:STAT ON", ":RFG:CDMA:AWGN -3", ":CONF:CDMA:BS:TCH:FCH:DRAT FULL"}));
  EXPECT_TRUE(shown("Base Level: -60|"));
  EXPECT_TRUE(shown("CDMA Data Rate Change: FULL|"));
  EXPECT_FALSE(shown("ILLEGAL"));
}

// A traffic band and channel written SAME (or left empty) take the control channel's band and
// channel as the last control-channel set-up stored them.
TEST_F(CdmaRun, SameTrafficBandAndChannelFollowTheControlChannel) {
  for (const char* traffic : {"CDMA_TRAF,SAME,SAME,3,2", "CDMA_TRAF,,,3,2"}) {
    set.clearCommands();
    runScript({"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PCS,25,SID,-60,DEF,DEF,DEF", traffic});
    EXPECT_TRUE(sentInOrder({":CONFIGURE:CDMA:BS:CCH:BAND USPC", ":CONFIGURE:CDMA:BS:CCH:ARFCN 25",
                             ":CONFIGURE:CDMA:BS:TCH:BAND USPC", ":CALL:CDMA:HAND:BAND USPC",
                             ":CONFIGURE:CDMA:BS:TCH:ARFCN 25,USPC", ":CALL:CDMA:HAND:TCH 25"}))
        << traffic;
    EXPECT_FALSE(shown("ILLEGAL")) << traffic;
  }
}

TEST_F(CdmaRun, RejectedWordsStopTheRunWithTheirIllegalLine) {
  struct Case {
    const char* step;
    const char* line;
  };
  for (Case c :
       {Case{"CHANGE_CCCH,SAME,SAME,32768,SAME,SAME,SAME,SAME", "ILLEGAL SID"},
        Case{"CHANGE_CCCH,US800,384,300,-50,1000,SAME,SAME", "ILLEGAL MCC"},
        Case{"CDMA_TRAF,MARS,25,3,2", "ILLEGAL BAND"}, Case{"CDMA_TRAF,PCS,25,3,9", "ILLEGAL Service Option"}}) {
    display.rows.clear();
    runScript({"SET_CARR,VZW", "CDMA_NETWORK", c.step, "CDMA_DRATE,HALF"});
    EXPECT_TRUE(shown(std::string(c.line) + "|FAIL")) << c.step;
    EXPECT_FALSE(shown("CDMA Data Rate Change: HALF")) << c.step << ": the run goes on after a rejected word";
    EXPECT_EQ(display.result, "FAIL") << c.step;
  }
}

}  // namespace
}  // namespace enginetest
