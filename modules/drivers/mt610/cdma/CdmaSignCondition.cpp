// The CDMA signalling condition as a call state: no call, a call up, or the phone on an AMPS voice
// channel; on request a call that is up (or down) when it should not be fails the step.
#include <cstdlib>

#include "CdmaRoutines.h"

int MT610::evCdmaGetSignCondition(int mode, std::string context, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetSignCondition", [&]() -> int {
    const int condition = std::atoi(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?").c_str());
    // Later bits win: generator mode, AMPS voice channel, idle, CDMA disabled.
    int state = 1;
    if (condition & 16) state = 0;
    if (condition & 64) state = 2;
    if (condition & 2) state = 0;
    if (condition & 1) state = 0;
    if (mode == 0 && state != 0) {
      SENDRESULTEVENT("Unexpectedly on call " + context);
      logMessage("Unexpectedly on call '" + context + "' StopTest");
      evCdmaResultsBufferAdd("UNEXPECTED", starText, context, "", "", results);
      ++Sv_Pfc;
      stopFlag = true;
    } else if (mode == 1 && state == 0) {
      SENDRESULTEVENT("Dropped Call during " + context + ",,,,,FAIL");
      logMessage("Dropped Call during '" + context + "' StopTest");
      ++Sv_Pfc;
      evCdmaResultsBufferAdd("DROPPED", starText, context, "", "", results);
      stopFlag = true;
      addFailureCode("1-0,");
    }
    return state;
  });
}
