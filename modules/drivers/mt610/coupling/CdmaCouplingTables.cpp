/*
 * Fixed tables turn operator band text, or a band word found in a set-up text, into a band choice,
 * and give nominal powers by station class. They send nothing and keep no state; an unknown text
 * gives nullopt.
 */
#include "CdmaCouplingTables.h"

#include "DriverUtils.h"

namespace coupling {

std::optional<BandChoice> bandOfText(const std::string& text) {
  static const struct {
    const char* text;
    const char* band;
    int index;
  } kTexts[] = {{"US 800", "US800", 0},   {"US PCS", "USPC", 1}, {"Korean PCS", "KPCS", 3},
                {"450 MHz", "NMT450", 2}, {"AWS", "AWS", 4},     {"IMT2000", "IMT2000", 5}};
  for (const auto& t : kTexts)
    if (text == t.text) return BandChoice{t.band, t.index};
  return std::nullopt;
}

std::optional<BandChoice> bandInSetupText(const std::string& setupText) {
  static const struct {
    const char* word;
    const char* band;
    int index;
  } kWords[] = {{"US800", "US800", 0},   {"USPC", "USPC", 1}, {"KPCS", "KPCS", 3},
                {"NMT450", "NMT450", 2}, {"AWS", "AWS", 4},   {"IMT2000", "IMT2000", 5}};
  for (const auto& w : kWords)
    if (setupText.find(w.word) != std::string::npos) return BandChoice{w.band, w.index};
  return std::nullopt;
}

const char* const kPositionBands[6] = {"US800", "USPCS", "KPCS", "NMT450", "AWS", "IMT2000"};

// Indexed by kPositionBands, where KPCS is 2 and NMT450 is 3; BandChoice::index has these two
// swapped, so never pass it here. Class 3 in NMT450 reads kPowers[2][3], 27 dBm.
double nominalMaxPower(int mobileClass, int positionBand) {
  static const double kPowers[5][6] = {
      {35, 31, 31, 37, 31, 31}, {31, 27, 27, 32, 27, 27}, {27, 23, 23, 27, 23, 23},
      {0, 19, 19, 22, 19, 19},  {0, 16, 16, 0, 16, 16},
  };
  if (mobileClass < 1 || mobileClass > 5 || positionBand < 0 || positionBand > 5) return 0.0;
  return kPowers[mobileClass - 1][positionBand];
}

}  // namespace coupling
