#pragma once
// The band tables of the automatic coupling-factor measurement: the selection tokens it knows and
// the words the coupler operations take for them.

namespace couplingtables {

// "WCDMABANDI" .. "WCDMABANDX": the Roman numeral of bands 1 to 10.
inline constexpr const char* kWcdmaRoman[10] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};

// The LTE band numbers of the "LTEBAND<n>" tokens.
inline constexpr int kLteBands[22] = {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 17, 18, 19, 20, 21, 25, 26, 28, 38, 40, 41};

// The CDMA band classes in measuring order: the selection token and the band word of the
// reference coupling.
struct CdmaBandClass {
  const char* token;
  const char* word;
};
inline constexpr CdmaBandClass kCdmaBandClasses[6] = {{"US800", "US 800"}, {"USPCS", "US PCS"},
                                                      {"KPCS", "Korean PCS"}, {"NMT450", "450 MHz"},
                                                      {"AWS", "AWS"},        {"IMT2000", "IMT2000"}};

// The TETRA bands ("TETRA300" ..) by the word the TETRA coupling takes.
inline constexpr const char* kTetraBands[4] = {"300", "400", "800", "900"};

}  // namespace couplingtables
