#pragma once
// Where the CDMA coupler operations of every model keep their state in the run data: the carrier
// choice, the progress of the automatic coupling and the reference-coupling working set (band,
// test channels, cable-path values, call parameters, losses).
#include <string>

#include "DriverCore.h"

namespace coupling {

// ---- The carrier choice and the phone's settings section ----
inline std::string& carrierList(DriverCore& m) { return m.workTextsC[0]; }
inline std::string& mobileSettingsName(DriverCore& m) { return m.workTextsC[1]; }
inline std::string& chosenCarrier(DriverCore& m) { return m.CDMA_Curr_Carrier; }

// ---- Progress of the automatic coupling: the step a stage adds and the total so far ----
inline float& autoCouplingStep(DriverCore& m) { return m.hostLevels[0]; }
inline float& autoCouplingProgress(DriverCore& m) { return m.hostLevels[1]; }
// Reports a stage with the total truncated towards zero.
void progressEvent(DriverCore& m, int stage, const std::string& caption);
// Adds the step to the total, then reports the stage.
void progressStep(DriverCore& m, int stage, const std::string& caption);

// ---- The reference-coupling working set ----
inline std::string& crefBand(DriverCore& m) { return m.workTextD[0]; }
// Low, mid and high channel; per channel the sensitivity and the maximum power on the cable path.
inline double* crefChannels(DriverCore& m) { return &m.cdmaEvdoDoubles[12]; }
inline double* crefSensitivity(DriverCore& m) { return &m.cdmaEvdoDoubles[18]; }
inline double* crefMaxTxPower(DriverCore& m) { return &m.cdmaEvdoDoubles[24]; }
inline double& crefControlChannel(DriverCore& m) { return m.cdmaEvdoDoubles[30]; }
inline double& crefTrafficLevel(DriverCore& m) { return m.cdmaEvdoDoubles[31]; }
// Per channel (low, mid, high) the RX, TX, EV-DO RX and EV-DO TX loss: 12 values.
inline double* crefLosses(DriverCore& m) { return &m.cdmaEvdoDoubles[32]; }
inline int& crefSid(DriverCore& m) { return m.cdmaEvdoWords[4]; }
inline int& crefRadioConfig(DriverCore& m) { return m.cdmaEvdoWords[5]; }
inline int& crefServiceOption(DriverCore& m) { return m.cdmaEvdoWords[6]; }

}  // namespace coupling
