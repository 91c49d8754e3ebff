// HSDPA transmitter measurements: ACLR, occupied bandwidth, maximum UE power and modulation
// quality. They send the WCDMA measurement commands and judge against the HSDPA limits; every
// failure adds the HSDPA tag ("4-6," to "4-15,").
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "WcdmaMeasurements.h"

using namespace wcdmameasure;

namespace {

using Results = std::vector<std::string>;

Limits hsdpaFrequencyLimits(MT610& m) {
  switch (m.WCDMA_Band) {
    case 1:
    case 2:
      return {m.Li_HSDPA_Freq_L1_2, m.Li_HSDPA_Freq_H1_2};
    case 3:
    case 4:
    case 9:
    case 10:
      return {m.Li_HSDPA_Freq_L3_4_9_10, m.Li_HSDPA_Freq_H3_4_9_10};
    case 5:
    case 6:
    case 8:
      return {m.Li_HSDPA_Freq_L5_6_8, m.Li_HSDPA_Freq_H5_6_8};
    case 7:
      return {m.Li_HSDPA_Freq_L7, m.Li_HSDPA_Freq_H7};
    default:
      return {0.0, 0.0};
  }
}

}  // namespace

void svMeasureHsdpaAclr(MT610& m, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureHsdpaAclr", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_ACLR(" + doubleToString(count) + ")");
    m.sendSCPIAsk(":MEASure:WCDMa:ARRay:RFSP:ACLR? " + doubleToString(count));
    const std::string answer = m.sendSCPIAsk("CALC:MAV?");
    if (m.svCheckSystemError(results) != 0) return;
    results.push_back(m.measurementDataLine(m.rows().hsdpaAclrTag, answer));
    if (reportAclr(m, answer, {m.Li_Hsdpaaclr_L[0], m.Li_Hsdpaaclr_H[0]}, {m.Li_Hsdpaaclr_L[1], m.Li_Hsdpaaclr_H[1]}))
      addBandTag(m, "4-");
  });
}

void svMeasureHsdpaObw(MT610& m, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureHsdpaObw", __FILE__, __LINE__, [&] {
    occupiedBandwidth(m, count, m.rows().hsdpaObwTag, {m.Li_hsdpa_OBW_L, m.Li_hsdpa_OBW_H}, "4-", results);
  });
}

void svMeasureHsdpaPowerMax(MT610& m, int count, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureHsdpaPowerMax", __FILE__, __LINE__, [&] {
    m.logMessage("Measure_HSDPA_POWER_MAX(" + doubleToString(count) + ")");
    const std::string value = forcedPowerSequence(m, "MAX", count);
    fillPowerClass(m);
    results.push_back(m.measurementDataLine("HSDPA_POWER_MAX,", value));
    Limits limits{};
    std::string verdict;
    if (powerClassLimits(m, m.Hsdpa_pow_MAX_L, m.Hsdpa_pow_MAX_H, limits)) {
      verdict = m.svPfCheck(numberOrNaN(value), limits.lower, limits.upper, "<>");
      m.SENDRESULTEVENT("UL Power MAX," + doubleToFixedString(limits.lower, 1) + "," +
                        doubleToFixedString(limits.upper, 1) + "," + value + ",dBm," + verdict);
    } else {
      verdict = "FAIL";
      m.SENDRESULTEVENT("UL Power MAX,,," + value + ",dBm,FAIL");
      ++m.Sv_Pfc;
    }
    if (verdict == "FAIL") addBandTag(m, "4-");
    m.svCheckSystemError(results);
  });
}

void svMeasureHsdpaModulationAll(MT610& m, int count, int itemMask, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureHsdpaModulationAll", __FILE__, __LINE__, [&] {
    const Limits limits[10] = {{m.Li_HSDPA_EVM_RMS_L, m.Li_HSDPA_EVM_RMS_H},
                               {m.Li_HSDPA_EVM_PEAK_L, m.Li_HSDPA_EVM_PEAK_H},
                               {m.Li_HSDPA_MErrRMS_L, m.Li_HSDPA_MErrRMS_H},
                               {m.Li_HSDPA_MErrPeak_L, m.Li_HSDPA_MErrPeak_H},
                               {m.Li_HSDPA_WPhaseRMS_L, m.Li_HSDPA_WPhaseRMS_H},
                               {m.Li_HSDPA_WPhasePeak_L, m.Li_HSDPA_WPhasePeak_H},
                               hsdpaFrequencyLimits(m),
                               {m.Li_HSDPA_Rho_L, m.Li_HSDPA_Rho_H},
                               {m.Li_HSDPA_IQoffset_L, m.Li_HSDPA_IQoffset_H},
                               {m.Li_HSDPA_IQimbalance_L, m.Li_HSDPA_IQimbalance_H}};
    modulationAll(m, count, itemMask, "HSDPA_", limits, "4-", false, results);
  });
}
