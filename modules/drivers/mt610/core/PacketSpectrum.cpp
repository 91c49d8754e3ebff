// EGPRS output RF spectrum: the modulation spectrum ("AVG", dBc) or the switching-transient
// spectrum ("MAX", dBm) at fixed offsets on both sides of the carrier, judged against the EDGE
// spectrum limits.
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmMeasurements.h"
#include "PacketMeasurements.h"

using namespace gsmmeasure;

void svMeasureAcpmEgprs(MT610& m, std::string acpmMode, int arrayCount, int offsetMask,
                        std::vector<std::string>& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureAcpmEgprs", __FILE__, __LINE__, [&] {
    if (m.sv_option_acpm == 0) {
      for (const char* key : {"ACPM_EGPRS_AVG,", "ACPM_EGPRS_MAX,"})
        results.push_back(m.measurementDataLine(key, acpmMode + ",No option"));
      m.getMissingOption("ACPM");
      m.svCheckSystemError(results);
      return;
    }
    m.logMessage("*** EGPRS-ACPM-Test running ! ***");
    if (arrayCount == 0) arrayCount = 10;
    if (offsetMask == 0) offsetMask = 2047;

    bool failed = false;
    std::vector<std::string> values;
    if (acpmMode == "AVG") {
      const std::string answer =
          m.sendSCPIAsk(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation? " + doubleToString(arrayCount));
      m.sendSCPIAsk(":CALC:MAV?");
      results.push_back(
          m.measurementDataLine("ACPM_EGPRS_AVG,", acpmMode + "," + answer + "," + doubleToString(offsetMask)));
      tokenize(answer, ",", values);
      m.SENDRESULTEVENT("ACPM-MODULATION");
      failed = judgeAcpmOffsets(m, values, false, offsetMask, m.Li_edge_acpm_mod_L, m.Li_edge_acpm_mod_H);
    } else if (acpmMode == "MAX") {
      const std::string answer =
          m.sendSCPIAsk(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:TRANsient? " + doubleToString(arrayCount));
      m.sendSCPIAsk(":CALC:MMAX?");
      results.push_back(
          m.measurementDataLine("ACPM_EGPRS_MAX,", acpmMode + "," + answer + "," + doubleToString(offsetMask)));
      tokenize(answer, ",", values);
      m.SENDRESULTEVENT("ACPM-TRANSIENT");
      const bool dcs = m.mslTchChannel > 511 && m.mslTchChannel < 950;
      failed = judgeAcpmOffsets(m, values, true, offsetMask, dcs ? m.Li_edge_acpm_trans_1800_L : m.Li_edge_acpm_trans_L,
                                dcs ? m.Li_edge_acpm_trans_1800_H : m.Li_edge_acpm_trans_H);
    } else {
      // A mode the test set does not know measures nothing; the step is reported as failed so a
      // misspelt script does not pass unnoticed.
      logError(m, "ACPM mode " + acpmMode + " invalid");
      reportFailedItem(m, "ACPM mode " + acpmMode + " invalid,", ",", "", "");
      failed = true;
    }
    if (failed) addBandTag(m, "5-");
    m.logMessage("*** EGPRS-ACPM-Test ended ! ***");
    m.svCheckSystemError(results);
  });
}
