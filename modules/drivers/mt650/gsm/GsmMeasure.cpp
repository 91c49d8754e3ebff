// Transmitter and receiver measurements during a GSM call: TX all, maximum phase error, timing
// advance, fast and residual bit error rates and the phone's measurement report.
#include <cmath>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "MT650.h"
#include "RunHooks.h"

namespace {

// The "µs" of the result rows in the station's code page.
const char* const kMicroSeconds = "\xB5s";

// A reading rewritten with its decimals; a text that is no number stays as received.
std::string fixed(const std::string& text, int decimals) {
  // The number test comes first because formatting NaN would replace the received text, which is
  // worth more in a result row.
  const double value = numberOrNaN(text);
  return std::isnan(value) ? text : doubleToFixedString(value, decimals);
}

std::string trimmed(double x) { return doubleToString(x); }

// The limit row of a judged value: item, lower, upper, value, unit, verdict.
std::string row(const std::string& item, const std::string& lower, const std::string& upper, const std::string& value,
                const std::string& unit, const std::string& verdict) {
  // The item brings its own trailing comma: "RX Qual,", "0", "4", "2", "code" and "PASS" give "RX
  // Qual,0,4,2,code,PASS".
  return item + lower + "," + upper + "," + value + "," + unit + "," + verdict;
}

}  // namespace

// Judges one value and counts it. Both limits are inclusive, and a mode other than "<>" returns an
// empty text without judging. Each failing call raises Sv_Pfc, so a value must be checked once and
// the verdict reused.
std::string MT650::svPfCheck(double value, double lower, double upper, const std::string& mode) {
  if (mode != "<>") return std::string();
  // NaN needs its own test: both comparisons with it are false, so a missing reading would
  // otherwise pass.
  if (std::isnan(value) || value < lower || value > upper) {
    ++Sv_Pfc;
    return "FAIL";
  }
  return "PASS";
}

// Completes a failure code with the digit of the current band, for example "0-" in band 900
// becomes "0-3,". In a band outside these four no code is added, although svPfCheck has already
// counted the fault.
void MT650::addBandCode(const std::string& group) {
  switch (bandNumber) {
    case 850:
      return addFailureCode(group + "2,");
    case 900:
      return addFailureCode(group + "3,");
    case 1800:
      return addFailureCode(group + "4,");
    case 1900:
      return addFailureCode(group + "5,");
    default:
      return;
  }
}

// Stands in for judgeRow when the limit tables have no entry: it writes a failed row with the
// value and a second one naming the limit, but counts one fault. It returns nothing, so the caller
// has to mark its group as failed itself.
void MT650::reportMissingLimit(const std::string& rowItem, const std::string& value, const std::string& unit,
                               const std::string& limitName) {
  logMessage("ERR: no limit \"" + limitName + "\"");
  SENDRESULTEVENT(rowItem + ",,," + value + "," + unit + ",FAIL");
  // The result row's fields are comma-separated: the limit's bands are joined with '/' there.
  SENDRESULTEVENT("No limit for " + replaceAll(limitName, ",", "/") + ",,,,,FAIL");
  ++Sv_Pfc;
}

bool MT650::powerLimits(double pcl, double channel, double& lower, double& upper, std::string& limitName) {
  // Channels 512 to 954 use the upper-band tables, all other numbers the lower-band ones.
  const bool highBand = channel > 511 && channel < 955;
  // Written as a negated range so that NaN is refused as well. It keeps the index below within 0
  // to 19; on refusal lower and upper stay untouched and limitName tells what was missing.
  if (!(pcl >= 0.0 && pcl < 20.0)) {
    limitName =
        "Power Level " + doubleToString(std::trunc(pcl)) + (highBand ? " (GSM1800,GSM1900)" : " (GSM850,GSM900)");
    return false;
  }
  // The fraction is cut off, so a level of 5.7 uses entry 5.
  const int level = static_cast<int>(pcl);
  lower = highBand ? Li_pow_1800_L[level] : Li_pow_900_L[level];
  upper = highBand ? Li_pow_1800_H[level] : Li_pow_900_H[level];
  return true;
}

// Asks the test set whether a call is up. A dropped call is fully dealt with here: result row,
// fault count, failure code, stopFlag and lost-call flag. Callers therefore just leave, and each
// further call on a dead connection would count another fault.
bool MT650::callIsUp() {
  // A status that is no whole number (no answer, "no value") counts as 0: no call.
  if ((wholeNumberOf(sendSCPIAsk(":STAT:OPER:SIGN?")).value_or(0) & 64) != 0) return true;
  SENDRESULTEVENT("Call dropped!,,,,,FAIL");
  ++Sv_Pfc;
  stopFlag = true;
  addFailureCode("1-0,");
  callLostFlag = 1;
  return false;
}

// Writes the row and counts the fault through svPfCheck, then returns true for a failed value, not
// for a good one. The value is passed as text so that the row shows exactly what was judged.
bool MT650::judgeRow(const std::string& item, const std::string& value, double lower, double upper, int decimalsLow,
                     int decimalsHigh, const std::string& unit) {
  const std::string verdict = svPfCheck(numberOrNaN(value), lower, upper, "<>");
  SENDRESULTEVENT(row(item, doubleToFixedString(lower, decimalsLow), doubleToFixedString(upper, decimalsHigh), value,
                      unit, verdict));
  return verdict == "FAIL";
}

std::vector<std::string> MT650::txGroup(const std::string& answer) {
  std::vector<std::string> raw;
  tokenize(answer, ",", raw);
  // The result has five entries whatever the answer holds, so judgeTxGroup can index it freely.
  // Extra values are dropped; missing ones stay empty and fail when judged.
  std::vector<std::string> field(5);
  for (size_t i = 0; i < raw.size() && i < field.size(); ++i) field[i] = fixed(raw[i], 2);
  if (raw.size() < field.size()) logMessage("ERR: TX ALL answer holds " + std::to_string(raw.size()) + " of 5 values");
  return field;
}

bool MT650::judgeTxGroup(const std::vector<std::string>& field, int mask, double pcl, double channel) {
  bool failed = false;
  const bool highBand = channel > 511 && channel < 955;
  // The answer's order is peak, RMS, frequency error, a value not judged here, power. The |=
  // operator does not short-circuit, so every selected item gets its row even after an earlier
  // failure.
  if ((mask & 8) != 0) failed |= judgeRow("Phase Error RMS,", field[1], Li_ph_rms_L, Li_ph_rms_H, 0, 2, "deg");
  if ((mask & 16) != 0) failed |= judgeRow("Phase Error Peak,", field[0], Li_ph_peak_L, Li_ph_peak_H, 0, 2, "deg");
  if ((mask & 4) != 0) {
    // The 1800 and 1900 bands share channel numbers from 512 up, so the channel alone cannot pick
    // the limits there and bandNumber decides.
    if (!highBand)
      failed |= judgeRow("Frequency Error,", field[2], Li_fr900_error_L, Li_fr900_error_H, 2, 2, "Hz");
    else if (bandNumber == 1900 || bandNumber == 850)
      failed |= judgeRow("Frequency Error,", field[2], Li_fr1900_error_L, Li_fr1900_error_H, 2, 2, "Hz");
    else
      failed |= judgeRow("Frequency Error,", field[2], Li_fr1800_error_L, Li_fr1800_error_H, 2, 2, "Hz");
  }
  if ((mask & 1) != 0) {
    double lower = 0.0, upper = 0.0;
    std::string missing;
    if (powerLimits(pcl, channel, lower, upper, missing)) {
      failed |= judgeRow("TX-Power,", field[4], lower, upper, 2, 2, "dBm");
    } else {
      reportMissingLimit("TX-Power", field[4], "dBm", missing);
      failed = true;
    }
  }
  return failed;
}

void MT650::svMeasureTx(int count, int mask, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svMeasureTx", [&] {
    // Caps the number of averaged bursts; values below the cap, including 0 or less, go through as
    // given.
    if (count > 10) count = 10;
    // A mask of 0 takes the model's default. Any other mask is cut to what the model allows, and
    // if nothing is left the readings are recorded without a verdict.
    mask = mask == 0 ? rows().txMaskDefault : mask & rows().txMaskAllowed;
    if (!callIsUp()) return;
    SENDRESULTEVENT("TX ALL");
    logMessage("Measure_TX(" + doubleToFixedString(count, 0) + ")");
    const std::vector<std::string> field =
        txGroup(queryOnWorker("MEAS:ARR:RFTR:GRO:ALL:MAV? " + trimmed(count), "Measure TX All"));
    // The power limits depend on the current level and channel, so the traffic channel must have
    // been configured before this measurement.
    bool failed = judgeTxGroup(field, mask, currentMsLevel(), currentChannel());
    auto judge = [&](const std::string& item, const std::string& value, double lower, double upper, int decimalsLow,
                     int decimalsHigh, const std::string& unit) {
      if (judgeRow(item, value, lower, upper, decimalsLow, decimalsHigh, unit)) failed = true;
    };
    std::string timing;
    // Timing and template each cost a query of their own and are asked for when selected.
    // Otherwise their texts stay empty, and the data line keeps its field positions.
    if ((mask & 32) != 0) {
      timing = fixed(queryOnWorker("MEAS:RFTR:UTIMe?", "Timing advance"), 3);
      judge("Timing Advance,", timing, Li_time_advance_L, Li_time_advance_H, 2, 2, kMicroSeconds);
    }
    std::string templ;
    if ((mask & 2) != 0) {
      std::vector<std::string> parts;
      tokenize(queryOnWorker("MEAS:RFTR:TEMP?", "Template check"), ",", parts);
      if (!parts.empty()) templ = parts[0];
      judge("Template Check,", templ, Ptt_checkL, Ptt_checkH, 0, 0, "stat");
    }
    // Timing goes in between the fourth and fifth values of the group answer, so this order
    // differs from the order in field.
    std::string values =
        field[0] + "," + field[1] + "," + field[2] + "," + field[3] + "," + timing + "," + field[4] + "," + templ + ",";
    // Appends the twelve numbers 0, 9, 18 and so on up to 99, whatever was measured.
    for (int multiple = 0; multiple <= 99; multiple += 9) values += std::to_string(multiple) + ",";
    values += doubleToFixedString(bandNumber, 0) + "," + doubleToFixedString(mask, 0);
    results.push_back(measurementDataLine("TX_ALL,", values));
    // One band code covers the whole measurement, however many items failed; the single faults are
    // already in Sv_Pfc.
    if (failed) addBandCode("0-");
    svCheckSystemError(results);
  });
}

void MT650::svPhaseMax(int count, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svPhaseMax", [&] {
    if (count > 10) count = 10;
    logMessage("PhaseMax(" + trimmed(count) + ")");
    std::vector<std::string> parts;
    // This answer is split at semicolons, unlike the comma-separated TX group.
    tokenize(queryOnWorker(":MEAS:ARR:RFTR:PRMS? " + doubleToFixedString(count, 0), "Measure Phase RMS Max"), ";",
             parts);
    double maximum = parts.empty() ? std::nan("") : numberOrNaN(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
      const double value = numberOrNaN(parts[i]);
      // A NaN maximum is replaced by the next reading, and a NaN reading never compares greater.
      // Readings of "x;2.1;1.9" therefore give NaN, 2.1, 2.1; the result is NaN when no reading is
      // a number.
      if (std::isnan(maximum) || value > maximum) maximum = value;
    }
    const std::string text = std::isnan(maximum) ? std::string() : doubleToFixedString(maximum, 2);
    svCheckSystemError(results);
    results.push_back(measurementDataLine("PHASE_MAX,", text));
    // The rounded text is judged, not the exact maximum, so the verdict agrees with the printed
    // value: 5.004 is judged as 5.00.
    const std::string verdict = svPfCheck(numberOrNaN(text), Li_ph_rms_L, Li_ph_rms_H, "<>");
    SENDRESULTEVENT(row("Phase MAX,", doubleToFixedString(Li_ph_rms_L, 1), doubleToFixedString(Li_ph_rms_H, 1), text,
                        "deg", verdict));
    if (verdict == "FAIL") addBandCode("0-");
  });
}

void MT650::svMeasureTimingAdvance(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svMeasureTimingAdvance", [&] {
    // Up to six readings until one lies within one bit period; the last one stands.
    double micro = std::nan("");
    for (int reading = 0; reading < 6; ++reading) {
      // A stop ends the retries with the last reading; before the first one the value is still
      // NaN, which is judged as a failure.
      if (runhooks::stepStopped()) break;
      micro = numberOrNaN(sendSCPIAsk(":MEAS:RFTR:UTIMe?"));
      // NaN fails both comparisons, so an unreadable answer is asked for again like one out of
      // range.
      if (micro > -3.69 && micro < 3.69) break;
    }
    const std::string text = std::isnan(micro) ? std::string() : doubleToFixedString(micro, 3);
    results.push_back(measurementDataLine("TADV,", text + ",0"));
    // The factor is 1 / 3.69, the length of a bit in microseconds, and the result is rounded to
    // hundredths: 1.0 gives 27.1, then 27, then 0.27 bits. NaN bypasses the rounding because it
    // has no integer value.
    const double bits = std::isnan(micro) ? micro : roundToInt(micro * 0.2710027100271003 * 100) * 0.01;
    const std::string verdict = svPfCheck(bits, Li_tadv_bits_L, Li_tadv_bits_H, "<>");
    SENDRESULTEVENT(row("Timing Advance,", trimmed(Li_tadv_bits_L), trimmed(Li_tadv_bits_H),
                        std::isnan(bits) ? std::string() : doubleToFixedString(bits, 2), "bits", verdict));
    if (verdict == "FAIL") addBandCode("0-");
    svCheckSystemError(results);
  });
}

namespace {

// One BER reading with the serial time-out switched on around it; a reading the test set flags as
// questionable (status bit 512) is the missing result 99.99.
std::string guardedReading(MT650& m, const std::string& query, const std::string& caption) {
  // This switches the time-out on; its duration must have been sent before, as svMeasureFber and
  // svMeasureRber do with berTimeout.
  m.sendSCPICmd("SYST:COMM:SER:TIM:STAT ON");
  std::string reading = m.queryOnWorker(query, caption);
  const int status = wholeNumberOf(m.sendSCPIAsk("STAT:QUES:EVEN?")).value_or(0);
  m.sendSCPICmd("SYST:COMM:SER:TIM:STAT OFF");
  // After formatting this reads "99.990", which the callers compare with 99.99 to recognise a
  // missing result. Both places must keep the same number.
  if ((status & 512) != 0) reading = "+99.990";
  return fixed(reading, 3);
}

struct BerLimits {
  double lower;
  double upper;
};

}  // namespace

void MT650::svMeasureFber(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svMeasureFber", [&] {
    if (callIsUp()) {
      logMessage("Measure_FBER()");
      sendSCPICmd("SYST:COMM:SER:TIM " + doubleToFixedString(berTimeout, 0));
      const std::string reading = guardedReading(*this, "MEASure:RFR:RBER:C2?", "Measure FBER Class2");
      // The call is asked for again just when the reading is 99.99. If it has dropped, no data
      // line is written; if it is still up, 99.99 is recorded and judged like any reading.
      if (numberOrNaN(reading) != 99.99 || callIsUp()) {
        results.push_back(measurementDataLine("FBER_ALL,", reading));
        SENDRESULTEVENT("FBER");
        // A level of exactly -80 belongs to the upper set: -80.1 takes the first pair of limits,
        // -80 and -60 the second.
        const BerLimits two = currentBsLevel() < -80 ? BerLimits{Li_rber_II_L, Li_rber_II_H}
                                                     : BerLimits{Li_rber_II_L_80, Li_rber_II_H_80};
        const std::string verdict = svPfCheck(numberOrNaN(reading), two.lower, two.upper, "<>");
        SENDRESULTEVENT(row("Class II error,", doubleToFixedString(two.lower, 2), doubleToFixedString(two.upper, 2),
                            reading, "%", verdict));
        if (verdict == "FAIL") addBandCode("2-");
        svCheckSystemError(results);
      }
    }
    logMessage("*** BER-Test ended ! ***");
  });
}

void MT650::svMeasureRber(int selection, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svMeasureRber", [&] {
    if (selection == 0) selection = 7;
    auto closing = [&] { logMessage("*** BER-Test ended ! ***"); };
    if (!callIsUp()) return closing();
    // Bits 1 and 4 remain: the default 7 becomes 5 and selects both items, while 2 becomes 0, so
    // the readings are recorded but not judged.
    selection &= 5;
    SENDRESULTEVENT("RBER");
    logMessage("MeasureRBER()");
    sendSCPICmd("SYST:COMM:SER:TIM " + doubleToFixedString(berTimeout, 0));
    if (stopFlag) return closing();
    const std::string two = guardedReading(*this, "MEASure:RFR:RBER:C2?", "Measure RBER Class2");
    // Each reading can take as long as the time-out allows, so a stop is honoured between them,
    // and the closing log line is still written.
    if (stopFlag) return closing();
    const std::string erasure = guardedReading(*this, "MEASure:RFR:RBER:FER?", "Measure RBER FER");
    // Either missing result is reason to ask for the call. If it has dropped, callIsUp has
    // reported that, and the incomplete pair is not recorded.
    if ((numberOrNaN(two) == 99.99 || numberOrNaN(erasure) == 99.99) && !callIsUp()) return closing();
    results.push_back(measurementDataLine("RBER_ALL,", "-88," + two + "," + erasure + "," + trimmed(selection)));
    const bool above = currentBsLevel() >= -80;
    const BerLimits twoLimits =
        above ? BerLimits{Li_rber_II_L_80, Li_rber_II_H_80} : BerLimits{Li_rber_II_L, Li_rber_II_H};
    const BerLimits ferLimits =
        above ? BerLimits{Li_rber_fer_L_80, Li_rber_fer_H_80} : BerLimits{Li_rber_fer_L, Li_rber_fer_H};
    bool failed = false;
    if ((selection & 1) != 0) {
      const std::string verdict = svPfCheck(numberOrNaN(two), twoLimits.lower, twoLimits.upper, "<>");
      SENDRESULTEVENT(row("Class II error,", doubleToFixedString(twoLimits.lower, 2),
                          doubleToFixedString(twoLimits.upper, 2), two, "%", verdict));
      failed = failed || verdict == "FAIL";
    }
    if ((selection & 4) != 0) {
      const std::string verdict = svPfCheck(numberOrNaN(erasure), ferLimits.lower, ferLimits.upper, "<>");
      SENDRESULTEVENT(row("Frame Erasure Rate,", doubleToFixedString(ferLimits.lower, 3),
                          doubleToFixedString(ferLimits.upper, 3), erasure, "%", verdict));
      failed = failed || verdict == "FAIL";
    }
    if (failed) addBandCode("2-");
    svCheckSystemError(results);
    closing();
  });
}

void MT650::svGetMsReport(double maxQuality, int selection, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGetMsReport", [&] {
    if (selection == 0) selection = 3;
    if (!callIsUp()) return;
    logMessage("getMSReport()");
    SENDRESULTEVENT("MS REPORT");
    // The BS level is negative, so its magnitude serves both the plausibility sum below and the
    // index into the level limits.
    const double magnitude = std::fabs(currentBsLevel());
    std::string joined;
    std::vector<std::string> fields;
    for (int attempt = 1;; ++attempt) {
      joined = sendSCPIAsk(":CALL:MSINFO:RXLevel?") + "," + sendSCPIAsk(":CALL:MSINFO:RXQual?");
      tokenize(joined, ",", fields);
      if (fields.size() >= 2) {
        // The level code is the received level plus 110, so a matching report gives 110. At -85
        // dBm a code of 25 gives 25 + 85 = 110, and the window accepts a deviation of 4 either
        // way.
        const double sum = numberOrNaN(fields[0]) + magnitude;
        if (sum >= 106 && sum <= 114 && numberOrNaN(fields[1]) <= maxQuality) break;
      }
      // The fourth report stands even when it lies outside the window; it is then the limits that
      // decide.
      if (attempt == 4 || stopFlag) break;
    }
    results.push_back(measurementDataLine("MS_REPORT,", joined + "," + trimmed(selection)));
    bool failed = false;
    if ((selection & 1) != 0) {
      const double reported = fields.empty() ? std::nan("") : numberOrNaN(fields[0]);
      // A code of 25 becomes 25 - 110 = -85 dBm; the special answer -9999 is taken as 0.
      const double level = reported == -9999 ? 0.0 : reported - 110;
      const std::string levelText = std::isnan(level) ? std::string() : doubleToFixedString(level, 0);
      const double whole = std::trunc(magnitude);
      // Keeps the table index within 40 to 110 and refuses NaN. The fraction is cut off, so -85.5
      // uses the limits of entry 85.
      if (!(whole >= 40 && whole <= 110)) {
        reportMissingLimit("RX Level", levelText, "dBm", "RX Level (-" + doubleToString(whole) + "dBm)");
        failed = true;
      } else {
        const int index = static_cast<int>(whole);
        const std::string verdict = svPfCheck(level, Li_rx_lev_L[index], Li_rx_lev_H[index], "<>");
        SENDRESULTEVENT(row("RX Level,", doubleToFixedString(Li_rx_lev_L[index], 0),
                            doubleToFixedString(Li_rx_lev_H[index], 0), levelText, "dBm", verdict));
        failed = failed || verdict == "FAIL";
      }
    }
    if ((selection & 2) != 0) {
      // A missing quality becomes an empty text, which is no number and therefore fails.
      const std::string quality = fields.size() >= 2 ? fields[1] : std::string();
      const std::string verdict = svPfCheck(numberOrNaN(quality), Li_rx_qual_L, Li_rx_qual_H, "<>");
      SENDRESULTEVENT(row("RX Qual,", doubleToFixedString(Li_rx_qual_L, 0), doubleToFixedString(Li_rx_qual_H, 0),
                          quality, "code", verdict));
      failed = failed || verdict == "FAIL";
    }
    if (failed) addBandCode("1-");
    svCheckSystemError(results);
  });
}
