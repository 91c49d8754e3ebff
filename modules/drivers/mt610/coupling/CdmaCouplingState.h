#pragma once
// Where the CDMA and EV-DO coupler operations keep their state in the run data: the carrier choice
// and the reference-coupling working set (band class, test channels, cable-path values, call
// parameters, losses). The members the main program shares with every coupling operation are named
// run data (couplingSetupText, couplingText, couplingAbortFlag ...).
#include <string>

#include "MT610.h"

namespace coupling {

// ---- The carrier choice ----
inline std::string& carrierList(MT610& m) { return m.carrierChoices(); }
inline std::string& chosenCarrier(MT610& m) { return m.CDMA_Curr_Carrier; }

// ---- The reference-coupling working set ----
inline std::string& crefBand(MT610& m) { return m.workTextD[0]; }
inline double* crefChannels(MT610& m) { return &m.cdmaEvdoDoubles[12]; }
inline double* crefEvdoChannels(MT610& m) { return &m.cdmaEvdoDoubles[15]; }
inline double* crefSensitivity(MT610& m) { return &m.cdmaEvdoDoubles[18]; }
inline double* crefEvdoSensitivity(MT610& m) { return &m.cdmaEvdoDoubles[21]; }
inline double* crefMaxTxPower(MT610& m) { return &m.cdmaEvdoDoubles[24]; }
inline double* crefEvdoMaxTxPower(MT610& m) { return &m.cdmaEvdoDoubles[27]; }
inline double& crefControlChannel(MT610& m) { return m.cdmaEvdoDoubles[30]; }
inline double& crefTrafficLevel(MT610& m) { return m.cdmaEvdoDoubles[31]; }
// Per channel (low, mid, high) the RX, TX, EV-DO RX and EV-DO TX loss: 12 values.
inline double* crefLosses(MT610& m) { return &m.cdmaEvdoDoubles[32]; }
inline int& crefSid(MT610& m) { return m.cdmaEvdoWords[4]; }
inline int& crefRadioConfig(MT610& m) { return m.cdmaEvdoWords[5]; }
inline int& crefServiceOption(MT610& m) { return m.cdmaEvdoWords[6]; }
inline int& cdmaSelected(MT610& m) { return m.cdmaEvdoWords[7]; }
inline int& evdoSelected(MT610& m) { return m.cdmaEvdoWords[8]; }

}  // namespace coupling
