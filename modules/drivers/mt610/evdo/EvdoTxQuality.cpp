// EV-DO transmit waveform quality: the phone brought to the requested power, the test set's TX
// group measured as one array and averaged, a bad-looking measurement repeated (six passes at
// most), and the averages judged by the CDMA evaluator with the EV-DO item table.
#include <cmath>

#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

namespace evdotxq {

// NaN compares unequal to everything, itself included, so code that looks for this marker has to
// use std::isnan; a test with == would never match.
const double kSame = std::nan("");
// One number sizes the sums, the averages and the replacement list, and it is also the stride that
// splits a group answer into samples. It has to equal the count of names after RFTX in kGroup and
// the number of items in evdoTxqItems.
constexpr int kPositions = 11;
// The order of these names fixes the positions used below: Rho is 0, the time error 2, the power
// 10. The second number of each item in evdoTxqItems follows the same order, so a name moved here
// has to move there and in kReplacement as well.
constexpr const char* kGroup = ":CONF:EVDO:MEAS:GRO:RFTX WQUA,FREQ,TIME,CARR,IQIM,PPHA,PHAS,RMSE,PMAG,MAG,POW";
// The answer that stands for a measurement the test set could not make, per measurement.
constexpr double kReplacement[kPositions] = {0, 9999, 9, 99, 99, 90, 90, 100, 100, 100, -99};

// The row keeps the address of the item, not a copy, so the item has to outlive the row. Both
// trace values start as kSame; of the rows built here, the open loop power row is the one that
// replaces them.
cdma::TxqRow rowOf(const cdma::TxqItem& item, double lower, double upper, const char* upperTrace,
                   const char* lowerTrace) {
  return cdma::TxqRow{&item, lower, upper, upperTrace, lowerTrace, kSame, kSame, "", true, false, ""};
}

}  // namespace evdotxq

namespace evdo {

const std::vector<cdma::TxqItem>& evdoTxqItems() {
  using cdma::TxqForm;
  using evdotxq::kSame;
  // The first number of an item is its bit in the print mask, 1 shifted left by the position next
  // to it: position 7 gives 128. The vector is built once and the rows point into it, so it must
  // not be changed afterwards.
  static const std::vector<cdma::TxqItem> items = {
      {1, 0, "MS Waveform Qual. ", "", "EVDO_WQUAlity", TxqForm::Rho, false, kSame, false},
      {2, 1, "MS Freq Error ", "Hz", "EVDO_FREQuency", TxqForm::TwoLimits, false, kSame, false},
      {4, 2, "MS Time Error ", "us", "EVDO_TIMEerr", TxqForm::TwoLimits, false, kSame, false},
      {8, 3, "Carrier Feedthru ", "dBc", "EVDO_CarrierFeedthrough", TxqForm::UpperOnly, false, 0.0, false},
      {16, 4, "IQ Imbalance ", "dBc", "EVDO_IQImbalance", TxqForm::UpperOnly, false, kSame, false},
      {32, 5, "Peak Phase Error ", "deg", "EVDO_PeakPhaseError", TxqForm::TwoLimits, true, kSame, false},
      {64, 6, "Phase Error", "deg", "EVDO_PhaseError", TxqForm::UpperOnly, false, 90.0, true},
      {128, 7, "RMS Error", "%", "EVDO_RmsError", TxqForm::UpperOnly, false, kSame, false},
      {256, 8, "Peak Mag. Error", "%", "EVDO_PeakMagnitudeError", TxqForm::TwoLimits, true, kSame, false},
      {512, 9, "Magnitude Error", "%", "EVDO_MagnitudeError", TxqForm::UpperOnly, false, 100.0, true},
      {1024, 10, "MS Open Loop Power", "dBm", "EVDO_POWer", TxqForm::TwoLimits, false, kSame, false},
  };
  return items;
}

}  // namespace evdo

namespace evdotxq {

// The rows of a measurement: the limit file's EV-DO pairs, the hand-off band's frequency limits and
// the power item of the power type (powerItem receives its names).
std::vector<cdma::TxqRow> rows(MT610& m, const std::string& powerType, const std::string& maxPowerHint,
                               cdma::TxqItem& powerItem) {
  const std::vector<cdma::TxqItem>& items = evdo::evdoTxqItems();
  const std::string& band = m.record(evdo::kHandoffBand);
  std::vector<cdma::TxqRow> out;
  out.push_back(rowOf(items[0], m.Li_evdo_WaveQuality_L, m.Li_evdo_WaveQuality_H, "EVDO Rho Upper Limit,,",
                      "EVDO Rho Lower Limit,"));
  // The limits are held as pointers to members, so one static table serves any MT610 object, and
  // m.*(f.lower) reads the limit that is current at the time of the call.
  struct FrequencyBand {
    const char* band;
    double CommonTechnology::*lower;
    double CommonTechnology::*upper;
    const char* upperTrace;
    const char* lowerTrace;
  };
  static const FrequencyBand kFrequency[] = {
      {"US800", &CommonTechnology::Li_evdo_Freq_US800_L, &CommonTechnology::Li_evdo_Freq_US800_H,
       "US800 Frequency Error Upper Limit,,", "US800 Frequency Error Lower Limit,"},
      {"USPC", &CommonTechnology::Li_evdo_Freq_USPCS_L, &CommonTechnology::Li_evdo_Freq_USPCS_H,
       "PCS Frequency Error Upper Limit,,", "PCS Frequency Error Lower Limit,"},
      {"KPCS", &CommonTechnology::Li_evdo_Freq_KPCS_L, &CommonTechnology::Li_evdo_Freq_KPCS_H,
       "KPCS Frequency Error Upper Limit,,", "KPCS Frequency Error Lower Limit,"},
      {"NMT450", &CommonTechnology::Li_evdo_Freq_NMT450_L, &CommonTechnology::Li_evdo_Freq_NMT450_H,
       "NMT450 Frequency Error Upper Limit,,", "NMT450 Frequency Error Lower Limit,"},
      {"AWS", &CommonTechnology::Li_evdo_Freq_AWS_L, &CommonTechnology::Li_evdo_Freq_AWS_H,
       "AWS Frequency Error Upper Limit,,", "AWS Frequency Error Lower Limit,"},
      {"IMT2000", &CommonTechnology::Li_evdo_Freq_IMT2000_L, &CommonTechnology::Li_evdo_Freq_IMT2000_H,
       "IMT2000 Frequency Error Upper Limit,,", "IMT2000 Frequency Error Lower Limit,"},
  };
  // A band that matches no entry, or that m does not know, keeps this range of -300 to 300 Hz with
  // empty trace texts.
  cdma::TxqRow frequency = rowOf(items[1], -300.0, 300.0, "", "");
  // The band names in the table all differ, so at most one entry replaces the default and the loop
  // needs no break.
  for (const FrequencyBand& f : kFrequency)
    if (band == f.band && m.knowsCdmaBand(f.band))
      frequency = rowOf(items[1], m.*(f.lower), m.*(f.upper), f.upperTrace, f.lowerTrace);
  out.push_back(frequency);
  out.push_back(rowOf(items[2], m.Li_evdo_TimeError_L, m.Li_evdo_TimeError_H, "Time Error Upper Limit,,",
                      "Time Error Lower Limit,"));
  out.push_back(rowOf(items[3], m.Li_evdo_CarrierFeedThrough_L, m.Li_evdo_CarrierFeedThrough_H,
                      "Carrier Feedthrough Upper Limit,,", "Carrier Feedthrough Lower Limit,"));
  out.push_back(rowOf(items[4], m.Li_evdo_IQimbalance_L, m.Li_evdo_IQimbalance_H, "I/Q Imbalance Upper Limit,,",
                      "I/Q Imbalance Lower Limit,"));
  out.push_back(rowOf(items[5], m.Li_evdo_PhasePeak_L, m.Li_evdo_PhasePeak_H, "Peak Phase Error Upper Limit,,",
                      "Peak Phase Error Lower Limit,"));
  out.push_back(rowOf(items[6], m.Li_evdo_PhaseRMS_L, m.Li_evdo_PhaseRMS_H, "RMS Phase Error Upper Limit,,",
                      "RMS Phase Error Lower Limit, "));
  out.push_back(rowOf(items[7], m.Li_evdo_EVM_RMS_L, m.Li_evdo_EVM_RMS_H, "RMS Error Vector Magnitude Upper Limit,,",
                      "RMS Error Vector Magnitude Lower Limit,"));
  out.push_back(rowOf(items[8], m.Li_evdo_MErrPeak_L, m.Li_evdo_MErrPeak_H, "Peak Magnitude Error Upper Limit,,",
                      "Peak Magnitude Error Lower Limit,"));
  out.push_back(rowOf(items[9], m.Li_evdo_MErrRMS_L, m.Li_evdo_MErrRMS_H, "RMS Magnitude Error Upper Limit,,",
                      "RMS Magnitude Error Lower Limit,"));
  // The item is copied because its names depend on the power type; writing them into the shared
  // static table would carry them over into later measurements.
  powerItem = items[10];
  cdma::TxqRow power = rowOf(powerItem, 0, 0, "", "");
  power.lineFirst = true;
  if (powerType == "MAX" || powerType == "MAXIMUM") {
    powerItem.lineItem = "MS Max Power";
    powerItem.bufferItem = "EVDO_MAXIMUM";
    // The upper limit comes first here, the reverse of the order in rowOf. Both are doubles, so
    // swapped arguments would still compile.
    m.evCdmaGetMaxPowerLimits(power.upper, power.lower);
    if (maxPowerHint == "1" && m.rows().evdoTxqInfoBox)
      power.failBox = getSpecialUserEntry("InformationBoxes", "Fail CDMA Max Power",
                                          "Max Power failed * Check the position of the phone on the coupler * and "
                                          "check the battery level. **");
  } else if (powerType == "MIN" || powerType == "MINIMUM") {
    powerItem.lineItem = "MS Min Power";
    powerItem.bufferItem = "EVDO_MINIMUM";
    power.lower = m.Li_evdo_MinPow_L;
    power.upper = m.Li_evdo_MinPow_H;
    power.upperTrace = "Minimum Power Upper Limit,,";
    power.lowerTrace = "Minimum Power Lower Limit,";
  } else {
    const double level = stringToDouble(m.record(evdo::kBaseLevel), 0);
    // The open loop limits are centred on -(level + k). With a base level of -75 and k = 73 the
    // centre is +2 dBm, and with k = 76 it is -1 dBm.
    const double k = band == "US800" || band == "NMT450" ? 73 : 76;
    power.upper = m.Li_evdo_OpenLoopEst_H - (level + k);
    // With vzwLimits at 1 the lower adjustment of the limit file is not used. At a base level of
    // -75 the limit is then 2 - 10.5 = -8.5 dBm for k = 73, and -1 - 11 = -12 dBm for k = 76.
    power.lower = m.vzwLimits == 1 ? -k - level - (k == 73 ? 10.5 : 11.0) : m.Li_evdo_OpenLoopEst_L - (level + k);
    power.upperTrace = "Open Loop Est Upper Adjust,,";
    power.lowerTrace = "Open Loop Est Lower Adjust,";
    // The trace values get the adjustments as the limit file holds them, while lower and upper
    // hold the shifted limits, so the two differ whenever level + k is not 0.
    power.upperTraceValue = m.Li_evdo_OpenLoopEst_H;
    power.lowerTraceValue = m.Li_evdo_OpenLoopEst_L;
  }
  power.item = &powerItem;
  out.push_back(power);
  return out;
}

}  // namespace evdotxq

// Connection and mobile power are checked before the power control and base level are changed and
// again afterwards, so a call lost through the change is noticed before anything is measured. The
// passes follow, then the judging, and last the old mode and level are put back.
void MT610::evdoMeasTxWqu(std::string count, std::string level, std::string powerType, std::string pcReset,
                          std::string printOut, std::string maxPowerHint, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoMeasTxWqu", [&] {
    logMessage("          Measure Tx Waveform Quality");
    // The lambda returns void like the routine around it, so a caller can report the failure and
    // leave in one statement with return startFailure(...). It sets stopFlag itself.
    auto startFailure = [&](const char* log) {
      ClearSysErrors(results);
      logMessage(log);
      SENDRESULTEVENT("EVDO TX MEASUREMENT,,,,,FAIL");
      evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO TX Quality", "", "", results);
      ++Sv_Pfc;
      stopFlag = true;
      evdoAbort();
    };
    // False when the power check stopped the test (reported here).
    auto powerChecked = [&] {
      // The power value is not used further; stopFlag alone carries the outcome. A flag still set
      // from an earlier step would therefore be taken for a failed check.
      double power = 0.0;
      evdoCheckMobilePower(1, "EVDO TX Quality", power, results);
      if (!stopFlag) return true;
      ClearSysErrors(results);
      logMessage("     Could not start TX Measurement");
      ++Sv_Pfc;
      return false;
    };
    // With reconnect true, one reconnection is tried and the connection checked once more. Inside
    // the pass loop it is called with false, so there a lost connection ends the test.
    auto connected = [&](bool reconnect) {
      if (evdoCheckConnect("0", results) == 1) return true;
      if (!reconnect) return false;
      evdoReConnect(results);
      return evdoCheckConnect("0", results) == 1;
    };
    SetPerVerParams(count, powerType, pcReset, printOut, count, powerType, pcReset, printOut, results);
    if (stopFlag) return startFailure("     Could not start TX Measurement");
    // These have to be copies taken before the changes below: in the average case the mode record
    // is overwritten with ALT, and the end of the routine needs the old value.
    const std::string keptLevel = record(evdo::kBaseLevel), keptMode = record(evdo::kPowerControlMode);
    if (!connected(true)) return startFailure("     Could not start TX Measurement");
    if (!powerChecked()) return;
    const bool maxType = powerType == "MAX" || powerType == "MAXIMUM";
    const bool average = powerType == "AVG" || powerType == "AVERAGE";
    if (maxType) evdoSetPwrCntrl("UP", results);
    if (powerType == "MIN" || powerType == "MINIMUM") evdoSetPwrCntrl("DOWN", results);
    evdoCdmaSetBaseLvl(level, results);
    if (stopFlag) return;
    if (average) {
      if (!evdoFirmwareBefore(15)) {
        sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:MAX 30");
        sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:MIN -50");
        sendSCPICmd(":CONF:CDMA:BS:TCH:PCON:ONCE UP,1");
      }
      if (!evdoFirmwareBefore(21)) sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:ENAB 0");
      sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:SEL ALT");
      // The mode was selected with a plain command and not through evdoSetPwrCntrl, so the record
      // is written by hand. The pass loop reads it when it decides about a repeat.
      record(evdo::kPowerControlMode) = "ALT";
      sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:RES");
    }
    runhooks::pauseMs(200);
    if (!connected(true)) return startFailure("     Could not Start TX Measurement");
    if (!powerChecked()) return;
    const int mask = wholeNumberOf(printOut).value_or(0);  // checked by SetPerVerParams
    // Power alone uses its own query. Any other mask, such as 1025 for Rho and power, measures the
    // whole group and leaves it to the judging to pick the items.
    const bool powerOnly = mask == 1024;
    if (!powerOnly) sendSCPICmd(evdotxq::kGroup);
    // The status register is armed again after the results; some models also wait on it while
    // they measure.
    const bool statusWait = evdoUseStatusWait() == 1;
    const bool passWaits = statusWait && rows().evdoTxqStatusWaits;
    if (passWaits) {
      evdoClrEvntSgnl();
      evdoSetStatusMsk("START_TX");
    }

    cdma::TxqItem powerItem{};
    // From here on this vector hides the member function rows(), hence the MT610::rows() in the
    // repeat test. powerItem is declared first because the last row points to it.
    const std::vector<cdma::TxqRow> rows = evdotxq::rows(*this, powerType, maxPowerHint, powerItem);
    const double n = stringToDouble(count, 0);
    std::vector<double> averages(evdotxq::kPositions, 0.0);
    for (int pass = 1; pass <= 6; ++pass) {
      // averages still holds the pass before at this point. A Rho of exactly 0 there leads to a
      // new check of power and connection before measuring again; otherwise a short pause is
      // enough.
      if (pass >= 2 && averages[0] == 0.0) {
        if (!powerChecked()) return;
        if (!connected(false)) return startFailure("     Could not start TX Measurement");
      } else {
        runhooks::pauseMs(200);
      }
      // The sums start from zero in each pass, so passes are not averaged together: the last one
      // that ran is the one judged.
      std::vector<double> sums(evdotxq::kPositions, 0.0);
      if (pass >= 2) runhooks::pauseMs(200);
      const std::string answer =
          sendSCPIAsk((powerOnly ? ":MEAS:EVDO:ARR:RFTX:POW? " : ":MEAS:EVDO:ARR:RFTX:GRO? ") + count);
      if (passWaits) {
        logMessage("     Wait for TX Measurement to Start");
        const char* failure = nullptr;
        if (stopFlag) {
          failure = "start!";
          logMessage("     TX Measurement did not start");
        } else {
          evdoClrEvntSgnl();
          evdoSetStatusMsk("TX");
          logMessage("     Wait for TX Measurement to Complete");
          if (stopFlag) {
            failure = "Complete!";
            logMessage("     TX Measurement did not complete");
          }
        }
        if (failure != nullptr) {
          SENDRESULTEVENT(std::string("EVDO TX Quality MEASUREMENT FAILED to ") + failure + ",,,,,FAIL");
          evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO TX Quality", "", "", results);
          ++Sv_Pfc;
          return;
        }
      }
      vs values;
      tokenize(answer, ",", values);
      bool lastPass = false;
      for (size_t k = 0; k < values.size() && !lastPass; ++k) {
        // A -9999 marks a value that was not measured. The reason is asked from the error queue
        // before ClearSysErrors runs.
        if (values[k].find("-9999") == std::string::npos) continue;
        const std::string error = sendSCPIAsk(":SYSTEM:ERROR?");
        ClearSysErrors(results);
        if (error.find("Can't Start Measurement if no Connection") != std::string::npos ||
            error.find("FETCH Timeout") != std::string::npos) {
          // powerChecked takes a set stopFlag for a failed check, so the flag has to be cleared
          // before the two checks can give a true answer.
          stopFlag = false;
          if (!powerChecked()) return;
          if (!connected(false)) return startFailure("     Could not start TX Measurement");
          continue;
        }
        // The replacements are multiplied by n because the sums are divided by n further down. For
        // a group answer with a count of 10, the frequency error goes in as 99990 and comes out as
        // 9999.
        values.clear();
        for (const double v : evdotxq::kReplacement) values.push_back(doubleToString(v * n));
        lastPass = true;
      }
      if (powerOnly) {
        // The power answer has no positions, so each value is added to every sum, and position 10,
        // where the power item looks, gets its total. Two samples of -20 and -22 give -42 and an
        // average of -21.
        for (const std::string& v : values)
          for (double& sum : sums) sum += stringToDouble(v, 0);
      } else {
        // A group answer holds one set of eleven values after the other. Index 10 is the power of
        // the first sample, index 11 is the Rho of the second and goes back to sum 0.
        for (size_t k = 0; k < values.size(); ++k) sums[k % evdotxq::kPositions] += stringToDouble(values[k], 0);
      }
      for (int k = 0; k < evdotxq::kPositions; ++k)
        averages[k] = cdma::cutAverage(n != 0 ? sums[k] / n : sums[k], k == 0 ? 4 : 2);
      // Replacement values, the sixth pass and the DOWN mode end the passes whatever the averages
      // are.
      if (lastPass || pass == 6 || record(evdo::kPowerControlMode) == "DOWN") break;
      // An item can cause a repeat when its bit is in the mask: with a mask of 2 neither Rho nor
      // time error is looked at, and one pass is enough. Rho is tested against its lower limit,
      // the time error against both.
      bool repeat = (mask & 1) && averages[0] < Li_evdo_WaveQuality_L;
      repeat = repeat || ((mask & 4) && (averages[2] < Li_evdo_TimeError_L || averages[2] > Li_evdo_TimeError_H));
      if (MT610::rows().evdoTxqMaxPowerRepeat && maxType && (mask & 1024)) {
        double upper = 0, lower = 0;
        evCdmaGetMaxPowerLimits(upper, lower);
        repeat = repeat || averages[10] < lower || averages[10] > upper;
      }
      if (!repeat) break;
    }

    if (!powerOnly) {
      evCdmaResultsBufferAdd("BASIC_RF", blankText, "", "", "", results);
      SENDRESULTEVENT("EVDO TX Quality Tests");
    }
    if (cdma::judgeTxQuality(*this, rows, mask, averages, results)) addFailureCode(evdoBandFailureCode());

    if (statusWait) {
      evdoClrEvntSgnl();
      evdoSetStatusMsk("RESET");
    }
    // The same firmware tests as at the start guard these commands, so firmware that did not get
    // the wider power window is not sent the narrower one either.
    if (average) {
      if (!evdoFirmwareBefore(15)) {
        sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:MAX 20");
        sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:MIN -20");
        sendSCPICmd(":CONF:CDMA:BS:TCH:PCON:ONCE UP,1");
      }
      if (!evdoFirmwareBefore(21)) sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:ENAB 1");
    }
    ClearSysErrors(results);
    // The kept mode and level are sent back while the test set still reports EVDO as its system.
    // Under any other answer stopFlag is set and both are left alone.
    if (sendSCPIAsk(":CONF:CSYS?").find("EVDO") == std::string::npos) {
      stopFlag = true;
      return;
    }
    evdoSetPwrCntrl(keptMode, results);
    // The reset comes after the kept mode has been set, and it is left out when that mode is ACT.
    if (pcReset == "TRUE" && keptMode != "ACT") evdoSetPwrCntrl("RESET", results);
    evdoCdmaSetBaseLvl(keptLevel, results);
  });
}
