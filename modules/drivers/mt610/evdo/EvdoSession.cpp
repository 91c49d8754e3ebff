// EV-DO sessions: the operator switches the phone on, the test set opens the session (on a second
// channel, and once more after a "Null Call" box when asked and the model retries), and closes it
// again as its firmware allows.
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

namespace evdosess {

// A time-out word: "" for an illegal one, else the seconds as text.
std::string timeOutSeconds(MT610& m, std::string& word, int high) {
  if (word.empty()) word = "SAME";
  if (word == "SAME" || word == "SKIP" || word == "CONFIG" || word == "DEF" || word == "DEFAULT") return "30";
  const std::optional<int> seconds = wholeNumberOf(word);
  if (m.isNumeric(word) != 1 || !seconds || *seconds < 0 || *seconds > high) return "";
  return std::to_string(*seconds);
}

bool isOpen(MT610& m) { return m.sendSCPIAsk(":CALL:EVDO:SESS:OPEN:STAT? 0") == "1"; }

}  // namespace evdosess

void MT610::evdoOpenSession(std::string timeOut, std::string secondChannel, std::string secondTimeOut,
                            std::string popUp, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoOpenSession", [&] {
    logMessage("     Open Session");
    auto reject = [&](const char* name, const std::string& word, const char* text) {
      record(evdo::kErrorParamName) = name;
      record(evdo::kErrorParamValue) = word;
      SENDRESULTEVENT(std::string(text) + ",,," + word + ",,FAIL");
      logMessage(std::string(text) + " '" + word + "' StopTest");
      evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
      ++Sv_Pfc;
      stopFlag = true;
      evdoAbort();
      SETCURRENTPROGRESSEVENT(-1, "");
    };
    const std::string first = evdosess::timeOutSeconds(*this, timeOut, 600);
    if (first.empty()) return reject("TimeOut$", timeOut, "ILLEGAL Open Session Timeout");
    const std::string firstChannel = record(evdo::kCchChannel);
    const std::string second = evdosess::timeOutSeconds(*this, secondTimeOut, 600);
    if (second.empty())
      return reject("SecondChannelTimeout$", secondTimeOut, "ILLEGAL Open Session Second Channel Timeout");
    if (!secondChannel.empty() &&
        (isNumeric(secondChannel) != 1 || evdoCdmaChanIsValid(0, "", secondChannel, results) != 1))
      return reject("SecondChannel$", secondChannel, "ILLEGAL Open Session Second Channel");
    // A model without the retry takes no null-call word.
    bool retryLeft = rows().evdoNullCallRetry && popUp == "1";

    askSwitchPhoneOn();
    if (sendSCPIAsk(":CALL:EVDO:SESS:OPEN:ENAB?") == "0") sendSCPICmd(":CALL:EVDO:SESS:OPEN:ENAB 1");

    std::string mark;
    if (evdoUseStatusWait() == 1) {
      if (sendSCPIAsk(":CALL:EVDO:SESS:OPEN:STAT? 1") == "1") mark = blankText;
      if (!evdo::awaitStatus(*this, "SESSION_OPEN", "     Wait for Session to Open", [] {})) {
        evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO SESSION OPEN", "", "", results);
        SENDRESULTEVENT("EVDO_DROPPED,,,,,FAIL");
        logMessage("     EVDO Session Failed to Open");
        ++Sv_Pfc;
        return;
      }
      mark = blankText;
    } else {
      int progress = 0;
      bool open = false;
      // One pass: at most `seconds` polls a second apart; false on a user break.
      auto poll = [&](int seconds) {
        for (int k = 0; k < seconds; ++k) {
          if (progress >= 101) progress = 0;
          SETCURRENTPROGRESSEVENT(progress, "Opening EVDO Session");
          if (autoCouplingActive == 1 && rows().evdoSessionCouplingProgress)
            SETAUTOCOUPLINGPROGRESSEVENT(progress, "Open Session", static_cast<int>(hostLevels[1]));
          ++progress;
          open = evdosess::isOpen(*this);
          mark = blankText;
          if (open) return true;
          runhooks::pauseMs(1000);
          if (stopFlag) {
            SETCURRENTPROGRESSEVENT(-1, "");
            return false;
          }
        }
        return true;
      };
      auto moveTo = [&](const std::string& channel) {
        evdoCdmaCcch("", channel, "", "", "", "", "", "", "", results);
        evdoCdmaSetTrafChan(channel, "TCH", results);
      };
      for (;;) {
        if (!poll(std::stoi(first))) return;
        // The second pass always starts with its own look at the session, also when the first
        // pass saw it open.
        open = evdosess::isOpen(*this);
        if (!open && !secondChannel.empty()) {
          SENDRESULTEVENT("Open Session on Second Channel,,," + secondChannel + ",,");
          logMessage("Open Session on Second Channel '" + secondChannel + "'");
          moveTo(secondChannel);
          if (!poll(std::stoi(second))) return;
        }
        if (open || !retryLeft) break;
        retryLeft = false;
        CONTINUEEVENT(getSpecialUserEntry("Null Call", "Null Call", evdoOpenSessionPopup));
        if (!secondChannel.empty()) {
          SENDRESULTEVENT("Open Session on First Channel,,," + firstChannel + ",,");
          logMessage("Open Session on First Channel '" + firstChannel + "'");
          moveTo(firstChannel);
        }
      }
    }

    CLEANINFOEVENT();
    const std::string answer = sendSCPIAsk(":CALL:EVDO:SESS:OPEN:STAT? 0");
    ClearSysErrors(results);
    if (answer == "1") {
      SENDRESULTEVENT("EVDO Session Open");
      mark = blankText;
    } else {
      SENDRESULTEVENT(answer == "0" ? std::string("EVDO Session did not Open,,,,,FAIL")
                                    : "Unknown Value returned,,," + answer + ",,FAIL");
      ++Sv_Pfc;
      if (answer == "0") mark = starText;
      stopFlag = true;
      evdoAbort();
      addFailureCode(evdoBandFailureCode());
    }
    evCdmaResultsBufferAdd("EVDO_SESS_OPEN", mark, "", "", "", results);
    SETCURRENTPROGRESSEVENT(-1, "");
  });
}

void MT610::evdoCloseSession(std::string timeOut, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCloseSession", [&] {
    logMessage("     Close Session");
    if (!evdoFirmwareBefore(49)) sendSCPICmd(":CONF:EVDO:HMOD 0");
    const bool quiet = timeOut == "INTERNAL";
    const std::string seconds = quiet ? std::string("10") : evdosess::timeOutSeconds(*this, timeOut, 100);
    if (seconds.empty()) {
      rejectEvdoParameter("strTimeout", timeOut, "ILLEGAL Open Session Timeout,,," + timeOut + ",,FAIL",
                          "ILLEGAL Open Session Timeout '" + timeOut, results);
      return;
    }
    const std::string state = sendSCPIAsk(":CALL:EVDO:SESS:OPEN:STAT? 0");
    if (state == "0") return;
    if (state != "1") {
      SENDRESULTEVENT("Unknown Value returned,,," + state + ",,FAIL");
      stopFlag = true;
      evdoAbort();
    } else {
      sendSCPICmd(":CALL:EVDO:SESS:OPEN:ENAB 0");
      if (evdoUseStatusWait() == 1) {
        if (!evdo::awaitStatus(*this, "SESSION_CLOSE", "     Wait for EVDO Session to Close", [] {})) {
          evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO CLOSE SESSION", "", "", results);
          SENDRESULTEVENT("EVDO_DROPPED,,,,,FAIL");
          logMessage("     EVDO Session Failed to Close");
          return;
        }
      } else {
        int progress = 0;
        auto raise = [&] {
          SETCURRENTPROGRESSEVENT(progress, "Closing EVDO Session");
          progress += 4;
          if (progress > 100) progress = 0;
        };
        if (evdoFirmwareBefore(24)) {
          sendSCPICmd(":CALL:EVDO:SESS:CLOS");
          for (int k = 0; k <= std::stoi(seconds); ++k) {
            raise();
            static const char* const kCondition = ":STAT:OPER:SIGN:EVDO:COND?";
            if (wholeAnswer(sendSCPIAsk(kCondition), kCondition) & 2) break;
            runhooks::pauseMs(1000);
            if (stopFlag) {
              SETCURRENTPROGRESSEVENT(-1, "");
              return;
            }
          }
        } else {
          sendSCPICmd(":STAT:OPER:COMP:ENAB 1");
          sendSCPICmd(":CALL:EVDO:SESS:CLOS");
          std::string word;
          for (int k = 0; k < 11 && word != "S_CLOSING" && !stopFlag; ++k) {
            raise();
            word = evdoStateWord();
            if (word != "S_CLOSING") runhooks::pauseMs(100);
          }
          for (int k = 0; k < 301 && word != "SESSION" && word != "IDLE" && !stopFlag; ++k) {
            raise();
            word = evdoStateWord();
            if (word != "SESSION" && word != "IDLE") runhooks::pauseMs(100);
          }
          sendSCPIAsk(":STAT:OPER:COMP:ERR?");
          sendSCPICmd(":STAT:OPER:COMP:ENAB 0");
        }
      }
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    const std::string answer = sendSCPIAsk(":CALL:EVDO:SESS:OPEN:STAT? 0");
    if (quiet) {
      ClearSysErrors(results);
      return;
    }
    std::string mark;
    if (answer == "0") {
      SENDRESULTEVENT("EVDO Session Closed");
      mark = blankText;
    } else if (answer == "1") {
      SENDRESULTEVENT("EVDO Session Closed,,,,,FAIL");
      ++Sv_Pfc;
      mark = starText;
      addFailureCode(evdoBandFailureCode());
    } else {
      SENDRESULTEVENT("Unknown Value returned,,," + answer + ",,FAIL");
      stopFlag = true;
      evdoAbort();
    }
    evCdmaResultsBufferAdd("EVDO_SESS_CLOSE", mark, "", "", "", results);
    ClearSysErrors(results);
  });
}
