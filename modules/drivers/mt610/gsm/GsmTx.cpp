// GSM and GPRS transmitter measurements: power, power-versus-time template, maximum phase error,
// timing advance and the combined measurement "TX ALL" with its GPRS variant for one timeslot.
#include <cmath>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmMeasurements.h"
#include "platform/text/numtext.h"

namespace gsmmeasure {

std::string runTime(MT610& m) { return platform::formatC("%.2f", m.getClock()); }

// Joins the group prefix and the band's digit into one code, so "0-" on band 900 adds "0-3,". A
// band number outside the four cases adds no code and leaves no trace here.
void addBandTag(MT610& m, const std::string& group) {
  switch (m.bandNumber) {
    case 850:
      m.addFailureCode(group + "2,");
      break;
    case 900:
      m.addFailureCode(group + "3,");
      break;
    case 1800:
      m.addFailureCode(group + "4,");
      break;
    case 1900:
      m.addFailureCode(group + "5,");
      break;
    default:
      break;
  }
}

double valueOf(const std::string& text) { return numberOrNaN(text); }

// Turns a measured or configured level into a table index. The fraction is cut off, not rounded:
// 19.7 with a range of 0 to 19 gives 19, while 20 is refused. On false, index keeps its old value,
// so the caller must not use it.
bool tableIndex(MT610& m, double value, int first, int last, const char* what, int& index) {
  // Compared as a double first: a level far outside (or NaN) never reaches the integer conversion.
  const double whole = std::trunc(value);
  // The condition is written as a negated range on purpose. NaN makes both comparisons false, so
  // it lands in the error branch; testing for "below first or above last" would let NaN through to
  // the cast.
  if (!(whole >= first && whole <= last)) {
    logError(m, std::string(what) + " " + doubleToString(value) + " has no limits (" + std::to_string(first) +
                    " to " + std::to_string(last) + ")");
    return false;
  }
  index = static_cast<int>(whole);
  return true;
}

// The limits text must bring the comma between lower and upper limit, and item must end with its
// own comma. A caller without limits passes ",", which keeps the columns in place: "TX-Power,",
// "," , "33.1" and "dBm" give "TX-Power,,,33.1,dBm,FAIL". The failure is counted here in Sv_Pfc;
// the band tag is left to the caller.
void reportFailedItem(MT610& m, const std::string& item, const std::string& limits, const std::string& value,
                      const std::string& unit) {
  m.SENDRESULTEVENT(item + limits + "," + value + "," + unit + ",FAIL");
  ++m.Sv_Pfc;
}

void logError(MT610& m, const std::string& text) { LOG4CXX_ERROR(m.logger, text); }

// Level 5 on channel 700 reads entry 5 of the 1800 tables; level 5 on channel 62 reads entry 5 of
// the 900 tables. The level is checked before any table is touched, and on false both limits stay
// as the caller set them.
bool powerLimits(MT610& m, double level, double channel, double& lower, double& upper) {
  int p = 0;
  if (!tableIndex(m, level, 0, 19, "Power control level", p)) return false;
  const double c = std::trunc(channel);
  const bool dcs = c >= 512 && c <= 954;
  lower = dcs ? m.Li_pow_1800_L[p] : m.Li_pow_900_L[p];
  upper = dcs ? m.Li_pow_1800_H[p] : m.Li_pow_900_H[p];
  return true;
}

}  // namespace gsmmeasure

using namespace gsmmeasure;

namespace {

using Results = std::vector<std::string>;

// One of the single measurements: the array measurement, its result query, one item.
struct SingleMeasurement {
  const char* routine;
  std::string logText;
  // Sent first to carry out the measurement; runSingle drops its answer and takes the value from
  // resultQuery.
  std::string arrayQuery;
  const char* resultQuery;
  bool errorCheckAfterQuery;  // the error queue is read right after the result query
  const char* dataKey;
  // Ends with a comma, because the limits are appended to it directly.
  const char* item;
  // Applies to the two limits only. The measured value is reported as the text the test set sent.
  const char* limitFormat;
  const char* unit;
};

// Common path of the power, template and maximum phase measurements. The limits callback is a
// plain function pointer, so a lambda passed here cannot capture anything and has to read what it
// needs from the MT610 it is given. It runs after the measurement, so limits follow the state at
// that moment.
void runSingle(MT610& m, const SingleMeasurement& s, bool (*limits)(MT610&, double&, double&), Results& results) {
  m.wrapped(WrapForm::CatchOnly, s.routine, __FILE__, __LINE__, [&] {
    m.logMessage(s.logText);
    m.sendSCPIAsk(s.arrayQuery);
    const std::string answer = m.sendSCPIAsk(s.resultQuery);
    if (s.errorCheckAfterQuery) m.svCheckSystemError(results);
    results.push_back(m.measurementDataLine(s.dataKey, answer));
    double lower = 0.0, upper = 0.0;
    std::string verdict;
    // Without limits the value cannot be judged, so the item fails, but the measured text is still
    // reported.
    if (!limits(m, lower, upper)) {
      reportFailedItem(m, s.item, ",", answer, s.unit);
      verdict = "FAIL";
    } else {
      verdict = m.svPfCheck(valueOf(answer), lower, upper, "<>");
      m.SENDRESULTEVENT(std::string(s.item) + platform::formatC(s.limitFormat, lower) + "," +
                        platform::formatC(s.limitFormat, upper) + "," + answer + "," + s.unit + "," + verdict);
    }
    if (verdict == "FAIL") addBandTag(m, "0-");
    // The two flag tests exclude each other, so the error queue is checked once per measurement:
    // before the data line is stored, or here after the verdict.
    if (!s.errorCheckAfterQuery) m.svCheckSystemError(results);
  });
}

// TX ALL items in the order they are judged.
struct TxItem {
  // Selection bit in the item mask. Mask 9 (8 + 1) picks the RMS phase error and the power; all
  // six bits together give 63.
  int bit;
  // Zero-based field in the comma-separated answer, independent of the order in this table.
  size_t position;
  const char* item;
  const char* unit;
};
constexpr TxItem kTxItems[] = {
    {8, 1, "Phase Error RMS,", "deg"},   {16, 0, "Phase Error Peak,", "deg"}, {4, 2, "Frequency Error,", "Hz"},
    {1, 5, "TX-Power,", "dBm"},          {32, 4, "Timing Advance,", "\xB5s"}, {2, 6, "Template Check,", "stat"},
};

}  // namespace

namespace gsmmeasure {

// Channel numbers from 512 up are used by both the 1800 and the 1900 band, so the channel alone
// cannot decide there and bandNumber does. 850 counts as 1900 because the two form a pair.
// Channels outside 512 to 954 take the 900 limits.
void frequencyLimits(MT610& m, double channel, double& lower, double& upper) {
  if (channel > 511 && channel < 955) {
    if (m.bandNumber == 1900 || m.bandNumber == 850) {
      lower = m.Li_fr1900_error_L;
      upper = m.Li_fr1900_error_H;
    } else {
      lower = m.Li_fr1800_error_L;
      upper = m.Li_fr1800_error_H;
    }
  } else {
    lower = m.Li_fr900_error_L;
    upper = m.Li_fr900_error_H;
  }
}

// Reports each selected item on its own and returns true if at least one failed, so that the
// caller adds a single band tag for the whole answer. A short answer is logged but does not end
// the loop: items whose value arrived are still handled.
bool judgeTxItems(MT610& m, const std::vector<std::string>& values, int itemMask, const TxAllForm& form) {
  // Highest selected position plus one. Mask 9 selects positions 1 and 5, so six values are
  // needed.
  size_t needed = 0;
  for (const TxItem& it : kTxItems)
    if ((itemMask & it.bit) != 0 && it.position + 1 > needed) needed = it.position + 1;
  if (values.size() < needed)
    logError(m, "TX ALL answer holds " + std::to_string(values.size()) + " values, " + std::to_string(needed) +
                    " needed for the selected items");

  bool failed = false;
  for (const TxItem& it : kTxItems) {
    if ((itemMask & it.bit) == 0) continue;
    const bool present = it.position < values.size();
    const std::string value = present ? values[it.position] : std::string();
    double lower = 0.0, upper = 0.0;
    bool haveLimits = true;
    const char* format = "%.2f";
    switch (it.bit) {
      case 8:
        lower = m.Li_ph_rms_L;
        upper = m.Li_ph_rms_H;
        break;
      case 16:
        lower = m.Li_ph_peak_L;
        upper = m.Li_ph_peak_H;
        break;
      case 4:
        frequencyLimits(m, form.channel, lower, upper);
        break;
      case 1:
        haveLimits = powerLimits(m, form.powerLevel, form.channel, lower, upper);
        break;
      case 32:
        lower = m.Li_time_advance_L;
        upper = m.Li_time_advance_H;
        // A null format makes the text lambda below fall back to doubleToString for the limits.
        if (form.usf) format = nullptr;
        break;
      default:
        lower = m.Ptt_checkL;
        upper = m.Ptt_checkH;
        format = "%.0f";
        break;
    }
    auto text = [&](double x) { return format ? platform::formatC(format, x) : doubleToString(x); };
    // In the short form a value that is present goes out as PASS with empty limits and without a
    // call to svPfCheck. The RMS phase error (bit 8) is exempt and is judged as usual.
    const bool shortForm = form.forcePassForm && m.RPT_FLG_HLTH_CHCK && it.bit != 8;
    // Tested before the short form, so a missing value fails in that form too.
    if (!present) {
      reportFailedItem(m, it.item, shortForm || !haveLimits ? "," : text(lower) + "," + text(upper), "", it.unit);
      failed = true;
    } else if (shortForm) {
      m.SENDRESULTEVENT(std::string(it.item) + ",," + value + "," + it.unit + ",PASS");
    } else if (!haveLimits) {
      reportFailedItem(m, it.item, ",", value, it.unit);
      failed = true;
    } else {
      const std::string verdict = m.svPfCheck(valueOf(value), lower, upper, "<>");
      m.SENDRESULTEVENT(std::string(it.item) + text(lower) + "," + text(upper) + "," + value + "," + it.unit + "," +
                        verdict);
      if (verdict == "FAIL") failed = true;
    }
  }
  return failed;
}

}  // namespace gsmmeasure

// The channel argument only goes into the query. The limits come from msPowerLevel() and
// tchChannel(), so those must describe the same connection.
void svMeasureTxPower(MT610& m, int channel, Results& results) {
  runSingle(m,
            {"svMeasureTxPower", "MeasureTxPower(" + platform::formatC("%.0f", double(channel)) + ")",
             ":MEAS:ARR:RFTX:POWER? " + platform::formatC("%.0f", double(channel)), ":CALC:MAV?", false, "TX_POWER,",
             "TX-Power,", "%.2f", "dBm"},
            [](MT610& mod, double& lower, double& upper) {
              return powerLimits(mod, mod.msPowerLevel(), mod.tchChannel(), lower, upper);
            },
            results);
}

void svMeasureTxTemplate(MT610& m, int channel, Results& results) {
  runSingle(m,
            {"svMeasureTxTemplate", "MeasureTxTemplate (" + platform::formatC("%.0f", double(channel)) + ")",
             ":MEAS:ARR:RFTX:TEMPLATE? " + platform::formatC("%.0f", double(channel)), ":CALC:MAV?", false,
             "TX_TEMPLATE,", "Template Check,", "%.0f", "stat"},
            [](MT610& mod, double& lower, double& upper) {
              lower = mod.Ptt_checkL;
              upper = mod.Ptt_checkH;
              return true;
            },
            results);
}

// Uses the RMS phase limits, as the array measured here is PRMS and not the peak error.
void svPhaseMax(MT610& m, int channel, Results& results) {
  runSingle(m,
            {"svPhaseMax", "PhaseMax(" + doubleToString(channel) + ")",
             ":MEAS:ARR:RFTX:PRMS? " + platform::formatC("%.0f", double(channel)), ":CALC:MMAX?", true, "PHASE_MAX,",
             "Phase MAX,", "%.1f", "deg"},
            [](MT610& mod, double& lower, double& upper) {
              lower = mod.Li_ph_rms_L;
              upper = mod.Li_ph_rms_H;
              return true;
            },
            results);
}

void svMeasureTimingAdvance(MT610& m, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTimingAdvance", __FILE__, __LINE__, [&] {
    // Up to 11 readings until one lies inside one bit period; the last one counts.
    std::string answer;
    double micro = 0.0;
    for (int reading = 0; reading < 11; ++reading) {
      answer = m.sendSCPIAsk(":MEAS:RFTX:UTIMe?");
      micro = valueOf(answer);
      // An unreadable answer gives NaN, which fails both comparisons and so leads to another
      // reading.
      if (micro > -3.69 && micro < 3.69) break;
      // Checked after the reading, so answer and micro are filled even when the run is being
      // stopped.
      if (m.stopFlag) break;
    }
    results.push_back(m.measurementDataLine("TADV,", answer + "," + doubleToString(m.timingAdvanceOffset)));
    // The factor is 1/3.69, bits per microsecond, and the result is rounded to hundredths: 1.85
    // becomes 50.14, then 50, then 0.50 bits plus the offset. NaN bypasses roundToInt, since it
    // has no integer value.
    const double bits =
        std::isnan(micro) ? micro : roundToInt(micro * 0.2710027100271003 * 100) * 0.01 + m.timingAdvanceOffset;
    // The offset is in the limits as well as in the value, so it shifts the reported numbers but
    // not the verdict. Limits of -1 to 1 with offset 1 are shown as 0 to 2, and 0.50 bits as 1.50.
    const double lower = m.timingAdvanceOffset + m.Li_tadv_bits_L;
    const double upper = m.timingAdvanceOffset + m.Li_tadv_bits_H;
    const std::string verdict = m.svPfCheck(bits, lower, upper, "<>");
    m.SENDRESULTEVENT("Timing Advance," + doubleToString(lower) + "," + doubleToString(upper) + "," +
                      (std::isnan(bits) ? std::string() : platform::formatC("%.2f", bits)) + ",bits," + verdict);
    if (verdict == "FAIL") addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}

void svMeasureTx(MT610& m, int channel, int itemMask, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTx", __FILE__, __LINE__, [&] {
    // Mask 0 stands for all six items.
    if (itemMask == 0) itemMask = 63;
    m.SENDRESULTEVENT("TX ALL");
    const std::string channelText = platform::formatC("%.0f", double(channel));
    m.logMessage("Measure_TX(" + channelText + ")");
    m.sendSCPICmd(":CONF:MEAS:PHAS:TBDE ON");
    // The search also matches "EGPRS", so both packet networks get the context built from the
    // current levels and channel.
    const std::string context = m.Sv_network_type.find("GPRS") != std::string::npos
                                    ? platform::formatC("%.1f", m.bsLevel()) + "," +
                                          doubleToString(m.msPowerLevel()) + "," + doubleToString(m.mslTchChannel) + ","
                                    : m.resultPrefix;
    const std::string measured = m.sendSCPIAsk(":MEAS:ARR:RFTX:ALL? " + channelText);
    if (valueOf(measured) == -9999) {
      // The measurement failed: the test set is cleared and reset, and the run ends.
      m.SENDRESULTEVENT("TX-ALL,,,,,FAIL");
      std::string line = "  TX-ALL";
      line.resize(61, ' ');
      results.push_back(line + "FAIL  **");
      m.ClearSysErrors(results);
      m.svReset();
      m.stopFlag = true;
      ++m.Sv_Pfc;
      // Leaves only the lambda; the band tag and the closing error check are skipped.
      return;
    }
    const std::string answer = m.sendSCPIAsk(":CALC:MAV?");
    results.push_back("TX_ALL," + context + runTime(m) + "," + answer + "," +
                      platform::formatC("%.0f", double(m.bandNumber)) + "," + platform::formatC("%.0f", double(itemMask)));
    std::vector<std::string> values;
    tokenize(answer, ",", values);
    bool failed = false;
    // Minimum for judging at all. Template Check reads position 6, so with exactly six values
    // judgeTxItems fails that item alone for want of a value.
    if (values.size() < 6) {
      logError(m, "TX ALL answer holds " + std::to_string(values.size()) + " values, 6 expected");
      reportFailedItem(m, "TX-ALL,", ",", "", "");
      failed = true;
    } else {
      failed = judgeTxItems(m, values, itemMask, {m.tchChannel(), m.msPowerLevel(), true, false});
    }
    if (failed) addBandTag(m, "0-");
    m.svCheckSystemError(results);
  });
}

void svMeasureTxAllUsf(MT610& m, int channel, int slot, int itemMask, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTxAllUsf", __FILE__, __LINE__, [&] {
    if (slot == 0) slot = 1;
    if (itemMask == 0) itemMask = 63;
    m.SENDRESULTEVENT("TX-ALL-USF; Slot " + doubleToString(slot));
    m.logMessage("Measure_TX_ALL_USF (" + doubleToString(channel) + ")");
    m.sendSCPICmd(":CONF:MEAS:PHAS:TBDE ON");
    m.sendSCPICmd("CONFigure:GPRS:MSLot:RESult " + doubleToString(slot));
    m.sendSCPIAsk(":MEASure:GPRS:ARRay:RFTX:ALL? " + platform::formatC("%.0f", double(channel)));
    const std::string answer = m.sendSCPIAsk(":CALC:MAV?");
    results.push_back(m.measurementDataLine("TX_ALL_USF,", doubleToString(slot) + "," + answer + "," +
                                                               doubleToString(m.bandNumber) + "," +
                                                               doubleToString(itemMask)));
    // Slots 2 and 4 take their power control level from the multislot level set-up.
    const double level = slot == 2 || slot == 4 ? m.tchChannel() : m.msPowerLevel();
    std::vector<std::string> values;
    tokenize(answer, ",", values);
    bool failed = false;
    // Two values are enough to go on. With three values and mask 63, both phase errors and the
    // frequency error are judged, and the other three items fail with an empty value.
    if (values.size() < 2) {
      logError(m, "TX ALL USF answer holds " + std::to_string(values.size()) + " values, 2 expected");
      reportFailedItem(m, "TX-ALL-USF,", ",", "", "");
      failed = true;
    } else {
      failed = judgeTxItems(m, values, itemMask, {m.mslTchChannel, level, false, true});
    }
    // Group "4-" keeps these failures apart from the "0-" codes of the other transmitter
    // measurements: band 1800 gives "4-4,".
    if (failed) addBandTag(m, "4-");
    m.svCheckSystemError(results);
  });
}
