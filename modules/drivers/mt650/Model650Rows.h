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
  // BCCH and traffic channels, also those the coupling losses and the position finder measure: odd
  // DCS channels one lower, PCS 810 as 809 and even PCS channels one higher (parityChannel).
  bool channelParity = false;
  // The TX-all selection: mask 0 becomes txMaskDefault, any other is ANDed with txMaskAllowed.
  int txMaskDefault = 63;
  int txMaskAllowed = 63;
  // The BS level of the coupling losses of the single bands and of the 850/1900 pair, dBm (the
  // 900/1800 pair is measured at -70 dBm on every model).
  double couplingLossLevel = -60.0;
  // Position finder: the last DCS channel of the channel plan (steps of 40 from 512).
  int finderDcsLast = 885;
  // The finders measure with "SYST:SETT:PATT:LEV 0.0,0.0" sent after each call's network set-up.
  bool finderZeroPathAttenuation = false;
  // The minimum and maximum of a position's readings run on from the first band of a pair into the
  // second instead of starting again per band.
  bool finderExtremesPerPair = false;
  // Every call of the finder is announced with "Call is active now, test starts" (else only the
  // first pair's); the IMEI, the best position per band and the closing lines "Test finished." and
  // the dashes are result lines (else the best positions per band go to the log only).
  bool finderAnnouncesEveryCall = false;
  bool finderResultLines = true;
  // The received number of the phone information is the fourth piece of the "MS_INFO," text (the
  // non-empty comma-separated pieces; none: empty) instead of the whole number answer.
  bool numberFromFourthPiece = false;
  // The traffic-channel step logs first and shows its "MS: .. ; TCH: .." row only on a GSM network.
  bool tchRowOnGsmNetworkOnly = false;
};

// The T650's row (Model650Rows.cpp).
const Model650Rows& t650Rows();
// The T660's row (GSM only).
const Model650Rows& t660Rows();

// The channel a model with the parity rule gives the test set in a band (1800: odd channels one
// lower; 1900: 810 as 809, even channels one higher); other bands and models, and a channel that is
// no number in a long's range, keep the channel.
double parityChannel(const Model650Rows& rows, int band, double channel);

// The band word of a band in MHz ("GSM" for 850 and 900, "PCN" for 1800, "PCS" for 1900); empty
// for a band without one (450, 800, none).
const char* bandWord(int band);
// The cell system of a band pair: "GSM,PCN" for 900/1800, "GSM,PCS" for 850/1900.
const char* cellSystemOf(int band);
