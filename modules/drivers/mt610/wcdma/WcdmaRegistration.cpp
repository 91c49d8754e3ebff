// The UE in the WCDMA cell: registration (with a time-out, or while the UE target power sweeps),
// clearing it, the HSDPA CS and PS attach and the detach, the UE's identity, power class and HSDPA
// category, and the CPICH RSCP it reports. The waits poll once a second and end at their next poll
// once stopFlag is set. Answer fields are counted from 1.
#include <cmath>
#include <cstdlib>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "RunHooks.h"
#include "WcdmaMeasurements.h"

namespace {

using wcdmameasure::addBandTag;
using wcdmameasure::field;

using vs = std::vector<std::string>;

const char* const kRegistration = ":CALL:WCDMa:UE:REGistration?";
const char* const kIdentity = ":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?";

// A box text on a line of its own.
std::string boxLine(const std::string& key, const std::string& defaultText) {
  return "\n" + gsm::infoBox(key, defaultText);
}

// Asks the operator to switch the phone on (and to close a connected shield box).
void switchOnPrompt(MT610& m) {
  m.query2SBC733Event("LOCK:STATus?", "locked",
                      boxLine("Switch Phone on w C733",
                              "Please, * switch the phone (off and) on. ** Please* close the RF Shield *afterwards."),
                      boxLine("Switch Phone on", "Please * switch the phone (off and) on."));
}

// The progress of a wait: 0 to 100 and round again. The automatic coupling shows its own progress
// unless the wait always reports to the run's display.
struct Progress {
  MT610& m;
  bool followAutoCoupling = true;
  int counter = 0;

  void step(const std::string& caption) {
    if (counter == 101) counter = 0;
    if (followAutoCoupling && m.autoCouplingActive == 1)
      m.SETAUTOCOUPLINGPROGRESSEVENT(counter, caption, gsm::truncated(m.hostLevels[1]));
    else
      m.SETCURRENTPROGRESSEVENT(counter, caption);
    ++counter;
  }
};

void endOfWait(MT610& m) {
  m.SETCURRENTPROGRESSEVENT(-1, "");
  m.CLEANINFOEVENT();
}

void registrationFailed(MT610& m) {
  m.SENDRESULTEVENT("Registration failed !,,,,,FAIL");
  ++m.Sv_Pfc;
  m.stopFlag = true;
  m.addFailureCode("2-0,");
  m.svReset();
}

// An attach state answer: attached unless it reads 0.
bool attached(const std::string& answer) { return gsm::truncated(stringToDouble(answer, 0)) != 0; }

// A text argument of the sweep: its number cut toward zero when it is numeric, else the default.
int sweepValue(MT610& m, const std::string& text, int fallback) {
  return m.isNumeric(text) ? gsm::truncated(stringToDouble(text, 0)) : fallback;
}

// The power class of the identity answer's third field, taken when above 0.
void takePowerClass(MT610& m, const vs& fields) {
  const int powerClass = gsm::leadingInt(field(fields, 3));
  if (powerClass > 0) m.PwrClass = powerClass;
}

// What an HSDPA UE category allows.
struct Category {
  int codes;
  int tti;
  const char* modulation;
  double peakRate;
};
const Category kCategories[12] = {
    {5, 3, "QPSK/16QAM", 1.2},   {5, 3, "QPSK/16QAM", 1.2},   {5, 2, "QPSK/16QAM", 1.8},  {5, 2, "QPSK/16QAM", 1.8},
    {5, 1, "QPSK/16QAM", 3.6},   {5, 1, "QPSK/16QAM", 3.6},   {10, 1, "QPSK/16QAM", 7.2}, {10, 1, "QPSK/16QAM", 7.2},
    {15, 1, "QPSK/16QAM", 10.8}, {15, 1, "QPSK/16QAM", 14.4}, {5, 2, "QPSK", 0.9},        {5, 1, "QPSK", 1.8},
};

}  // namespace

void MT610::registerUe(int timeoutSeconds, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "registerUe", [&] {
    std::string answer = sendSCPIAsk("CALL:WCDMa:UE:REGistration?");
    if (answer.find("YES") != std::string::npos) return;
    ++registrationCount;
    switchOnPrompt(*this);
    logMessage("Registering the UE");
    Progress progress{*this};
    int budget = timeoutSeconds;
    for (;;) {
      progress.step("Register UE");
      if (--budget < 0) {
        registrationFailed(*this);
        break;
      }
      answer = sendSCPIAsk(kRegistration);
      gsm::pause(1000);
      if (answer.find("YES") != std::string::npos || stopFlag) break;
    }
    endOfWait(*this);
    results.push_back(measurementDataLine("WCDMA_REGISTR,", answer));
  });
}

void MT610::registerUe_2(std::string startLevel, std::string endLevel, std::string levelStep, std::string firstWait,
                         std::string nextWait, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "registerUe_2", [&] {
    std::string answer = sendSCPIAsk("CALL:WCDMa:UE:REGistration?");
    if (answer.find("YES") != std::string::npos) return;
    ++registrationCount;
    switchOnPrompt(*this);
    logMessage("Registering the UE");
    int start = sweepValue(*this, startLevel, -35);
    int end = sweepValue(*this, endLevel, 20);
    int step = sweepValue(*this, levelStep, 15);
    int firstPolls = sweepValue(*this, firstWait, 60);
    int nextPolls = sweepValue(*this, nextWait, 15);
    if (start < -35 || start > 25) start = -35;
    if (end < -35 || end > 25) end = 25;
    if (firstPolls < 0 || firstPolls > 1000) firstPolls = 60;
    if (nextPolls < 0 || nextPolls > 1000) nextPolls = 15;
    const bool upwards = start <= end;
    step = upwards ? std::abs(step) : -std::abs(step);
    Progress progress{*this, false};
    bool registered = false;
    for (int level = start; upwards ? level <= end : level >= end; level += step) {
      svConfigWChannel(openLoopValues[0], level, openLoopValues[2], openLoopValues[3], results);
      const int polls = level == start ? firstPolls : nextPolls;
      // A level without polls still shows progress, where the Stop button can end the sweep.
      if (polls == 0) progress.step("Register UE");
      for (int poll = 0; poll < polls; ++poll) {
        progress.step("Register UE");
        gsm::pause(1000);
        answer = sendSCPIAsk(kRegistration);
        if (answer.find("YES") != std::string::npos) {
          registered = true;
          break;
        }
        if (stopFlag) break;
      }
      // A step of 0 makes one pass at the start level.
      if (registered || stopFlag || step == 0) break;
    }
    if (!registered || stopFlag) registrationFailed(*this);
    endOfWait(*this);
    results.push_back(measurementDataLine("WCDMA_REGISTR,", answer));
  });
}

void MT610::unregisterUe() {
  MT610_WRAP(WrapForm::CatchOnly, "unregisterUe", [&] {
    if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
    logMessage("Clear Registering of the UE");
    sendSCPICmd(":CALL:WCDMa:UE:REGistration:CLEar");
  });
}

void MT610::hsdpaAttach(int timeoutSeconds, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "hsdpaAttach", [&] {
    switchOnPrompt(*this);
    logMessage("HSDPA Attach");
    Progress csProgress{*this};
    std::string csAnswer;
    bool csFailed = false;
    for (int tries = 0;;) {
      csProgress.step("HSDPA CS-Attach");
      if (tries > timeoutSeconds) {
        SENDRESULTEVENT("HSDPA CS-Attach failed !,,,,,FAIL");
        logMessage("**HSDPA CS-Attach failed!**");
        csFailed = true;
        ++Sv_Pfc;
        stopFlag = true;
        svReset();
        break;
      }
      ++tries;
      csAnswer = sendSCPIAsk(":CALL:WCDMa:UE:ATTach:CS?");
      gsm::pause(1000);
      if (attached(csAnswer)) {
        SENDRESULTEVENT("HSDPA CS-Attach ,,,,,PASS");
        break;
      }
      if (stopFlag) break;
    }
    endOfWait(*this);
    results.push_back("HSDPA_ATTACH_CS," + csAnswer);
    if (stopFlag) {
      // A stop during the CS wait reports no failure line: its tag stands for the failure and is
      // counted.
      if (!csFailed && WCDMA_Band >= 1 && WCDMA_Band <= 10) ++Sv_Pfc;
      addBandTag(*this, "9-");
      svCheckSystemError(results);
      return;
    }
    Imei = stringMid(sendSCPIAsk(":CALL:WCDMa:UE:IMEIsv?"), 1, 15);
    CalcImeiCd(Imei);
    const std::string browser = boxLine("WCDMA browser", "Please, * activate the browser of your UE.");
    Progress psProgress{*this};
    std::string psAnswer;
    int prompts = 0;
    for (int tries = 0;;) {
      psProgress.step("HSDPA PS-Attach");
      if (tries > 30) {
        if (prompts > 0) {
          SENDRESULTEVENT("HSDPA PS-Attach failed !,,,,,FAIL");
          logMessage("**HSDPA PS-Attach failed!**");
          ++Sv_Pfc;
          stopFlag = true;
          addBandTag(*this, "9-");
          svReset();
          break;
        }
        query2SBC733Event("LOCK:STATus?", "locked", browser, browser);
        ++prompts;
        tries = 0;
      }
      ++tries;
      psAnswer = sendSCPIAsk(":CALL:WCDMa:UE:ATTach:PS?");
      gsm::pause(1000);
      if (attached(psAnswer)) {
        SENDRESULTEVENT("HSDPA PS-Attach ,,,,,PASS");
        break;
      }
      if (stopFlag) break;
    }
    endOfWait(*this);
    results.push_back("HSDPA_ATTACH_PS," + psAnswer);
    svCheckSystemError(results);
  });
}

void MT610::hsdpaDetach(int timeoutSeconds, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "hsdpaDetach", [&] {
    send2SBC733Event("LOCK:RELease");
    PRINTINFOEVENT(boxLine("Switch Phone off", "Please * switch off the phone."));
    logMessage("HSDPA Detach");
    Progress progress{*this};
    bool timedOut = false;
    for (int tries = 0;;) {
      progress.step("HSDPA Detach");
      if (tries > timeoutSeconds) {
        timedOut = true;
        break;
      }
      ++tries;
      const std::string answer = sendSCPIAsk(":CALL:WCDMa:UE:ATTach:CS?");
      gsm::pause(1000);
      if (!attached(answer) || stopFlag) break;
    }
    if (timedOut) {
      SENDRESULTEVENT("HSDPA Detach failed !,,,,,FAIL");
      ++Sv_Pfc;
    } else {
      SENDRESULTEVENT("HSDPA detached");
    }
    endOfWait(*this);
    svCheckSystemError(results);
  });
}

void MT610::svGetUeInfo(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGetUeInfo", [&] {
    logMessage("Get_UE_INFO()");
    const std::string answer = replaceAll(sendSCPIAsk(rows().ueInfoQuery), ";", ",");
    vs fields;
    tokenize(answer, ",", fields);
    // Fields: 1 IMSI, 2 IMEISV (quoted), 3 power class.
    Imei = stringMid(field(fields, 2), 1, 15);
    takePowerClass(*this, fields);
    results.push_back(measurementDataLine("UE_INFO,", answer));
    // A missing IMEISV field (or one too short to hold an identity) fails the identity.
    if (Imei.empty()) {
      SENDRESULTEVENT("IMEI,,,,,FAIL");
      ++Sv_Pfc;
    }
    CalcImeiCd(Imei);
    SETPHONEIMEIEVENT(Imei);
    svCheckSystemError(results);
  });
}

void MT610::svGetUeCategory(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGetUeCategory", [&] {
    logMessage("Get_UE_INFO()");
    vs fields;
    tokenize(sendSCPIAsk(kIdentity), ";", fields);
    takePowerClass(*this, fields);
    const std::string answer = sendSCPIAsk(":CALL:WCDMa:UE:Category?");
    UeCategory = gsm::truncated(stringToDouble(answer, 0));
    if (UeCategory >= 1 && UeCategory <= 12) {
      const Category& c = kCategories[UeCategory - 1];
      UeCodeChannels = c.codes;
      UeTTI = c.tti;
      UeModulation = c.modulation;
      UePeakDataRate = c.peakRate;
    }
    if (std::isnan(numberOrNaN(answer))) {
      SENDRESULTEVENT("UE Category,,,,,FAIL");
      ++Sv_Pfc;
    } else {
      SENDRESULTEVENT("UE Category,,," + doubleToString(UeCategory) + ",,");
    }
    // Until a category from 1 to 12 has been read, what it allows is not known.
    const bool known = UeCodeChannels != 0;
    auto shown = [&](double value) { return known ? doubleToString(value) : std::string(); };
    SENDRESULTEVENT("HS-(P)DSCH code channels,,," + shown(UeCodeChannels) + ",,");
    SENDRESULTEVENT("Min. TTI Intervall,,," + shown(UeTTI) + ",,");
    SENDRESULTEVENT("Modulation,,," + (known ? UeModulation : std::string()) + ",,");
    SENDRESULTEVENT("Peak data rate,,," + shown(UePeakDataRate) + ",MBit/s,");
    results.push_back(measurementDataLine("UE_CATEGORY,", answer));
    SETPHONEIMEIEVENT(Imei);
    svCheckSystemError(results);
  });
}

void MT610::svGetRscp(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGetRscp", [&] {
    logMessage("RSCP(0)");
    if (rows().rscpReadsCellLevel) {
      // The check and its data line use the level the test set reports.
      openLoopValues[0] = stringToDouble(sendSCPIAsk(":CONFigure:WCDMA:NB:LEVel?"), 0);
      resultPrefix = doubleToFixedString(cellLevel(*this), 1) + "," + doubleToString(ueTargetPower(*this)) + "," +
                     doubleToString(ulChannel(*this)) + "/" + doubleToString(dlChannel(*this)) + ",";
    }
    const char* const reportQuery = "MEASure:WCDMa:ARRay:UEReport:CPICh:RSCP? 1";
    auto noReport = [](const std::string& answer) { return answer.find("-9999") != std::string::npos; };
    std::string report;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (runhooks::stepStopped()) break;
      report = sendSCPIAsk(reportQuery);
      if (!noReport(report)) break;
      sendSCPIAsk(":System:Error?");
      sendSCPIAsk(":System:Error?");
    }
    const std::string cpich = sendSCPIAsk("CONF:WCDMa:NB:LEV:CPIC?");
    // The reported RSCP against the CPICH level; an unreadable answer gives no value and fails.
    auto valueOf = [&](const std::string& answer) {
      const double difference = numberOrNaN(answer) - (numberOrNaN(cpich) + 115.0);
      return std::isnan(difference) ? difference : -static_cast<double>(roundToInt(absValue(difference)));
    };
    const int cellLevel = roundToInt(absValue(openLoopValues[0]));
    const bool extreme = -cellLevel > -70;
    const double lower = (extreme ? Li_RSCP_Ext_L : Li_RSCP_Norm_L) - cellLevel;
    const double upper = (extreme ? Li_RSCP_Ext_H : Li_RSCP_Norm_H) - cellLevel;
    double value = valueOf(report);
    // A failing first report is asked once more; only the verdict below counts.
    if (svPfCheck(value, lower, upper, "<>") == "FAIL") {
      report = sendSCPIAsk(reportQuery);
      value = valueOf(report);
      --Sv_Pfc;
    }
    svCheckSystemError(results);
    results.push_back(measurementDataLine("RSCP,", report + "," + cpich));
    const std::string shownValue = std::isnan(value) ? std::string() : doubleToFixedString(value, 1);
    if (noReport(report)) {
      SENDRESULTEVENT("RSCP,,,not tested");
    } else if (RPT_FLG_HLTH_CHCK) {
      SENDRESULTEVENT("RSCP,,," + shownValue + ",dBm,PASS");
    } else {
      const std::string verdict = svPfCheck(value, lower, upper, "<>");
      SENDRESULTEVENT("RSCP," + doubleToFixedString(lower, 1) + "," + doubleToFixedString(upper, 1) + "," + shownValue +
                      ",dBm," + verdict);
      if (verdict == "FAIL") addBandTag(*this, "1-");
    }
  });
}
