// GSM receiver measurements: fast and residual bit error rates, the RX level and quality of the
// phone's measurement report, and the sensitivity search.
#include <cmath>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmMeasurements.h"
#include "RunHooks.h"
#include "platform/text/numtext.h"

using namespace gsmmeasure;

namespace {

using Results = std::vector<std::string>;

struct Limits {
  double lower;
  double upper;
};

// The bit error rate limits of the BS level: the "(>-80dBm)" items from -80 dBm up.
Limits classTwoLimits(MT610& m) {
  return m.bsLevel() < -80 ? Limits{m.Li_rber_II_L, m.Li_rber_II_H} : Limits{m.Li_rber_II_L_80, m.Li_rber_II_H_80};
}
Limits classOneBLimits(MT610& m) {
  return m.bsLevel() < -80 ? Limits{m.Li_rber_Ib_L, m.Li_rber_Ib_H} : Limits{m.Li_rber_Ib_L_80, m.Li_rber_Ib_H_80};
}
Limits erasureLimits(MT610& m) {
  return m.bsLevel() < -80 ? Limits{m.Li_rber_fer_L, m.Li_rber_fer_H} : Limits{m.Li_rber_fer_L_80, m.Li_rber_fer_H_80};
}

std::string three(double x) { return platform::formatC("%.3f", x); }
std::string one(double x) { return platform::formatC("%.1f", x); }

// After a bit error rate: a queued error mentioning "L2L3" means the call dropped, which resets
// the test set and ends the run.
void callDropCheck(MT610& m, Results& results) {
  if (m.sendSCPIAsk(":SYSTem:ERRor:COUNt?") != "0" &&
      m.sendSCPIAsk(":SYSTem:ERRor:NEXT?").find("L2L3") != std::string::npos) {
    m.logMessage("Call Dropped");
    m.SENDRESULTEVENT("CALL_DROPPED,,,,,FAIL");
    results.push_back("  Call Dropped" + std::string(47, ' ') + "FAIL **");
    m.ClearSysErrors(results);
    m.svReset();
    ++m.Sv_Pfc;
    m.stopFlag = true;
  }
  m.sendSCPICmd(":FORM:RES 2");
}

// The fast BER answer; "-9999" (no valid result) counts as 100 % and empties the error queue.
std::string fetchFber(MT610& m, Results& results) {
  std::string answer = m.sendSCPIAsk(":FETCH:RFRX:FBER?");
  if (answer == "-9999") {
    answer = "100";
    m.ClearSysErrors(results);
  }
  return answer;
}

}  // namespace

void svMeasureFber(MT610& m, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureFber", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_FBER()");
    m.sendSCPICmd(":FORM:RES 3");
    const Limits limits = classTwoLimits(m);
    std::string answer = fetchFber(m, results);
    if (valueOf(answer) > limits.upper) answer = fetchFber(m, results);
    results.push_back(m.measurementDataLine("FBER_ALL,", answer));
    m.SENDRESULTEVENT("FBER");
    const std::string verdict = m.svPfCheck(valueOf(answer), limits.lower, limits.upper, "<>");
    m.SENDRESULTEVENT("Class II error," + three(limits.lower) + "," + three(limits.upper) + "," + answer + ",%," +
                      verdict);
    if (verdict == "FAIL") addBandTag(m, "2-");
    callDropCheck(m, results);
  });
}

void svMeasureRber(MT610& m, int selection, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureRber", __FILE__, __LINE__, [&] {
    if (selection == 0) selection = 7;
    m.logMessage("MeasureRBER()");
    m.sendSCPICmd(":FORM:RES 3");
    const Limits two = classTwoLimits(m);
    // Fields: class Ib, class II, frame erasure rate. A class II rate above its limit is fetched
    // again, at most twice.
    std::string answer;
    std::vector<std::string> fields;
    bool usable = true;
    for (int fetch = 0;; ++fetch) {
      answer = m.sendSCPIAsk(":FETCH:RFRX:RBER:ALL?");
      tokenize(answer, ",", fields);
      if (fields.size() < 3) {
        usable = false;
        m.ClearSysErrors(results);
        break;
      }
      if (fetch == 2 || m.stopFlag || !(valueOf(fields[1]) > two.upper)) break;
    }
    m.SENDRESULTEVENT("RBER");
    const std::string selectionText = doubleToString(selection);
    if (!usable) {
      logError(m, "RBER answer \"" + answer + "\" holds fewer than three rates");
      results.push_back(m.measurementDataLine("RBER_ALL,", "100,100,100," + selectionText));
      reportFailedItem(m, "RBER,", ",", "", "");
      addBandTag(m, "2-");
    } else {
      results.push_back(m.measurementDataLine("RBER_ALL,", answer + "," + selectionText));
      struct Item {
        int bit;
        const char* name;
        size_t field;
        Limits limits;
      };
      const Item items[] = {{1, "Class II error,", 1, two},
                            {2, "Class Ib error,", 0, classOneBLimits(m)},
                            {4, "Frame Erasure Rate,", 2, erasureLimits(m)}};
      bool failed = false;
      for (const Item& it : items) {
        if ((selection & it.bit) == 0) continue;
        const std::string verdict = m.svPfCheck(valueOf(fields[it.field]), it.limits.lower, it.limits.upper, "<>");
        m.SENDRESULTEVENT(std::string(it.name) + three(it.limits.lower) + "," + three(it.limits.upper) + "," +
                          fields[it.field] + ",%," + verdict);
        if (verdict == "FAIL") failed = true;
      }
      if (failed) addBandTag(m, "2-");
    }
    callDropCheck(m, results);
  });
}

void svGetMsReport(MT610& m, double highestQuality, int selection, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svGetMsReport", __FILE__, __LINE__, [&] {
    if (selection == 0) selection = 3;
    m.logMessage("getMSReport()");
    m.SENDRESULTEVENT("MS REPORT");
    // Fields from 1: 1 the reported RXLEV, 2 RXQUAL. A report is settled when RXLEV matches the BS
    // level within 4 dB (RXLEV 0 is -110 dBm) and the quality is good enough.
    const double magnitude = std::fabs(m.bsLevel());
    std::string answer;
    std::vector<std::string> fields;
    for (int ask = 1; ask <= 4; ++ask) {
      answer = replaceAll(m.sendSCPIAsk(":CALL:MSINFO:RXLevel?;RXQual?"), ";", ",");
      tokenize(answer, ",", fields);
      if (fields.size() >= 2) {
        const double sum = valueOf(fields[0]) + magnitude;
        if (sum >= 106 && sum <= 114 && valueOf(fields[1]) <= highestQuality) break;
      }
      if (m.rows().msReportFullTries) {
        runhooks::pauseMs(200);
        continue;
      }
      if (m.stopFlag || ask == 4) break;
      runhooks::pauseMs(200);
    }
    results.push_back(m.measurementDataLine("MS_REPORT,", answer + "," + doubleToString(selection)));
    if (fields.size() < 2)
      logError(m, "MS report \"" + answer + "\" holds " + std::to_string(fields.size()) + " of 2 fields");

    bool failed = false;
    auto noDecimals = [](double x) { return platform::formatC("%.0f", x); };
    if ((selection & 1) != 0) {
      const double rxlev = fields.empty() ? std::nan("") : valueOf(fields[0]);
      const double level = rxlev == -9999 ? 0.0 : rxlev - 110;
      int index = 0;
      if (std::isnan(level)) {
        reportFailedItem(m, "RX Level,", ",", "", "dBm");
        failed = true;
      } else if (m.RPT_FLG_HLTH_CHCK) {
        // Forced pass: only a level of exactly 0 (no report) fails.
        const bool none = level == 0;
        m.SENDRESULTEVENT("RX Level,,," + noDecimals(level) + ",dBm," + (none ? "FAIL" : "PASS"));
        if (none) {
          ++m.Sv_Pfc;
          failed = true;
        }
      } else if (!tableIndex(m, magnitude, 40, 110, "BS level magnitude", index)) {
        reportFailedItem(m, "RX Level,", ",", noDecimals(level), "dBm");
        failed = true;
      } else {
        const std::string verdict = m.svPfCheck(level, m.Li_rx_lev_L[index], m.Li_rx_lev_H[index], "<>");
        m.SENDRESULTEVENT("RX Level," + noDecimals(m.Li_rx_lev_L[index]) + "," + noDecimals(m.Li_rx_lev_H[index]) +
                          "," + noDecimals(level) + ",dBm," + verdict);
        if (verdict == "FAIL") failed = true;
      }
    }
    if ((selection & 2) != 0) {
      if (fields.size() < 2) {
        reportFailedItem(m, "RX Qual,", m.RPT_FLG_HLTH_CHCK ? "," : noDecimals(m.Li_rx_qual_L) + "," +
                                                                       noDecimals(m.Li_rx_qual_H),
                         "", "code");
        failed = true;
      } else if (m.RPT_FLG_HLTH_CHCK) {
        m.SENDRESULTEVENT("RX Qual,,," + fields[1] + ",code,PASS");
      } else {
        const std::string verdict = m.svPfCheck(valueOf(fields[1]), m.Li_rx_qual_L, m.Li_rx_qual_H, "<>");
        m.SENDRESULTEVENT("RX Qual," + noDecimals(m.Li_rx_qual_L) + "," + noDecimals(m.Li_rx_qual_H) + "," +
                          fields[1] + ",code," + verdict);
        if (verdict == "FAIL") failed = true;
      }
    }
    if (failed) addBandTag(m, "1-");
    m.svCheckSystemError(results);
  });
}

void svMeasureGsmSens(MT610& m, int levelStep, double berLimit, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureGsmSens", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_GSM_SENSITIVITY(" + doubleToString(levelStep) + "," + one(berLimit) + ")");
    const std::string item = "Sensitivity (" + doubleToString(berLimit) + "%),";
    // The search lowers the level by the step until the BER exceeds the limit: a step that does
    // not lower it would never end.
    if (levelStep <= 0) {
      logError(m, "Sensitivity search refused: level step " + std::to_string(levelStep) + " dB");
      reportFailedItem(m, item, ",", "", "dBm");
      return;
    }
    const std::string loopType = m.sendSCPIAsk(":CONFigure:GSM:BER:LOOP?");
    const std::string startAnswer = m.sendSCPIAsk(":CONFigure:GSM:BS:LEVel?");
    const double start = valueOf(startAnswer);
    if (std::isnan(start)) {
      logError(m, "Sensitivity search: unreadable BS level \"" + startAnswer + "\"");
      reportFailedItem(m, item, one(m.Li_GSM_SENS_L) + "," + one(m.Li_GSM_SENS_H), "", "dBm");
      addBandTag(m, "2-");
      m.svCheckSystemError(results);
      return;
    }
    double level = start;
    int progress = 1;
    m.SETCURRENTPROGRESSEVENT(progress, "Sensitivity @" + one(level) + "dBm");
    std::string fetchQuery;
    if (loopType == "\"FAST\"") {
      m.sendSCPIAsk(":MEAS:RFRX:STOP;*OPC?");
      m.sendSCPIAsk(":CALL:BERLOOP OFF;*OPC?");
      m.sendSCPIAsk(":CALL:BERLOOP ON;*OPC?");
      m.sendSCPICmd(":MEAS:RFRX:FBER");
      fetchQuery = ":FETCH:RFRX:FBER?";
    } else {
      m.sendSCPICmd(":MEAS:RFRX:RBER:CII");
      fetchQuery = ":FETCH:RFRX:RBER:CII?";
    }
    // A value above the limit is confirmed by a second fetch 2 s later.
    std::string answer;
    double value = 0.0;
    auto fetch = [&] {
      answer = m.sendSCPIAsk(fetchQuery);
      value = valueOf(answer);
      if (value > berLimit) {
        runhooks::pauseMs(2000);
        answer = m.sendSCPIAsk(fetchQuery);
        value = valueOf(answer);
      }
    };
    runhooks::pauseMs(2000);
    m.sendSCPICmd(":FORM:RES 3");
    fetch();
    while (value <= berLimit && answer.find("-9999") == std::string::npos && level > -120 && !m.stopFlag) {
      level -= levelStep;
      m.sendSCPICmd(":CONFigure:GSM:BS:LEVel " + one(level));
      m.SETCURRENTPROGRESSEVENT(++progress, "Sensitivity @" + one(level) + "dBm");
      fetch();
    }
    const bool stopped = m.stopFlag && value <= berLimit;
    double sensitivity = level;
    if (answer.find("-9999") != std::string::npos) sensitivity = -9999;
    if (std::isnan(value)) sensitivity = value;  // an unreadable BER finds no level
    std::string verdict;
    if (!stopped) {
      verdict = m.svPfCheck(sensitivity, m.Li_GSM_SENS_L, m.Li_GSM_SENS_H, "<>");
      m.SENDRESULTEVENT(item + one(m.Li_GSM_SENS_L) + "," + one(m.Li_GSM_SENS_H) + "," +
                        (std::isnan(sensitivity) ? std::string() : one(sensitivity)) + ",dBm," + verdict);
    } else {
      m.logMessage("Sensitivity search stopped at " + one(level) + " dBm");
    }
    m.SETCURRENTPROGRESSEVENT(-1, "");
    if (!stopped)
      results.push_back(m.measurementDataLine(
          "GSM_SENSITIVITY,", (std::isnan(sensitivity) ? std::string() : one(sensitivity)) + "," + one(berLimit)));
    m.sendSCPICmd(":CONFigure:GSM:BS:LEVel " + one(start));
    m.svCheckSystemError(results);
    if (verdict == "FAIL") addBandTag(m, "2-");
  });
}
