#pragma once
// Where the CDMA and EV-DO coupler operations keep their state in the run data: the working set
// every model with CDMA shares (CdmaCouplingData.h) and the T610's EV-DO half of it. The members
// the main program shares with every coupling operation are named run data (couplingSetupText,
// couplingText, couplingAbortFlag ...).
#include <string>

#include "CdmaCouplingData.h"
#include "MT610.h"

namespace coupling {

// ---- The EV-DO half of the reference-coupling working set ----
inline double* crefEvdoChannels(MT610& m) { return &m.cdmaEvdoDoubles[15]; }
inline double* crefEvdoSensitivity(MT610& m) { return &m.cdmaEvdoDoubles[21]; }
inline double* crefEvdoMaxTxPower(MT610& m) { return &m.cdmaEvdoDoubles[27]; }
inline int& cdmaSelected(MT610& m) { return m.cdmaEvdoWords[7]; }
inline int& evdoSelected(MT610& m) { return m.cdmaEvdoWords[8]; }

}  // namespace coupling
