// The radio's states for the measurements: attached to the simulated cell, in a call set up by the
// base station or by the radio, released, or in one of the two test modes (T1 loop-back, TETRA test
// mode). Each routine prompts the operator and polls the signalling condition register; every wait
// is bounded and ends on stopFlag.
#include "DriverUtils.h"
#include "MT670.h"
#include "RunHooks.h"

namespace {

const char* const kCondition = ":STATus:OPERation:SIGNaling:TETRa:CONDition?";
const char* const kOriginate = ":CALL:TETRa:BSORiginate:INDividual:DUPLex;*OPC?";

// Bits of the signalling condition register.
constexpr int kAttached = 4;  // in the test-mode phase: test mode active
constexpr int kCallUp = 16;
constexpr int kTestModeAttached = 4096;
constexpr int kT1Active = 16384;

constexpr int kAttachPolls = 201;
constexpr int kCallByBsPolls = 77;
// Bounds the radio's own call and release, and the error drain after a failed origination.
constexpr int kRadioPolls = 120;
constexpr int kErrorDrainReads = 20;
constexpr int kT1Polls = 101;

// An answer that is no number counts as 0: not attached, no call.
int conditionOf(const std::string& answer) { return wholeNumberOf(answer).value_or(0); }

std::string prompt(const char* title, const char* builtIn) {
  return getSpecialUserEntry("InformationBoxes", title, builtIn);
}

// The answer without its enclosing quotes (first and last character).
std::string unquoted(const std::string& answer) {
  return answer.size() < 2 ? std::string() : answer.substr(1, answer.size() - 2);
}

const char* callKindText(int kind) {
  switch (kind & 15) {
    case 1:
      return "Individual call";
    case 2:
      return "Group call";
    case 4:
      return "Phone call";
    case 8:
      return "Ambient listening call";
    default:
      return "Unknown call";
  }
}

const char* const kAttachText = "Please * switch the radio (off and) on. * * waiting for Attach...";

}  // namespace

int MT670::tetraCondition() { return conditionOf(sendSCPIAsk(kCondition)); }

void MT670::addBandFailureCode() {
  const int band = wholeNumberOf(frequencyBand).value_or(0);
  const char* code = band == 300 ? "9-22," : band == 400 ? "9-23," : band == 800 ? "9-24," : band == 900 ? "9-25," : "";
  if (*code != '\0') addFailureCode(code);
}

std::string MT670::tetraDataLine(const std::string& key) {
  return key + resultPrefix + doubleToFixedString(getClock(), 2);
}

void MT670::tetraTimeout(const std::string& line) {
  SENDRESULTEVENT(line);
  ++Sv_Pfc;
  stopFlag = true;
  addBandFailureCode();
}

// Polls every 500 ms for the bit; true when the last answer has it. The display counts 0 to 100 and
// again from 0.
bool MT670::tetraAttachWait(int bit) {
  int condition = 0;
  int counter = 0;
  for (int poll = 1;; ++poll) {
    if (counter == 101) counter = 0;
    SETCURRENTPROGRESSEVENT(counter++, "TETRA Attach");
    condition = tetraCondition();
    if (poll == kAttachPolls) break;
    runhooks::pauseMs(500);
    runhooks::pumpMessages();
    if ((condition & bit) != 0 || stopFlag) break;
  }
  SETCURRENTPROGRESSEVENT(-1, "");
  CLEANINFOEVENT();
  return (condition & bit) != 0;
}

void MT670::TetraAttach(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraAttach", [&] {
    PRINTINFOEVENT("\n" + prompt("TETRA Attach", kAttachText));
    sendSCPICmd(":CALL:TETR:RCR;*WAI");
    if (tetraAttachWait(kAttached)) {
      logMessage("*** TETRA Radio Attached ! ***");
      results.push_back("TETRA_attached,TETRA Radio attached");
      svCheckSystemError(results);
    } else {
      tetraTimeout("Timeout! Attach failed!,,,,,FAIL");
    }
  });
}

// The call is up, or the step fails: after 77 polls, and also when the operator or a radio that left
// the cell stopped the wait (the run must not read PASS without a call).
int MT670::TetraEstablishCallByBS(const std::string& callType, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "TetraEstablishCallByBS", [&]() -> int {
    if ((tetraCondition() & kAttached) == 0) {
      TetraAttach(results);
      if (stopFlag) return 0;
    }
    logMessage("Establish_Call_By_BS(" + callType + ")");
    PRINTINFOEVENT("\n" + prompt("TETRA Alerting",
                                 "As soon as the radio is alerting, * press the Send key to accept "
                                 "the call."));
    (void)sendSCPIAsk(kOriginate);
    int condition = 0;
    int counter = 0;
    for (int polls = 0;; ++polls) {
      if (counter == 101) counter = 0;
      if (autoCouplingActive == 1)
        SETAUTOCOUPLINGPROGRESSEVENT(counter, "Establish call by BS", static_cast<int>(hostLevels[1]));
      else
        SETCURRENTPROGRESSEVENT(counter, "Establish call by BS");
      ++counter;
      if (polls == kCallByBsPolls) break;
      runhooks::pauseMs(800);
      runhooks::pumpMessages();
      std::string answer = sendSCPIAsk(kCondition);
      if (answer.empty()) answer = transport->receiveMessage();
      condition = conditionOf(answer);
      if (condition == kAttached) {
        // Registered without a call: empty the error queue, then originate again.
        for (int read = 0; read < kErrorDrainReads && !runhooks::stepStopped(); ++read)
          if (sendSCPIAsk(":SYSTem:ERRor:NEXT?").find("No error") != std::string::npos) break;
        (void)sendSCPIAsk(kOriginate);
      } else if ((condition & kAttached) == 0) {
        stopFlag = true;
      }
      if ((condition & kCallUp) != 0 || stopFlag) break;
    }
    if ((condition & kCallUp) != 0) {
      svCheckSystemError(results);
      CLEANINFOEVENT();
      SETCURRENTPROGRESSEVENT(-1, "");
      callUpFlag = 1;
      return 1;
    }
    stopFlag = true;
    SENDRESULTEVENT("Call by BS,,,,,FAIL");
    ++Sv_Pfc;
    addFailureCode("2-0,");
    CLEANINFOEVENT();
    SETCURRENTPROGRESSEVENT(-1, "");
    return 0;
  });
}

int MT670::TetraEstablishCallByMS(vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "TetraEstablishCallByMS", [&]() -> int {
    if ((tetraCondition() & kAttached) == 0) {
      TetraAttach(results);
      if (stopFlag) return 0;
    }
    logMessage("Establish_Call_By_MS");
    PRINTINFOEVENT("\n" + prompt("TETRA MS Call", "Please, * dial number below * and initiate a phone call ! * ") +
                   Dialed_no);
    int condition = 0;
    int counter = 0;
    for (int polls = 0; polls < kRadioPolls; ++polls) {
      if (counter == 91) counter = 0;
      SETCURRENTPROGRESSEVENT(counter++, "Establish call by MS");
      runhooks::pauseMs(1000);
      runhooks::pumpMessages();
      condition = tetraCondition();
      if ((condition & kCallUp) != 0 || stopFlag) break;
    }
    const int kind = conditionOf(sendSCPIAsk(":STATus:OPERation:SIGNaling:TETRa:CALL:CONDition?")) & 15;
    SENDRESULTEVENT(callKindText(kind));
    if (kind == 4) {
      receivedNumber = unquoted(sendSCPIAsk(":CALL:TETRa:CPARty:SNUMber?"));
      std::string verdict = "PASS";
      if (receivedNumber != Dialed_no) {
        verdict = "FAIL";
        ++Sv_Pfc;
        addFailureCode("3-0,");
      }
      SENDRESULTEVENT("Dialed No.," + Dialed_no + ",," + receivedNumber + ",," + verdict);
      results.push_back(tetraDataLine("TETRA_INFO,"));
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    svCheckSystemError(results);
    if ((condition & kCallUp) == 0) {
      stopFlag = true;
      SENDRESULTEVENT("Call by MS,,,,,FAIL");
      ++Sv_Pfc;
      addFailureCode("2-0,");
      CLEANINFOEVENT();
      return 0;
    }
    callUpFlag = 1;
    CLEANINFOEVENT();
    return 1;
  });
}

void MT670::TetraTerminateCallByBs(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraTerminateCallByBs", [&] {
    logMessage("TerminateCallByBs()");
    if ((tetraCondition() & kCallUp) == 0) {
      stopFlag = true;
      logMessage("ERR:WARNING:Call already terminated");
      callUpFlag = 0;
      results.push_back(tetraDataLine("TETRA_BS_RELEASE,") + ",FAIL");
      return;
    }
    (void)queryOnWorker(":CALL:TETRa:BSRelease;*WAI;*OPC?", "Terminating Call");
    if ((tetraCondition() & kCallUp) == 0) {
      callUpFlag = 0;
      results.push_back(tetraDataLine("TETRA_BS_RELEASE,") + ",PASS");
    } else {
      results.push_back(tetraDataLine("TETRA_BS_RELEASE,") + ",FAIL");
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    svCheckSystemError(results);
  });
}

void MT670::TetraTerminateCallByMs(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraTerminateCallByMs", [&] {
    logMessage("TerminateCallByMs()");
    int condition = tetraCondition();
    if ((condition & kCallUp) == 0) {
      stopFlag = true;
      logMessage("ERR:WARNING:Call already terminated");
      callUpFlag = 0;
      return;
    }
    PRINTINFOEVENT(prompt("TETRA Disconnect call", "Please, disconnect the call !"));
    for (int polls = 1; polls <= kRadioPolls; ++polls) {
      SETCURRENTPROGRESSEVENT(polls, "Terminating Call");
      condition = tetraCondition();
      if ((condition & kCallUp) == 0 || stopFlag || polls == kRadioPolls) break;
      runhooks::pauseMs(500);
      runhooks::pumpMessages();
    }
    CLEANINFOEVENT();
    SETCURRENTPROGRESSEVENT(-1, "");
    if ((condition & kCallUp) != 0 && !stopFlag) {
      // The radio kept the call through every poll.
      SENDRESULTEVENT("Release by MS,,,,,FAIL");
      ++Sv_Pfc;
      stopFlag = true;
    }
    svCheckSystemError(results);
    callUpFlag = 0;
  });
}

void MT670::TetraActivateT1(const std::string& channelType, double mainControlChannel, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraActivateT1", [&] {
    if (mainControlChannel != 0.0) {
      logMessage("Set_TETRA_T1_Channel");
      sendSCPICmd(":CONFigure:TETRa:MCCH " + doubleToString(mainControlChannel));
    }
    logMessage("Activate_TETRA_T1_LOOPBACK");
    SENDRESULTEVENT("T1 Loopback");
    CONTINUEEVENT(prompt("TETRA T1 Activate", "* Please,* set the radio to 'T1 mode' and press CONTINUE"));
    sendSCPICmd("CONFigure:TETRa:T1:DLINk:MODE " + channelType);
    sendSCPICmd("CONFigure:TETRa:T1:LOOPback:MODE ON");
    int condition = 0;
    for (int poll = 1;; ++poll) {
      SETCURRENTPROGRESSEVENT(poll - 1, "TETRA T1 Loopback");
      condition = tetraCondition();
      if (poll == kT1Polls) break;
      runhooks::pauseMs(500);
      runhooks::pumpMessages();
      if ((condition & kT1Active) != 0 || stopFlag) break;
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
    if ((condition & kT1Active) != 0 && !stopFlag) {
      logMessage("*** T1 Loopback activated ***");
      svCheckSystemError(results);
    } else {
      tetraTimeout("Timeout! T1 Loopback failed!,,,,,FAIL");
    }
  });
}

void MT670::TetraActivateTTM(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraActivateTTM", [&] {
    // The radio registers in test mode by itself: no attach command goes out.
    PRINTINFOEVENT("\n" + prompt("TETRA Attach", kAttachText));
    const bool attached = tetraAttachWait(kTestModeAttached);
    svCheckSystemError(results);
    if (attached) {
      logMessage("*** TETRA Radio Attached ! ***");
      results.push_back("TETRA_attached,TETRA Radio attached");
    } else if (!stopFlag) {
      tetraTimeout("Timeout! Attach failed!,,,,,FAIL");
    }
    if (stopFlag) return;

    logMessage("Activate_TETRA_TEST_MODE");
    SENDRESULTEVENT("Tetra Test Mode");
    PRINTINFOEVENT("\n" + prompt("TETRA Test Mode", "*Please,* set the radio to** 'Tetra Test Mode'** to continue"));
    // The phase has its own 101 polls, about 100 s, whatever the attach took.
    int counter = 0;
    bool timedOut = false;
    for (;;) {
      SETCURRENTPROGRESSEVENT(counter, "TETRA Test Mode");
      ++counter;
      const int condition = tetraCondition();
      if (counter > 100) {
        timedOut = true;
        break;
      }
      runhooks::pauseMs(1000);
      runhooks::pumpMessages();
      if ((condition & kAttached) != 0 || stopFlag) break;
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
    if (timedOut) {
      tetraTimeout("Timeout! Tetra Test Mode failed!,,,,,FAIL");
      return;
    }
    logMessage("*** Tetra Test Mode activated ***");
    TEI = unquoted(sendSCPIAsk("CALL:TETRa:MS:TEI?"));
    svCheckSystemError(results);
  });
}
