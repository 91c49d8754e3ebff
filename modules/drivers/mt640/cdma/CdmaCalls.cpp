// The phone's registration, the calls by the phone and by the base station, and the release by the
// base station, in the T640's call-processing commands.
#include <cmath>
#include <cstdlib>

#include "BasicException.h"
#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Routines.h"

namespace t640 {

std::string channelWordOf(MT640& m, const std::string& band, double channel) {
  if (!cdma::oneOf(band, {"CELL", "PCS", "KOR"})) return "";
  struct Row {
    void (MT640::*lookUp)(int, std::string, double&);
    const char* word;
  };
  static const Row kRows[] = {
      {&MT640::evCdmaGetLowChannel, "LOW"},
      {&MT640::evCdmaGetMidChannel, "MIDDLE"},
      {&MT640::evCdmaGetHighChannel, "HIGH"},
      {&MT640::evCdmaGetTrafficChannel, "TRAFFIC"},
  };
  for (const Row& r : kRows) {
    double test = 0;
    (m.*r.lookUp)(1, band, test);
    if (test == channel) return r.word;
  }
  return "LOW";
}

}  // namespace t640

namespace {

using vs = std::vector<std::string>;

// A wait's progress bar: 0 to 100, then from 0 again; on the coupling's bar while an automatic
// coupling runs.
struct Progress {
  MT640& m;
  std::string text;
  bool followCoupling = true;
  int counter = 0;
  void step() {
    if (counter == 101) counter = 0;
    if (followCoupling && m.autoCouplingActive == 1)
      m.SETAUTOCOUPLINGPROGRESSEVENT(counter, text, static_cast<int>(m.hostLevels[1]));
    else
      m.SETCURRENTPROGRESSEVENT(counter, text);
    ++counter;
  }
  void end() { m.SETCURRENTPROGRESSEVENT(-1, ""); }
};

// A box text of the call routines, looked up by its key.
void showPrompt(MT640& m, const char* key, const char* text) {
  m.PRINTINFOEVENT("\n" + getSpecialUserEntry("InformationBoxes", key, text));
}

// A "CALL:ERR?" answer as a code: empty is 3 (still busy). An answer that is no whole number ("no
// value", not a number, out of range) is no code: the routine stops with its module error.
int errorCode(const std::string& answer) { return answer.empty() ? 3 : wholeAnswer(answer, "CALL:ERR?"); }

// A time-out text as whole seconds; a text that is no number counts as 0, and the count is held to
// a range an int takes.
int wholeSeconds(const std::string& text) {
  const double value = std::trunc(stringToDouble(text, 0));
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::fmax(-1.0, std::fmin(value, 1e6)));
}

std::string bandLine(MT640& m) {
  return "Band: " + cdma::record(m, cdma::kTrafficBand) + " ; Chan: " + cdma::record(m, cdma::kTrafficChannel) +
         " ; RC: " + cdma::record(m, cdma::kTrafficRadioConfig) +
         " ; SO: " + cdma::record(m, cdma::kTrafficServiceOption);
}

void reportBandLine(MT640& m, vs& results) {
  const std::string line = bandLine(m);
  m.evCdmaResultsBufferAdd(line, "", "", "", "", results);
  m.SENDRESULTEVENT(line);
}

// Drains the error queue and gives stopFlag back the value it had before.
void drainKeepingStop(MT640& m, vs& results) {
  const bool stop = m.stopFlag;
  m.ClearSysErrors(results);
  m.stopFlag = stop;
}

// The keys of a dialled-digits answer: '#', '*' and digits after its first character.
std::string keypadKeys(const std::string& answer) {
  std::string keys;
  for (size_t i = 1; i < answer.size(); ++i) {
    const char c = answer[i];
    if ((c >= '0' && c <= '9') || c == '*' || c == '#') keys += c;
  }
  return keys;
}

bool allKeysPressed(const std::string& keys) {
  for (const char* key : {"*", "#", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
    if (keys.find(key) == std::string::npos) return false;
  return true;
}

}  // namespace

void MT640::evCdmaRegisterMobile(int timeout, int, vs& results) {
  // Every failure of the registration, the transport's and the module's too, is logged with its
  // text and reported as 10100.
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaRegisterMobile", [&] {
    try {
      registerMobile(timeout, results);
    } catch (BasicException* e) {
      throw static_cast<std::exception*>(e);
    }
  });
}

void MT640::registerMobile(int timeout, vs& results) {
  sendSCPICmd("STAT:OPER:COMP:ENAB 1");
  sendSCPICmd("CALL:REG:CLEA");
  showPrompt(*this, "Switch Phone on", "Please * switch the phone (off and) on.");
  logMessage("Registering the mobile");
  callProgress = 0;
  sendSCPICmd("CALL:REG");
  Progress progress{*this, "Register mobile"};
  int polls = 0, code = 3;
  bool previousBusy = false, appsShown = false;
  for (;;) {
    progress.step();
    if (polls > timeout) {
      ++Sv_Pfc;
      break;
    }
    ++polls;
    runhooks::pauseMs(1000);
    code = errorCode(sendSCPIAsk("CALL:ERR?"));
    if (code == 1 || code == 2) {
      // The phone registers its applications: told once, when it says so twice running or at once.
      if ((polls == 1 || previousBusy) && !appsShown) {
        CLEANINFOEVENT();
        showPrompt(*this, "Phone Registering Apps", "The phone is Registering Applications * * Please wait ...");
        appsShown = true;
      }
      sendSCPICmd("CALL:REG");
    }
    previousBusy = code == 1 || code == 2;
    if (code == 0 || stopFlag) break;
  }
  progress.end();
  CLEANINFOEVENT();
  const std::string& channel = cdma::record(*this, cdma::kControlChannel);
  cdma::record(*this, 2).clear();
  if (code == 0 && !stopFlag) {
    evCdmaResultsBufferAdd("MS_REGISTRATION", blankText, "", "", "", results);
    SENDRESULTEVENT("Mobile Registration on channel: ,,," + channel + ",,PASS");
    cdmaSetEsn(0);
  } else {
    stopFlag = true;
    evCdmaResultsBufferAdd("MS_REGISTRATION", starText, "", "", "", results);
    SENDRESULTEVENT("Mobile Registration on channel: ,,," + channel + ",,FAIL");
    ++Sv_Pfc;
  }
  drainKeepingStop(*this, results);
}

void MT640::evCdmaCallByMS(const std::string& keypadSwitch, const std::string& timeout, const std::string& printSwitch,
                           vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaCallByMS", [&] {
    int budget = wholeSeconds(timeout);
    callProgress = 0;
    showPrompt(*this, "CDMA MS Call",
               keypadSwitch == "1" ? "Press all 12 keys, then originate a call !" : "Originate a call !");
    sendSCPICmd("CALL:ORIG CDMA");
    for (;;) {
      if (callProgress == 101) callProgress = 0;
      SETCURRENTPROGRESSEVENT(callProgress++, "Establish call by MS");
      const std::string answer = sendSCPIAsk("CALL:TYPE?");
      runhooks::pauseMs(1000);
      --budget;
      if (answer == "CDMA" || budget <= 0 || stopFlag) break;
    }
    if (budget <= 0) svReset();
    CLEANINFOEVENT();
    SETCURRENTPROGRESSEVENT(-1, "");
    const std::string& channel = cdma::record(*this, cdma::kTrafficChannel);
    const int state = evCdmaGetSignCondition(1, "Call from mobile station", results);
    if (state == 0) {
      // The call-state check has counted the failure and stopped the run.
      evCdmaResultsBufferAdd("CDMA_ORIGINATION", starText, std::string(12, ' '), "", "", results);
      SENDRESULTEVENT("Mobile Origination on channel:,,," + channel + ",,FAIL");
      addFailureCode("2-0,");
    } else {
      const std::string keys = keypadKeys(sendSCPIAsk(":CALL:ORIG:DIAL?"));
      evCdmaResultsBufferAdd("CDMA_ORIGINATION", blankText, keys, "", "", results);
      SENDRESULTEVENT("Mobile Origination on channel,,," + channel + ",,PASS");
      cdmaSetEsn(state);
      evPrintCdmaMobileInfo(printSwitch == "1" ? "Print_NOT" : "REGISTRATION_NOT", results);
      if (keypadSwitch == "1") {
        const bool pass = allKeysPressed(keys);
        evCdmaResultsBufferAdd("CDMA_KEYPAD", pass ? blankText : starText, "", "", "", results);
        SENDRESULTEVENT("Keypad Check,,," + keys + (pass ? ",,PASS" : ",,FAIL"));
        if (!pass) {
          ++Sv_Pfc;
          addFailureCode("3-0,");
        }
      }
    }
    reportBandLine(*this, results);
    // Leaves a stop set before it (the operator's, the dropped call's) as it is.
    ClearSysErrors(results);
  });
}

void MT640::evCdmaCallByBS(const std::string& printSwitch, const std::string& number, const std::string& timeout,
                           vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaCallByBS", [&] {
    const int seconds = wholeSeconds(timeout);
    if (!number.empty()) {
      sendSCPICmd(":CALL:ALER:CNI1 \"" + number + "\"");
      sendSCPICmd(":CALL:ALER:SEL CNI1");
    } else {
      sendSCPICmd(":CALL:ALER:SEL NONE");
    }
    // A traffic band other than the control band: the page goes out on the control band, and the
    // call is handed back to the traffic band and channel afterwards.
    const std::string controlBand = cdma::record(*this, cdma::kControlBand);
    const bool bandChange = controlBand != cdma::record(*this, cdma::kTrafficBand);
    std::string backBand, backWord;
    if (bandChange) {
      backBand = cdma::record(*this, cdma::kTrafficBand);
      const std::string& channelText = cdma::record(*this, cdma::kTrafficChannel);
      const double channel = channelText.empty() ? 0 : stringToDouble(channelText, 0);
      backWord = t640::channelWordOf(*this, backBand, channel);
      if (cdma::oneOf(controlBand, {"CELL", "PCS", "KOR"})) {
        vs scratch;
        evCdmaSetTrafBand(controlBand, scratch);
        evCdmaSetTrafChan("MIDDLE", scratch);
      }
    }
    sendSCPICmd("STAT:OPER:COMP:ENAB 1");
    sendSCPICmd("CALL:PAGE CDMA");
    const std::string& option = cdma::record(*this, cdma::kTrafficServiceOption);
    const bool answerPhone = cdma::oneOf(option, {"1", "3", "17", "32768"});
    if (answerPhone) showPrompt(*this, "Please answer the Phone", "Please answer the Phone");
    Progress progress{*this, "Establish call by BS"};
    int passes = 0, sincePage = 0;
    for (;;) {
      progress.step();
      // Every pass waits half a second: the time-out's budget is one and a half passes a second.
      if (passes >= 1.5 * seconds) {
        stopFlag = true;
        break;
      }
      ++passes;
      runhooks::pauseMs(500);
      int code = errorCode(sendSCPIAsk("CALL:ERR?"));
      ++sincePage;
      if (answerPhone && code == 0 && sendSCPIAsk("CALL:MDAT:PCL:" + controlBand + "?") == "-1") code = 3;
      if (code == 1 || code == 2) {
        sendSCPICmd("CALL:PAGE CDMA");
        sincePage = 0;
      } else if (code == 3 && sincePage > 17) {
        sendSCPIAsk("DRNW:CALL:ABORT;*OPC?");
        sendSCPICmd("CALL:PAGE CDMA");
        sincePage = 0;
      }
      if (code == 0 || stopFlag) break;
    }
    CLEANINFOEVENT();
    progress.end();
    const int state = evCdmaGetSignCondition(2, "Call from base station", results);
    auto pageLine = [&](bool pass) {
      evCdmaResultsBufferAdd("CDMA_PAGE", pass ? blankText : starText, "", "", "", results);
      SENDRESULTEVENT("Mobile page to channel: ,,," + cdma::record(*this, cdma::kTrafficChannel) +
                      (pass ? ",,PASS" : ",,FAIL"));
    };
    if (state == 0 || stopFlag) {
      pageLine(false);
      ++Sv_Pfc;
      stopFlag = true;
      addFailureCode("2-0,");
      return;
    }
    pageLine(true);
    cdmaSetEsn(state);
    if (optionWordFlags[12] != 0)
      cdma::record(*this, cdma::kTrafficRadioConfig) =
          doubleToString(std::atoi(sendSCPIAsk("CALL:RCON:FORW?").c_str()));
    std::string& serviceOption = cdma::record(*this, cdma::kTrafficServiceOption);
    serviceOption = doubleToString(std::atoi(sendSCPIAsk("CALL:SOPT?").c_str()));
    if (optionWordFlags[12] == 0) {
      const double so = stringToDouble(serviceOption, 0);
      cdma::record(*this, cdma::kTrafficRadioConfig) = so >= 1 && so <= 3 ? "1" : "2";
    }
    evPrintCdmaMobileInfo(printSwitch == "1" ? "Print_NOT" : "REGISTRATION_NOT", results);
    if (bandChange) {
      if (!backBand.empty() && !backWord.empty()) {
        vs scratch;
        evCdmaPerformHandoff(backBand, backWord, "SAME", "SAME", scratch);
      } else {
        stopFlag = true;
      }
      if (stopFlag) {
        ++Sv_Pfc;
        addFailureCode("2-0,");
        return;
      }
    }
    drainKeepingStop(*this, results);
    reportBandLine(*this, results);
  });
}

void MT640::evCdmaRelByBS(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaRelByBS", [&] {
    logMessage("Terminate_Call_by_BS(CDMA)");
    const std::string type = sendSCPIAsk("CALL:TYPE?");
    if (type != "AMPS" && type != "CDMA") return;
    sendSCPICmd(":CALL:BREL");
    Progress progress{*this, "Base Release"};
    // The set answers 3 while the release runs; a release that never ends fails at the bound.
    bool boundReached = true;
    for (int poll = 0; poll < t640::kReleasePollLimit; ++poll) {
      progress.step();
      const int code = errorCode(sendSCPIAsk("CALL:ERR?"));
      runhooks::pauseMs(500);
      if (code != 3 || stopFlag) {
        boundReached = false;
        break;
      }
    }
    progress.end();
    const int state = evCdmaGetSignCondition(0, "Base Release", results);
    const bool pass = state == 0 && !boundReached;
    if (state == 0 && boundReached) {
      // Nothing else has counted the release that did not end.
      ++Sv_Pfc;
      stopFlag = true;
    }
    evCdmaResultsBufferAdd("CDMA_BASE_RELEASE", pass ? blankText : starText, "", "", "", results);
    SENDRESULTEVENT("Base Release: ,,," + doubleToString(cdmaControlChannel) + (pass ? ",,PASS" : ",,FAIL"));
    ClearSysErrors(results);
  });
}

void T640Routine<T640Op::CDMA_cdmaCallByMs>::run(MT640& m, const char*, std::string word, std::vector<std::string> args,
                                                 std::vector<std::string>& results) {
  if (args.empty() || args.size() > 3) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evCdmaCallByMS(args[0], args.size() >= 2 ? args[1] : "120", args.size() == 3 ? args[2] : "0", results);
}

void T640Routine<T640Op::CDMA_cdmaRelByBs>::run(MT640& m, const char*, std::string, std::vector<std::string>& results) {
  m.evCdmaRelByBS(results);
}
