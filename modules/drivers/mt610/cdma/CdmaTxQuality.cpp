// CDMA transmit waveform quality: the test set's TX measurement group measured up to three times
// per measurement, averaged, and judged item by item by the evaluator that the EV-DO measurement
// shares (one evaluator, one item table per technology).
#include <cmath>
#include <cstdlib>

#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace cdmatxq {

const double kSame = std::nan("");

// The twelve values of the group answer, in the order of the configuration command, and the
// decimals each average keeps.
constexpr const char* kGroup =
    ":CONF:CDMA:MEAS:GRO PPHA, PHAS, PEAK, RMSE, FREQ, POW, PMAG, MAG, TIME, WQUA, CARR, IQIM";
enum Position { kPpha, kPhas, kPeak, kRmse, kFreq, kPow, kPmag, kMag, kTime, kWqua, kCarr, kIqim, kPositions };
constexpr int kDecimals[kPositions] = {2, 2, 1, 1, 1, 2, 1, 1, 3, 4, 1, 1};

// The limits of one item, with the texts of its trace lines.
struct Limits {
  double lower;
  double upper;
  const char* upperTrace;
  const char* lowerTrace;
};

}  // namespace cdmatxq

namespace cdma {

const std::vector<TxqItem>& cdmaTxqItems() {
  using cdmatxq::kSame;
  static const std::vector<TxqItem> items = {
      {1, cdmatxq::kWqua, "MS Waveform Quality ", "", "WQUAlity", TxqForm::Rho, false, kSame, false},
      {2, cdmatxq::kFreq, "MS Frequency Error ", "Hz", "FREQuency", TxqForm::TwoLimits, false, kSame, false},
      {4, cdmatxq::kTime, "MS Time Error ", "us", "TIMEerr", TxqForm::TwoLimits, false, kSame, false},
      {8, cdmatxq::kCarr, "Carrier Feedthru ", "dBc", "CarrierFeedthrough", TxqForm::UpperOnly, false, 0.0, false},
      {16, cdmatxq::kIqim, "IQ Imbalance ", "dBc", "IQImbalance", TxqForm::UpperOnly, false, kSame, false},
      {32, cdmatxq::kPpha, "Peak Phase Error ", "deg", "PeakPhaseError", TxqForm::TwoLimits, true, kSame, false},
      {64, cdmatxq::kPhas, "Phase Error ", "deg", "PhaseError", TxqForm::UpperOnly, false, 90.0, true},
      {128, cdmatxq::kRmse, "RMS Error Vector Magnitude ", "%", "RmsError", TxqForm::UpperOnly, false, kSame, false},
      {256, cdmatxq::kPmag, "Peak Magnitude Error ", "%", "PeakMagnitudeError", TxqForm::UpperOnly, false, 100.0, true},
      {512, cdmatxq::kMag, "Magnitude Error ", "%", "MagnitudeError", TxqForm::UpperOnly, false, 100.0, true},
      {1024, cdmatxq::kPow, "MS Open Loop Power", "dBm", "POWer", TxqForm::TwoLimits, false, kSame, false},
  };
  return items;
}

}  // namespace cdma

namespace cdmatxq {

cdma::TxqRow rowOf(const cdma::TxqItem& item, const Limits& limits) {
  cdma::TxqRow row{
      &item, limits.lower, limits.upper, limits.upperTrace, limits.lowerTrace, kSame, kSame, "", true, false, ""};
  return row;
}

// The rows of a CDMA measurement: the limit file's pairs, the band's frequency limits, and the power
// item of the power mode.
std::vector<cdma::TxqRow> cdmaRows(MT610& m, int powerMode, const std::string& maxPowerHint, cdma::TxqItem& powerItem) {
  const std::vector<cdma::TxqItem>& items = cdma::cdmaTxqItems();
  std::vector<cdma::TxqRow> rows;
  rows.push_back(
      rowOf(items[0], {m.Li_cdma_WaveQuality_L, m.Li_cdma_WaveQuality_H, "Rho Upper Limit,,,", "Rho Lower Limit,,,"}));
  const std::string& band = m.record(cdma::kTrafficBand);
  struct FrequencyBand {
    const char* band;
    double CommonTechnology::*lower;
    double CommonTechnology::*upper;
    const char* upperTrace;
    const char* lowerTrace;
  };
  static const FrequencyBand kFrequency[] = {
      {"US800", &CommonTechnology::Li_cdma_Freq_US800_L, &CommonTechnology::Li_cdma_Freq_US800_H,
       "US800 Frequency Error Upper Limit,,,", "US800 Frequency Error Lower Limit,,,"},
      {"USPC", &CommonTechnology::Li_cdma_Freq_USPCS_L, &CommonTechnology::Li_cdma_Freq_USPCS_H,
       "PCS Frequency Error Upper Limit,,,", "PCS Frequency Error Lower Limit,,,"},
      {"KPCS", &CommonTechnology::Li_cdma_Freq_KPCS_L, &CommonTechnology::Li_cdma_Freq_KPCS_H,
       "KPCS Frequency Error Upper Limit,,,", "KPCS Frequency Error Lower Limit,,,"},
      {"NMT450", &CommonTechnology::Li_cdma_Freq_NMT450_L, &CommonTechnology::Li_cdma_Freq_NMT450_H,
       "NMT450 Frequency Error Upper Limit,,,", "NMT450 Frequency Error Lower Limit,,,"},
      {"AWS", &CommonTechnology::Li_cdma_Freq_AWS_L, &CommonTechnology::Li_cdma_Freq_AWS_H,
       "AWS Frequency Error Upper Limit,,,", "AWS Frequency Error Lower Limit,,,"},
      {"IMT2000", &CommonTechnology::Li_cdma_Freq_IMT2000_L, &CommonTechnology::Li_cdma_Freq_IMT2000_H,
       "IMT2000 Frequency Error Upper Limit,,,", "IMT2000 Frequency Error Lower Limit,,,"},
  };
  Limits frequency{-300.0, 300.0, "", "ELSE Frequency Error Lower Limit,,"};
  for (const FrequencyBand& f : kFrequency)
    if (band == f.band && m.knowsCdmaBand(f.band)) frequency = {m.*(f.lower), m.*(f.upper), f.upperTrace, f.lowerTrace};
  cdma::TxqRow frequencyRow = rowOf(items[1], frequency);
  frequencyRow.failCode = m.cdmaBandFailureCode("1-", band);
  frequencyRow.marksCall = false;
  rows.push_back(frequencyRow);
  rows.push_back(rowOf(items[2], {m.Li_cdma_TimeError_L, m.Li_cdma_TimeError_H, "Time Error Upper Limit,,,",
                                  "Time Error Lower Limit,,,"}));
  rows.push_back(rowOf(items[3], {m.Li_cdma_CarrierFeedThrough_L, m.Li_cdma_CarrierFeedThrough_H,
                                  "Carrier Feedthrough Upper Limit,,,", "Carrier Feedthrough Lower Limit,,,"}));
  rows.push_back(rowOf(items[4], {m.Li_cdma_IQimbalance_L, m.Li_cdma_IQimbalance_H, "I/Q Imbalance Upper Limit,,,",
                                  "I/Q Imbalance Lower Limit,,,"}));
  rows.push_back(rowOf(items[5], {m.Li_cdma_PhasePeak_L, m.Li_cdma_PhasePeak_H, "Peak Phase Error Upper Limit,,,",
                                  "Peak Phase Error Lower Limit,,,"}));
  rows.push_back(rowOf(items[6], {m.Li_cdma_PhaseRMS_L, m.Li_cdma_PhaseRMS_H, "RMS Phase Error Upper Limit,,,",
                                  "RMS Phase Error Lower Limit,,,"}));
  rows.push_back(rowOf(items[7], {m.Li_cdma_EVM_RMS_L, m.Li_cdma_EVM_RMS_H, "RMS Error Vector Magnitude Upper Limit,,,",
                                  "RMS Error Vector Magnitude Lower Limit,,,"}));
  rows.push_back(
      rowOf(items[8], {m.Li_cdma_MErrPeak_L, m.Li_cdma_MErrPeak_H, "Peak Magnitude Error Magnitude Upper Limit,,,",
                       "Peak Magnitude Error Magnitude Lower Limit,,,"}));
  rows.push_back(
      rowOf(items[9], {m.Li_cdma_MErrRMS_L, m.Li_cdma_MErrRMS_H, "RMS Magnitude Error Magnitude Upper Limit,,,",
                       "RMS Magnitude Error Magnitude Lower Limit,,,"}));
  powerItem = items[10];
  cdma::TxqRow power = rowOf(powerItem, {0, 0, "", ""});
  power.lineFirst = true;
  if (powerMode == 1) {
    powerItem.lineItem = "MS Max Power";
    powerItem.bufferItem = "MAXIMUM";
    m.evCdmaGetMaxPowerLimits(power.upper, power.lower);
    if (maxPowerHint == "1" && m.rows().txqMaxPowerBox)
      power.failBox = getSpecialUserEntry("InformationBoxes", "Fail CDMA Max Power",
                                          "Max Power failed * Check the position of the phone on the coupler * and "
                                          "check the battery level. **");
  } else if (powerMode == 2) {
    powerItem.lineItem = "MS Min Power";
    powerItem.bufferItem = "MINIMUM";
    power.lower = m.Li_cdma_MinPow_L;
    power.upper = m.Li_cdma_MinPow_H;
    power.upperTrace = "Minimum Power Upper Limit,,,";
    power.lowerTrace = "Minimum Power Lower Limit,,,";
  } else {
    const double level = stringToDouble(m.record(cdma::kBaseLevel), 0);
    const double k = band == "US800" || band == "NMT450" ? 73 : 76;
    power.upper = m.Li_cdma_OpenLoopEst_H - (level + k);
    power.lower = m.vzwLimits == 1 ? -k - level - (k == 73 ? 10.5 : 11.0) : m.Li_cdma_OpenLoopEst_L - (level + k);
    power.upperTrace = "Open Loop Est Upper Adjust,,,";
    power.lowerTrace = "Open Loop Est Lower Adjust,,,";
    power.upperTraceValue = m.Li_cdma_OpenLoopEst_H;
    power.lowerTraceValue = m.Li_cdma_OpenLoopEst_L;
  }
  rows.push_back(power);
  return rows;
}

}  // namespace cdmatxq

void MT610::evCdmaMeasVectorErrorEmbedded(std::string count, std::string itemMask, int powerMode,
                                          std::string maxPowerHint, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaMeasVectorErrorEmbedded", [&] {
    const bool trace = debugTrace() == 1;
    if (trace) SENDRESULTEVENT("CDMA Vector Error Embedded");
    const std::optional<int> checkedMask = wholeNumberOf(itemMask);
    if (!checkedMask) {
      cdma::rejectCdmaParameter(*this, "strItemMask", itemMask, "ILLEGAL ITEM MASK", ",,FAIL", "ILLEGAL ITEM MASK",
                                results);
      return;
    }
    const int mask = *checkedMask;
    const bool powerOnly = itemMask == "1024";
    if (mask != 1024) {
      evCdmaResultsBufferAdd("BASIC_RF", blankText, "", "", "", results);
      SENDRESULTEVENT("TX Quality Tests");
    }
    if (count.empty()) count = "1";
    const double n = stringToDouble(count, 0);
    if (!wholeNumber<int>(n)) {
      cdma::rejectCdmaParameter(*this, "strCount", count, "ILLEGAL COUNT", ",,FAIL", "ILLEGAL COUNT", results);
      return;
    }
    std::vector<double> sums(cdmatxq::kPositions, 0.0);
    if (!powerOnly) sendSCPICmd(cdmatxq::kGroup);

    auto dropped = [&](const char* logLine) {
      evCdmaResultsBufferAdd("DROPPED", starText, "TX Quality Tests", "", "", results);
      SENDRESULTEVENT("Dropped Call during TX Quality Tests,,,,,FAIL");
      logMessage(logLine);
      ++Sv_Pfc;
    };

    // False when the call is gone: the routine then ends without any further line.
    auto callUp = [&] {
      const int state = evCdmaGetSignCondition(1, "Vector Error", results);
      return !stopFlag && (state & 1) != 0;
    };
    bool complete = n >= 1;
    for (int i = 1; i <= static_cast<int>(n) && complete; ++i) {
      vs values;
      for (int attempt = 1; attempt <= 3; ++attempt) {
        if (rows().txqDroppedConditionLog != nullptr && ferTxqEmbedded() == 1 &&
            sendSCPIAsk(":STAT:OPER:MEAS:COND?") == "0") {
          dropped(rows().txqDroppedConditionLog);
          stopFlag = true;
          return;
        }
        if (!callUp()) return;
        sendSCPICmd(powerOnly ? ":MEAS:CDMA:ARR:RFTX:POW 1" : ":MEAS:CDMA:ARR:RFTX:GRO 1");
        if (trace) SENDRESULTEVENT("WAVEFORM_QUAL_TIMEOUT,,,20");
        runhooks::pauseMs(400);
        if (stopFlag) {
          dropped("Dropped Call during TX Quality Tests StopTest");
          return;
        }
        if (trace) SENDRESULTEVENT("WAVEFORM_QUAL_TIMEOUT Finished");
        if (!callUp()) return;
        std::string answer;
        if (powerOnly) {
          const std::string power = sendSCPIAsk(rows().txqPowerFetch);
          for (int k = 0; k < cdmatxq::kPositions; ++k) answer += (k ? "," : "") + power;
        } else {
          answer = sendSCPIAsk(":FETCH:CDMA:RFTX:GRO?");
        }
        tokenize(answer, ",", values);
        bool accepted = false;
        if (values.size() == cdmatxq::kPositions) {
          if (trace) SENDRESULTEVENT("Verr Results OK,,," + std::to_string(attempt));
          accepted = true;
          if (powerMode == 1 && rows().txqMaxPowerReadingCheck) {
            double upper = 0, lower = 0;
            evCdmaGetMaxPowerLimits(upper, lower);
            const double power = stringToDouble(values[cdmatxq::kPow], 0);
            accepted = power >= lower && power <= upper;
          }
        }
        if (accepted) break;
        if (trace) SENDRESULTEVENT("Verr Results NULL,,," + std::to_string(attempt));
      }
      // Still short of twelve values after the third attempt: nothing to average.
      if (values.size() != cdmatxq::kPositions) {
        complete = false;
        break;
      }
      for (int k = 0; k < cdmatxq::kPositions; ++k) sums[k] += numberOrNaN(values[k]);
    }

    bool callFailed = false;
    std::vector<double> averages(cdmatxq::kPositions, 0.0);
    if (!complete) {
      SENDRESULTEVENT("TX Quality Tests,,,,,FAIL");
      ++Sv_Pfc;
    } else {
      for (int k = 0; k < cdmatxq::kPositions; ++k)
        averages[k] = n == 1.0 ? sums[k] : cdma::cutAverage(sums[k] / n, cdmatxq::kDecimals[k]);
      cdma::TxqItem powerItem{};
      const std::vector<cdma::TxqRow> rows = cdmatxq::cdmaRows(*this, powerMode, maxPowerHint, powerItem);
      callFailed = cdma::judgeTxQuality(*this, rows, mask, averages, results);
    }

    if (ferTxqEmbedded() == 1 && ferNotDone() == 0) {
      const std::string condition = sendSCPIAsk(":STAT:OPER:MEAS:COND?");
      if (trace) SENDRESULTEVENT("...MEAS:COND in VERR,,," + condition);
      const bool done = (std::atoi(condition.c_str()) & 2) != 0;
      ferNotDone() = done ? 0 : 1;
      if (trace) SENDRESULTEVENT(done ? "...FER Done" : "...FER not Done");
    }
    if (callFailed) addFailureCode(cdmaBandFailureCode("0-", record(cdma::kTrafficBand)));
    if (trace) {
      SENDRESULTEVENT("Verr_FER_Done,,," + std::to_string(ferNotDone()));
      SENDRESULTEVENT("Finished CDMA Vector Error Embedded");
    }
    // A test set stuck in its low-rho state is restarted by a forced system error.
    if (rows().txqLowRhoRecovery && complete && averages[cdmatxq::kPpha] == 45.0 && averages[cdmatxq::kPeak] == 200.0 &&
        averages[cdmatxq::kWqua] < 0.2) {
      logMessage("PPHA = 45, PEAK = 200, rho < 0.2 (Recurring CDMA Low rho condition)");
      logMessage("Reboot the " + std::string(profile().instrumentName) +
                 " by Forcing a System Error with the following command");
      sendSCPICmd("SOUR:CDMA:DEB:FORC:LCR");
    }
    svCheckSystemError(results);
  });
}
