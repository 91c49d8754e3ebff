#pragma once
// The tables and free functions of the CDMA and EV-DO coupler operations: the band texts of the
// reference-coupling entry, the band choice of the position finders, nominal maximum powers and the
// measured value of a results-buffer line.
#include <optional>
#include <string>
#include <vector>

#include "CdmaCouplingRoutines.h"

namespace coupling {

// A band class of the working set: its name (crefBand) and its index in the per-band-class lists
// of the coupling settings (US800, USPCS, NMT450, KPCS, AWS, IMT2000).
struct BandChoice {
  std::string band;
  int index;
};
// The reference-coupling entry's band texts ("US 800", "US PCS", "450 MHz", "Korean PCS", "AWS",
// "IMT2000"), compared exactly.
std::optional<BandChoice> bandOfText(const std::string& text);
// The position finders' choice: the first of US800, USPC, KPCS, NMT450, AWS, IMT2000 that the
// set-up text contains.
std::optional<BandChoice> bandInSetupText(const std::string& setupText);

// The band classes a position is measured in, in order, with the names searched in the set-up text
// and the phone's capable bands.
extern const char* const kPositionBands[6];  // US800, USPCS, KPCS, NMT450, AWS, IMT2000
// Nominal maximum transmit power (dBm) of a mobile station class in a band of kPositionBands
// (by its index there); 0 for a class outside 1 to 5.
double nominalMaxPower(int mobileClass, int positionBand);

}  // namespace coupling
