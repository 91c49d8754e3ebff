// WCDMA speech calls set up by the network or by the UE, the test loopbacks (mode 2, mode 1, HSDPA)
// started by the network, and their release. The waits poll the test set's WCDMA signalling
// condition: bit 2 the UE is registered, 4 alerting, 8 connected, 512 an origination is under way,
// 1024 the UE has dialled.
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "WcdmaCallRoutines.h"
#include "WcdmaMeasurements.h"

namespace {

using vs = std::vector<std::string>;

// A call release waits at most this many one-second polls for the call to end.
constexpr int kReleasePolls = 30;

using gsm::infoBox;

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

int timeOutOf(const std::string& text) { return gsm::truncated(stringToDouble(text, 0)); }

int wcdmaCondition(MT610& m) {
  return gsm::truncated(stringToDouble(m.sendSCPIAsk(":STATus:OPERation:SIGNalling:WCDMA:CONDition?"), 0));
}

// Registers the UE first when the cell reports it unregistered (bit 2 clear).
void registerWhenNeeded(MT610& m, vs& results) {
  if ((wcdmaCondition(m) & 2) == 0) m.registerUe(120, results);
}

// The progress step of the waits: the counter runs 0 to 100 and starts again.
void progressStep(MT610& m, int& counter, const std::string& caption, const std::string& autoCouplingCaption) {
  if (counter >= 101) counter = 0;
  m.gsmProgress(counter, caption, autoCouplingCaption);
  ++counter;
}

void setUpFailed(MT610& m, const std::string& line) {
  m.SENDRESULTEVENT(line);
  ++m.Sv_Pfc;
  m.addFailureCode("2-0,");
}

// The three loopbacks by the network differ in these.
struct LoopbackKind {
  const char* logText;
  const char* startQuery;
  const char* stateQuery;
  const char* caption;
  const char* autoCouplingCaption;
  const char* timeOutLine;
};

const LoopbackKind kLoopbackMode2{"Establish_Loopback_by_NB()",
                                  ":CALL:WCDMa:NB:LOOPBACK:STARt;*OPC?",
                                  ":CALL:WCDMA:NB:LOOPBACK?",
                                  "Establish Loopback",
                                  "Loopback",
                                  "Timeout! Loopback failed!,,,,,FAIL"};
const LoopbackKind kLoopbackMode1{"Establish_Loopback_mode1_by_NB()",
                                  ":CALL:WCDMa:NB:LOOPBACK:STARt;*OPC?",
                                  ":CALL:WCDMA:NB:LOOPBACK?",
                                  "Establish Loopback",
                                  "Loopback",
                                  "Timeout! Loopback failed!,,,,,FAIL"};
const LoopbackKind kHsLoopback{"Establish_HSDPA_Loopback_by_NB()",
                               ":CALL:WCDMa:NB:HSLOOPBACK:STARt;*OPC?",
                               ":CALL:WCDMA:NB:HSLOOPBACK?",
                               "Establish HS-Loopback",
                               "HS-Loopback",
                               "Timeout! HS-Loopback failed!,,,,,FAIL"};

// The common course of the loopback set-ups. prepare runs after the registration (or attach) and
// the stop check; beforeStart right before the start query when the loopback is not on yet. 1 when
// the loopback reports "ON" within the time-out; a stop ends the wait with 0.
template <class Prepare, class BeforeStart>
int establishLoopback(MT610& m, const LoopbackKind& kind, const std::string& timeOut, bool hsdpa, vs& results,
                      Prepare&& prepare, BeforeStart&& beforeStart) {
  int t = timeOutOf(timeOut);
  m.logMessage(kind.logText);
  if ((wcdmaCondition(m) & 2) == 0) {
    if (hsdpa)
      m.hsdpaAttach(140, results);
    else
      m.registerUe(120, results);
  }
  if (m.stopFlag) return 0;
  prepare();
  std::string answer = m.sendSCPIAsk(kind.stateQuery);
  if (!holds(answer, "ON")) {
    beforeStart();
    m.sendSCPIAsk(kind.startQuery);
    if (m.svCheckSystemError(results) != 0) return 0;
    int counter = 0;
    for (;;) {
      progressStep(m, counter, kind.caption, kind.autoCouplingCaption);
      gsm::pause(1000);
      answer = m.sendSCPIAsk(kind.stateQuery);
      --t;
      if (holds(answer, "ON") || t <= 0 || m.stopFlag) break;
    }
  }
  if (t > 0) {
    m.svCheckSystemError(results);
    m.SETCURRENTPROGRESSEVENT(-1, "");
    if (!holds(answer, "ON")) return 0;  // stopped before the loopback came on
    m.callActive = 1;
    return 1;
  }
  m.stopFlag = true;
  m.SENDRESULTEVENT(kind.timeOutLine);
  ++m.Sv_Pfc;
  m.addFailureCode("2-0,");
  m.SETCURRENTPROGRESSEVENT(-1, "");
  m.callActive = 0;
  m.svReset();
  return 0;
}

}  // namespace

namespace wcdmacalls {

std::string reportDialledNumber(MT610& m, const std::string& answer) {
  const std::string number = answer.size() >= 2 ? answer.substr(1, answer.size() - 2) : std::string();
  m.Dialed_no = replaceAll(replaceAll(number, "A", "*"), "B", "#");
  std::string verdict = "PASS";
  if (m.Dialed_no != m.expected_no) {
    verdict = "FAIL";
    ++m.Sv_Pfc;
    m.addFailureCode("3-0,");
  }
  m.SENDRESULTEVENT("Dialed No.," + m.expected_no + ",," + m.Dialed_no + ",," + verdict);
  return verdict;
}

}  // namespace wcdmacalls

int MT610::svEstablishCallByNB(std::string timeOut, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "svEstablishCallByNB", [&] {
    int t = timeOutOf(timeOut);
    registerWhenNeeded(*this, results);
    logMessage("Establish_call_by_NB()");
    gsm::announceAlerting(*this);
    if (stopFlag) return 0;
    if (!holds(sendSCPIAsk(":CALL:WCDMA:ACTive?"), "YES")) {
      sendSCPIAsk(":CALL:WCDMa:NB:ORIGinate;*OPC?");
      bool ringing = false;
      int counter = 0;
      int condition = 0;
      do {
        condition = wcdmaCondition(*this);
        if (counter >= 101) counter = 0;
        SETCURRENTPROGRESSEVENT(counter, "Establish call by NB");
        ++counter;
        if ((condition & 4) != 0 && !ringing) {
          send2SBC733Event("LOCK:RELease");
          CLEANINFOEVENT();
          PRINTINFOEVENT("\n" + infoBox("Phone is ringing", "Phone * is * ringing"));
          send2SBC733Event("LOCK:RELease");
          ringing = true;
        } else if ((condition & 512) == 0) {
          // The origination was lost: start it again.
          CLEANINFOEVENT();
          sendSCPIAsk(":CALL:WCDMa:NB:ORIGinate;*OPC?");
          if (rows().originationWait) gsm::pause(1000);
          ringing = false;
        }
        gsm::pause(1000);
        --t;
      } while ((condition & 8) == 0 && t > 0 && !stopFlag);
    }
    CLEANINFOEVENT();
    SETCURRENTPROGRESSEVENT(-1, "");
    if (t <= 0) {
      stopFlag = true;
      svReset();
    }
    svCheckSystemError(results);
    if (stopFlag) {
      setUpFailed(*this, "Call by NB failed!,,,,,FAIL");
      svReset();
      return 0;
    }
    callActive = 1;
    query2SBC733Event("LOCK:STATus?", "locked",
                      infoBox("Close C733 Box", "**Please, ** close the RF Shield **to continue testing."), "");
    CLEANINFOEVENT();
    return 1;
  });
}

int MT610::svEstablishCallByUe(vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "svEstablishCallByUe", [&] {
    ueCallStarted = true;
    logMessage("Establish_call_by_UE()");
    registerWhenNeeded(*this, results);
    if (stopFlag) return 0;
    const std::string plain = infoBox("Dial number", "Please, * dial number below * and press the Send key ! * ");
    const std::string shield =
        infoBox("Dial number  w C733",
                "Dial the number below * and press the Send key ! * * Please* close the RF Shield *afterwards. * ");
    query2SBC733Event("LOCK:STATus?", "locked", shield + expected_no, plain + expected_no);
    int polls = 0;
    int condition = 0;
    do {
      SETCURRENTPROGRESSEVENT(polls, "Establish call by UE");
      ++polls;
      condition = wcdmaCondition(*this);
      gsm::pause(1000);
    } while ((condition & 8) == 0 && polls <= 100 && !stopFlag);
    if ((condition & 8) != 0 || (condition & 1024) != 0)
      wcdmacalls::reportDialledNumber(*this, sendSCPIAsk(":CALL:WCDMa:UE:NUMBer?"));
    CLEANINFOEVENT();
    SETCURRENTPROGRESSEVENT(-1, "");
    svCheckSystemError(results);
    if (polls <= 100 && !stopFlag) {
      callActive = 1;
      return 1;
    }
    stopFlag = true;
    setUpFailed(*this, "Call by UE failed!,,,,,FAIL");
    svReset();
    return 0;
  });
}

int MT610::svEstablishLoopbackByNB(std::string timeOut, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "svEstablishLoopbackByNB", [&] {
    return establishLoopback(
        *this, kLoopbackMode2, timeOut, false, results,
        [&] {
          if (runFlags[8]) sendSCPICmd(":CONF:WCDM:NB:LOOP:AUTH ON");
          if (rows().loopbackReadBacks) sendSCPIAsk(":CONF:WCDM:NB:LOOP:AUTH?");
        },
        [&] { sendSCPICmd(":CONF:WCDM:NB:LOOP:MOD TM2"); });
  });
}

int MT610::svEstablishLoopback1CallByNB(std::string timeOut, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "svEstablishLoopback1CallByNB", [&] {
    return establishLoopback(
        *this, kLoopbackMode1, timeOut, false, results,
        [&] {
          if (runFlags[8]) sendSCPICmd(":CONF:WCDM:NB:LOOP:AUTH ON");
        },
        [&] {
          sendSCPICmd(":CONF:WCDM:NB:LOOP:MOD TM1");
          if (rows().loopbackReadBacks) sendSCPIAsk(":CONF:WCDM:NB:LOOP:MOD?");
        });
  });
}

int MT610::svEstablishHsLoopbackByNB(std::string testPurpose, std::string preset, std::string timeOut, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "svEstablishHsLoopbackByNB", [&] {
    return establishLoopback(
        *this, kHsLoopback, timeOut, true, results,
        [&] {
          sendSCPICmd(std::string(":CONFigure:WCDMa:NB:HSDPa:LOOPback:MODe ") +
                      (testPurpose == "BER+BLER" ? "TM2" : "TM1"));
          const char* presetWord = preset == "MAX-INPUT-LEVEL" ? "MAXInput"
                                   : preset == "TX-MEAS"       ? "TXMeas"
                                                               : "MAXThruput";
          sendSCPICmd(std::string(":CONFigure:WCDMa:NB:HSDPa:PRESet ") + presetWord);
          if (runFlags[8]) sendSCPICmd(":CONF:WCDM:NB:LOOP:AUTH ON");
        },
        [] {});
  });
}

void MT610::svTerminateCallByNB() {
  MT610_WRAP(WrapForm::CatchOnly, "svTerminateCallByNB", [&] {
    logMessage("Terminate_call_by_NB()");
    std::string answer = sendSCPIAsk(":CALL:WCDMA:ACTive?");
    if (!holds(answer, "NO")) {
      sendSCPICmd(":CALL:WCDMa:NB:RELease");
      sendSCPIAsk("*OPC?");
      // A call the test set keeps reporting active ends the wait at the bound with the FAIL line.
      int polls = 0;
      do {
        gsm::pause(1000);
        answer = sendSCPIAsk(":CALL:WCDMA:ACTive?");
        ++polls;
      } while (holds(answer, "YES") && polls < kReleasePolls && !stopFlag);
      if (holds(answer, "YES") && !stopFlag) {
        SENDRESULTEVENT("Terminate call failed,,,,,FAIL");
        ++Sv_Pfc;
      }
    }
    gsm::pause(2000);
    callActive = 0;
  });
}

void MT610::svTerminateLoopbackByNB() {
  MT610_WRAP(WrapForm::CatchOnly, "svTerminateLoopbackByNB", [&] {
    std::string loop = "LOOPBACK";
    logMessage("Terminate_Loopback_by_NB()");
    if (Sv_network_type == "HSDPA" && holds(sendSCPIAsk(":CALL:WCDMA:NB:HSLOOPBACK?"), "ON")) loop = "HSLOOPBACK";
    const std::string stateQuery = ":CALL:WCDMA:NB:" + loop + "?";
    std::string answer = sendSCPIAsk(stateQuery);
    if (!holds(answer, "ON")) {
      SETCURRENTPROGRESSEVENT(-1, "");
      callActive = 0;
      return;
    }
    if (autoCouplingActive != 0) SETAUTOCOUPLINGPROGRESSEVENT(0, "Terminating", gsm::truncated(hostLevels[1]));
    answer = sendSCPIAsk(":CALL:WCDMa:NB:" + loop + ":RELease;" + stateQuery);
    int counter = 0;
    int polls = 0;
    while (!holds(answer, "OFF") && !stopFlag) {
      if (polls++ == kReleasePolls) {
        SENDRESULTEVENT("Terminate Loopback failed,,,,,FAIL");
        ++Sv_Pfc;
        break;
      }
      ++counter;
      if (counter >= 101) counter = 0;
      gsmProgress(counter, "Terminate Loopback", "Terminating");
      gsm::pause(500);
      answer = sendSCPIAsk(stateQuery);
    }
    if (autoCouplingActive == 0) SETCURRENTPROGRESSEVENT(-1, "");
    callActive = 0;
  });
}

// ---- The operations ----

namespace {

std::string argumentAt(const vs& args, size_t index, const char* absent) {
  return index < args.size() ? args[index] : std::string(absent);
}

}  // namespace

// A set-up that fails stops the run at its next check.
void TechRoutine<TechOp::WCDMA_CallByNb>::run(MT610& m, const char*, vs& args, vs& results) {
  const std::string mode = argumentAt(args, 0, "SPEECH");
  int connected = 0;
  if (mode == "SPEECH") {
    connected = m.svEstablishCallByNB(argumentAt(args, 1, "120"), results);
  } else if (mode == "HSDPA-LOOPBACK") {
    connected = m.svEstablishHsLoopbackByNB(argumentAt(args, 1, "BER"), argumentAt(args, 2, "MAX-THROUGHPUT"),
                                            argumentAt(args, 3, "120"), results);
  } else if (mode == "LOOPBACK_MODE1") {
    connected = m.svEstablishLoopback1CallByNB(argumentAt(args, 1, "120"), results);
  } else {
    connected = m.svEstablishLoopbackByNB(argumentAt(args, 1, "120"), results);
  }
  if (connected == 0) m.stopFlag = true;
}

void TechRoutine<TechOp::WCDMA_CallByUe>::run(MT610& m, const char*, vs& args, vs& results) {
  m.expected_no = argumentAt(args, 0, "1234567890");
  m.svEstablishCallByUe(results);
}

void TechRoutine<TechOp::WCDMA_TermByNb>::run(MT610& m, const char*, std::string& arg) {
  if (arg == "LOOPBACK")
    m.svTerminateLoopbackByNB();
  else
    m.svTerminateCallByNB();
  m.callActive = 0;
}
