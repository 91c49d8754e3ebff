// Whole runs whose step fields or test-set answers hold numbers no integer can hold: the SCPI "no
// value" 9.91E+37, a magnitude beyond a double's range (an infinity), a negative maker code. Each
// step takes its own error path (an illegal-parameter row, an identity that is not available, or
// the module's error box with the answer in the log) and the run ends without undefined behaviour,
// which the sanitized build would stop at.
#include <gtest/gtest.h>

#include <algorithm>

#include "basicinterpreter.h"
#include "evdo_station_run.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

class WildNumberRun : public EvdoRun {
 protected:
  WildNumberRun() {
    std::string carriers;
    for (const char* line :
         {"[VZW]", "CDMA BAND&=US800", "CDMA CONTROL CHANNEL=283", "CDMA SID=4145", "EVDO CONTROL CHANNEL=283"})
      carriers += descrambleText(line, kDefaultDataFileKey) + "\n";
    dir.write("Data/Init/carrier.ini", carriers);
  }
  bool loggedError(const std::string& text) const {
    const auto records = log.records();
    return std::any_of(records.begin(), records.end(), [&](const testsupport::LogRecord& r) {
      return r.level == "ERROR" && r.message.find(text) != std::string::npos;
    });
  }
  testsupport::LogCapture log;
};

TEST_F(WildNumberRun, StepFieldsBeyondAnIntegerAreIllegalParameters) {
  struct Case {
    vs steps;
    const char* row;
  };
  const Case cases[] = {
      {{"EVDO_NETWORK", "EVDO_OPEN_SESSION,99999999999"}, "ILLEGAL Open Session Timeout|FAIL"},
      {{"EVDO_NETWORK", "EVDO_CLOSE_SESSION,-99999999999"}, "ILLEGAL Open Session Timeout|FAIL"},
      {{"EVDO_NETWORK", "EVDO_MOBILE_ID,99999999999,1"}, "ILLEGAL EVDO Mobile Info Print Value|FAIL"},
      {{"EVDO_NETWORK", "EVDO_TX_WQU,1,-60,AVG,FALSE,99999999999"}, "ILLEGAL Print Out Value|FAIL"},
      {{"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_FER_SETUP,99999999999,95,0.5,ON"}, "ILLEGAL MAX FRAMES|FAIL"},
      {{"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_FER_SETUP,1000,95,9.91E+37,ON"}, "ILLEGAL FER LIMIT|FAIL"},
      {{"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_CALL_BY_MS,1,9.91E+37"}, "ILLEGAL CALL TIMEOUT|FAIL"},
      {{"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_CALL_BY_MS,1,1e999"}, "ILLEGAL CALL TIMEOUT|FAIL"},
      {{"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_TX_WQU,1,-1e999"}, "ILLEGAL ITEM MASK|FAIL"},
      {{"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_TX_WQU,1e300,1024"}, "ILLEGAL COUNT|FAIL"},
  };
  for (const Case& c : cases) {
    display.rows.clear();
    display.result.clear();
    runScript(c.steps);
    EXPECT_TRUE(shown(c.row)) << c.steps.back() << ::testing::PrintToString(display.rowItems());
    EXPECT_EQ(display.result, "FAIL") << c.steps.back();
  }
}

TEST_F(WildNumberRun, AConditionRegisterWithoutAWholeNumberEndsTheIdentityUnread) {
  for (const char* answer : {"9.91E+37", "1e999", "-1e999"}) {
    display.rows.clear();
    set.setAnswer("STATus:OPERation:SIGNalling:EVDO:CONDition?", answer);
    set.clearCommands();
    runScript({"EVDO_NETWORK", "EVDO_OPEN_SESSION", "EVDO_MOBILE_ID,4,1"});
    EXPECT_TRUE(shown("EVDO Mobile Info not avaliable|FAIL")) << answer;
    EXPECT_FALSE(shown("EVDO Session not Open")) << answer << ": an unread register says nothing of the session";
    EXPECT_EQ(sentCount(":CALL:EVDO:MSIN:HARD:IDV?"), 0u) << answer;
    EXPECT_EQ(display.result, "FAIL") << answer;
  }
}

TEST_F(WildNumberRun, ANegativeMakerCodeIsNoIdentity) {
  set.setAnswer("CALL:EVDO:MSINfo:HARDware:IDV?", "\"-66 01193046\"");
  runScript({"EVDO_NETWORK", "EVDO_OPEN_SESSION", "EVDO_MOBILE_ID,4,1"});
  EXPECT_TRUE(shown("EVDO Mobile Info not avaliable|FAIL"));
  EXPECT_FALSE(shown("HEX ID"));
  EXPECT_EQ(display.result, "FAIL");
}

// The connection and session waits of the older firmware read the condition register; an answer
// without a whole number ends the step with the module's error, the answer named in the log.
TEST_F(WildNumberRun, ConnectionAndSessionWaitsStopWithTheModuleErrorOnAnUnreadableCondition) {
  struct Case {
    vs steps;
    const char* answer;
  };
  const Case cases[] = {
      {{"EVDO_NETWORK", "EVDO_CONNECT,25,FTAP"}, "9.91E+37"},
      {{"EVDO_NETWORK", "EVDO_CONNECT,25,FTAP"}, "-1e999"},
      {{"EVDO_NETWORK", "EVDO_OPEN_SESSION", "EVDO_CLOSE_SESSION,10"}, "1e999"},
  };
  for (const Case& c : cases) {
    log.clear();
    inSession();
    set.setAnswer("STATus:OPERation:SIGNalling:EVDO:CONDition?", c.answer);
    op.expectMessage(GetEngineErrorText(10100));
    runScript(c.steps);
    EXPECT_TRUE(loggedError(std::string("Answer '") + c.answer + "' to :STAT:OPER:SIGN:EVDO:COND? is no whole number"))
        << c.steps.back() << " " << c.answer;
  }
}

}  // namespace
}  // namespace enginetest
