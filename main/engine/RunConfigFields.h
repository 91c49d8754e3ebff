#pragma once
#include <string>
#include <vector>

#include "CommonTechnology.h"

class RunController;

// The run configuration's targets in the shared run data and the band tables of the configuration,
// the splitter losses and the LTE test channels.
namespace runconfig {

inline int& readImeiMode(CommonTechnology& c) { return c.readImeiMode; }
// Settings that the shared run data keeps in its unnamed stretches of main-program words and texts.
inline int& wifiConnectivityTestEnabled(CommonTechnology& c) { return c.hostWords3[1]; }
inline int& agpsTestEnabled(CommonTechnology& c) { return c.hostWords3[2]; }
inline std::string& imsi(CommonTechnology& c) { return c.hostTexts[0]; }
inline std::string& wcdmaKValue(CommonTechnology& c) { return c.hostTexts[1]; }
// Traffic channels of the CDMA and EV-DO band classes, indexed as cdmaCouplingOffsets (0 US800,
// 1 USPCS, 2 KPCS, 3 NMT450, 4 AWS, 5 IMT2000).
inline double& cdmaTrafficChannel(CommonTechnology& c, int bandClass) { return c.cdmaEvdoDoubles[bandClass]; }
inline double& evdoTrafficChannel(CommonTechnology& c, int bandClass) { return c.cdmaEvdoDoubles[6 + bandClass]; }

// Entries of couplingOffsets and splitterLosses, as the product module reads them: GSM 850, 900,
// 1800 and 1900 (band index 0 to 3) RX then TX, WCDMA bands 1 to 10 uplink then downlink, TD-SCDMA
// bands 33 to 40.
inline int gsmRxEntry(int bandIndex) { return 2 * bandIndex; }
inline int gsmTxEntry(int bandIndex) { return 2 * bandIndex + 1; }
inline int wcdmaUplinkEntry(int band) { return 8 + 2 * (band - 1); }
inline int wcdmaDownlinkEntry(int band) { return 9 + 2 * (band - 1); }
inline int tdscdmaEntry(int band) { return 28 + (band - 33); }
// Element of TdscdmaLowChannel, TdscdmaMidChannel and TdscdmaHighChannel for bands 33 to 40.
inline int tdscdmaChannelElement(int band) { return band - 32; }

// The downlink minus uplink UARFCN of WCDMA bands 1 to 10.
int wcdmaDuplexSeparation(int band);

// The LTE bands with configured test channels, in reading order, and their downlink minus uplink
// frequency in MHz (0 for the TDD bands).
struct LteBand {
  int band;
  double duplexMHz;
};
const std::vector<LteBand>& lteTestChannelBands();

// The keys of the general configuration in the order they are read.
std::vector<std::string> generalConfigKeys();

}  // namespace runconfig

// Reads the block of the splitter (an empty name reads "Default") from Data\Init\SplitterLoss.ini
// into the LTE splitter tables of the run and the GSM, WCDMA, TD-SCDMA and CDMA splitter losses of
// the connected product; every loss is 0 first. False when the file cannot be read or has no such
// block.
bool ReadSplitterLossValues(RunController& run, std::string splitterName);
// The LTE test channels and coupling offsets of the loaded configuration into the run's tables.
void ApplyLteChannelConfiguration(RunController& run);
