// TD-SCDMA modulation quality (any subset of ten items from one query), occupied bandwidth and peak
// code-domain error (single or multi code).
#include "DriverUtils.h"
#include "TdscdmaRoutines.h"

namespace {

using vs = std::vector<std::string>;

// The limit pairs of the modulation items, in the items' order.
void modulationLimits(MT610& m, size_t item, double& lower, double& upper) {
  // The row order must match kModulationItems, because the same index picks the item's tag and
  // unit there and its limit pair here. The index is not range-checked, so item must stay between
  // 0 and 9.
  const double* pairs[10][2] = {
      {&m.Li_tdscdma_EVM_RMS_L, &m.Li_tdscdma_EVM_RMS_H},
      {&m.Li_tdscdma_EVM_PEAK_L, &m.Li_tdscdma_EVM_PEAK_H},
      {&m.Li_tdscdma_MErrRMS_L, &m.Li_tdscdma_MErrRMS_H},
      {&m.Li_tdscdma_MErrPeak_L, &m.Li_tdscdma_MErrPeak_H},
      {&m.Li_tdscdma_WPhaseRMS_L, &m.Li_tdscdma_WPhaseRMS_H},
      {&m.Li_tdscdma_WPhasePeak_L, &m.Li_tdscdma_WPhasePeak_H},
      {&m.Li_tdscdma_Freq_L, &m.Li_tdscdma_Freq_H},
      {&m.Li_tdscdma_Rho_L, &m.Li_tdscdma_Rho_H},
      {&m.Li_tdscdma_IQoffset_L, &m.Li_tdscdma_IQoffset_H},
      {&m.Li_tdscdma_IQimbalance_L, &m.Li_tdscdma_IQimbalance_H},
  };
  // The table holds addresses, and the limits are read through them on each call, so the values
  // are those set in m at that moment.
  lower = *pairs[item][0];
  upper = *pairs[item][1];
}

// A negative count of decimals picks doubleToString. In kModulationItems only Rho asks for that
// with -1; the other items print their limits with one decimal or none.
std::string limitText(double value, int decimals) {
  return decimals < 0 ? doubleToString(value) : doubleToFixedString(value, decimals);
}

}  // namespace

namespace tdscdma {

// One query fetches all the fields, and selection only narrows which of them are judged. The item
// index doubles as the position of the field in the answer.
void svMeasureTDUlModulationAll(MT610& m, int count, int selection, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTDUlModulationAll", "TDSCDMATechnology", __LINE__, [&] {
    m.logMessage("Measure_Modquality_All(" + std::to_string(count) + ")");
    m.sendSCPICmd(":FORM:RES 3");
    vs fields;
    tokenize(m.sendSCPIAsk(":MEASure:TDSCdma:ARRay:RFTX:MODQuality:ALL? " + doubleToFixedString(count, 0)), ",",
             fields);
    // A nonzero result ends the routine before any item is judged or gets its data line.
    if (m.svCheckSystemError(results) != 0) return;
    bool failed = false;
    // A selection of 36 is 32 + 4 and yields the indices 0 (EVM RMS) and 6 (Frequency Error); 0
    // yields all ten.
    for (size_t i : selectedModulationItems(selection)) {
      const ModulationItem& item = kModulationItems[i];
      double lower = 0, upper = 0;
      modulationLimits(m, i, lower, upper);
      const std::string limits = limitText(lower, item.limitDecimals) + "," + limitText(upper, item.limitDecimals);
      // With seven fields in the answer, a selected item 7, 8 or 9 lands here and fails without a
      // value.
      if (i >= fields.size()) {
        // The answer lacks the item's field.
        m.SENDRESULTEVENT(std::string(item.item) + ",,,,,FAIL");
        // svPfCheck does not run for a missing field, so the failure is counted by hand.
        ++m.Sv_Pfc;
        failed = true;
        continue;
      }
      results.push_back(dataLine(m, item.dataTag, fields[i]));
      const std::string verdict = m.svPfCheck(stringToDouble(fields[i], 0), lower, upper, "<>");
      m.SENDRESULTEVENT(std::string(item.item) + "," + limits + "," + fields[i] + "," + item.unit + "," + verdict);
      if (verdict == "FAIL") failed = true;
    }
    // However many items failed, one code is added for the whole query; band 34 gives "0-26,".
    if (failed) m.addFailureCode(bandCode(0, m.tdscdmaBand));
    m.sendSCPICmd(":FORM:RES 2");
  });
}

void svMeasureTDUlObw(MT610& m, int count, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTDUlObw", "TDSCDMATechnology", __LINE__, [&] {
    m.logMessage("Measure_OBW(" + std::to_string(count) + ")");
    // The answer to the measuring query is dropped. The value judged comes from CALC:MAV?
    // afterwards, so the two must keep this order.
    m.sendSCPIAsk(":MEASure:TDSCdma:ARRay:RFSPectrum:MSPectrum:OBW? " + doubleToFixedString(count, 0));
    const std::string raw = m.sendSCPIAsk("CALC:MAV?");
    if (m.svCheckSystemError(results) != 0) return;
    // The reading is scaled by one millionth and rounded before it is judged, so the verdict
    // belongs to the number shown: 1284000 becomes "1.28".
    const std::string value = doubleToFixedString(stringToDouble(raw, 0) * 0.000001, 2);
    results.push_back(dataLine(m, "TDSCDMA_OBW,", value));
    const std::string verdict = m.svPfCheck(stringToDouble(value, 0), m.Li_tdscdma_OBW_L, m.Li_tdscdma_OBW_H, "<>");
    m.SENDRESULTEVENT("OBW," + doubleToString(m.Li_tdscdma_OBW_L) + "," + doubleToString(m.Li_tdscdma_OBW_H) + "," +
                      value + ",MHz," + verdict);
    if (verdict == "FAIL") m.addFailureCode(bandCode(0, m.tdscdmaBand));
  });
}

void svMeasureTDPcde(MT610& m, const std::string& codeConfiguration, int count, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTDPcde", "TDSCDMATechnology", __LINE__, [&] {
    m.logMessage("Measure_PCDE(" + codeConfiguration + " / " + std::to_string(count) + ")");
    // Only the first five characters count, in capitals; any other text is measured without
    // touching the code setting.
    const bool multi = codeConfiguration.compare(0, 5, "MULTI") == 0;
    if (multi) m.sendSCPICmd("CONFigure:TDSCdma:NB:RMC:ULCode MULTi");
    const std::string value = m.sendSCPIAsk(":MEASure:TDSCdma:RFTX:CDOMain:PCDe:AVG? " + doubleToFixedString(count, 0));
    // The setting goes back to single code right after the reading, before anything is judged or
    // reported.
    if (multi) m.sendSCPICmd("CONFigure:TDSCdma:NB:RMC:ULCode SINGle");
    results.push_back(dataLine(m, "TDSCDMA_PCDE,", codeConfiguration + "," + value));
    const std::string verdict = m.svPfCheck(stringToDouble(value, 0), m.Li_tdscdma_PCDE_L, m.Li_tdscdma_PCDE_H, "<>");
    m.SENDRESULTEVENT("Peak Code Domain ( " + codeConfiguration + " ) ," + doubleToFixedString(m.Li_tdscdma_PCDE_L, 0) +
                      "," + doubleToFixedString(m.Li_tdscdma_PCDE_H, 0) + "," + value + ",dB," + verdict);
    if (verdict == "FAIL") m.addFailureCode(bandCode(0, m.tdscdmaBand));
    // The error check comes last here, so the verdict is already reported whatever it finds.
    m.svCheckSystemError(results);
  });
}

}  // namespace tdscdma
