// The phone on the TD-SCDMA cell: registration, speech calls set up by the network or dialled on the
// phone, the test loopback and its end. The waits poll once a second (the loopback end every 500 ms),
// show progress 0 to 100 and round again, and end early on stopFlag. Status bits of the signalling
// condition: 2 registered, 4 alerting, 8 connected (1024 with 8: the phone has dialled).
#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "TdscdmaRoutines.h"
#include "WcdmaCallRoutines.h"

namespace {

using vs = std::vector<std::string>;
using gsm::infoBox;

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

int timeOutOf(const std::string& text) { return gsm::truncated(stringToDouble(text, 0)); }

int condition(MT610& m, const char* query) { return gsm::leadingInt(m.sendSCPIAsk(query)); }

const char* const kWcdmaCondition = ":STATus:OPERation:SIGNalling:WCDMa:CONDition?";
const char* const kTdscdmaCondition = ":STATus:OPERation:SIGNalling:TDSCdma:CONDition?";
const char* const kLoopbackState = ":CALL:TDSCdma:NB:LOOPBACK?";
// Ending a loopback polls at most this many times.
constexpr int kReleasePolls = 20;

// One progress step; the automatic coupling shows its own progress where autoCaption is given.
void progressStep(MT610& m, int& counter, const std::string& caption, const char* autoCaption) {
  if (counter >= 101) counter = 0;
  if (autoCaption != nullptr)
    m.gsmProgress(counter, caption, autoCaption);
  else
    m.SETCURRENTPROGRESSEVENT(counter, caption);
  ++counter;
}

void failed(MT610& m, const std::string& line) {
  m.stopFlag = true;
  m.SENDRESULTEVENT(line);
  ++m.Sv_Pfc;
  m.addFailureCode("2-0,");
}

}  // namespace

namespace tdscdma {

void registerTDUe(MT610& m, int timeOutSeconds, vs& results) {
  tdWrap(m, "registerTDUe", [&] {
    std::string answer = m.sendSCPIAsk("CALL:TDSC:UE:REGistration?");
    if (holds(answer, "YES")) return;
    ++m.registrationCount;
    m.query2SBC733Event("LOCK:STATus?", "locked",
                        infoBox("Switch Phone on w C733",
                                "Please, * switch the phone (off and) on. ** Please* close the RF Shield *afterwards."),
                        infoBox("Switch Phone on", "Please * switch the phone (off and) on."));
    m.logMessage("Registering the UE");
    int counter = 0;
    int budget = timeOutSeconds;
    for (;;) {
      progressStep(m, counter, "Register UE", "Register UE");
      if (--budget < 0) {
        failed(m, "Registration failed !,,,,,FAIL");
        m.svReset();
        break;
      }
      answer = m.sendSCPIAsk(":CALL:TDSCdma:UE:REGistration?");
      gsm::pause(1000);
      if (holds(answer, "YES") || m.stopFlag) break;
    }
    m.SETCURRENTPROGRESSEVENT(-1, "");
    m.CLEANINFOEVENT();
    results.push_back(dataLine(m, "TDSCDMA_REGISTR,", answer));
  });
}

void unregisterTDUe(MT610& m) {
  tdWrap(m, "unregisterTDUe", [&] {
    m.logMessage("Clear Registering of the UE");
    m.sendSCPICmd(":CALL:TDSCdma:UE:REGistration:CLEar");
  });
}

int svTDEstablishCallByNB(MT610& m, const std::string& timeOut, vs& results) {
  return tdWrap(m, "svTDEstablishCallByNB", [&]() -> int {
    int t = timeOutOf(timeOut);
    if ((condition(m, kWcdmaCondition) & 2) == 0) registerTDUe(m, 120, results);
    m.logMessage("Establish_call_by_NB()");
    gsm::announceAlerting(m);
    if (m.stopFlag) return 0;
    if (!holds(m.sendSCPIAsk(":CALL:TDSCdma:ACTive?"), "YES")) {
      m.sendSCPIAsk(":CALL:TDSCdma:NB:ORIGinate;*OPC?");
      int counter = 0;
      bool rang = false;
      for (;;) {
        const int status = condition(m, kWcdmaCondition);
        progressStep(m, counter, "Establish call by NB", nullptr);
        if ((status & 4) != 0 && !rang) {
          rang = true;
          m.send2SBC733Event("LOCK:RELease");
          m.CLEANINFOEVENT();
          m.PRINTINFOEVENT("\n" + infoBox("Phone is ringing", "Phone * is * ringing"));
          m.send2SBC733Event("LOCK:RELease");
        }
        gsm::pause(1000);
        --t;
        if ((status & 8) != 0 || t <= 0 || m.stopFlag) break;
      }
    }
    m.CLEANINFOEVENT();
    m.SETCURRENTPROGRESSEVENT(-1, "");
    if (t <= 0) {
      m.stopFlag = true;
      m.svReset();
    }
    m.svCheckSystemError(results);
    if (!m.stopFlag) {
      m.callActive = 1;
      m.query2SBC733Event("LOCK:STATus?", "locked",
                          infoBox("Close C733 Box", "**Please, ** close the RF Shield **to continue testing."), "");
      m.CLEANINFOEVENT();
      return 1;
    }
    failed(m, "Call by NB failed!,,,,,FAIL");
    m.svReset();
    return 0;
  });
}

int svTDEstablishCallByUe(MT610& m, vs& results) {
  return tdWrap(m, "svTDEstablishCallByUe", [&]() -> int {
    m.logMessage("Establish_call_by_UE()");
    if ((condition(m, kTdscdmaCondition) & 2) == 0) registerTDUe(m, 120, results);
    if (m.stopFlag) return 0;
    m.query2SBC733Event(
        "LOCK:STATus?", "locked",
        gsm::infoBox(
            "Dial number  w C733",
            "Dial the number below * and press the Send key ! * * Please* close the RF Shield *afterwards. * ") +
            m.expected_no,
        gsm::infoBox("Dial number", "Please, * dial number below * and press the Send key ! * ") + m.expected_no);
    int i = 0;
    int status = 0;
    for (;;) {
      m.SETCURRENTPROGRESSEVENT(i, "Establish call by UE");
      ++i;
      status = condition(m, kTdscdmaCondition);
      gsm::pause(1000);
      if ((status & 8) != 0 || i > 100 || m.stopFlag) break;
    }
    if ((status & (8 | 1024)) != 0) wcdmacalls::reportDialledNumber(m, m.sendSCPIAsk(":CALL:TDSCdma:UE:NUMBer?"));
    m.CLEANINFOEVENT();
    m.SETCURRENTPROGRESSEVENT(-1, "");
    m.svCheckSystemError(results);
    if (i <= 100 && !m.stopFlag) {
      m.callActive = 1;
      return 1;
    }
    failed(m, "Call by UE failed!,,,,,FAIL");
    m.svReset();
    return 0;
  });
}

int svEstablishTDLoopbackByNB(MT610& m, const std::string& timeOut, vs& results) {
  return tdWrap(m, "svEstablishTDLoopbackByNB", [&]() -> int {
    int t = timeOutOf(timeOut);
    m.logMessage("Establish_TD-Loopback_by_NB()");
    if ((condition(m, kWcdmaCondition) & 2) == 0) registerTDUe(m, 120, results);
    if (m.stopFlag) return 0;
    if (m.runFlags[8]) m.sendSCPICmd(":CONF:TDSCdma:NB:LOOP:AUTH ON");
    std::string answer = m.sendSCPIAsk(kLoopbackState);
    if (!holds(answer, "ON")) {
      m.sendSCPIAsk(":CALL:TDSCdma:NB:LOOPBACK:STARt;*OPC?");
      if (m.svCheckSystemError(results) != 0) return 0;
      int counter = 0;
      do {
        progressStep(m, counter, "Establish Loopback", "Loopback");
        gsm::pause(1000);
        answer = m.sendSCPIAsk(kLoopbackState);
        --t;
        if (holds(answer, "ON") || t < 1) break;
      } while (!m.stopFlag);
    }
    // The loopback counts as up only when the last answer says so, also on the last pass.
    if (t >= 1 || holds(answer, "ON")) {
      m.svCheckSystemError(results);
      m.SETCURRENTPROGRESSEVENT(-1, "");
      if (!holds(answer, "ON")) return 0;
      m.callActive = 1;
      return 1;
    }
    failed(m, "Timeout! Loopback failed!,,,,,FAIL");
    m.SETCURRENTPROGRESSEVENT(-1, "");
    m.callActive = 0;
    m.svReset();
    return 0;
  });
}

void svTDTerminateLoopbackByNB(MT610& m) {
  tdWrap(m, "svTDTerminateLoopbackByNB", [&] {
    m.logMessage("Terminate_Loopback_by_NB()");
    std::string answer = m.sendSCPIAsk(kLoopbackState);
    if (!holds(answer, "ON")) {
      m.SETCURRENTPROGRESSEVENT(-1, "");
      m.callActive = 0;
      return;
    }
    if (m.autoCouplingActive != 0) m.SETAUTOCOUPLINGPROGRESSEVENT(0, "Terminating", gsm::truncated(m.hostLevels[1]));
    answer = m.sendSCPIAsk(":CALL:TDSCdma:NB:LOOPBACK:RELease;:CALL:TDSCdma:NB:LOOPBACK?");
    int counter = 0;
    int polls = 0;
    while (!holds(answer, "OFF") && !m.stopFlag) {
      if (polls == kReleasePolls) {
        m.SENDRESULTEVENT("Terminate Loopback failed,,,,,FAIL");
        ++m.Sv_Pfc;
        if (m.autoCouplingActive == 0) m.SETCURRENTPROGRESSEVENT(-1, "");
        return;
      }
      ++polls;
      progressStep(m, counter, "Terminate Loopback", "Terminating");
      gsm::pause(500);
      answer = m.sendSCPIAsk(kLoopbackState);
    }
    if (m.autoCouplingActive == 0) m.SETCURRENTPROGRESSEVENT(-1, "");
    m.callActive = 0;
  });
}

}  // namespace tdscdma
