// TD-SCDMA inner-loop power control: the test set runs TPC sequence A to H (or all eight), the module
// derives the largest, smallest and mean power step and judges them against the sequence's limits,
// and for D to H also the power the sequence drove the phone to.
#include "DriverUtils.h"
#include "RunHooks.h"
#include "TdscdmaRoutines.h"

namespace {

using vs = std::vector<std::string>;

std::string three(double x) { return doubleToFixedString(x, 3); }

// The limits of a sequence in innerLoopValues: A, then B/D/F, H, C/E, G.
void sequenceLimits(MT610& m, char letter, double& lower, double& upper) {
  int pair = 4;
  if (letter == 'A') pair = 0;
  if (letter == 'B' || letter == 'D' || letter == 'F') pair = 1;
  if (letter == 'H') pair = 2;
  if (letter == 'C' || letter == 'E') pair = 3;
  lower = m.innerLoopValues[2 * pair];
  upper = m.innerLoopValues[2 * pair + 1];
}

// The maximum or minimum power a sequence reached.
bool powerReached(MT610& m, bool maximum, double power, vs& results) {
  const std::string item = maximum ? "UL Power MAX" : "UL Power MIN";
  results.push_back(
      tdscdma::dataLine(m, maximum ? "TDSCDMA_POWER_MAX," : "TDSCDMA_POWER_MIN,", doubleToFixedString(power, 1)));
  double lower = m.Tdscdma_pow_MIN_L, upper = m.Tdscdma_pow_MIN_H;
  if (maximum && !tdscdma::powerClassLimits(m, lower, upper)) {
    m.SENDRESULTEVENT(item + ",,," + doubleToFixedString(power, 1) + ",dBm,FAIL");
    ++m.Sv_Pfc;
    return false;
  }
  const std::string verdict = m.svPfCheck(power, lower, upper, "<>");
  m.SENDRESULTEVENT(item + "," + doubleToFixedString(lower, 1) + "," + doubleToFixedString(upper, 1) + "," +
                    doubleToFixedString(power, 1) + ",dBm," + verdict);
  return verdict == "PASS";
}

}  // namespace

namespace tdscdma {

void svMeasureTDInnerLoop(MT610& m, const std::string& sequence, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTDInnerLoop", "TDSCDMATechnology", __LINE__, [&] {
    const bool all = sequence == "ALL";
    char letter = all ? 'A' : (sequence.empty() ? '\0' : sequence[0]);
    if (all || (letter != 'A' && letter != 'B' && letter != 'C')) fillPowerClass(m);
    bool failed = false;
    InnerLoopStats stats;
    for (int run = 0; run < (all ? 8 : 1); ++run, ++letter) {
      if (runhooks::stepStopped()) break;
      const bool known = letter >= 'A' && letter <= 'H';
      if (known)
        m.sendSCPICmd(":CONFigure:TDSCdma:MEASure:RFTX:INNErloop:SEQuence:SELEct SEQ" + std::string(1, letter));
      m.sendSCPICmd(":MEASure:TDSCdma:RFTX:INNErloop");
      vs fields;
      tokenize(m.sendSCPIAsk("FETCh:TDSCdma:RFTX:INNErloop?"), ",", fields);
      m.sendSCPICmd(":MEAS:TDSCdma:RFTX:STOP");
      m.sendSCPIAsk("CALC:TDSCdma:RFTX:INNE:LIM:FAIL?");
      if (!known) continue;
      std::vector<double> values;
      for (const std::string& f : fields) values.push_back(stringToDouble(f, 0));
      stats = innerLoopStats(letter, values, stats);
      double lower = 0, upper = 0;
      sequenceLimits(m, letter, lower, upper);
      const std::string limits = doubleToString(lower) + "," + doubleToString(upper);
      if (letter == 'A') {
        const bool maxFails = stats.maximum > upper, minFails = stats.minimum < lower;
        m.SENDRESULTEVENT("Inner Loop (Sequence A) Max,0.00," + doubleToString(upper) + "," + three(stats.maximum) +
                          ",dBc," + (maxFails ? "FAIL" : "PASS"));
        m.SENDRESULTEVENT("Inner Loop (Sequence A) Min," + doubleToString(lower) + ",0.00," + three(stats.minimum) +
                          ",dBc," + (minFails ? "FAIL" : "PASS"));
        m.Sv_Pfc += (maxFails ? 1 : 0) + (minFails ? 1 : 0);
        failed = failed || maxFails || minFails;
        results.push_back(dataLine(m, "TDSCDMA_INNER_LOOP,",
                                   "A," + doubleToString(stats.maximum) + "," + doubleToString(stats.minimum) + "," +
                                       doubleToString(upper) + "," + doubleToString(lower)));
      } else {
        const std::string item = "Inner Loop (Sequence " + std::string(1, letter) + ")";
        const std::string data = std::string(1, letter) + ",";
        const std::string firstPower = letter >= 'E' ? "," + doubleToString(stats.firstPower) : std::string();
        if (fields.size() > 2 && stats.used == 0) {
          // No pair before the final level: no step to judge.
          m.SENDRESULTEVENT(item + "," + limits + ",not tested,dBc,FAIL");
          ++m.Sv_Pfc;
          failed = true;
          results.push_back(dataLine(m, "TDSCDMA_INNER_LOOP,", data + "," + limits + firstPower));
        } else {
          std::string verdict = "PASS";
          double value = stats.mean;
          if (stats.maximum > upper) {
            verdict = "FAIL";
            value = stats.maximum;
          } else if (stats.minimum < lower) {
            verdict = "FAIL";
            value = stats.minimum;
          }
          m.SENDRESULTEVENT(item + "," + limits + "," + three(value) + ",dBc," + verdict);
          if (verdict == "FAIL") {
            ++m.Sv_Pfc;
            failed = true;
          }
          results.push_back(
              dataLine(m, "TDSCDMA_INNER_LOOP,", data + doubleToString(value) + "," + limits + firstPower));
        }
        bool powersPass = true;
        if (letter == 'D') powersPass = powerReached(m, true, stats.lastPower, results);
        if (letter >= 'E') {
          // E and G ramp from the maximum down, F and H from the minimum up.
          const bool down = letter == 'E' || letter == 'G';
          const bool maxPasses = powerReached(m, true, down ? stats.firstPower : stats.lastPower, results);
          const bool minPasses = powerReached(m, false, down ? stats.lastPower : stats.firstPower, results);
          powersPass = maxPasses && minPasses;
        }
        if (!powersPass) failed = true;
      }
      m.logMessage("Result_max(" + three(stats.maximum) + ")");
      m.logMessage("Result_min(" + three(stats.minimum) + ")");
      m.logMessage("Result_avg(" + three(stats.mean) + ")");
    }
    if (failed) m.addFailureCode("0-25,");
    m.svCheckSystemError(results);
  });
}

}  // namespace tdscdma
