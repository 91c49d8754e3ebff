// EV-DO hand-off: the open connection moved to another band and channel, its survival checked, and
// one re-attempt after a reconnection when it did not survive.
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

void MT610::evdoHandoff(std::string band, std::string channel, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoHandoff", [&] {
    auto trace = [&](const std::string& text) {
      if (debugTrace() == 1) SENDRESULTEVENT(text);
    };
    trace("EVDO HOFF:,," + band + "," + channel);
    logMessage("    EVDO Handoff");
    if (band.empty()) band = "SAME";
    if (channel.empty()) channel = "SAME";
    auto endTest = [&] {
      ++Sv_Pfc;
      stopFlag = true;
      if (autoCouplingActive != 1) evdoAbort();
    };
    // The hand-off itself and one re-attempt after the connection came back.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (band != "SAME") evdoCdmaSetTrafBand(band, "HAND", results);
      evdoCdmaSetTrafChan(channel, "HAND", results);
      if (stopFlag) break;
      if (record(evdo::kTchBand) == record(evdo::kHandoffBand) &&
          record(evdo::kTchChannel) == record(evdo::kHandoffChannel))
        break;
      record(evdo::kTchBand) = record(evdo::kHandoffBand);
      record(evdo::kTchChannel) = record(evdo::kHandoffChannel);
      SENDRESULTEVENT("EVDO Hand Off to:,,," + record(evdo::kHandoffBand));
      SENDRESULTEVENT("Chan:,,," + record(evdo::kHandoffChannel));
      if (evdoCheckConnect("0", results) != 1) {
        evCdmaResultsBufferAdd("EVDO_HANDOFF", starText, "", "", "", results);
        evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO Hand off", "", "", results);
        SENDRESULTEVENT("EVDO_DROPPED,,,,,FAIL");
        logMessage("EVDO_DROPPED StopTest");
        endTest();
        return;
      }
      sendSCPICmd(":STAT:OPER:COMP:ENAB 1");
      sendSCPICmd(":CALL:EVDO:HAND;*WAI");
      sendSCPIAsk(":STAT:OPER:COMP:ERR?");
      ClearSysErrors(results);
      if (stopFlag) return;
      // The state poll: 100 rounds of 100 ms while the test set reports the hand-off running.
      for (int round = 0; round < 100 && !stopFlag; ++round) {
        runhooks::pauseMs(100);
        if (sendSCPIAsk(":CALL:EVDO:STATE?") != "HANDOFF") break;
      }
      if (evdoCheckConnect("0", results) == 1) {
        evCdmaResultsBufferAdd("EVDO_HANDOFF", blankText, "", "", "", results);
        evdoSetPowClass("CONFIG", results);
        break;
      }
      evdoReConnect(results);
      if (evdoCheckConnect("0", results) != 1) {
        ClearSysErrors(results);
        logMessage("     Could not reattempt Handoff");
        evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO Handoff", "", "", results);
        SENDRESULTEVENT("EVDO HANDOFF,,,,,FAIL");
        endTest();
        return;
      }
      if (attempt == 1) {
        // The re-attempt did not hold either.
        evCdmaResultsBufferAdd("EVDO_HANDOFF", starText, "", "", "", results);
        SENDRESULTEVENT("EVDO Handoff,,,,,FAIL");
        addFailureCode(evdoBandFailureCode());
        endTest();
        return;
      }
      // The reconnection put the connection back on the control channel: the hand-off starts over.
    }
    trace("Finished EVDO HOFF:,," + band + "," + channel);
    SENDRESULTEVENT("Band: " + record(evdo::kHandoffBand) + " ; Chan: " + record(evdo::kHandoffChannel));
  });
}
