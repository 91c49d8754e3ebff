// WCDMA transmitter measurements: mean, maximum and minimum UE power, ACLR, occupied bandwidth,
// spectrum emission mask, peak code domain error and modulation quality; and the helpers that the
// WCDMA and HSDPA measurement sources share.
#include <cmath>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "RunHooks.h"
#include "WcdmaMeasurements.h"

namespace wcdmameasure {

// The tag is the group followed by the band number plus 5 and a comma: group "0-" gives "0-6," for
// band 1 and "0-15," for band 10. A band outside 1 to 10 adds no tag, so a failure there shows up
// in the verdict and its count but not in the failure codes.
void addBandTag(MT610& m, const std::string& group) {
  if (m.WCDMA_Band >= 1 && m.WCDMA_Band <= 10) m.addFailureCode(group + std::to_string(m.WCDMA_Band + 5) + ",");
}

// Fields count from 1, as in the test set's answers. A position of 0 or one past the end gives an
// empty string, so a short answer can be read without a bounds check by the caller.
std::string field(const std::vector<std::string>& fields, size_t n) {
  return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string();
}

// NaN becomes an empty field, so an unreadable value leaves a gap in the comma-separated line and
// the fields after it keep their places.
std::string shown(double value) { return std::isnan(value) ? std::string() : doubleToString(value); }

std::string shownFixed(double value, int decimals) {
  return std::isnan(value) ? std::string() : doubleToFixedString(value, decimals);
}

// The current WCDMA values of the channel configuration: cell level, UE target power, UL and DL
// UARFCN, in this order (-999 until a configuration sets them).
double cellLevel(MT610& m) { return m.openLoopValues[0]; }
// The mean power limits are offsets from this value, so a channel configuration has to set it
// before svMeasureULPowerMean can judge against a real target.
double ueTargetPower(MT610& m) { return m.openLoopValues[1]; }
double ulChannel(MT610& m) { return m.openLoopValues[2]; }
double dlChannel(MT610& m) { return m.openLoopValues[3]; }

void fillPowerClass(MT610& m) { fillPowerClass(m, "WCDMA"); }

// Settles PwrClass once: a class already set is kept, and the operator is not asked again. The
// technology name goes only into the prompt.
void fillPowerClass(MT610& m, const std::string& technology) {
  if (m.PwrClass != 0) return;
  // Zero asks the operator and a positive value is taken over truncated. A negative value leaves
  // PwrClass at 0, which powerClassLimits then refuses.
  if (m.dbPowerClass == 0) {
    std::string answer;
    m.LISTBOXENTRYEVENT("Please enter " + technology + " Power Class of the tested mobile: ", "1~2~3~4", &answer);
    m.PwrClass = gsm::truncated(stringToDouble(answer, 0));
  } else if (m.dbPowerClass > 0) {
    m.PwrClass = gsm::truncated(m.dbPowerClass);
  }
}

// The class indexes both arrays directly, so each needs at least five entries, and entry 0 is not
// read. On false the limits stay as the caller set them, so the result has to be checked before
// they are used.
bool powerClassLimits(MT610& m, const double* lower, const double* upper, Limits& limits) {
  if (m.PwrClass < 1 || m.PwrClass > 4) {
    logError(m, "UE power class " + std::to_string(m.PwrClass) + " has no power limits (1 to 4)");
    return false;
  }
  limits = {lower[m.PwrClass], upper[m.PwrClass]};
  return true;
}

std::string forcedPowerSequence(MT610& m, const std::string& force, int count) {
  return forcedPowerSequence(m, "WCDMa", force, count);
}

// Forces the UE power, measures count times, lifts the forcing and returns the result query's
// answer as unconverted text. The force word goes into the command as given, such as "MAX" or
// "Min".
std::string forcedPowerSequence(MT610& m, const std::string& system, const std::string& force, int count) {
  // *OPC? answers once the command has completed, so the 1 s pause starts after the forcing was
  // carried out and gives the power time to settle before the measurement.
  m.sendSCPIAsk(":CALL:" + system + ":POWER:ULTArget:FORCe " + force + ";*OPC?");
  runhooks::pauseMs(1000);
  m.sendSCPIAsk(":MEASure:" + system + ":ARRay:RFTX:POWer:MEAN? " + doubleToString(count));
  // The forcing is lifted before the result is fetched, so the UE is back under normal power
  // control when the caller goes on. The measurement must be finished by then, which is why its
  // query comes first.
  m.sendSCPIAsk(":CALL:" + system + ":POWER:ULTArget:FORCe NONE;*OPC?");
  return m.sendSCPIAsk(":CALC:MAV?");
}

void logError(MT610& m, const std::string& text) { LOG4CXX_ERROR(m.logger, text); }

// Judges four offsets from one answer and sends a result line for each. It returns true if at
// least one failed and leaves the band tag to the caller, so several failing offsets still give
// one tag.
bool reportAclr(MT610& m, const std::string& answer, Limits fiveMhz, Limits tenMhz) {
  std::vector<std::string> fields;
  tokenize(answer, ",", fields);
  struct Line {
    const char* item;
    size_t field;
    Limits limits;
  };
  // The fields run from the lowest offset to the highest, while the report puts the 5 MHz pair
  // first. An answer of "-52,-41,0,-42,-53" reports -41 for -5 MHz, -42 for +5 MHz, -52 for -10
  // MHz and -53 for +10 MHz; field 3 is not judged.
  const Line lines[] = {{"ACLR -5 MHz", 2, fiveMhz},
                        {"ACLR +5 MHz", 4, fiveMhz},
                        {"ACLR -10 MHz", 1, tenMhz},
                        {"ACLR +10 MHz", 5, tenMhz}};
  bool failed = false;
  for (const Line& line : lines) {
    const std::string text = field(fields, line.field);
    const std::string verdict = m.svPfCheck(numberOrNaN(text), line.limits.lower, line.limits.upper, "<>");
    m.SENDRESULTEVENT(std::string(line.item) + "," + doubleToFixedString(line.limits.lower, 0) + "," +
                      doubleToFixedString(line.limits.upper, 0) + "," + text + ",dBc," + verdict);
    if (verdict == "FAIL") failed = true;
  }
  return failed;
}

// Has no wrapper of its own, so it relies on the calling measurement to run it inside m.wrapped.
// Data key, limits and tag group come from the caller.
void occupiedBandwidth(MT610& m, int count, const std::string& dataKey, Limits limits, const std::string& tagGroup,
                       std::vector<std::string>& results) {
  m.logMessage("Measure_OBW(" + doubleToString(count) + ")");
  m.sendSCPIAsk(":MEASure:WCDMa:ARRay:RFSPectrum:MSPectrum:OBW? " + doubleToString(count));
  const std::string answer = m.sendSCPIAsk("CALC:MAV?");
  // An entry in the error queue ends the measurement here, before a data line, a result line or a
  // verdict exists. The single-item measurements differ: they check the queue after reporting.
  if (m.svCheckSystemError(results) != 0) return;
  // The answer is in Hz; the item shows MHz.
  const std::string megahertz = shownFixed(numberOrNaN(answer) * 0.000001, 2);
  results.push_back(m.measurementDataLine(dataKey, megahertz));
  // The verdict uses the rounded text, so it agrees with the figure shown: 5004000 Hz becomes
  // "5.00" and passes an upper limit of 5 that 5.004 would exceed.
  const std::string verdict = m.svPfCheck(numberOrNaN(megahertz), limits.lower, limits.upper, "<>");
  m.SENDRESULTEVENT("OBW," + doubleToString(limits.lower) + "," + doubleToString(limits.upper) + "," + megahertz +
                    ",MHz," + verdict);
  if (verdict == "FAIL") addBandTag(m, tagGroup);
}

// Takes the item values from the array query's own answer; the CALC:MAV? answer serves only to
// recognise a measurement without a result. limits must follow the order of kItems, and
// wcdmaFatalPath decides whether a missing result stops the whole run.
void modulationAll(MT610& m, int count, int itemMask, const std::string& keyPrefix, const Limits (&limits)[10],
                   const std::string& tagGroup, bool wcdmaFatalPath, std::vector<std::string>& results) {
  // 1023 has the ten lowest bits set, one for each item, so a mask of 0 means all items.
  if (itemMask == 0) itemMask = 1023;
  m.logMessage("Measure_Modquality_All(" + doubleToString(count) + ")");
  m.sendSCPICmd(":FORM:RES 3");
  std::vector<std::string> fields;
  tokenize(m.sendSCPIAsk(":MEASure:WCDMa:ARRay:RFTX:MODQuality:ALL? " + doubleToString(count)), ",", fields);
  const std::string average = m.sendSCPIAsk("CALC:MAV?");
  // This compares the exact text "-9999.0", not a number. On a match the failure is reported once
  // for the whole group, the test set is reset and stopFlag ends the run; none of the ten items is
  // judged.
  if (wcdmaFatalPath && average == "-9999.0") {
    results.push_back("  Modulation Quality :" + std::string(39, ' ') + "FAIL  **");
    m.SENDRESULTEVENT("Modulation Quality,,,,,FAIL");
    m.ClearSysErrors(results);
    m.svReset();
    ++m.Sv_Pfc;
    m.stopFlag = true;
    return;
  }
  // Any queued error leaves the items unjudged, so values of a failed measurement do not reach the
  // report.
  if (m.svCheckSystemError(results) != 0) return;
  struct Item {
    int bit;
    const char* text;
    const char* key;
    int limitDecimals;  // -1: shortest
    const char* unit;
  };
  // In the order of the answer's fields 1 to 10.
  static const Item kItems[10] = {
      {kEvmRms, "EVM RMS", "EVM_RMS,", 1, "%"},
      {kEvmPeak, "EVM Peak", "EVM_Peak,", 1, "%"},
      {kMagErrRms, "Mag. Err. RMS", "Mag_Err_RMS,", 1, "%"},
      {kMagErrPeak, "Mag. Err. Peak", "Mag_Err_Peak,", 1, "%"},
      {kPhaseErrRms, "Phase Err. RMS", "Phase_Err_RMS,", 1, "deg"},
      {kPhaseErrPeak, "Phase Err. Peak", "Phase_Err_Peak,", 1, "deg"},
      {kFrequencyError, "Frequency Error", "Frequency,", 1, "Hz"},
      {kRho, "Rho", "Rho,", -1, " "},
      {kIqOffset, "I/Q Offset", "IQ_Offset,", 0, "dBc"},
      {kIqImbalance, "I/Q Imbalance", "IQ_Imbalance,", 0, "dBc"},
  };
  // Formats limits for the result line only; svPfCheck gets them unrounded. Rho uses the shortest
  // form because one decimal would hide a limit such as 0.95.
  auto limitText = [](double x, int decimals) {
    return decimals < 0 ? doubleToString(x) : doubleToFixedString(x, decimals);
  };
  bool failed = false;
  // One index ties three lists together: kItems[i], limits[i] and answer field i + 1. Inserting or
  // moving an item means changing all of them alike.
  for (size_t i = 0; i < 10; ++i) {
    const Item& item = kItems[i];
    if ((itemMask & item.bit) == 0) continue;
    const std::string text = field(fields, i + 1);
    std::string values = text;
    // The frequency data line carries the band as an extra value, for example "12.5,1" for 12.5 Hz
    // in band 1. The result line shows the error alone.
    if (item.bit == kFrequencyError) values += "," + doubleToString(m.WCDMA_Band);
    results.push_back(m.measurementDataLine(keyPrefix + item.key, values));
    const std::string verdict = m.svPfCheck(numberOrNaN(text), limits[i].lower, limits[i].upper, "<>");
    m.SENDRESULTEVENT(std::string(item.text) + "," + limitText(limits[i].lower, item.limitDecimals) + "," +
                      limitText(limits[i].upper, item.limitDecimals) + "," + text + "," + item.unit + "," + verdict);
    if (verdict == "FAIL") failed = true;
  }
  // However many items failed, the group gets a single tag.
  if (failed) addBandTag(m, tagGroup);
  m.sendSCPICmd(":FORM:RES 2");
}

}  // namespace wcdmameasure

using namespace wcdmameasure;

namespace {

using Results = std::vector<std::string>;

// The frequency-error limits of the WCDMA band.
Limits wcdmaFrequencyLimits(MT610& m) {
  // Bands are grouped by shared limit pairs. The band is read at each call, so a band change takes
  // effect with the next measurement.
  switch (m.WCDMA_Band) {
    case 1:
    case 2:
      return {m.Li_wcdma_Freq_L1_2, m.Li_wcdma_Freq_H1_2};
    case 3:
    case 4:
    case 9:
    case 10:
      return {m.Li_wcdma_Freq_L3_4_9_10, m.Li_wcdma_Freq_H3_4_9_10};
    case 5:
    case 6:
    case 8:
      return {m.Li_wcdma_Freq_L5_6_8, m.Li_wcdma_Freq_H5_6_8};
    case 7:
      return {m.Li_wcdma_Freq_L7, m.Li_wcdma_Freq_H7};
    default:
      // A band outside 1 to 10 has no limits of its own and is judged against 0 and 0.
      return {0.0, 0.0};
  }
}

// The uplink coupling losses (low, middle, high test channel) of the WCDMA band; null for a band
// outside 1 to 10.
const double* ulCouplingLoss(MT610& m) {
  // Entry 0 belongs to band 1, hence the index of band minus 1 below. The result points at the
  // driver's own loss values, not at a copy.
  const double* const table[10] = {m.ULWCDMA,  m.ULWCDMA2, m.ULWCDMA3, m.ULWCDMA4, m.ULWCDMA5,
                                   m.ULWCDMA6, m.ULWCDMA7, m.ULWCDMA8, m.ULWCDMA9, m.ULWCDMA10};
  return m.WCDMA_Band >= 1 && m.WCDMA_Band <= 10 ? table[m.WCDMA_Band - 1] : nullptr;
}

// One array measurement judged as one item: the array query with the count, the result query, the
// data line, the result line, the WCDMA TX tag on FAIL and the error-queue check.
struct SingleItem {
  const char* routine;
  // Ends with an open bracket, because runSingle appends the count and the closing one:
  // "Measure_SEM(" with 20 is logged as "Measure_SEM(20)".
  const char* logText;
  // Complete with its count when it arrives. The count passed to runSingle beside it goes only
  // into the log, so both must come from the same value.
  std::string arrayQuery;
  const char* resultQuery;
  // Includes the trailing comma that separates it from the value in the data line.
  const char* dataKey;
  const char* item;
  const char* unit;
};

void runSingle(MT610& m, const SingleItem& s, Limits limits, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, s.routine, __FILE__, __LINE__, [&] {
    m.logMessage(std::string(s.logText) + doubleToString(count) + ")");
    // This answer is dropped: the query makes the test set measure, and the value comes from the
    // result query that follows.
    m.sendSCPIAsk(s.arrayQuery);
    const std::string value = m.sendSCPIAsk(s.resultQuery);
    results.push_back(m.measurementDataLine(s.dataKey, value));
    const std::string verdict = m.svPfCheck(numberOrNaN(value), limits.lower, limits.upper, "<>");
    // Limits are shown without decimals but judged in full, so a limit of 33.2 appears as 33.
    m.SENDRESULTEVENT(std::string(s.item) + "," + doubleToFixedString(limits.lower, 0) + "," +
                      doubleToFixedString(limits.upper, 0) + "," + value + "," + s.unit + "," + verdict);
    if (verdict == "FAIL") addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}

}  // namespace

void svMeasureULPowerMean(MT610& m, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureULPowerMean", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_WCDMA_POWER_MEAN(" + doubleToString(count) + ")");
    m.sendSCPIAsk(":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? " + doubleToString(count));
    const std::string value = m.sendSCPIAsk(":CALC:MAV?");
    results.push_back(m.measurementDataLine("WCDMA_POWER_MEAN,", value));
    // The limits are offsets from the UE target power.
    const double target = ueTargetPower(m);
    // With a target of 10 dBm and offsets of -2 and 2 the limits are 8 and 12, and the item reads
    // "Power Mean (10),8,12".
    const Limits limits{target + m.Li_wcdma_Pow_chan_L, target + m.Li_wcdma_Pow_chan_H};
    const std::string verdict = m.svPfCheck(numberOrNaN(value), limits.lower, limits.upper, "<>");
    m.SENDRESULTEVENT("Power Mean (" + doubleToFixedString(target, 0) + ")," + doubleToFixedString(limits.lower, 0) +
                      "," + doubleToFixedString(limits.upper, 0) + "," + value + ",dBm," + verdict);
    if (verdict == "FAIL") addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}

void svMeasureULPowerMax(MT610& m, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureULPowerMax", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_WCDMA_POWER_MAX(" + doubleToString(count) + ")");
    std::string value = forcedPowerSequence(m, "MAX", count);
    // The class is needed only for the limits, so an operator prompt, if there is one, comes after
    // the first measurement.
    fillPowerClass(m);
    Limits limits{};
    const bool classKnown = powerClassLimits(m, m.UL_pow_MAX_L, m.UL_pow_MAX_H, limits);
    // A first failure is not counted: the measurement is repeated once and the repeat decides.
    if (classKnown && m.svPfCheck(numberOrNaN(value), limits.lower, limits.upper, "<>") == "FAIL") {
      // svPfCheck has already counted the first failure; taking it back lets the final check count
      // at most one for this item.
      --m.Sv_Pfc;
      value = forcedPowerSequence(m, "MAX", count);
    }
    // Written after a possible repeat, so the data line holds the value that is judged.
    results.push_back(m.measurementDataLine("UL_POWER_MAX,", value));
    std::string verdict;
    // With this flag set the value is reported without limits and passes whatever it is, even when
    // the power class is unknown.
    if (m.RPT_FLG_HLTH_CHCK) {
      verdict = "PASS";
      m.SENDRESULTEVENT("UL Power MAX,,," + value + ",dBm,PASS");
    } else if (!classKnown) {
      verdict = "FAIL";
      m.SENDRESULTEVENT("UL Power MAX,,," + value + ",dBm,FAIL");
      // No svPfCheck runs on this branch, so the failure is counted by hand.
      ++m.Sv_Pfc;
    } else {
      verdict = m.svPfCheck(numberOrNaN(value), limits.lower, limits.upper, "<>");
      m.SENDRESULTEVENT("UL Power MAX," + doubleToFixedString(limits.lower, 1) + "," +
                        doubleToFixedString(limits.upper, 1) + "," + value + ",dBm," + verdict);
    }
    if (verdict == "FAIL") addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}

void svMeasureULPowerMin(MT610& m, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureULPowerMin", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_WCDMA_POWER_Min(" + doubleToString(count) + ")");
    const Limits limits{m.UL_pow_MIN_L, m.UL_pow_MIN_H};
    std::string text = forcedPowerSequence(m, "Min", count);
    // The first check sees the value before the coupling correction, the final one after it. A
    // reading just above the upper limit is therefore measured again even if the correction would
    // have brought it inside.
    if (m.svPfCheck(numberOrNaN(text), limits.lower, limits.upper, "<>") == "FAIL") {
      --m.Sv_Pfc;
      text = forcedPowerSequence(m, "Min", count);
    }
    // Coupling correction by the test channel the UE transmits on: 0.35 dB per dB of loss from
    // 15 dB up to 22 dB.
    double value = numberOrNaN(text);
    const double* loss = ulCouplingLoss(m);
    const double uarfcn = numberOrNaN(m.sendSCPIAsk("CONFigure:WCDMa:NB:ULUarfcn?"));
    const double low = m.wcdmaTestChannels[0], middle = m.wcdmaTestChannels[2], high = m.wcdmaTestChannels[4];
    // NaN stands for no known loss. It stays when the band has no table or the channel is
    // unreadable, and the correction loop then ends at its first step.
    double picked = std::nan("");
    if (loss != nullptr) {
      // With test channels 9612, 9750 and 9888, a channel below 9750 takes the low loss, 9750 to
      // 9887 the middle one, and 9888 or above the high one.
      if (uarfcn < middle && uarfcn < high)
        picked = loss[0];
      else if (uarfcn > low && uarfcn < high)
        picked = loss[1];
      else if (uarfcn > low && uarfcn > middle)
        picked = loss[2];
    }
    if (!std::isnan(value)) {
      // Each whole dB reached from 15 to 22 takes off 0.35 dB. A loss of 17.5 dB passes 15, 16 and
      // 17, so -50 becomes -51.05; from 22 dB on the correction stays at 2.8 dB.
      for (int threshold = 15; threshold <= 22; ++threshold) {
        // Written as a negation so that a NaN loss also ends the loop, since each comparison with
        // NaN is false.
        if (!(picked >= threshold)) break;
        value -= 0.35;
        text = doubleToString(value);
      }
    }
    results.push_back(m.measurementDataLine("UL_POWER_MIN,", text));
    const std::string verdict = m.svPfCheck(value, limits.lower, limits.upper, "<>");
    m.SENDRESULTEVENT("UL Power MIN," + doubleToFixedString(limits.lower, 1) + "," +
                      doubleToFixedString(limits.upper, 1) + "," + text + ",dBm," + verdict);
    if (verdict == "FAIL") addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}

void svMeasureAclr(MT610& m, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureAclr", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_ACLR(" + doubleToString(count) + ")");
    m.sendSCPIAsk(":MEASure:WCDMa:ARRay:RFSP:ACLR? " + doubleToString(count));
    const std::string answer = m.sendSCPIAsk("CALC:MAV?");
    results.push_back(m.measurementDataLine("ACLR,", answer));
    // Index 0 of the limit arrays holds the 5 MHz pair and index 1 the 10 MHz pair.
    if (reportAclr(m, answer, {m.Li_aclr_L[0], m.Li_aclr_H[0]}, {m.Li_aclr_L[1], m.Li_aclr_H[1]})) addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}

void svMeasureUlObw(MT610& m, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureUlObw", __FILE__, __LINE__, [&] {
    // Failures go to tag group "4-", not the "0-" of the other transmitter items here: band 1
    // gives "4-6,".
    occupiedBandwidth(m, count, "WCDMA_OBW,", {m.Li_wcdma_OBW_L, m.Li_wcdma_OBW_H}, "4-", results);
  });
}

void svMeasureSEM(MT610& m, int count, Results& results) {
  // The value judged is the answer to the mask's limit query, not an average from CALC:MAV?.
  runSingle(m,
            {"svMeasureSEM", "Measure_SEM(", ":MEASure:WCDMa:RFSP:SEM:AVG " + doubleToString(count) + ";*OPC?",
             ":CALCulate:WCDMa:RFSPectrum:SEM:LIMit?", "WCDMA_SEM,", "SEM", "stat"},
            {m.Li_wcdma_SEM_L, m.Li_wcdma_SEM_H}, count, results);
}

void svMeasurePcde(MT610& m, int count, Results& results) {
  runSingle(m,
            {"svMeasurePcde", "Measure_PCDE(", ":MEASure:WCDMa:ARRay:RFTX:CODedomain:PCDe? " + doubleToString(count),
             "CALC:MAV?", "WCDMA_PCDE,", "Peak Code Domain", "MHz"},
            {m.Li_wcdma_PCDE_L, m.Li_wcdma_PCDE_H}, count, results);
}

void svMeasureUlModulationAll(MT610& m, int count, int itemMask, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureUlModulationAll", __FILE__, __LINE__, [&] {
    // The rows follow the order of kItems in modulationAll. The seventh is the frequency error,
    // whose limits depend on the band.
    const Limits limits[10] = {{m.Li_EVM_RMS_L, m.Li_EVM_RMS_H},
                               {m.Li_EVM_PEAK_L, m.Li_EVM_PEAK_H},
                               {m.Li_MErrRMS_L, m.Li_MErrRMS_H},
                               {m.Li_MErrPeak_L, m.Li_MErrPeak_H},
                               {m.Li_WPhaseRMS_L, m.Li_WPhaseRMS_H},
                               {m.Li_WPhasePeak_L, m.Li_WPhasePeak_H},
                               wcdmaFrequencyLimits(m),
                               {m.Li_wcdma_Rho_L, m.Li_wcdma_Rho_H},
                               {m.Li_IQoffset_L, m.Li_IQoffset_H},
                               {m.Li_IQimbalance_L, m.Li_IQimbalance_H}};
    // The empty prefix leaves the data keys as they stand in kItems, and true makes a missing
    // result stop the run.
    modulationAll(m, count, itemMask, "", limits, "0-", true, results);
  });
}
