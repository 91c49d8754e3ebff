// TD-SCDMA uplink power: mean power at the UL target, maximum and minimum power (the UL target forced
// to its extreme), the power in the transmit-off period and the on/off time mask. A first maximum or
// minimum reading outside its limits is measured once more and not counted.
#include "DriverUtils.h"
#include "RunHooks.h"
#include "TdscdmaRoutines.h"
#include "WcdmaMeasurements.h"

namespace {

using vs = std::vector<std::string>;

// Each call runs the whole forced-power sequence again, so a repeated reading is a new measurement
// and not a second look at the old one.
std::string forcedReading(MT610& m, const std::string& force, int count) {
  return wcdmameasure::forcedPowerSequence(m, "TDSCdma", force, count);
}

// The repeat rule: a first reading outside [lower, upper] is taken back and measured again.
std::string repeatedReading(MT610& m, const std::string& force, int count, double lower, double upper) {
  std::string value = forcedReading(m, force, count);
  if (m.svPfCheck(stringToDouble(value, 0), lower, upper, "<>") == "FAIL") {
    // svPfCheck has already counted the first failure, so it is taken back. The second reading is
    // returned without being judged; the caller's report does that, and two bad readings therefore
    // count as one failure.
    --m.Sv_Pfc;
    value = forcedReading(m, force, count);
  }
  return value;
}

// The verdict uses the limits at full precision, while decimals only shapes how they are printed.
// The code is added on "FAIL" alone.
void report(MT610& m, const std::string& item, double lower, double upper, int decimals, const std::string& value,
            const std::string& code) {
  const std::string verdict = m.svPfCheck(stringToDouble(value, 0), lower, upper, "<>");
  m.SENDRESULTEVENT(item + "," + doubleToFixedString(lower, decimals) + "," + doubleToFixedString(upper, decimals) +
                    "," + value + ",dBm," + verdict);
  if (verdict == "FAIL") m.addFailureCode(code);
}

}  // namespace

namespace tdscdma {

void fillPowerClass(MT610& m) { wcdmameasure::fillPowerClass(m, "TDSCDMA"); }

bool powerClassLimits(MT610& m, double& lower, double& upper) {
  // The class indexes the limit tables directly, so element 0 is not used. For a class out of
  // range the caller's limits stay as they were.
  if (m.PwrClass < 1 || m.PwrClass > 4) return false;
  lower = m.Tdscdma_pow_MAX_L[m.PwrClass];
  upper = m.Tdscdma_pow_MAX_H[m.PwrClass];
  return true;
}

void svMeasureTDULPowerMean(MT610& m, int count, vs& results) {
  tdWrap(m, "svMeasureTDULPowerMean", [&] {
    m.logMessage("Measure_TDSCDMA_POWER_MEAN(" + std::to_string(count) + ")");
    m.sendSCPIAsk(":MEASure:TDSCdma:ARRay:RFTX:POWer:MEAN? " + doubleToString(count));
    const std::string value = m.sendSCPIAsk(":CALC:MAV?");
    results.push_back(dataLine(m, "TDSCDMA_POWER_MEAN,", value));
    // The limits are offsets around the UL target: a target of 10 with offsets of -2 and 2 gives 8
    // to 12 dBm.
    const double target = m.openLoopValues[1];
    report(m, "Power Mean (" + doubleToFixedString(target, 0) + ")", target + m.Li_tdscdma_Pow_chan_L,
           target + m.Li_tdscdma_Pow_chan_H, 0, value, bandCode(0, m.tdscdmaBand));
    m.svCheckSystemError(results);
  });
}

void svMeasureTDULPowerMax(MT610& m, int count, vs& results) {
  tdWrap(m, "svMeasureTDULPowerMax", [&] {
    m.logMessage("Measure_TDSCDMA_POWER_MAX(" + std::to_string(count) + ")");
    std::string value = forcedReading(m, "MAX", count);
    // The class must be filled before its limits are looked up. Since the limits are known only
    // after the first reading, the repeat rule is written out below instead of going through
    // repeatedReading.
    fillPowerClass(m);
    double lower = 0, upper = 0;
    if (!powerClassLimits(m, lower, upper)) {
      // No class 1 to 4 (the prompt was cancelled): no limits to judge against.
      results.push_back(dataLine(m, "TDSCDMA_POWER_MAX,", value));
      m.SENDRESULTEVENT("UL Power MAX,,," + value + ",dBm,FAIL");
      // No svPfCheck runs on this path, so the failure is counted by hand.
      ++m.Sv_Pfc;
      m.addFailureCode(bandCode(0, m.tdscdmaBand));
    } else {
      if (m.svPfCheck(stringToDouble(value, 0), lower, upper, "<>") == "FAIL") {
        // The failure of the first reading is taken back here; report judges and counts the second
        // one.
        --m.Sv_Pfc;
        value = forcedReading(m, "MAX", count);
      }
      results.push_back(dataLine(m, "TDSCDMA_POWER_MAX,", value));
      report(m, "UL Power MAX", lower, upper, 1, value, bandCode(0, m.tdscdmaBand));
    }
    m.svCheckSystemError(results);
  });
}

void svMeasureTDULPowerMin(MT610& m, int count, vs& results) {
  tdWrap(m, "svMeasureTDULPowerMin", [&] {
    m.logMessage("Measure_TDSCDMA_POWER_Min(" + std::to_string(count) + ")");
    // Whether to repeat is decided on the uncorrected reading; the band 34 correction comes
    // afterwards, and report judges the corrected value.
    std::string value = repeatedReading(m, "Min", count, m.Tdscdma_pow_MIN_L, m.Tdscdma_pow_MIN_H);
    const double u = stringToDouble(m.sendSCPIAsk("CONFigure:TDSCdma:NB:UARFcn?"), 0);
    if (m.tdscdmaBand == 34) {
      // The LTE channels stored last choose the uplink coupling value of the correction.
      const int index = couplingIndex(u, m.storedLteChannels[0], m.storedLteChannels[1], m.storedLteChannels[2]);
      // A coupling value of 17.3 reaches the thresholds 15, 16 and 17, so 1.05 dB is subtracted
      // and -50 becomes -51.05. With index -1 the reading stays as measured.
      if (index >= 0) value = doubleToString(stringToDouble(value, 0) - band34Correction(m.ULWCDMA[index]));
    }
    results.push_back(dataLine(m, "TDSCDMA_POWER_MIN,", value));
    report(m, "UL Power MIN", m.Tdscdma_pow_MIN_L, m.Tdscdma_pow_MIN_H, 1, value, bandCode(0, m.tdscdmaBand));
    m.svCheckSystemError(results);
  });
}

void svMeasureTDUlPowOff(MT610& m, int count, vs& results) {
  tdWrap(m, "svMeasureTDUlPowOff", [&] {
    m.logMessage("Measure_UL_Power_Off(" + std::to_string(count) + ")");
    vs fields;
    tokenize(m.sendSCPIAsk(":MEASure:TDSCdma:RFTX:POWer:OFF?"), ",", fields);
    // The first field of the answer is the power. An answer that yields no field makes at() throw,
    // which leaves the body before anything is reported.
    const std::string value = fields.at(0);
    results.push_back(dataLine(m, "TDSCDMA_UL_POW_OFF,", value));
    report(m, "UL-Power Off", m.Li_tdscdma_pow_OFF_L, m.Li_tdscdma_pow_OFF_H, 1, value, "0-25,");
    m.svCheckSystemError(results);
  });
}

void svMeasureTDOnOff(MT610& m, vs& results) {
  tdWrap(m, "svMeasureTDOnOff", [&] {
    m.logMessage("Measure_OnOff");
    m.sendSCPIAsk(":MEASure:TDSCdma:RFTX:POWer:ONOFFpower");
    // The measurement gets one second before its result is fetched.
    runhooks::pauseMs(1000);
    m.sendSCPIAsk(":FETCh:TDSCdma:RFTX:POWer:ONOFFpower?");
    const std::string value = m.sendSCPIAsk(":CALCulate:TDSCdma:RFTX:ONOFFpower:LIMit:FAIL?");
    results.push_back(dataLine(m, "TDSCDMA_ONOFF,", value));
    // Both limits are 0, so a mask status other than 0 lies outside them.
    const std::string verdict = m.svPfCheck(stringToDouble(value, 0), 0, 0, "<>");
    m.SENDRESULTEVENT("On/Off Time Mask,,," + value + ",stat," + verdict);
    if (verdict == "FAIL") m.addFailureCode("0-25,");
    m.svCheckSystemError(results);
  });
}

}  // namespace tdscdma
