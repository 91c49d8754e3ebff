// WCDMA and HSDPA receiver measurements: bit and block error rate at a cell level, the sensitivity
// search, HSDPA throughput and HSDPA block error rate.
#include <cmath>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "RunDataTable.h"
#include "RunHooks.h"
#include "WcdmaMeasurements.h"

using namespace wcdmameasure;

namespace {

using Results = std::vector<std::string>;

// The sensitivity search ends here when the BER never exceeds its limit (as the GSM search).
constexpr double kLowestSearchLevel = -120.0;

std::string one(double x) { return shownFixed(x, 1); }
std::string two(double x) { return shownFixed(x, 2); }

// The cell's synchronisation before a receiver measurement. Without it the operator is told, the
// test set is reset and the run stops; false then.
bool synchronised(MT610& m, const std::string& measurement, const std::string& reportItem, Results& results) {
  if (m.sendSCPIAsk(":CONFigure:WCDMA:MEASure:RFRX:SYNChronise?").find("ON") != std::string::npos) return true;
  m.CONTINUEEVENT("\nSynchronisation for " + measurement +
                  " measurement failed !\nThe test will be stopped...\n"
                  "press 'CONTINUE'");
  m.SENDRESULTEVENT(measurement + " " + m.rows().rxSyncWord + ",,,,,FAIL");
  results.push_back("  " + replaceAll(reportItem, "Synchronization", m.rows().rxSyncWord) + std::string(39, ' ') +
                    "FAIL  **");
  m.ClearSysErrors(results);
  m.svReset();
  ++m.Sv_Pfc;
  m.stopFlag = true;
  return false;
}

// The data-line context with the measurement level in place of the cell level (its first field).
void putLevelInFront(MT610& m, double level) {
  const size_t comma = m.resultPrefix.find(',');
  m.resultPrefix = one(level) + (comma == std::string::npos ? std::string() : m.resultPrefix.substr(comma));
}

// The context in its cell form again, from the cell level read at the start.
void rebuildContext(MT610& m, double cellStartLevel) {
  m.resultPrefix =
      one(cellStartLevel) + "," + shown(ueTargetPower(m)) + "," + shown(ulChannel(m)) + "/" + shown(dlChannel(m)) + ",";
}

// Sets the cell level back to where the measurement found it; an unreadable start level is not sent.
void restoreLevel(MT610& m, double cellStartLevel, int decimals) {
  if (std::isnan(cellStartLevel)) {
    logError(m, "The cell level read at the start was not a number; it is not restored");
    return;
  }
  m.sendSCPICmd(":CONFigure:WCDMA:NB:LEVel " + doubleToFixedString(cellStartLevel, decimals));
}

// The BER or BLER field of an ACK/NACK test answer (field 18 throughput, field 19 BLER); false when
// the answer does not hold the 19 fields.
bool ackNackField(MT610& m, size_t n, std::string& text) {
  std::vector<std::string> fields;
  tokenize(m.sendSCPIAsk(":MEAS:WCDM:RFRX:ACKNacktest?"), ",", fields);
  if (fields.size() != 19) return false;
  text = fields[n - 1];
  return true;
}

// The end of a BER or BLER measurement: the start level back, the measurement stopped, the data
// line, the verdict with its result line and band tag, and the context rebuilt.
void reportRate(MT610& m, const std::string& name, double start, double level, const Limits& limits,
                const std::string& result, Results& results) {
  restoreLevel(m, start, 2);
  m.sendSCPICmd(":MEAS:WCDMA:RFRX:STOP");
  putLevelInFront(m, level);
  results.push_back(m.measurementDataLine("WCDMA_" + name + ",", result));
  const std::string verdict = m.svPfCheck(numberOrNaN(result), limits.lower, limits.upper, "<>");
  m.SENDRESULTEVENT(name + " at " + one(level) + "dBm," + two(limits.lower) + "," + two(limits.upper) + "," + result +
                    ",%," + verdict);
  if (verdict == "FAIL") addBandTag(m, "2-");
  rebuildContext(m, start);
}

}  // namespace

void svMeasureWcdmaBer(MT610& m, int arrayLength, double level, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureWcdmaBer", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_WCDMA_BER(" + doubleToString(arrayLength) + "," + one(level) + ")");
    const double start = numberOrNaN(m.sendSCPIAsk("CONFigure:WCDMA:NB:LEVel?"));
    const Limits limits{m.Li_WCDMA_BER_L, m.Li_WCDMA_BER_H};
    if (!synchronised(m, "BER", "BER Synchronization:", results)) {
      addBandTag(m, "2-");
      rebuildContext(m, start);
      return;
    }
    m.sendSCPICmd(":CONFigure:WCDMA:NB:LEVel " + two(level));
    // "-9999" (no valid result) counts as 100 % and empties the error queue.
    auto measure = [&] {
      m.sendSCPIAsk(":MEAS:WCDMA:ARR:RFRX:BER? " + doubleToFixedString(arrayLength, 0));
      std::string answer = m.sendSCPIAsk("CALC:MAV?");
      if (numberOrNaN(answer) == -9999) {
        answer = "100";
        m.ClearSysErrors(results);
      }
      return answer;
    };
    // A rate above the limit is measured again (the model's repeats, each after its pause); a stop
    // ends it.
    std::string result = measure();
    for (int repeat = 0; repeat < m.rows().berRepeats && numberOrNaN(result) > limits.upper && !m.stopFlag; ++repeat) {
      if (m.rows().berRepeatPauseMs > 0) runhooks::pauseMs(m.rows().berRepeatPauseMs);
      result = measure();
    }
    reportRate(m, "BER", start, level, limits, result, results);
  });
}

void svMeasureWcdmaBler(MT610& m, int n, double level, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureWcdmaBler", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_WCDMA_BLER(" + doubleToString(n) + "," + one(level) + ")");
    const double start = numberOrNaN(m.sendSCPIAsk("CONFigure:WCDMA:NB:LEVel?"));
    const Limits limits{m.Li_WCDMA_BLER_L, m.Li_WCDMA_BLER_H};
    if (!synchronised(m, "BLER", "BLER Synchronization", results)) {
      addBandTag(m, "2-");
      rebuildContext(m, start);
      m.svCheckSystemError(results);
      return;
    }
    m.sendSCPICmd(":CONFigure:WCDMA:NB:LEVel " + two(level));
    std::string result = m.sendSCPIAsk(":MEAS:WCDMA:RFRX:BLER?");
    if (numberOrNaN(result) > limits.upper) result = m.sendSCPIAsk(":MEAS:WCDMA:RFRX:BLER?");
    reportRate(m, "BLER", start, level, limits, result, results);
    m.svCheckSystemError(results);
  });
}

void svMeasureWcdmaSens(MT610& m, int levelStep, double berLimit, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureWcdmaSens", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_WCDMA_SENSITIVITY(" + doubleToString(levelStep) + "," + one(berLimit) + ")");
    const Limits limits{m.Li_WCDMA_SENS_L, m.Li_WCDMA_SENS_H};
    const std::string item = "Sensitivity (" + doubleToString(berLimit) + "%),";
    // The search lowers the level by the step until the BER exceeds the limit: a step that does
    // not lower it would never end.
    if (levelStep <= 0) {
      logError(m, "Sensitivity search refused: level step " + std::to_string(levelStep) + " dB");
      m.SENDRESULTEVENT(item + ",,,dBm,FAIL");
      ++m.Sv_Pfc;
      return;
    }
    const std::string startAnswer = m.sendSCPIAsk("CONFigure:WCDMA:NB:LEVel?");
    const double start = numberOrNaN(startAnswer);
    if (std::isnan(start)) {
      logError(m, "Sensitivity search: unreadable cell level \"" + startAnswer + "\"");
      m.SENDRESULTEVENT(item + one(limits.lower) + "," + one(limits.upper) + ",,dBm,FAIL");
      ++m.Sv_Pfc;
      addBandTag(m, "1-");
      m.svCheckSystemError(results);
      return;
    }
    if (!synchronised(m, "BER", "BER Synchronization:", results)) return;
    double level = start;
    int progress = 1;
    m.SETCURRENTPROGRESSEVENT(progress, "Sensitivity @" + one(level) + "dBm");
    // A reading above the limit is confirmed by a second one 1 s later.
    std::string answer;
    double value = 0.0;
    auto measure = [&] {
      answer = m.sendSCPIAsk(":MEAS:WCDMA:RFRX:BER?");
      value = numberOrNaN(answer);
      if (value > berLimit) {
        runhooks::pauseMs(1000);
        answer = m.sendSCPIAsk(":MEAS:WCDMA:RFRX:BER?");
        value = numberOrNaN(answer);
      }
      m.sendSCPICmd(":MEAS:WCDMA:RFRX:STOP");
    };
    measure();
    while (value <= berLimit && answer.find("-9999") == std::string::npos && level > kLowestSearchLevel &&
           !m.stopFlag) {
      level -= levelStep;
      m.sendSCPICmd(":CONFigure:WCDMA:NB:LEVel " + one(level));
      m.SETCURRENTPROGRESSEVENT(++progress, "Sensitivity @" + one(level) + "dBm");
      measure();
    }
    // A stop before the BER exceeded its limit found no sensitivity: nothing is judged.
    const bool stopped = m.stopFlag && value <= berLimit;
    double sensitivity = level;
    if (answer.find("-9999") != std::string::npos) sensitivity = -9999;
    if (std::isnan(value)) sensitivity = value;  // an unreadable BER finds no level
    std::string verdict;
    if (stopped) {
      m.logMessage("Sensitivity search stopped at " + one(level) + " dBm");
    } else {
      verdict = m.svPfCheck(sensitivity, limits.lower, limits.upper, "<>");
      m.SENDRESULTEVENT(item + one(limits.lower) + "," + one(limits.upper) + "," + one(sensitivity) + ",dBm," +
                        verdict);
    }
    m.SETCURRENTPROGRESSEVENT(-1, "");
    if (!stopped)
      results.push_back(m.measurementDataLine("WCDMA_SENSITIVITY,", one(sensitivity) + "," + one(berLimit)));
    restoreLevel(m, start, 1);
    m.svCheckSystemError(results);
    if (verdict == "FAIL") addBandTag(m, "1-");
  });
}

void svMeasureThroughput(MT610& m, int n, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureThroughput", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_Throughput(" + doubleToString(n) + ")");
    if (m.UeCategory == 0) m.UeCategory = gsm::truncated(stringToDouble(m.sendSCPIAsk(":CALL:WCDMa:UE:Category?"), 0));
    const int pair = rundata::hsdpaThroughputPair(m.UeCategory);
    const Limits limits =
        pair < 0 ? Limits{0.0, 0.0} : Limits{m.hsdpaThroughputLimits[pair][0], m.hsdpaThroughputLimits[pair][1]};
    m.sendSCPICmd(":FORM:RES 3");
    // kbit/s in field 18 of a complete answer; any other answer measured nothing.
    std::string text;
    const double throughput = ackNackField(m, 18, text) ? numberOrNaN(text) * 0.001 : 0.0;
    const std::string value = shownFixed(throughput, 3);
    results.push_back(m.measurementDataLine("THROUGHPUT,", value));
    const std::string verdict = m.svPfCheck(throughput, limits.lower, limits.upper, "<>");
    m.SENDRESULTEVENT("Throughput," + doubleToFixedString(limits.lower, 3) + "," +
                      doubleToFixedString(limits.upper, 3) + "," + value + ",MBit/s," + verdict);
    if (verdict == "FAIL") addBandTag(m, "4-");
    m.sendSCPICmd(":FORM:RES 2");
    m.svCheckSystemError(results);
  });
}

void svMeasureHsdpaBler(MT610& m, int n, double level, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureHsdpaBler", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_HSDPA_BLER(" + doubleToString(n) + "," + one(level) + ")");
    const double start = numberOrNaN(m.sendSCPIAsk("CONFigure:WCDMA:NB:LEVel?"));
    const Limits limits{m.Li_hsdpa_bler_L, m.Li_hsdpa_bler_H};
    m.sendSCPICmd(":CONFigure:WCDMA:NB:LEVel " + two(level));
    runhooks::pauseMs(2000);
    std::string bler;
    bool measured = ackNackField(m, 19, bler);
    if (measured && numberOrNaN(bler) > limits.upper) measured = ackNackField(m, 19, bler);
    restoreLevel(m, start, 2);
    putLevelInFront(m, level);
    const std::string value = measured ? bler : std::string("-999.99");
    results.push_back(m.measurementDataLine("HSDPA_BLER,", value));
    std::string verdict = "FAIL";
    if (measured) {
      verdict = m.svPfCheck(numberOrNaN(bler), limits.lower, limits.upper, "<>");
    } else {
      logError(m, "HSDPA BLER not measured: the ACK/NACK answer does not hold 19 fields");
      ++m.Sv_Pfc;
    }
    m.SENDRESULTEVENT("BLER at " + one(level) + "dBm," + two(limits.lower) + "," + two(limits.upper) + "," + value +
                      ",%," + verdict);
    if (verdict == "FAIL") addBandTag(m, "6-");
    rebuildContext(m, start);
    m.svCheckSystemError(results);
  });
}
