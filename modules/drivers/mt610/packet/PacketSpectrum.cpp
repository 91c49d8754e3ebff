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

    const bool dcs = m.mslTchChannel > 511 && m.mslTchChannel < 950;
    const AcpmLimits limits{m.Li_edge_acpm_mod_L, m.Li_edge_acpm_mod_H,
                            dcs ? m.Li_edge_acpm_trans_1800_L : m.Li_edge_acpm_trans_L,
                            dcs ? m.Li_edge_acpm_trans_1800_H : m.Li_edge_acpm_trans_H};
    const bool failed = measureAcpmMode(m, "EGPRs", "ACPM_EGPRS_", acpmMode, arrayCount, offsetMask, limits, results);
    if (failed) addBandTag(m, "5-");
    m.logMessage("*** EGPRS-ACPM-Test ended ! ***");
    m.svCheckSystemError(results);
  });
}
