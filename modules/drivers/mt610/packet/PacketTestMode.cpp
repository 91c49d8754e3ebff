// The GPRS and EGPRS test mode (start and stop) and the EGPRS mobile information. The test mode
// lives in the test set: its signalling condition reads 1 while idle (the start sends its mode
// command then, the stop waits for it) and 5 once the test mode runs.
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"

namespace {

using vs = std::vector<std::string>;

// How the GPRS and the EGPRS test mode differ.
struct TestModeForm {
  const char* system;           // "GPRS" / "EGPRS" in the texts
  const char* multislotSet;     // multislot command, the configuration follows
  const char* powerLevelQuery;  // asked after it; the answer is not used
  const char* modeCommand;      // sent while the condition reads 1; ",IUT" added for such phones
  const char* startCondition;   // condition query of the start
  const char* stopCommand;
  const char* stopCondition;  // condition query of the stop
  int startPolls;             // the start gives up after this many polls
  bool exactlyFive;           // the start succeeds on 5 only (else on the bit of value 4)
  const char* startFailLine;
  const char* codeGroup;  // failure codes "<group>2," .. "<group>5," by band
};

const TestModeForm kGprs = {"GPRS",
                            ":CONFigure:GPRS:MSTAtion:MSLot ",
                            ":CONFigure:GPRS:MSTAtion:PSL?",
                            "CALL:GPRS:MODE TX",
                            ":STATUS:OPERATION:SIGNALLING:GPRS:CONDition?",
                            ":CALL:GPRS:MODE STOP",
                            ":STATUS:OPERATION:SIGNALLING:GPRS:COND?",
                            101,
                            false,
                            "TX-Mode failed!,,,,,FAIL",
                            "4-"};

const TestModeForm kEgprs = {"EGPRS",
                             ":CONFigure:EGPRS:MSTAtion:MSLot ",
                             ":CONF:EGPRs:MSTA:PSL?",
                             ":CALL:EGPRS:MODE TX",
                             ":STATUS:OPERATION:SIGNALLING:EGPRs:CONDition?",
                             ":CALL:EGPRs:MODE STOP",
                             ":STATUS:OPERATION:SIGNALLING:EGPRs:COND?",
                             100,
                             true,
                             "EGPRS-Test,,,,,FAIL",
                             "5-"};

// Counts a failure of the test mode: failCount and the band's code, once per run text.
void countFailure(MT610& m, const TestModeForm& form) {
  ++m.Sv_Pfc;
  const std::string code = m.gsmBandFailureCode(form.codeGroup);
  if (!code.empty()) m.addFailureCode(code);
}

// Identifies the phone for its IUT property: the standard TAC table with the maker database, the
// user table otherwise; the fields shown of the last phone are kept.
void identifyPhone(MT610& m) {
  m.tacStartFile = (m.couplingFactorSource == 1 || m.couplingFactorSource == 3) && m.couplerType != "(USER)"
                       ? "TAC6N.DAT"
                       : "TAC6USER.DAT";
  m.keepLastShown = true;
  m.identifyMobileNeu(m.Imei);
}

void startTestMode(MT610& m, const TestModeForm& form, const std::string& multislot, vs& results) {
  identifyPhone(m);
  const std::string mode = std::string(form.modeCommand) + (m.phoneIut ? ",IUT" : "");
  if (m.rows().testModeSetsMultislot) m.sendSCPICmd(form.multislotSet + (multislot == "0" ? "1" : multislot));
  m.sendSCPIAsk(form.powerLevelQuery);
  const std::string progressText = std::string("Starting ") + form.system + "-Test";
  int polls = 0;
  std::string answer;
  double condition = 0.0;
  do {
    m.SETCURRENTPROGRESSEVENT(polls, progressText);
    ++polls;
    answer = m.sendSCPIAsk(form.startCondition);
    condition = stringToDouble(answer, 0);
    if (condition == 1) m.sendSCPICmd(mode);
    gsm::pause(500);
  } while (condition != 5 && polls < form.startPolls && !m.stopFlag);
  m.SETCURRENTPROGRESSEVENT(-1, "");
  const int last = gsm::leadingInt(answer);
  const bool running = form.exactlyFive ? last == 5 : (last & 4) != 0;
  if (running && !m.stopFlag) {
    m.logMessage(std::string("*** ") + form.system + "-Test running ! ***");
  } else {
    m.logMessage(std::string("*** Starting ") + form.system + "-Test failed ! ***");
    m.SENDRESULTEVENT(form.startFailLine);
    m.stopFlag = true;
    countFailure(m, form);
  }
  // The EGPRS start always waits before its error check, the GPRS start where the model says so.
  if (&form != &kGprs || m.rows().gprsTestModeWait) gsm::pause(800);
  m.svCheckSystemError(results);
}

// Waits at most 101 one-second polls for the idle condition. A stop the test set does not confirm
// ends the run as failed: its line, failCount and the band's code.
void stopTestMode(MT610& m, const TestModeForm& form, vs& results) {
  m.logMessage(std::string("Stop ") + form.system + " Test()");
  m.sendSCPICmd(form.stopCommand);
  const std::string progressText = std::string("Stopping ") + form.system + "-Test";
  int polls = 0;
  bool timedOut = false;
  for (;;) {
    m.SETCURRENTPROGRESSEVENT(polls, progressText);
    const double condition = stringToDouble(m.sendSCPIAsk(form.stopCondition), 0);
    gsm::pause(1000);
    if (++polls > 100) {
      timedOut = true;
      m.stopFlag = true;
    }
    if (condition == 1 || m.stopFlag) break;
  }
  m.SETCURRENTPROGRESSEVENT(-1, "");
  if (timedOut) {
    m.logMessage(std::string("*** Stopping ") + form.system + "-Test failed ! ***");
    m.SENDRESULTEVENT(progressText + " failed!,,,,,FAIL");
    countFailure(m, form);
  }
  m.svCheckSystemError(results);
}

}  // namespace

void MT610::svStartGprsTest(std::string testModeMultislot, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svStartGprsTest", [&] { startTestMode(*this, kGprs, testModeMultislot, results); });
}

void MT610::svStopGprsTest(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svStopGprsTest", [&] { stopTestMode(*this, kGprs, results); });
}

void MT610::svStartEgprsTest(std::string testModeMultislot, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svStartEgprsTest",
             [&] { startTestMode(*this, kEgprs, testModeMultislot, results); });
}

void MT610::svStopEgprsTest(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svStopEgprsTest", [&] { stopTestMode(*this, kEgprs, results); });
}

// Files the whole answer as a data line and takes the phone's IMEI from its second field (a quote
// mark, then the digits): the first 14 digits with their own check digit.
void MT610::svGetEgprsMsInfoAll(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGetEgprsMsInfoAll", [&] {
    logMessage("Get_EGPRS_MS_INFO_ALL()");
    const std::string answer = sendSCPIAsk(":CALL:EGPRs:MSINfo:ALL?");
    std::vector<std::string> fields;
    tokenize(answer, ",", fields);
    results.push_back(measurementDataLine("EGPRS_MS_INFO_ALL," + doubleToString(bcchChannel) + ",", answer));
    if (fields.size() < 2) {
      // No IMEI field: the phone's IMEI stays as it was.
      LOG4CXX_ERROR(logger, "EGPRS MS information holds " + std::to_string(fields.size()) +
                                " fields, the IMEI is the second: " + answer);
      return;
    }
    Imei = stringMid(fields[1], 1, 14);
    CalcImeiCd(Imei);
    SETPHONEIMEIEVENT(Imei);
  });
}
