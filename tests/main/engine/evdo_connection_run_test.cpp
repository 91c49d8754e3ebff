// Whole runs of the EV-DO connection scripts against the simulated T610: open, close, the test
// application, and the bounded retries of a phone that keeps failing.
#include <gtest/gtest.h>

#include "evdo_station_run.h"

namespace enginetest {
namespace {

// Adds nothing to EvdoRun; it gives the connection tests a suite name of their own.
class EvdoConnectRun : public EvdoRun {};

// A connect step without words uses the RTAP application. The open type and the application go out
// before the open, the power control settings after it, and hybrid mode is sent again ahead of the
// close.
TEST_F(EvdoConnectRun, NewerFirmwareOpensByPagingAndSetsActivePowerControl) {
  firmware("15.0.55");
  inSession();
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_CLOSE_CONNECT"});
  EXPECT_TRUE(
      sentInOrder({":CONF:EVDO:HMOD 1", ":CALL:EVDO:CONN:OPEN:TYPE PAGE", ":CONF:EVDO:BS:TCH:APPL RTAP",
                   ":CALL:EVDO:CONN:OPEN", ":CONF:EVDO:BS:TCH:PCON:SEL ACT", ":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:ENAB 1",
                   ":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:VAL 0", ":CONF:EVDO:HMOD 1", ":CALL:EVDO:CONN:CLOS"}));
  EXPECT_TRUE(shown("EVDO Connected|"));
  EXPECT_TRUE(shown("Band: "));
  EXPECT_TRUE(shown("EVDO Connection Closed|"));
  EXPECT_FALSE(shown("EVDO Connection Closed|FAIL"));
  // One open means no retry. OPEN:TYPE PAGE was sent too and is not counted, so sentCount compares
  // whole commands.
  EXPECT_EQ(sentCount(":CALL:EVDO:CONN:OPEN"), 1u);
  EXPECT_NE(display.result, "FAIL");
}

// No firmware() call here: the simulated set's initial version takes the older path. The condition
// register is read both before and after the open, and the page type is left out along with hybrid
// mode.
TEST_F(EvdoConnectRun, OlderFirmwareReadsTheConditionRegisterAndSendsNoHybridMode) {
  inSession();
  runScript({"EVDO_NETWORK", "EVDO_CONNECT,25,FTAP"});
  EXPECT_TRUE(sentInOrder({":CALL:EVDO:CONN:OPEN:STAT? 0", ":STAT:OPER:SIGN:EVDO:COND?", ":CALL:EVDO:CONN:OPEN",
                           ":STAT:OPER:SIGN:EVDO:COND?", ":CALL:EVDO:STATE?"}));
  EXPECT_EQ(sentCount(":CONF:EVDO:HMOD 1"), 0u);
  EXPECT_EQ(sentCount(":CALL:EVDO:CONN:OPEN:TYPE PAGE"), 0u);
  // The application is set as the step names it, before the open.
  EXPECT_TRUE(sentInOrder({":CONF:EVDO:BS:TCH:APPL FTAP", ":CALL:EVDO:CONN:OPEN"}));
  EXPECT_TRUE(shown("EVDO Connected|"));
}

TEST_F(EvdoConnectRun, APhoneThatKeepsAskingForASessionStopsAtTheOpenCap) {
  firmware("15.0.55");
  inSession();
  // The phone never connects and the test set blames its session request every time.
  set.setAnswer("CALL:EVDO:CONNection:OPEN", "OK");
  set.setState("CALL:EVDO:CONN:OPEN:FAIL", "9");
  // The answers never change, so only the cap ends the attempts. The level step behind the connect
  // is a marker: if its command is missing, the script stopped earlier.
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_LEVEL,-70"});
  EXPECT_EQ(sentCount(":CALL:EVDO:CONN:OPEN"), 6u);
  EXPECT_TRUE(shown("EVDO did not Connect|FAIL"));
  EXPECT_TRUE(shown("Mobile Session Request|"));
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:LEV -70"), 0u);
  // The abort: after the last state query the test set is reset and session opening is disabled.
  EXPECT_TRUE(sentInOrder({":CALL:EVDO:STATE?", "*RST;*OPC?", ":CALL:EVDO:SESS:OPEN:ENAB 0"}));
  EXPECT_EQ(display.result, "FAIL");
}

// The application word is checked before anything is opened, so the step reports the bad word and
// no failed connection.
TEST_F(EvdoConnectRun, AnIllegalTestApplicationStopsBeforeTheOpen) {
  firmware("15.0.55");
  inSession();
  runScript({"EVDO_NETWORK", "EVDO_CONNECT,25,BOTH"});
  EXPECT_TRUE(shown("ILLEGAL TAP App|"));
  EXPECT_EQ(sentCount(":CALL:EVDO:CONN:OPEN"), 0u);
  EXPECT_FALSE(shown("EVDO did not Connect"));
}

// Without a session or a connect step there is nothing to close: the close command is left out,
// yet the step still reports closed.
TEST_F(EvdoConnectRun, ClosingWithoutAConnectionReportsClosedAtOnce) {
  firmware("15.0.55");
  runScript({"EVDO_NETWORK", "EVDO_CLOSE_CONNECT"});
  EXPECT_EQ(sentCount(":CALL:EVDO:CONN:CLOS"), 0u);
  EXPECT_TRUE(shown("EVDO Connection Closed|"));
}

TEST_F(EvdoConnectRun, HandOffMovesTheConnectionAndSetsThePowerClass) {
  firmware("15.0.55");
  inSession();
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_HOFF,USPC,25", "EVDO_HOFF,SAME,25"});
  // Band and channel are only prepared by the first two commands. The completion register is
  // enabled before the hand-off is triggered and its error part is read afterwards, then the state
  // confirms the connection.
  EXPECT_TRUE(sentInOrder({":CALL:EVDO:HAND:BAND USPC", ":CALL:EVDO:HAND:ARFC 25", ":STAT:OPER:COMP:ENAB 1",
                           ":CALL:EVDO:HAND;*WAI", ":STAT:OPER:COMP:ERR?", ":CALL:EVDO:STATE?"}));
  EXPECT_TRUE(shown("EVDO Hand Off to:|"));
  EXPECT_TRUE(shown("Band: USPC ; Chan: 25|"));
  // The second step finds the connection on that channel already.
  EXPECT_EQ(sentCount(":CALL:EVDO:HAND;*WAI"), 1u);
  EXPECT_NE(display.result, "FAIL");
}

// The target channel is sent before the missing connection is noticed, so ARFC 25 appears but the
// hand-off itself does not. The drop then resets the test set.
TEST_F(EvdoConnectRun, HandOffWithoutAConnectionIsADrop) {
  firmware("15.0.55");
  runScript({"EVDO_NETWORK", "EVDO_HOFF,USPC,25"});
  EXPECT_TRUE(shown("EVDO Hand Off to:|"));
  EXPECT_TRUE(shown("EVDO_DROPPED|FAIL"));
  EXPECT_EQ(sentCount(":CALL:EVDO:HAND;*WAI"), 0u);
  EXPECT_TRUE(sentInOrder({":CALL:EVDO:HAND:ARFC 25", "*RST;*OPC?"}));
}

TEST_F(EvdoConnectRun, AHandOffThatLosesTheConnectionForGoodFailsAfterTheReconnection) {
  firmware("15.0.55");
  inSession();
  // Every hand-off loses the connection, the one of the reconnection too.
  set.setAnswer("CALL:EVDO:HAND", "@set:CALL:EVDO:STATe=\"SESSION\"");
  // The "@set:" answer changes a state of the simulated set: each hand-off drops it from connected
  // back to SESSION.
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_HOFF,USPC,25", "EVDO_LEVEL,-70"});
  const vs rows = display.rowItems();
  // If the hand-off line is missing, tail is empty and the size check stops the test before the
  // seven rows are compared.
  const vs tail(std::find(rows.begin(), rows.end(), "EVDO Hand Off to:|"), rows.end());
  ASSERT_GE(tail.size(), 7u);
  EXPECT_EQ(vs(tail.begin(), tail.begin() + 7),
            (vs{"EVDO Hand Off to:|", "Chan:|", "Connect Close; None Reported|", "EVDO Reconnect|", "Base Level: -55|",
                "EVDO did not Reconnect|", "EVDO HANDOFF|FAIL"}));
  // One hand-off from the step and one from the reconnection; there is no third try.
  EXPECT_EQ(sentCount(":CALL:EVDO:HAND;*WAI"), 2u);
  // The reconnection restarts on the test set's control channel, which no step had set.
  EXPECT_TRUE(sentInOrder({":CONF:EVDO:BS:CCH:BAND?", ":CONF:EVDO:BS:TCH:BAND US800", ":CONF:EVDO:BS:TCH:ARFC 283"}));
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:LEV -70"), 0u);
  // The command is named twice so that both hand-offs must come before the reset.
  EXPECT_TRUE(sentInOrder({":CALL:EVDO:HAND;*WAI", ":CALL:EVDO:HAND;*WAI", "*RST;*OPC?"}));
  EXPECT_EQ(display.result, "FAIL");
}

TEST_F(EvdoConnectRun, TrafficSetUpAndFtapParametersStopAtTheFirstIllegalWord) {
  firmware("15.0.55");
  runScript({"EVDO_NETWORK", "EVDO_TRAF,USPC,25,614,9.6,2", "EVDO_FTAP_PARAMS,38.4,ON,50,OFF",
             "EVDO_TRAF,USPC,25,5000,9.6,2", "EVDO_LEVEL,-70"});
  // How script words become commands: 614 turns into QPSK614, 9.6 into BPSK9 and 38.4 into QPSK38,
  // the fraction being dropped; ON and OFF become 1 and 0. The closing reset belongs to the second
  // traffic step, whose rate 5000 is refused.
  EXPECT_TRUE(sentInOrder({":CALL:EVDO:HAND:BAND USPC", ":CALL:EVDO:HAND:ARFC 25",
                           ":CONF:EVDO:BS:TCH:APPL:FTAP:DRAT QPSK614;*OPC?", ":CONF:EVDO:BS:TCH:APPL:RTAP:DRAT BPSK9",
                           ":CALL:EVDO:MSIN:PCL 2,USPC", ":CONF:EVDO:BS:TCH:APPL:FTAP:DRAT QPSK38;*OPC?",
                           ":CONF:EVDO:BS:TCH:APPL:FTAP:ABFM 1", ":CONF:EVDO:BS:TCH:APPL:DPAC 50",
                           ":CONF:EVDO:BS:TCH:APPL:LTAP 0", "*RST;*OPC?"}));
  EXPECT_TRUE(shown("ILLEGAL FTAP Data Rate|FAIL"));
  EXPECT_EQ(sentCount(":CALL:EVDO:MSIN:PCL 2,USPC"), 1u);  // the power class after the bad rate is skipped
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:LEV -70"), 0u);
}

// In SCPI, reading an event register clears it, so the first query drops events left from earlier.
// The mask must be armed before the open, or a connection that comes up quickly could be missed;
// it is set back to 0 once the wait is over.
TEST_F(EvdoConnectRun, StatusRegisterModeArmsTheConnectMaskInsteadOfPolling) {
  firmware("15.0.55");
  inSession();
  runScript({"EVDO_NETWORK", "EVDO_USE_STATUS_WAIT,1", "EVDO_CONNECT"});
  EXPECT_TRUE(sentInOrder({":STAT:OPER:SIGN:EVDO?", ":STAT:OPER:ENAB 8192", ":STAT:OPER:SIGN:CDMA:PTR 8",
                           ":CALL:EVDO:CONN:OPEN", ":STAT:OPER:ENAB 0", ":STAT:OPER:SIGN:EVDO?", ":CALL:EVDO:STATE?"}));
  EXPECT_TRUE(shown("EVDO Connected|"));
}

}  // namespace
}  // namespace enginetest
