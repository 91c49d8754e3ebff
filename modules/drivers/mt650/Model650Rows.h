#pragma once
// The differences between the models of the band-prefix family (the T650 and the models after it),
// one constant record per model.

#include <span>

// Two GSM bands whose test channels the channel scan measures inside one call, in scanning order.
struct ScanBandPair {
  int first;
  int second;
};

struct Model650Rows {
  const char* modelName;         // in the texts shown to the operator ("... is not supported by T650.")
  bool offersGprs;               // GSM and GPRS, else GSM only
  const char* optionQuery;       // the option bits, read as a hexadecimal number; null: no query
  const char* calibrationQuery;  // the calibration date as year,month,day
  double lowBandCeiling;         // highest BS level plus downlink attenuation in the 850/900 bands, dBm
  double highBandCeiling;        // the same in the 1800/1900 bands
  std::span<const ScanBandPair> scanBandPairs;  // the channel scan's calls, in order
  // Only an instrument whose "*IDN?" firmware field is exactly this text is asked for its
  // calibration date (others give 0-0-0); null: every instrument is asked.
  const char* calibrationFirmware = nullptr;
  // The BS level goes to both the "GSM" and the "PCN" generator in 850/900/1800 and to "PCS" alone in
  // 1900 (none in another band); else to the band's own generator.
  bool pairedLevelCommands = false;
  // BCCH and traffic channels: odd DCS channels one lower, PCS 810 as 809 and even PCS channels one
  // higher.
  bool channelParity = false;
  // The TX-all selection: mask 0 becomes txMaskDefault, any other is ANDed with txMaskAllowed.
  int txMaskDefault = 63;
  int txMaskAllowed = 63;
};

// The T650's row (Model650Rows.cpp).
const Model650Rows& t650Rows();
// The T660's row (GSM only).
const Model650Rows& t660Rows();

// The band word of a band in MHz ("GSM" for 850 and 900, "PCN" for 1800, "PCS" for 1900); empty
// for a band without one (450, 800, none).
const char* bandWord(int band);
// The cell system of a band pair: "GSM,PCN" for 900/1800, "GSM,PCS" for 850/1900.
const char* cellSystemOf(int band);
