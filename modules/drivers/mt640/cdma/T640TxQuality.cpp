// The T640's transmitter-quality items: the twelve fields of a vector-error reading with their
// queries, the texts of the fields not measured and the decimals of their averages, and the rows
// the shared evaluator judges, with the T640's band names and failure codes.
#include <cmath>

#include "CdmaCommon.h"
#include "CdmaTxQuality.h"
#include "DriverUtils.h"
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
