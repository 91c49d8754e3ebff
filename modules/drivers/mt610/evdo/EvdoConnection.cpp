// The EV-DO traffic connection: opening it (hybrid mode, open type, session wait, test application,
// the open with its waits, failure reasons and retries), re-establishing a dropped one on the control
// channel and handing it back, and closing it.
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

namespace evdo {

std::string connectFailReason(const std::string& answer) {
  static const char* const kReasons[] = {"No error",
                                         "Alloc failure in Page msg",
                                         "Page Timeout",
                                         "RTC Acquisition failure",
                                         "TC Assignment timeout",
                                         "Parameter Assignment timeout",
                                         "Keep Alive timeout",
                                         "Dropped Connection",
                                         "Mobile issued Connection Close",
                                         "Mobile issued Session Request"};
  for (int k = 0; k < 10; ++k)
    if (answer == std::to_string(k)) return kReasons[k];
  return "Unknown";
}

std::string connectCloseReason(const std::string& answer) {
  static const std::pair<const char*, const char*> kReasons[] = {
      {"0", "None Reported"},
      {"1", "EVDO Drop Timeout"},
      {"2", "Connection Close timeout on response from Mobile"},
      {"3", "Connection Open Failure"},
      {"8", "Mobile Initiated (Reason 0)"},
      {"9", "Network Initiated (Reason 1)"},
      {"10", "Connection Error (Reason 2)"},
      {"11", "Mobile initiated, transfering to CDMA (Reason 3)"},
  };
  for (const auto& [code, text] : kReasons)
    if (answer == code) return text;
  return "Unknown";
}

}  // namespace evdo

namespace evdoconn {

// One wait of a connection routine: the progress counter it raises (4 a round, back to 0 past 100)
// with its texts, the auto-coupling event too while a coupling runs.
struct Progress {
  MT610& m;
  int counter = 0;
  void raise(const std::string& text, const std::string& couplingText, bool coupling = true) {
    if (counter >= 101) counter = 0;
    m.SETCURRENTPROGRESSEVENT(counter, text);
    if (coupling && m.autoCouplingActive == 1)
      m.SETAUTOCOUPLINGPROGRESSEVENT(counter, couplingText, static_cast<int>(m.hostLevels[1]));
    counter += 4;
  }
};

int conditionOf(MT610& m) {
  static const char* const kQuery = ":STAT:OPER:SIGN:EVDO:COND?";
  return wholeAnswer(m.sendSCPIAsk(kQuery), kQuery);
}

}  // namespace evdoconn

std::string MT610::evdoStateWord() {
  const std::string answer = sendSCPIAsk(":CALL:EVDO:STATE?");
  return stringMid(answer, 1, static_cast<int>(answer.size()) - 2);
}

bool MT610::evdoSessionUp() {
  if (!evdoFirmwareBefore(24)) return evdoStateWord() == "SESSION";
  return (evdoconn::conditionOf(*this) & 4) != 0;
}

namespace evdoconn {

void reportOnce(MT610& m, std::vector<int>& reported, int which, const std::string& text) {
  if (reported[static_cast<size_t>(which)]) return;
  reported[static_cast<size_t>(which)] = 1;
  m.SENDRESULTEVENT(text);
  m.logMessage("          " + text);
}

// The open of the connection: sent while the phone is in its session, or the phone reported as
// opening it itself.
void open(MT610& m, std::vector<int>& reported) {
  if (!m.evdoFirmwareBefore(24)) {
    const std::string state = m.evdoStateWord();
    if (state == "SESSION") {
      m.sendSCPICmd(":CALL:EVDO:CONN:OPEN");
    } else if (state == "CONNECTING") {
      reportOnce(m, reported, 1, "Mobile Initiated Connection");
    }
    return;
  }
  const int condition = conditionOf(m);
  if (condition & 1024) {
    reportOnce(m, reported, 1, "Mobile Initiated Connection");
  } else if (condition & 4) {
    m.sendSCPICmd(":CALL:EVDO:CONN:OPEN");
  }
}

// The polling waits of an open: until the test set opens the connection (unless skipped), then
// until it is up or gone, the initiator reported once per call. Returns the rounds of the second.
int wait(MT610& m, bool skipConnecting, const std::string& text, const std::string& couplingText, Progress& progress,
         std::vector<int>& reported) {
  const bool newer = !m.evdoFirmwareBefore(24);
  if (!skipConnecting) {
    for (int round = 0; round < 11 && !m.stopFlag; ++round) {
      progress.raise(text == "EVDO Reconnect" ? "EVDO Connect" : text, couplingText);
      if (newer ? m.evdoStateWord() == "CONNECTING" : (conditionOf(m) & (512 | 1024)) != 0) break;
      runhooks::pauseMs(100);
    }
  }
  int round = 0;
  for (; round <= 600 && !m.stopFlag; ++round) {
    progress.raise(text, couplingText);
    if (newer) {
      const std::string state = m.evdoStateWord();
      if (state == "IDLE" || state == "SESSION" || state == "CONNECTED") break;
    } else if ((conditionOf(m) & (512 | 1024)) == 0) {
      break;
    }
    const int condition = conditionOf(m);
    if (condition & 512) reportOnce(m, reported, 0, "Network Initiated Connection");
    if (condition & 1024) reportOnce(m, reported, 1, "Mobile Initiated Connection");
    if ((condition & (512 | 1024 | 8 | 4 | 2)) == 0) reportOnce(m, reported, 2, "Unknown Initiated Connection");
    runhooks::pauseMs(100);
  }
  return round;
}

}  // namespace evdoconn

void MT610::evdoConnect(std::string timeOut, std::string testApp, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoConnect", [&] {
    (void)stringToDouble(timeOut, 0);  // the waits have fixed bounds
    logMessage("          EVDO Connect");
    const bool newer = !evdoFirmwareBefore(24);
    const bool hybrid = !runFlags[kEvdoOnlyMode];
    if (!evdoFirmwareBefore(49)) {
      sendSCPICmd(hybrid ? ":CONF:EVDO:HMOD 1" : ":CONF:EVDO:HMOD 0");
      sendSCPICmd(runFlags[kEvdoConnectByPage] ? ":CALL:EVDO:CONN:OPEN:TYPE PAGE" : ":CALL:EVDO:CONN:OPEN:TYPE FCON");
    }
    runhooks::pauseMs(2000);
    evdoconn::Progress progress{*this};
    for (int round = 0; round < 15 && !stopFlag; ++round) {
      progress.raise("EVDO Connect", "Connect");
      if (evdoSessionUp()) break;
      runhooks::pauseMs(1000);
    }
    evdoSetTapApp(testApp, results);
    if (stopFlag) return;

    enum class Step { Open, ConnectedWait, Verdict, Final };
    std::vector<int> reported(3, 0);
    int retries = 0, opens = 0;
    Step step = Step::Open;
    while (step != Step::Final) {
      if (step == Step::Open) {
        const int up = evdoCheckConnect("0", results);
        if (stopFlag) return;
        if (up != 0) {
          step = Step::Verdict;
          continue;
        }
        // Six opens in all, whatever the test set reports, then the verdict.
        if (opens++ >= 6) break;
        if (evdoUseStatusWait() == 1) {
          if (!evdo::awaitStatus(*this, "CONNECTED", "     Wait for EVDO Connection",
                                 [&] { evdoconn::open(*this, reported); })) {
            evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO CONNECT", "", "", results);
            SENDRESULTEVENT("EVDO_DROPPED,,,,,FAIL");
            logMessage("     EVDO Failed to Connect");
            return;
          }
          step = Step::Verdict;
          continue;
        }
        evdoconn::open(*this, reported);
        if (evdoconn::wait(*this, false, "EVDO Connect", "Connect", progress, reported) >= 600) ClearSysErrors(results);
        step = Step::Verdict;
      } else if (step == Step::ConnectedWait) {
        if (evdoconn::wait(*this, true, "EVDO Connect", "Connect", progress, reported) >= 600) ClearSysErrors(results);
        step = Step::Verdict;
      } else {
        step = Step::Final;
        if (stopFlag) break;
        if (sendSCPIAsk(":CALL:EVDO:STATE?") != "\"CONNECTED\"") {
          if (!evdoFirmwareBefore(54)) {
            const std::string reason = sendSCPIAsk(":CALL:EVDO:CONN:OPEN:FAIL?");
            logMessage("Connect Fail Reason: " + evdo::connectFailReason(reason));
            if (reason == "9") {
              SENDRESULTEVENT("Mobile Session Request");
              --retries;
            }
            if (reason == "6") sendSCPICmd(":CONF:EVDO:HMOD 0");
          }
          if (retries >= 2) continue;
          ++retries;
          logMessage("          EVDO Connect Retry: " + doubleToString(retries));
          runhooks::pauseMs(2000);
          for (int round = 0; round < 31 && !stopFlag; ++round) {
            progress.raise("EVDO Connect", "Connect");
            if (newer) {
              const std::string state = evdoStateWord();
              if (state == "SESSION") step = Step::Open;
              if (state == "CONNECTED") {
                SENDRESULTEVENT("Mobile re-negotiating parameters");
                logMessage("          Mobile re-negotiating parameters");
              }
              if (state == "CONNECTING") step = Step::ConnectedWait;
              if (state == "SESSION" || state == "CONNECTED" || state == "CONNECTING") break;
            } else {
              const int condition = evdoconn::conditionOf(*this);
              if (condition & 4) {
                step = Step::Open;
                break;
              }
              if (condition & 8) {
                SENDRESULTEVENT("Mobile re-negotiating parameters");
                logMessage("          Mobile re-negotiating parameters");
                break;
              }
            }
            runhooks::pauseMs(1000);
          }
          continue;
        }
        runhooks::pauseMs(2000);
        if (sendSCPIAsk(":CALL:EVDO:STATE?") == "\"CONNECTED\"") continue;
        SENDRESULTEVENT("Mobile Disconnected");
        logMessage("          Mobile Disconnected");
        if (!evdoFirmwareBefore(55)) {
          const std::string reason = sendSCPIAsk(":CALL:EVDO:CONN:CLOSE:REAS?");
          logMessage("Connect Close Reason: " + evdo::connectCloseReason(reason));
          if (reason == "8" && retries == 2) retries = 1;
        }
        for (int round = 0; round < 26 && !stopFlag; ++round) {
          if (progress.counter >= 101) progress.counter = 0;
          SETCURRENTPROGRESSEVENT(progress.counter, "EVDO Connect");
          SETAUTOCOUPLINGPROGRESSEVENT(progress.counter, "Connect", static_cast<int>(hostLevels[1]));
          progress.counter += 4;
          if (evdoSessionUp()) {
            if (retries <= 2) step = Step::Open;
            break;
          }
          runhooks::pauseMs(200);
        }
      }
    }

    SETCURRENTPROGRESSEVENT(-1, "");
    const std::string band = record(evdo::kHandoffBand), channel = record(evdo::kHandoffChannel);
    const bool connected = sendSCPIAsk(":CALL:EVDO:STATE?") == "\"CONNECTED\"";
    if (connected) {
      SENDRESULTEVENT("EVDO Connected");
      SENDRESULTEVENT("Band: " + band + " ; Chan: " + channel);
    } else {
      SENDRESULTEVENT("EVDO did not Connect,,,,,FAIL");
      ++Sv_Pfc;
      addFailureCode(evdoBandFailureCode());
    }
    evCdmaResultsBufferAdd("EVDO_CONNECT", connected ? blankText : starText, "", "", "", results);
    evCdmaResultsBufferAdd("Band: " + band + " ; Chan: " + channel, "", "", "", "", results);
    ClearSysErrors(results);
    if (!connected) {
      stopFlag = true;
      evdoAbort();
      return;
    }
    if (!evdoFirmwareBefore(21)) {
      evdoSetPwrCntrl("ACT", results);
      sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:ENAB 1");
      sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:VAL 0");
    }
    if (!evdoFirmwareBefore(49) && hybrid) sendSCPICmd(":CONF:EVDO:HMOD 1");
  });
}

void MT610::evdoReConnect(vs& results) {
  evdo::catchingAsStd(*this, [&] {
    if (sendSCPIAsk(":CONF:CSYS?").find("EVDO") == std::string::npos) {
      stopFlag = true;
      return;
    }
    const bool newer = !evdoFirmwareBefore(24);
    if (!evdoFirmwareBefore(55)) {
      const std::string reason = evdo::connectCloseReason(sendSCPIAsk(":CALL:EVDO:CONN:CLOSE:REAS?"));
      logMessage("Connect Close Reason: " + reason);
      SENDRESULTEVENT("Connect Close; " + reason);
    }
    logMessage("          EVDO Reconnect");
    SENDRESULTEVENT("EVDO Reconnect");
    const std::string powerControl = record(evdo::kPowerControlMode);
    evdoCdmaSetBaseLvl(autoCouplingActive == 1 ? "-70" : "-55", results);
    if (stopFlag) return;
    if (!evdoFirmwareBefore(21)) sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:ENAB 0");
    // A control channel no step has set yet is the one the test set has.
    if (record(evdo::kCchBand).empty()) {
      std::string band = "SAME";
      evdoCdmaGetMissingBand(0, band, results);
      record(evdo::kCchBand) = band;
    }
    if (record(evdo::kCchChannel).empty()) record(evdo::kCchChannel) = sendSCPIAsk(":CONF:EVDO:BS:CCH:ARFC?");
    sendSCPICmd(":CONF:EVDO:BS:TCH:BAND " + record(evdo::kCchBand));
    sendSCPICmd(":CONF:EVDO:BS:TCH:ARFC " + record(evdo::kCchChannel));
    record(evdo::kTchChannel) = record(evdo::kCchChannel);
    record(evdo::kTchBand) = record(evdo::kCchBand);
    evdoSetPwrCntrl("ACT", results);
    runhooks::pauseMs(2000);
    evdoconn::Progress progress{*this};
    for (int round = 0; round < 15 && !stopFlag; ++round) {
      progress.raise("EVDO Reconnect", "Reconnect");
      if (evdoSessionUp()) break;
      runhooks::pauseMs(1000);
    }
    evdoSetSecondTestSet("OFF");

    enum class Step { Open, ConnectedWait, Verdict, Final };
    std::vector<int> reported(3, 0);
    int retries = 0, opens = 0;
    Step step = Step::Open;
    while (step != Step::Final && !stopFlag) {
      if (step == Step::Open) {
        if (opens++ >= 6) break;
        if (evdoUseStatusWait() == 1) {
          if (!evdo::awaitStatus(*this, "CONNECTED", "     Wait for EVDO Connection",
                                 [&] { evdoconn::open(*this, reported); }))
            return;
          step = Step::Verdict;
          continue;
        }
        evdoconn::open(*this, reported);
        step = Step::ConnectedWait;
        if (evdoconn::wait(*this, false, "EVDO Reconnect", "Reconnect", progress, reported) >= 600 &&
            !evdoFirmwareBefore(54)) {
          evdoCdmaSetBaseLvl("-65", results);
          if (stopFlag) return;
          std::string state = sendSCPIAsk(":CALL:EVDO:STATE?");
          for (int ask = 1; ask < 11 && state == "\"CONNECTING\""; ++ask) {
            if (runhooks::stepStopped()) break;
            runhooks::pauseMs(100);
            state = sendSCPIAsk(":CALL:EVDO:STATE?");
          }
          if (state == "\"CONNECTED\"") {
            sendSCPICmd(":CALL:EVDO:CONN:CLOS");
            for (int ask = 0; ask < 11 && state == "\"CONNECTED\""; ++ask) {
              if (runhooks::stepStopped()) break;
              runhooks::pauseMs(100);
              state = sendSCPIAsk(":CALL:EVDO:STATE?");
            }
          }
          ClearSysErrors(results);
          retries += 3;
        }
        step = Step::Verdict;
      } else if (step == Step::ConnectedWait) {
        evdoconn::wait(*this, true, "EVDO Reconnect", "Reconnect", progress, reported);
        step = Step::Verdict;
      } else {
        step = Step::Final;
        if (sendSCPIAsk(":CALL:EVDO:STATE?") != "\"CONNECTED\"") {
          if (!evdoFirmwareBefore(54)) {
            const std::string reason = sendSCPIAsk(":CALL:EVDO:CONN:OPEN:FAIL?");
            logMessage("Connect Fail Reason: " + evdo::connectFailReason(reason));
            if (reason == "9") {
              SENDRESULTEVENT("Mobile Session Request");
              logMessage("          Mobile Session Request");
              --retries;
            }
          }
          if (retries >= 2) continue;
          ++retries;
          logMessage("          EVDO Connect Retry: " + doubleToString(retries));
          runhooks::pauseMs(2000);
          for (int round = 0; round < 31 && !stopFlag; ++round) {
            progress.raise("EVDO Reconnect", "Reconnect");
            const std::string state = newer ? evdoStateWord() : std::string();
            const int condition = newer ? 0 : evdoconn::conditionOf(*this);
            if (newer ? state == "SESSION" : (condition & 4) != 0) {
              step = Step::Open;
              break;
            }
            if (newer ? state == "CONNECTED" : (condition & 8) != 0) {
              SENDRESULTEVENT("Mobile re-negotiating parameters");
              logMessage("          Mobile re-negotiating parameters");
              break;
            }
            if (newer && state == "CONNECTING") {
              step = Step::ConnectedWait;
              break;
            }
            runhooks::pauseMs(1000);
          }
          continue;
        }
        runhooks::pauseMs(2000);
        if (sendSCPIAsk(":CALL:EVDO:STATE?") == "\"CONNECTED\"") continue;
        SENDRESULTEVENT("Mobile Disconnected");
        logMessage("          Mobile Disconnected");
        if (!evdoFirmwareBefore(55))
          logMessage("Connect Close Reason: " + evdo::connectCloseReason(sendSCPIAsk(":CALL:EVDO:CONN:CLOSE:REAS?")));
        if (retries >= 2) continue;
        for (int round = 0; round < 26 && !stopFlag; ++round) {
          progress.raise("EVDO Reconnect", "Reconnect");
          if (evdoSessionUp()) {
            ++retries;
            step = Step::Open;
            break;
          }
          runhooks::pauseMs(200);
        }
      }
    }

    SETCURRENTPROGRESSEVENT(-1, "");
    bool connected = sendSCPIAsk(":CALL:EVDO:STATE?") == "\"CONNECTED\"";
    if (connected) {
      const std::string band = record(evdo::kHandoffBand), channel = record(evdo::kHandoffChannel);
      if (band != record(evdo::kTchBand) || channel != record(evdo::kTchChannel)) {
        sendSCPICmd(":CALL:EVDO:HAND:BAND " + band);
        sendSCPICmd(":CALL:EVDO:HAND:ARFC " + channel);
        sendSCPICmd(":STAT:OPER:COMP:ENAB 1");
        sendSCPICmd(":CALL:EVDO:HAND;*WAI");
        sendSCPIAsk(":STAT:OPER:COMP:ERR?");
        sendSCPICmd(":STAT:OPER:COMP:ENAB 0");
      }
      connected = sendSCPIAsk(":CALL:EVDO:STATE?") == "\"CONNECTED\"";
      if (connected) {
        evdoSetPwrCntrl(powerControl, results);
        if (!evdoFirmwareBefore(21)) sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:ENAB 1");
        SENDRESULTEVENT("EVDO Reconnected");
        record(evdo::kTchChannel) = channel;
        record(evdo::kTchBand) = band;
      }
    }
    if (!connected) SENDRESULTEVENT("EVDO did not Reconnect");
    ClearSysErrors(results);
    evdoSetSecondTestSet("ON");
  });
}

void MT610::evdoCloseConnect(std::string timeOut, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCloseConnect", [&] {
    logMessage("     Close Connection");
    int up = evdoCheckConnect("0", results);
    if (stopFlag) return;
    if (up == 1) {
      double power = 0.0;
      evdoCheckMobilePower(0, "EVDO Close Connection", power, results);
      up = evdoCheckConnect("0", results);
      if (stopFlag) return;
    }
    if (up == 1) {
      if (evdoUseStatusWait() == 1) {
        if (!evdo::awaitStatus(*this, "DISCONNECT", "     Wait for EVDO Disconnect",
                               [&] { sendSCPICmd(":CALL:EVDO:CONN:CLOS"); })) {
          evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO CLOSE CONNECTION", "", "", results);
          SENDRESULTEVENT("EVDO_DROPPED,,,,,FAIL");
          logMessage("     EVDO Failed to Disconnect");
          return;
        }
      } else {
        sendSCPICmd(":CALL:EVDO:CONN:CLOS");
        evdoconn::Progress progress{*this};
        if (evdoFirmwareBefore(24)) {
          const double seconds = stringToDouble(timeOut, 0);
          for (int round = 1; round <= seconds && !stopFlag; ++round) {
            progress.raise("Closing EVDO Connection", "", false);
            if ((evdoconn::conditionOf(*this) & 8) == 0) break;
            runhooks::pauseMs(1000);
          }
        } else {
          std::string state;
          for (int poll = 0; poll < 21 && state != "C_CLOSING" && state != "SESSION" && !stopFlag; ++poll) {
            progress.raise("Closing EVDO Connection", "", false);
            const std::string answer = sendSCPIAsk(":CALL:EVDO:STATe?");
            state = stringMid(answer, 1, static_cast<int>(answer.size()) - 2);
            runhooks::pauseMs(100);
          }
          for (int poll = 0; poll < 201 && state == "C_CLOSING" && !stopFlag; ++poll) {
            progress.raise("Closing EVDO Connection", "", false);
            const std::string answer = sendSCPIAsk(":CALL:EVDO:STATe?");
            state = stringMid(answer, 1, static_cast<int>(answer.size()) - 2);
            runhooks::pauseMs(100);
          }
        }
      }
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    const int still = evdoCheckConnect("0", results);
    if (stopFlag) return;
    if (still == 0) {
      SENDRESULTEVENT("EVDO Connection Closed");
    } else {
      SENDRESULTEVENT("EVDO Connection Closed,,,,,FAIL");
      ++Sv_Pfc;
    }
    evCdmaResultsBufferAdd("EVDO_CLOSE_CONNECT", still == 0 ? blankText : starText, "", "", "", results);
    if (still != 0) addFailureCode(evdoBandFailureCode());
    ClearSysErrors(results);
  });
}
