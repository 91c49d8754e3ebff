// WCDMA power control measurements: open-loop power, the inner-loop array measurement of an up or
// down sequence (closed loop and closed loop II) and the inner-loop sequences A to H.
#include <cmath>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "WcdmaMeasurements.h"

using namespace wcdmameasure;

namespace {

using Results = std::vector<std::string>;

// Marks a value that could not be read or computed. Comparisons with NaN come out false, so each
// limit check below needs a form, or a branch of its own, that turns NaN into a FAIL.
const double kNone = std::nan("");

std::string three(double x) { return shownFixed(x, 3); }

// The ten power steps of the inner-loop array answer: fields 2, 4, ..., 20. A step the answer
// lacks, or one that is not a number, is NaN.
std::vector<double> arraySteps(const std::vector<std::string>& fields) {
  std::vector<double> steps;
  // The loop gives ten entries however short the answer is, which callers rely on:
  // svMeasureClosedLoop takes the first one as its start value and averages with a fixed factor of
  // 0.1.
  for (size_t n = 2; n <= 20; n += 2) steps.push_back(numberOrNaN(field(fields, n)));
  return steps;
}

// The inner-loop array measurement of the closed-loop routines; the answer split at commas.
std::vector<std::string> closedLoopPrologue(MT610& m, const std::string& direction, int count) {
  m.sendSCPIAsk(":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? 1");
  // A direction other than DOWN or UP selects no sequence, so the measurement runs with whatever
  // the test set had selected before.
  if (direction == "DOWN") m.sendSCPICmd(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence:SELEct ILS4");
  if (direction == "UP") m.sendSCPICmd(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence:SELEct ILS3");
  m.sendSCPICmd(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:ALGorithm ALGO1");
  m.sendSCPICmd(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:STEPsize STEP1");
  m.sendSCPIAsk(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:MODe?");
  // The step count goes out as the query's parameter. The answer must be read before the stop
  // command that follows.
  const std::string answer = m.sendSCPIAsk(":MEASure:WCDMa:ARRay:RFTX:INNErloop? " + doubleToString(count));
  m.sendSCPICmd(":MEAS:WCDMa:RFTX:STOP");
  std::vector<std::string> fields;
  tokenize(answer, ",", fields);
  return fields;
}

// The state of one inner-loop call: the step statistics carry over from one sequence run to the
// next when a run's answer is too short to give its own.
struct InnerLoopState {
  // With no usable answer in the first run, the minimum stays here, below any ordinary lower
  // limit, so the run fails instead of passing without data.
  double maximum = -9999.99;
  double minimum = -9999.99;
  double mean = 0.0;
  bool failed = false;
};

// Picks one of five lower/upper pairs stored one after the other in innerLoopValues. Sequence D,
// for example, uses pair 1, so its lower limit is element 2 and its upper limit element 3; G uses
// elements 8 and 9. Several sequences share a pair, so changing one pair changes the limits of
// them all.
Limits sequenceLimits(MT610& m, char letter) {
  int pair = 0;
  switch (letter) {
    case 'A':
      pair = 0;
      break;
    case 'B':
    case 'D':
    case 'F':
      pair = 1;
      break;
    case 'H':
      pair = 2;
      break;
    case 'C':
    case 'E':
      pair = 3;
      break;
    // Callers pass letters from A to H, so G is what remains here.
    default:  // G
      pair = 4;
      break;
  }
  return {m.innerLoopValues[2 * pair], m.innerLoopValues[2 * pair + 1]};
}

// Sequence A: the largest and smallest step from the second pair on, both starting at 0.
void evaluateSequenceA(MT610& m, const std::vector<std::string>& fields, InnerLoopState& s) {
  if (fields.size() > 2) {
    // Starting at 0 keeps the maximum from going below 0 and the minimum from going above it:
    // steps of 0.2 and 0.5 give a maximum of 0.5 and a minimum of 0.
    s.maximum = s.minimum = 0.0;
    bool unreadable = false;
    // Walks the level fields 3, 5, 7 and so on, and reads the step in the field after each. With
    // an odd number of fields the last level has no step: five fields lead to a read of field 6,
    // which is NaN and makes the whole run unreadable.
    for (size_t level = 3; level <= fields.size(); level += 2) {
      const double step = numberOrNaN(field(fields, level + 1));
      if (std::isnan(step)) unreadable = true;
      if (step > s.maximum)
        s.maximum = step;
      else if (step < s.minimum)
        s.minimum = step;
    }
    if (unreadable) s.maximum = s.minimum = kNone;
  }
  const Limits limits = sequenceLimits(m, 'A');
  std::string verdict = "PASS";
  // Written as a negated comparison so that a NaN maximum fails; a plain "greater than" would let
  // it pass. The minimum below is checked the same way.
  if (!(s.maximum <= limits.upper)) {
    verdict = "FAIL";
    s.failed = true;
    // The verdict is formed here without svPfCheck, so the failure is counted by hand. Maximum and
    // minimum are separate items, and a run that misses both limits adds two.
    ++m.Sv_Pfc;
  }
  m.SENDRESULTEVENT("Inner Loop (Sequence A) Max,0.00," + doubleToString(limits.upper) + "," + three(s.maximum) +
                    ",dBc," + verdict);
  verdict = "PASS";
  if (!(s.minimum >= limits.lower)) {
    verdict = "FAIL";
    s.failed = true;
    ++m.Sv_Pfc;
  }
  m.SENDRESULTEVENT("Inner Loop (Sequence A) Min," + doubleToString(limits.lower) + ",0.00," + three(s.minimum) +
                    ",dBc," + verdict);
}

// The UL power item of a level the sequence ramped the UE to.
void ulPowerCheck(MT610& m, bool maximum, double level, Results& results, InnerLoopState& s) {
  const std::string item = maximum ? "UL Power MAX" : "UL Power MIN";
  results.push_back(m.measurementDataLine(maximum ? "UL_POWER_MAX," : "UL_POWER_MIN,", shownFixed(level, 1)));
  Limits limits{m.UL_pow_MIN_L, m.UL_pow_MIN_H};
  // The upper power limits depend on the UE's power class, while the minimum has fixed ones.
  // Without limits for the class the maximum cannot be judged and is reported as failed with empty
  // limit fields.
  if (maximum && !powerClassLimits(m, m.UL_pow_MAX_L, m.UL_pow_MAX_H, limits)) {
    m.SENDRESULTEVENT(item + ",,," + shownFixed(level, 1) + ",dBm,FAIL");
    ++m.Sv_Pfc;
    s.failed = true;
    return;
  }
  // No count is raised for this verdict: svPfCheck does that itself, which is why svGetRscp takes
  // one back after a failing first check.
  const std::string verdict = m.svPfCheck(level, limits.lower, limits.upper, "<>");
  m.SENDRESULTEVENT(item + "," + doubleToFixedString(limits.lower, 1) + "," + doubleToFixedString(limits.upper, 1) +
                    "," + shownFixed(level, 1) + ",dBm," + verdict);
  if (verdict == "FAIL") s.failed = true;
}

// Sequences B to H: the steps of the evaluated pairs against the sequence's limits, then the UL
// power at the levels the sequence ramps to.
void evaluateSequence(MT610& m, char letter, const std::vector<std::string>& fields, Results& results,
                      InnerLoopState& s) {
  // Pairs from 1: the level in field 2p-1, the step in field 2p. An odd count leaves the last
  // pair without its step.
  const size_t pairs = (fields.size() + 1) / 2;
  // With seven fields there are four pairs: the first level is field 1, the final level field 7,
  // and the fourth pair has no step.
  const double firstLevel = pairs > 0 ? numberOrNaN(field(fields, 1)) : kNone;
  const double finalLevel = pairs > 0 ? numberOrNaN(field(fields, 2 * pairs - 1)) : kNone;
  bool notTested = false;
  if (fields.size() > 2) {
    // B and C evaluate every pair; D to H the pairs before the first one at the final level.
    size_t evaluated = pairs;
    if (letter >= 'D') {
      for (size_t p = 1; p <= pairs; ++p) {
        const double level = numberOrNaN(field(fields, 2 * p - 1));
        // The ramp counts as finished at the first level less than 0.5 away from the final one.
        // Levels 10, 5, 0, -5, -5.2 give a match at the fourth pair (-5), so three pairs are
        // evaluated and the settled tail stays out of the mean. If the final level is NaN nothing
        // matches and every pair is evaluated.
        if (level > finalLevel - 0.5 && level < finalLevel + 0.5) {
          evaluated = p - 1;
          break;
        }
      }
    }
    s.maximum = s.minimum = numberOrNaN(field(fields, 2));
    double sum = 0.0;
    bool unreadable = false;
    for (size_t p = 1; p <= evaluated; ++p) {
      const double step = numberOrNaN(field(fields, 2 * p));
      // A NaN step would slip through the comparisons below unnoticed, so it is remembered and
      // later voids all three statistics.
      if (std::isnan(step)) unreadable = true;
      if (step > s.maximum)
        s.maximum = step;
      else if (step < s.minimum)
        s.minimum = step;
      sum += step;
    }
    // Happens when the very first level already lies at the final one. It also avoids a division
    // by zero; the NaN values then lead to a FAIL shown as "not tested".
    if (evaluated == 0) {
      notTested = true;
      s.maximum = s.minimum = s.mean = kNone;
    } else if (unreadable) {
      s.maximum = s.minimum = s.mean = kNone;
    } else {
      s.mean = sum / static_cast<double>(evaluated);
    }
  }
  const Limits limits = sequenceLimits(m, letter);
  std::string verdict = "PASS";
  double reported = s.mean;
  // A passing run reports its mean, a failing one the value that broke the limit. If both limits
  // are broken the maximum is the one reported.
  if (s.maximum > limits.upper) {
    verdict = "FAIL";
    reported = s.maximum;
  } else if (s.minimum < limits.lower) {
    verdict = "FAIL";
    // The NaN test has to follow as a branch of its own, because neither limit comparison is true
    // for NaN.
    reported = s.minimum;
  } else if (std::isnan(s.mean) || std::isnan(s.maximum) || std::isnan(s.minimum)) {
    verdict = "FAIL";
    reported = kNone;
  }
  if (verdict == "FAIL") {
    s.failed = true;
    ++m.Sv_Pfc;
  }
  const std::string letterText(1, letter);
  m.SENDRESULTEVENT("Inner Loop (Sequence " + letterText + ")," + doubleToString(limits.lower) + "," +
                    doubleToString(limits.upper) + "," + (notTested ? std::string("not tested") : three(reported)) +
                    ",dBc," + verdict);
  std::string values =
      letterText + "," + shown(reported) + "," + doubleToString(limits.lower) + "," + doubleToString(limits.upper);
  // Sequences E to H carry one more field in their data line, the level they started from.
  if (letter >= 'E') values += "," + shown(firstLevel);
  results.push_back(m.measurementDataLine("WCDMA_INNER_LOOP,", values));

  // Which end of the ramp is the maximum depends on the sequence: E and G start at it and end at
  // the minimum, F and H go the other way, and D is checked at its final level for the maximum
  // alone. B and C have no power check.
  switch (letter) {
    case 'D':
      ulPowerCheck(m, true, finalLevel, results, s);
      break;
    case 'E':
    case 'G':
      ulPowerCheck(m, true, firstLevel, results, s);
      ulPowerCheck(m, false, finalLevel, results, s);
      break;
    case 'F':
    case 'H':
      ulPowerCheck(m, true, finalLevel, results, s);
      ulPowerCheck(m, false, firstLevel, results, s);
      break;
    default:
      break;
  }
}

}  // namespace

void svMeasureOpenLoop(MT610& m, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureOpenLoop", __FILE__, __LINE__, [&] {
    // Order matters: the preamble power is read and the measurement started before the loopback is
    // set up, and the result is fetched after that.
    const std::string preamble = m.sendSCPIAsk(":CALL:WCDMa:POWer:PREAmble?");
    m.sendSCPICmd(":MEASure:WCDMa:RFTX:OPENloop");
    if (m.rows().openLoopTrace) m.logMessage(" Start TESTING - Dialed,TEST:");
    if (m.rows().openLoopTrace)
      m.logMessage(" Start - Init_Cmd,COM:" + (results.empty() ? std::string() : results.front()));
    if (m.rows().openLoopTrace) m.logMessage("TESTING MEASURE OPEN LOOP  1");
    m.svEstablishLoopbackByNB("120", results);
    if (m.rows().openLoopTrace) m.logMessage("TESTING MEASURE OPEN LOOP  2");
    const std::string answer = m.sendSCPIAsk(":FETCh:WCDMa:RFTX:OPENloop?");
    const std::string item = "OLPC (Ior = " + doubleToFixedString(cellLevel(m), 0) + "dBm)";
    if (answer.find("-9999") != std::string::npos) {
      // The test set had no result.
      results.push_back(m.measurementDataLine("WCDMA_OPEN_LOOP,", answer));
      m.SENDRESULTEVENT(item + ",,,not tested");
      m.sendSCPIAsk(":System:Error?");
      if (m.rows().openLoopTrace) m.logMessage("TESTING MEASURE OPEN LOOP  3");
    } else {
      // Preamble power minus measured power: -20 and -22.5 give 2.5 dB. If either answer is not a
      // number the difference is NaN.
      const double value = numberOrNaN(preamble) - numberOrNaN(answer);
      results.push_back(m.measurementDataLine("WCDMA_OPEN_LOOP,", shown(value)));
      if (m.rows().openLoopTrace) m.logMessage("TESTING MEASURE OPEN LOOP  4");
      const std::string verdict = m.svPfCheck(value, m.Li_Open_Loop_L, m.Li_Open_Loop_H, "<>");
      m.SENDRESULTEVENT(item + "," + doubleToFixedString(m.Li_Open_Loop_L, 1) + "," +
                        doubleToFixedString(m.Li_Open_Loop_H, 1) + "," + shown(value) + ",dB," + verdict);
      if (verdict == "FAIL") addBandTag(m, "0-");
    }
    m.svCheckSystemError(results);
  });
}

void svMeasureClosedLoop(MT610& m, std::string direction, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureClosedLoop", __FILE__, __LINE__, [&] {
    const std::vector<std::string> fields = closedLoopPrologue(m, direction, count);
    double maximum = -9999.99, minimum = -9999.99, mean = 0.0;
    // An answer of a single field leaves the start values in place, so the minimum falls below an
    // ordinary lower limit and -9999.99 is reported.
    if (fields.size() > 1) {
      const std::vector<double> steps = arraySteps(fields);
      maximum = minimum = steps.front();
      double sum = 0.0;
      bool unreadable = false;
      for (double step : steps) {
        if (std::isnan(step)) unreadable = true;
        sum += step;
        if (step > maximum) maximum = step;
        if (step < minimum) minimum = step;
      }
      mean = sum * 0.1;
      if (unreadable) maximum = minimum = mean = kNone;
    }
    const bool up = direction == "UP", down = direction == "DOWN";
    std::string verdict = "PASS";
    // Any other direction has no limits: it is logged but gives no result line, data line or
    // failure.
    if (up || down) {
      const Limits limits = down ? Limits{m.Li_Closed_Loop_DOWN_L, m.Li_Closed_Loop_DOWN_H}
                                 : Limits{m.Li_Closed_Loop_UP_L, m.Li_Closed_Loop_UP_H};
      double reported = mean;
      if (maximum > limits.upper) {
        verdict = "FAIL";
        reported = maximum;
      } else if (minimum < limits.lower) {
        verdict = "FAIL";
        reported = minimum;
      } else if (std::isnan(mean)) {
        verdict = "FAIL";  // an unreadable step: nothing to judge
      }
      if (verdict == "FAIL") ++m.Sv_Pfc;
      m.SENDRESULTEVENT("Inner Loop (" + doubleToString(ueTargetPower(m)) + ")," + doubleToString(limits.lower) + "," +
                        doubleToString(limits.upper) + "," + shown(reported) + ",dBc," + verdict);
      results.push_back(m.measurementDataLine("WCDMA_CLOSED_LOOP,", shown(reported) + "," + direction + ", "));
    }
    m.logMessage("Result_max(" + shown(maximum) + ")");
    m.logMessage("Result_min(" + shown(minimum) + ")");
    if (verdict == "FAIL") addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}

// Judges the total change over the ten steps, where svMeasureClosedLoop judges the single steps:
// ten steps of 1 dB give 10. One missing step makes the sum NaN.
void svMeasureClosedLoopII(MT610& m, std::string direction, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureClosedLoopII", __FILE__, __LINE__, [&] {
    const std::vector<std::string> fields = closedLoopPrologue(m, direction, count);
    double result = 0.0;
    if (fields.size() > 1) {
      for (double step : arraySteps(fields)) result += step;
    } else {
      // An answer of one field is taken as the total itself.
      result = numberOrNaN(field(fields, 1));
    }
    m.logMessage("Result_step(" + shown(result) + ")");
    results.push_back(m.measurementDataLine("WCDMA_CLOSED_LOOP,", shown(result) + "," + direction + ",II"));
    // Stays empty for a direction other than UP or DOWN, so no band tag is added, although the
    // data line above is still written.
    std::string verdict;
    if (direction == "UP" || direction == "DOWN") {
      const Limits limits = direction == "DOWN" ? Limits{m.Li_Closed_LoopII_DOWN_L, m.Li_Closed_LoopII_DOWN_H}
                                                : Limits{m.Li_Closed_LoopII_UP_L, m.Li_Closed_LoopII_UP_H};
      verdict = m.svPfCheck(result, limits.lower, limits.upper, "<>");
      m.SENDRESULTEVENT("Inner LoopII (" + doubleToString(ueTargetPower(m)) + ")," + doubleToString(limits.lower) +
                        "," + doubleToString(limits.upper) + "," + shown(result) + ",dBc," + verdict);
    }
    if (verdict == "FAIL") addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}

void svMeasureInnerLoop(MT610& m, std::string sequence, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureInnerLoop", __FILE__, __LINE__, [&] {
    const bool all = sequence == "ALL";
    const int runs = all ? 8 : 1;
    // The first letter of "ALL" is itself A, so the same start works for one sequence and for all:
    // eight runs step the letter from A to H.
    char letter = sequence.empty() ? '\0' : sequence[0];
    // Sequences A to C ramp the UE to no power extreme: no power class is needed for them.
    if (all || (letter != 'A' && letter != 'B' && letter != 'C')) fillPowerClass(m);
    InnerLoopState state;
    for (int run = 0; run < runs; ++run, ++letter) {
      // A stop ends a run of all sequences between two of them.
      if (run > 0 && m.stopFlag) break;
      // A letter outside A to H still triggers a measurement, but with no sequence selected and no
      // evaluation; the log then shows the start values.
      const bool known = letter >= 'A' && letter <= 'H';
      if (known) m.sendSCPICmd(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence:SELEct SEQ" + std::string(1, letter));
      m.sendSCPICmd(":MEASure:WCDMa:RFTX:INNErloop");
      std::vector<std::string> fields;
      tokenize(m.sendSCPIAsk("FETCh:WCDMa:RFTX:INNErloop?"), ",", fields);
      m.sendSCPICmd(":MEAS:WCDMa:RFTX:STOP");
      m.sendSCPIAsk("CALC:WCDMa:RFTX:INNE:LIM:FAIL?");
      if (letter == 'A') {
        evaluateSequenceA(m, fields, state);
        // This line has its own layout: maximum, minimum, then the upper limit before the lower.
        // The other sequences give one value, then the lower limit before the upper.
        results.push_back(
            m.measurementDataLine("WCDMA_INNER_LOOP,", "A," + shown(state.maximum) + "," + shown(state.minimum) + "," +
                                                           doubleToString(sequenceLimits(m, 'A').upper) + "," +
                                                           doubleToString(sequenceLimits(m, 'A').lower)));
      } else if (known) {
        evaluateSequence(m, letter, fields, results, state);
      }
      m.logMessage("Result_max(" + three(state.maximum) + ")");
      m.logMessage("Result_min(" + three(state.minimum) + ")");
      m.logMessage("Result_avg(" + three(state.mean) + ")");
    }
    // Added once after the loop, however many sequences failed.
    if (state.failed) addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}
