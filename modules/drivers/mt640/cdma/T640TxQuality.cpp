// The T640's transmitter-quality items: the twelve fields of a vector-error reading with their
// queries, the texts of the fields not measured and the decimals of their averages, and the rows
// the shared evaluator judges, with the T640's band names and failure codes; and the measurement
// itself, which settles each selected item, repeats, averages and has the rows judged.
#include <cmath>
#include <limits>
#include <optional>

#include "CdmaCommon.h"
#include "CdmaTxQuality.h"
#include "DriverUtils.h"
#include "RunHooks.h"
#include "T640Routines.h"

namespace t640 {

namespace {

const double kSame = std::nan("");

}  // namespace

const std::vector<TxqField>& txqFields() {
  static const std::vector<TxqField> fields = {
      {32, "READ:VERR:PHAS:PEAK?", "90", 2},
      {64, "READ:VERR:PHAS:RMS?", "90", 2},
      {0, "", "100", 1},
      {128, "READ:VERR:RMS?", "100", 1},
      {2, "MEAS:FREQ:ERR:RF?", "1000", 1},
      {1024, "MEAS:POW:TRAN?", "-99", 2},
      {256, "READ:VERR:MAGN:PEAK?", "100", 1},
      {512, "READ:VERR:MAGN:RMS?", "100", 1},
      {4, "MEAS:TIME:ERR?", "100", 3},
      {1, "MEAS:WQU?", "0.1", 4},
      {8, "READ:VERR:OOFF?", "100", 1},
      {16, "READ:VERR:IQIM?", "100", 1},
  };
  return fields;
}

const std::vector<cdma::TxqItem>& txqItems() {
  using cdma::TxqForm;
  static const std::vector<cdma::TxqItem> items = {
      {1, kWquaField, "MS Waveform Quality ", "", "WQUAlity", TxqForm::Rho, false, kSame, false},
      {2, kFreqField, "MS Frequency Error ", "Hz", "FREQuency", TxqForm::TwoLimits, false, kSame, false},
      {4, kTimeField, "MS Time Error ", "us", "TIMEerr", TxqForm::TwoLimits, false, kSame, false},
      {8, kCarrField, "Carrier Feedthru ", "dBc", "CarrierFeedthrough", TxqForm::UpperOnly, false, 0.0, false},
      {16, kIqimField, "IQ Imbalance ", "dBc", "IQImbalance", TxqForm::UpperOnly, false, kSame, false},
      {32, kPphaField, "Peak Phase Error ", "deg", "PeakPhaseError", TxqForm::TwoLimits, true, kSame, false},
      {64, kPhasField, "Phase Error ", "deg", "PhaseError", TxqForm::UpperOnly, false, 90.0, true},
      {128, kRmseField, "RMS Error Vector Magnitude ", "%", "RmsError", TxqForm::UpperOnly, false, kSame, false},
      {256, kPmagField, "Peak Magnitude Error ", "%", "PeakMagnitudeError", TxqForm::UpperOnly, false, 100.0, true},
      {512, kMagField, "Magnitude Error ", "%", "MagnitudeError", TxqForm::UpperOnly, false, 100.0, true},
      {1024, kPowField, "MS Open Loop Power", "dBm", "POWer", TxqForm::TwoLimits, false, kSame, false},
      {1024, kPowField, "MS Max Power", "dBm", "MAXIMUM", TxqForm::TwoLimits, false, kSame, false},
      {1024, kPowField, "MS Min Power", "dBm", "MINIMUM", TxqForm::TwoLimits, false, kSame, false},
  };
  return items;
}

std::string txqBandCode(const std::string& prefix, const std::string& band) {
  if (band == "CELL") return prefix + "16,";
  if (band == "PCS") return prefix + "17,";
  if (band == "NMT450") return prefix + "18,";
  if (band == "KOR") return prefix + "19,";
  return "";
}

std::vector<cdma::TxqRow> txqRows(DriverCore& m, int powerMode, double maxUpper, double maxLower,
                                  double peakPhaseMinimum) {
  const std::vector<cdma::TxqItem>& items = txqItems();
  auto row = [&](size_t item, double lower, double upper, const char* upperTrace, const char* lowerTrace) {
    return cdma::TxqRow{&items[item], lower, upper, upperTrace, lowerTrace, kSame, kSame, "", true, false, ""};
  };
  std::vector<cdma::TxqRow> rows;
  rows.push_back(row(0, m.Li_cdma_WaveQuality_L, m.Li_cdma_WaveQuality_H, "Rho Upper Limit,,,", "Rho Lower Limit,,,"));

  const std::string& band = cdma::record(m, cdma::kTrafficBand);
  cdma::TxqRow frequency = row(1, -300.0, 300.0, "", "ELSE Frequency Error Lower Limit,,");
  if (band == "CELL")
    frequency = row(1, m.Li_cdma_Freq_US800_L, m.Li_cdma_Freq_US800_H, "US800 Frequency Error Upper Limit,,,",
                    "US800 Frequency Error Lower Limit,,,");
  else if (band == "PCS")
    frequency = row(1, m.Li_cdma_Freq_USPCS_L, m.Li_cdma_Freq_USPCS_H, "PCS Frequency Error Upper Limit,,,",
                    "PCS Frequency Error Lower Limit,,,");
  else if (band == "KOR")
    frequency = row(1, m.Li_cdma_Freq_KPCS_L, m.Li_cdma_Freq_KPCS_H, "KPCS Frequency Error Upper Limit,,,",
                    "KPCS Frequency Error Lower Limit,,,");
  else if (band == "NMT450")
    frequency = row(1, m.Li_cdma_Freq_NMT450_L, m.Li_cdma_Freq_NMT450_H, "NMT450 Frequency Error Upper Limit,,,",
                    "NMT450 Frequency Error Lower Limit,,,");
  // A failed frequency error adds its own code at once and leaves the band code of the call alone.
  frequency.failCode = txqBandCode("1-", band);
  frequency.marksCall = false;
  rows.push_back(frequency);

  rows.push_back(
      row(2, m.Li_cdma_TimeError_L, m.Li_cdma_TimeError_H, "Time Error Upper Limit,,,", "Time Error Lower Limit,,,"));
  rows.push_back(row(3, m.Li_cdma_CarrierFeedThrough_L, m.Li_cdma_CarrierFeedThrough_H,
                     "Carrier Feedthrough Upper Limit,,,", "Carrier Feedthrough Lower Limit,,,"));
  rows.push_back(row(4, m.Li_cdma_IQimbalance_L, m.Li_cdma_IQimbalance_H, "I/Q Imbalance Upper Limit,,,",
                     "I/Q Imbalance Lower Limit,,,"));
  // The peak phase error is judged on the smallest single reading and reported with the average.
  cdma::TxqRow peakPhase = row(5, m.Li_cdma_PhasePeak_L, m.Li_cdma_PhasePeak_H, "Peak Phase Error Upper Limit,,,",
                               "Peak Phase Error Lower Limit,,,");
  peakPhase.judgedValue = peakPhaseMinimum;
  rows.push_back(peakPhase);
  rows.push_back(row(6, m.Li_cdma_PhaseRMS_L, m.Li_cdma_PhaseRMS_H, "RMS Phase Error Upper Limit,,,",
                     "RMS Phase Error Lower Limit,,,"));
  rows.push_back(row(7, m.Li_cdma_EVM_RMS_L, m.Li_cdma_EVM_RMS_H, "RMS Error Vector Magnitude Upper Limit,,,",
                     "RMS Error Vector Magnitude Lower Limit,,,"));
  rows.push_back(row(8, m.Li_cdma_MErrPeak_L, m.Li_cdma_MErrPeak_H, "Peak Magnitude Error Magnitude Upper Limit,,,",
                     "Peak Magnitude Error Magnitude Lower Limit,,,"));
  rows.push_back(row(9, m.Li_cdma_MErrRMS_L, m.Li_cdma_MErrRMS_H, "RMS Magnitude Error Magnitude Upper Limit,,,",
                     "RMS Magnitude Error Magnitude Lower Limit,,,"));

  cdma::TxqRow power = row(10, 0, 0, "", "");
  if (powerMode == 1) {
    power = row(11, maxLower, maxUpper, "", "");
  } else if (powerMode == 2) {
    power =
        row(12, m.Li_cdma_MinPow_L, m.Li_cdma_MinPow_H, "Minimum Power Upper Limit,,,", "Minimum Power Lower Limit,,,");
  } else {
    const double level = stringToDouble(cdma::record(m, cdma::kBaseLevel), 0);
    const bool cellular = band == "CELL" || band == "NMT450";
    const double offset = cellular ? 73 : 76;
    const double reduction = cellular ? 10.5 : 11.0;
    power = row(10, 0, m.Li_cdma_OpenLoopEst_H - (level + offset), "Open Loop Est Upper Adjust,,,",
                "Open Loop Est Lower Adjust,,,");
    power.lower = m.vzwLimits == 1 ? -offset - level - reduction : m.Li_cdma_OpenLoopEst_L - (level + offset);
    power.upperTraceValue = m.Li_cdma_OpenLoopEst_H;
    power.lowerTraceValue = m.Li_cdma_OpenLoopEst_L;
  }
  power.lineFirst = true;
  rows.push_back(power);
  return rows;
}

std::vector<double> txqAverages(const std::vector<double>& sums, double repetitions) {
  const std::vector<TxqField>& fields = txqFields();
  std::vector<double> averages(sums);
  if (repetitions == 1.0) return averages;
  for (size_t k = 0; k < averages.size() && k < fields.size(); ++k)
    averages[k] = cdma::cutAverage(sums[k] / repetitions, fields[k].decimals);
  return averages;
}

}  // namespace t640

namespace {

// The vector-error items are measured by this query; it is asked before they are read and between
// the tries of a reading that has not settled.
constexpr const char* kVerrMeasure = "MEAS:VERR:RMS?";
constexpr int kVerrBits = 8 | 16 | 32 | 64 | 128 | 256 | 512;
constexpr int kPowerBit = 1024;
constexpr int kSettleTries = 4;
constexpr int kAttempts = 3;
constexpr double kOpen = std::numeric_limits<double>::infinity();

// One reading of a repetition: the item bit that selects it (for the vector-error measurement any
// of its items), the field it fills, its query, the window its reading settles in, and whether a
// try that has not settled measures anew before the next.
struct TxqStep {
  int bits;
  bool anyBit;
  size_t field;
  const char* query;
  double lower, upper;
  bool remeasure;
};

}  // namespace

void MT640::evCdmaMeasVectorErrorEmbedded(std::string repetitions, std::string selection, int powerMode,
                                          std::string level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaMeasVectorErrorEmbedded", [&] {
    // The averages divide by the repetitions: fewer than one is a parameter error, as is a mask
    // that is no whole number.
    const std::optional<int> count = t640::measurementCount(*this, repetitions, "evCdmaMeasVectorErrorEmbedded");
    if (!count) return;
    const std::optional<int> selected = wholeNumberOf(selection);
    if (!selected) return PrintParameterErrorMessage("evCdmaMeasVectorErrorEmbedded", 1);
    const int n = *count, mask = *selected;
    const bool trace = cdma::debugTrace(*this) == 1;
    const std::string entryLevel = cdma::record(*this, cdma::kBaseLevel);
    const bool setsLevel = level.find("SAME") == std::string::npos;
    if (trace) SENDRESULTEVENT("CDMA Vector Error Embedded");
    if (mask != kPowerBit) {
      evCdmaResultsBufferAdd("BASIC_RF", blankText, "", "", "", results);
      SENDRESULTEVENT("TX Quality Tests");
    }

    const std::vector<t640::TxqField>& fields = t640::txqFields();
    auto read = [&](size_t field, double lower, double upper, bool remeasure) {
      return TxqStep{fields[field].bit, false, field, fields[field].query, lower, upper, remeasure};
    };
    const TxqStep steps[] = {
        read(t640::kWquaField, Li_cdma_WaveQuality_L, kOpen, false),
        read(t640::kFreqField, -150.0, 150.0, false),
        read(t640::kTimeField, Li_cdma_TimeError_L, Li_cdma_TimeError_H, false),
        {kVerrBits, true, t640::kRmseField, kVerrMeasure, -kOpen, Li_cdma_EVM_RMS_H, false},
        read(t640::kCarrField, -kOpen, Li_cdma_CarrierFeedThrough_H, true),
        read(t640::kIqimField, -kOpen, Li_cdma_IQimbalance_H, true),
        read(t640::kPphaField, Li_cdma_PhasePeak_L, Li_cdma_PhasePeak_H, true),
        read(t640::kPhasField, -kOpen, Li_cdma_PhaseRMS_H, true),
        read(t640::kRmseField, -kOpen, Li_cdma_EVM_RMS_H, true),
        read(t640::kPmagField, -kOpen, Li_cdma_MErrPeak_H, true),
        read(t640::kMagField, -kOpen, Li_cdma_MErrRMS_H, true),
    };
    auto isSelected = [&](int bit) { return (mask & bit) == bit; };
    // A Stop ends the measurement as a dropped call does: at once, with nothing judged and nothing
    // more sent.
    auto callUp = [&] {
      return !runhooks::stepStopped() && evCdmaGetSignCondition(1, "Vector Error", results) == t640::kCdmaCall;
    };
    auto setLevel = [&](const std::string& text) {
      CheckSetCDMALevel(text, results);
      runhooks::pauseMs(250);
    };

    // The texts of the twelve fields: a field not measured keeps its start text.
    std::vector<std::string> texts;
    for (const t640::TxqField& f : fields) texts.push_back(f.startText);
    // One reading of every selected item, each settled within its tries; false once the call is gone.
    auto measureItems = [&] {
      for (const TxqStep& step : steps) {
        if (step.anyBit ? (mask & step.bits) == 0 : !isSelected(step.bits)) continue;
        if (!callUp()) return false;
        for (int t = 1; t <= kSettleTries; ++t) {
          texts[step.field] = sendSCPIAsk(step.query);
          const double value = numberOrNaN(texts[step.field]);
          if (value >= step.lower && value <= step.upper) break;
          if (runhooks::stepStopped()) return false;
          if (step.remeasure && t < kSettleTries) sendSCPIAsk(kVerrMeasure);
        }
      }
      if (!isSelected(kPowerBit)) return true;
      if (!callUp()) return false;
      if (setsLevel) setLevel(level);
      if (!callUp()) return false;
      // The maximum power is read again while it is below its lower limit.
      double upper = 0.0, lower = 0.0;
      if (powerMode == 1) evCdmaGetMaxPowerLimits(upper, lower);
      for (int t = 1; t <= (powerMode == 1 ? kSettleTries : 1); ++t) {
        texts[t640::kPowField] = sendSCPIAsk(fields[t640::kPowField].query);
        if (numberOrNaN(texts[t640::kPowField]) >= lower) break;
        if (runhooks::stepStopped()) return false;
      }
      // A level that was never set is not set back.
      if (setsLevel && !entryLevel.empty()) setLevel(entryLevel);
      return true;
    };

    std::vector<double> sums(fields.size(), 0.0);
    double peakPhaseMinimum = 9999.0;
    bool complete = true;
    for (int i = 1; i <= n && complete; ++i) {
      std::vector<std::string> values;
      for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (!callUp() || !measureItems() || !callUp()) return;
        std::string joined;
        for (size_t k = 0; k < texts.size(); ++k) joined += (k != 0 ? "," : "") + texts[k];
        tokenize(joined, ",", values);
        const bool whole = values.size() == fields.size();
        if (trace)
          SENDRESULTEVENT(std::string(whole ? "Verr Results OK,,," : "Verr Results NULL,,,") + std::to_string(attempt));
        if (whole) break;
      }
      // Still short of a field after the last attempt (an answer that never came): the items have
      // no value to judge, and the measurement fails.
      if (values.size() < fields.size()) {
        complete = false;
        break;
      }
      for (size_t k = 0; k < fields.size(); ++k) {
        const double value = numberOrNaN(values[k]);
        sums[k] += value;
        // An unreadable reading leaves the smallest one unreadable too.
        if (k == t640::kPphaField && (std::isnan(value) || value < peakPhaseMinimum)) peakPhaseMinimum = value;
      }
    }

    bool callFailed = false;
    if (!complete) {
      SENDRESULTEVENT("TX Quality Tests,,,,,FAIL");
      ++Sv_Pfc;
      callFailed = true;
    } else {
      const std::vector<double> averages = t640::txqAverages(sums, n);
      std::vector<cdma::TxqRow> rows = t640::txqRows(*this, powerMode, 0.0, 0.0, peakPhaseMinimum);
      rows.pop_back();  // the power item is judged at its own level, after the others
      callFailed = cdma::judgeTxQuality(*this, rows, mask, averages, results);
      if (isSelected(kPowerBit)) {
        if (setsLevel) setLevel(level);
        double upper = 0.0, lower = 0.0;
        if (powerMode == 1) evCdmaGetMaxPowerLimits(upper, lower);
        const std::vector<cdma::TxqRow> power = {
            t640::txqRows(*this, powerMode, upper, lower, peakPhaseMinimum).back()};
        callFailed = cdma::judgeTxQuality(*this, power, mask, averages, results) || callFailed;
      }
    }
    if (callFailed) addFailureCode(t640::txqBandCode("0-", cdma::record(*this, cdma::kTrafficBand)));
    if (trace) {
      SENDRESULTEVENT("Verr_FER_Done,,," + std::to_string(ferStatus()));
      SENDRESULTEVENT("Finished CDMA Vector Error Embedded");
    }
    svCheckSystemError(results);
  });
}

void MT640::evCdmaMeasVectorError(std::string repetitions, std::string selection, vs, vs results) {
  evCdmaMeasVectorErrorEmbedded(repetitions, selection, 0, "SAME", results);
}

void T640Routine<T640Op::CDMA_cdmaTxw>::run(MT640& m, const char*, std::vector<std::string> params, std::string name,
                                            std::vector<std::string>& results) {
  if (params.empty() || params.size() > 3) return m.PrintParameterErrorMessage(name, 1);
  if (!t640::measurementCount(m, params[0], name)) return;
  m.evCdmaMeasVectorErrorEmbedded(params[0], params.size() == 1 ? std::string("2047") : params[1], 0, "SAME", results);
}
