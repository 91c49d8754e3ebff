// CDMA band classes and channels: band words and their resolution from the test set, channel
// validity per band class, test channels, channel words, the transmit frequency of a channel, the
// traffic band and channel of the cell, and the AMPS MAC and SAT codes.
#include <cctype>
#include <cstdlib>

#include "CdmaRoutines.h"
#include "DriverUtils.h"

namespace cdma {

// The position of a name is its band class index. The channel tables below rely on this order, and
// it is the index handed to cdmaTrafficChannel.
const char* const kBandNames[6] = {"US800", "USPC", "KPCS", "NMT450", "AWS", "IMT2000"};

// Expects upper case and always yields a name: a word it does not know becomes US800. PRIMARY and
// SECONDARY pass through for the caller to replace with the configured bands.
std::string resolvedBandWord(const std::string& w) {
  if (oneOf(w, {"PCS", "US_PCS", "USPC", "USPCS", "US1900"})) return "USPC";
  if (oneOf(w, {"CELL", "CELLULAR", "US_CELL", "US_CELLULAR", "US800"})) return "US800";
  if (oneOf(w, {"KOREAN_PCS", "KOR_PCS", "KOREAN", "KPCS"})) return "KPCS";
  if (oneOf(w, {"NMT450", "NMT_450", "450 MHZ", "450", "NMT-450"})) return "NMT450";
  if (w == "AWS" || w == "IMT2000" || w == "PRIMARY" || w == "SECONDARY") return w;
  return "US800";
}

// The stricter counterpart of resolvedBandWord: an unknown word gives an empty string, which lets
// evCdmaSetTrafBand reject it. The word lists differ too: "1" or "PRIME" is known only here,
// "US_PCS" only there.
std::string setupBandWord(const std::string& w) {
  if (oneOf(w, {"PRIMARY", "PRIME", "PRIM", "FIRST", "1", "1ST"})) return "PRIMARY";
  if (oneOf(w, {"SECONDARY", "SECOND", "SEC", "2", "2ND"})) return "SECONDARY";
  if (oneOf(w, {"CELLULAR", "CELL", "US800"})) return "US800";
  if (oneOf(w, {"PCS", "USPC", "USPCS", "US1900"})) return "USPC";
  if (oneOf(w, {"KOREAN", "KPCS", "KOR"})) return "KPCS";
  if (oneOf(w, {"NMT450", "NMT_450", "450 MHZ", "450", "NMT-450"})) return "NMT450";
  if (w == "AWS" || w == "IMT2000") return w;
  return "";
}

// Searches for the name anywhere in the answer, so quotes around it do no harm; empty when no band
// is named.
std::string bandInAnswer(const std::string& answer) {
  for (const char* band : kBandNames)
    if (answer.find(band) != std::string::npos) return band;
  return "";
}

// Computes the frequency in MHz from the band's start and channel spacing. The codes are those of
// the profile's band rows: code 2, channel 600 gives 1850 + 0.05 * 600 = 1880.
double transmitFrequency(double frequencyCode, double channel) {
  const double n = channel;
  const std::optional<int> whole = wholeNumber<int>(frequencyCode);
  // Only an exact whole code selects a band; 2.5 falls to the default case.
  const int band = whole && *whole == frequencyCode ? *whole : -1;
  switch (band) {
    case 1:  // US800
      if (n >= 1 && n <= 799) return 825 + 0.03 * n;
      // The upper channel numbers lie just below channel 1: 1023 gives 825.00, and channel 1
      // follows at 825.03.
      if (n >= 991 && n <= 1023) return 824.04 + 0.03 * (n - 991);
      break;
    case 2:  // US PCS
      if (n >= 0 && n <= 1199) return 1850 + 0.05 * n;
      break;
    case 3:  // Korean PCS
      if (n >= 0 && n <= 599) return 1750 + 0.05 * n;
      break;
    case 5:  // NMT-450
      if (n >= 1 && n <= 300) return 450 + 0.025 * (n - 1);
      if (n >= 1039 && n <= 1473) return 451 + 0.02 * (n - 1024);
      if (n >= 1792 && n <= 2016) return 479 + 0.02 * (n - 1792);
      break;
    case 6:  // AWS
      if (n >= 0 && n <= 899) return 1710 + 0.05 * n;
      break;
    case 7:  // IMT2000
      if (n >= 0 && n <= 1199) return 1920 + 0.05 * n;
      break;
    default:
      break;
  }
  // An unknown code or a channel outside its band's ranges hands the channel number back
  // unchanged, so a caller cannot take every result for a frequency.
  return channel;
}

// Codes 0 to 3 double as the table argument of lookUp; 4, the control channel, is handled by
// evCdmaGetChannel itself. -1 means the text is not a channel word.
int channelWord(const std::string& w) {
  if (oneOf(w, {"LOW", "LO"})) return 0;
  if (oneOf(w, {"MID", "MIDDLE", "MED", "MEDIUM"})) return 1;
  if (oneOf(w, {"HIGH", "HI"})) return 2;
  if (oneOf(w, {"TRAF", "TRAFFIC", "TRAFF"})) return 3;
  if (oneOf(w, {"CONTROL", "CONT", "CONFIG", "CONF"})) return 4;
  return -1;
}

}  // namespace cdma

namespace {

// Compares exactly, so callers pass upper case.
int bandClass(const std::string& band) {
  for (int i = 0; i < 6; ++i)
    if (band == cdma::kBandNames[i]) return i;
  return -1;
}

// The band's class when the model has the band; -1 otherwise.
int modelBandClass(const MT610& m, const std::string& band) {
  const int k = bandClass(band);
  return k >= 0 && m.knowsCdmaBand(cdma::kBandNames[k]) ? k : -1;
}

}  // namespace

// Returns a pointer to the module's own field, which a caller can also write through, or nullptr
// for an unknown band. The table must stay in kBandNames order, as in the mid and high versions.
double* MT610::cdmaLowChannel(const std::string& band) {
  double* table[] = {&EvUsCellularLowChannel, &EvUspcsLowChannel, &EvKoreanPcsLowChannel,
                     &Ev450LowChannel,        &EvAwsLowChannel,   &EvIMT2000LowChannel};
  const int k = bandClass(band);
  return k < 0 ? nullptr : table[k];
}
double* MT610::cdmaMidChannel(const std::string& band) {
  double* table[] = {&EvUsCellularMidChannel, &EvUspcsMidChannel, &EvKoreanPcsMidChannel,
                     &Ev450MidChannel,        &EvAwsMidChannel,   &EvIMT2000MidChannel};
  const int k = bandClass(band);
  return k < 0 ? nullptr : table[k];
}
double* MT610::cdmaHighChannel(const std::string& band) {
  double* table[] = {&EvUsCellularHighChannel, &EvUspcsHighChannel, &EvKoreanPcsHighChannel,
                     &Ev450HighChannel,        &EvAwsHighChannel,   &EvIMT2000HighChannel};
  const int k = bandClass(band);
  return k < 0 ? nullptr : table[k];
}

double MT610::evFreqOfCdmaTch(double bandCode, double channel) { return cdma::transmitFrequency(bandCode, channel); }

// Turns band, in place, into a band name: an empty, SAME or SKIP band is asked from the test set,
// then quotes are stripped and aliases resolved. Kind 1 asks for the handoff band, other kinds for
// the control channel's.
void MT610::evCdmaGetMissingBand(int queryKind, std::string& band) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetMissingBand", [&] {
    const std::string asked = upperAscii(band);
    if (band.empty() || asked == "SAME" || asked == "SKIP") {
      const std::string found =
          cdma::bandInAnswer(sendSCPIAsk(queryKind == 1 ? ":CALL:CDMA:HAND:BAND?" : ":CONFIGURE:CDMA:BS:CCH:BAND?"));
      // Without a usable answer, band stays as it was: empty throws below, while SAME or SKIP
      // resolves to US800 as an unknown word.
      if (!found.empty() && knowsCdmaBand(found)) band = found;
    }
    if (band.empty()) throw getProductModuleException(rows().emptyCdmaBandCode, "no CDMA band");
    // Drops the first and last characters, so a quoted AWS becomes plain AWS; a lone quote becomes
    // empty and then resolves to US800.
    if (band.front() == '"') band = band.size() >= 2 ? band.substr(1, band.size() - 2) : std::string();
    std::string resolved = cdma::resolvedBandWord(upperAscii(band));
    // A band class the model lacks is an unknown name.
    if (bandClass(resolved) >= 0 && !knowsCdmaBand(resolved)) resolved = "US800";
    // The configured bands are put in after the model check and are not checked here, which is why
    // callers test the result with modelBandClass.
    if (resolved == "PRIMARY") resolved = cdmaBand;
    if (resolved == "SECONDARY") resolved = cdmaSecondBand;
    band = resolved;
    lastResolvedBand() = band;
  });
}

// An empty band means the one the test set reports. Gives 1 or 0, but a band that cannot be
// determined throws instead of giving 0.
int MT610::evCdmaChannelIsValid(int queryKind, std::string band, std::string channel) {
  evCdmaGetMissingBand(queryKind, band);
  const std::string b = upperAscii(band);
  if (modelBandClass(*this, b) < 0) return 0;
  return cdma::channelIsValid(b, channel) ? 1 : 0;
}

namespace {

// The four table look-ups and the channel-word conversion turn a failure of the band query (the
// transport's or the module's) into 10100, anything else into 10101.
template <class Work>
void catchingAll(MT610& m, Work&& work) {
  try {
    work();
  } catch (std::exception* e) {
    // The exception was thrown as a pointer, so this handler owns it and frees it before throwing
    // the replacement.
    delete e;
    throw m.getProductModuleException(PM_ERR_STD_EXCEPTION, "");
  } catch (...) {
    throw m.getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "");
  }
}

// The table argument is 0 for low, 1 for mid, 2 for high and 3 for traffic.
void lookUp(MT610& m, int queryKind, std::string band, double& channel, int table) {
  // A band class the model lacks is an unknown name, whatever the band resolution makes of it.
  const bool lacked = bandClass(upperAscii(band)) >= 0 && !m.knowsCdmaBand(upperAscii(band));
  m.evCdmaGetMissingBand(queryKind, band);
  const std::string b = upperAscii(band);
  // Lacked is taken from the band as passed in. For a model without IMT2000, that name resolves to
  // US800 above, yet still gets the fallback channel and not the US800 one.
  const int k = lacked ? -1 : modelBandClass(m, b);
  static const double kFallback[] = {25, 300, 575, 300};
  if (k < 0) {
    channel = kFallback[table];
    return;
  }
  switch (table) {
    case 0:
      // The pointer cannot be null here: k >= 0 means b is one of kBandNames.
      channel = *m.cdmaLowChannel(b);
      break;
    case 1:
      channel = *m.cdmaMidChannel(b);
      break;
    case 2:
      channel = *m.cdmaHighChannel(b);
      break;
    default:
      channel = m.cdmaTrafficChannel(k);
      break;
  }
}

}  // namespace

void MT610::evCdmaGetLowChannel(int q, std::string band, double& channel) {
  catchingAll(*this, [&] { lookUp(*this, q, band, channel, 0); });
}
void MT610::evCdmaGetMidChannel(int q, std::string band, double& channel) {
  catchingAll(*this, [&] { lookUp(*this, q, band, channel, 1); });
}
void MT610::evCdmaGetHighChannel(int q, std::string band, double& channel) {
  catchingAll(*this, [&] { lookUp(*this, q, band, channel, 2); });
}
void MT610::evCdmaGetTrafficChannel(int q, std::string band, double& channel) {
  catchingAll(*this, [&] { lookUp(*this, q, band, channel, 3); });
}

// Replaces channel with its number as text: "MID" becomes the band's mid channel, and text that is
// no channel word is read as a number.
void MT610::evCdmaGetChannel(int queryKind, std::string band, std::string& channel) {
  catchingAll(*this, [&] {
    std::string resolved = band;
    // Runs even when the channel is already a number, so a failing band query fails the call in
    // that case too.
    evCdmaGetMissingBand(queryKind, resolved);
    double number = 0;
    const int word = cdma::channelWord(upperAscii(channel));
    if (word == 4)
      number = wholeNumber<int>(cdmaControlChannel).value_or(0);
    else if (word >= 0)
      lookUp(*this, queryKind, resolved, number, word);
    else
      number = stringToDouble(channel, 0);
    channel = doubleToString(number);
  });
}

void MT610::evPrintCdmaMobileInfoSwitch(std::string band) {
  struct Entry {
    std::initializer_list<const char*> words;
    const char* printout;
    const char* bands;
  };
  static const Entry kEntries[] = {
      {{"US800"}, "US 800", "US800,"}, {{"USPC", "USPCS"}, "US PCS", "USPCs,USPC,USPCS,"},
      {{"KPCS"}, "Korean", "KPCS,"},   {{"NMT450"}, "NMT-450", "NMT450,"},
      {{"AWS"}, "AWS", "AWS,"},        {{"IMT2000"}, "IMT2000", "IMT2000,"},
  };
  for (const Entry& e : kEntries)
    for (const char* w : e.words)
      if (band == w && knowsCdmaBand(*e.words.begin())) {
        printoutBandName() = e.printout;
        cdmaPhoneBands += e.bands;
        return;
      }
}

void MT610::evAMPSGetMissingMAC(std::string& mac) {
  const std::string& code = record(cdma::kAmpsMac);
  // Only a single digit from 0 to 7 is accepted; otherwise the caller gets "-9999" and ampsMac
  // keeps its earlier value.
  if (code.size() == 1 && code[0] >= '0' && code[0] <= '7') {
    mac = code;
    ampsMac = code;
  } else {
    mac = "-9999";
  }
}

void MT610::evAMPSGetMissingSAT(std::string& sat) {
  // An empty record counts as code 0, which gives "5970".
  const std::string code = record(cdma::kAmpsSat).empty() ? "0" : record(cdma::kAmpsSat);
  static const char* const kSat[] = {"5970", "6000", "6030"};
  if (code == "0" || code == "1" || code == "2") {
    sat = kSat[code[0] - '0'];
    ampsSatCode() = code;
  } else {
    sat = "-9999";
  }
}

// An empty band means SAME, the recorded control band. SKIP changes nothing, but the error check
// still runs.
void MT610::evCdmaSetTrafBand(std::string band, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetTrafBand", [&] {
    const std::string word = upperAscii(band.empty() ? std::string("SAME") : band);
    if (word != "SKIP") {
      std::string resolved;
      if (word == "SAME") {
        resolved = upperAscii(record(cdma::kControlBand));
      } else {
        resolved = cdma::setupBandWord(word);
        if (resolved == "PRIMARY") resolved = cdmaBand;
        if (resolved == "SECONDARY") resolved = cdmaSecondBand;
        // Tests the word and not resolved, so PRIMARY with no configured band is not rejected as
        // illegal; it just sends nothing below.
        if (cdma::setupBandWord(word).empty()) {
          cdma::rejectCdmaParameter(*this, "strBand", band, "ILLEGAL BAND", ",,FAIL", "ILLEGAL BAND", results);
          svCheckSystemError(results);
          return;
        }
      }
      if (!resolved.empty()) {
        // The channel configuration and the handoff band are set together, then recorded for
        // evCdmaSetTrafChan to use.
        sendSCPICmd(":CONFIGURE:CDMA:BS:TCH:BAND " + resolved);
        sendSCPICmd(":CALL:CDMA:HAND:BAND " + resolved);
        record(cdma::kTrafficBand) = resolved;
      }
    }
    svCheckSystemError(results);
  });
}

// Call after evCdmaSetTrafBand: channel words are looked up in the traffic band it records. SKIP
// returns at once, and no path here runs svCheckSystemError.
void MT610::evCdmaSetTrafChan(std::string channel, vs& results) {
  if (channel.empty()) channel = "SAME";
  const std::string word = upperAscii(channel);
  if (word == "SKIP") return;
  if (channel == "SAME") channel = record(cdma::kControlChannel);
  if (cdma::channelWord(word) >= 0) evCdmaGetChannel(1, record(cdma::kTrafficBand), channel);
  // The empty band with kind 1 checks the channel against the handoff band held by the test set,
  // which evCdmaSetTrafBand has set.
  if (evCdmaChannelIsValid(1, "", channel) == 1) {
    const std::string& band = record(cdma::kTrafficBand);
    // The band is added only when one is recorded, since a trailing comma with nothing after it
    // would otherwise be sent.
    sendSCPICmd(":CONFIGURE:CDMA:BS:TCH:ARFCN " + channel + (band.empty() ? "" : "," + band));
    sendSCPICmd(":CALL:CDMA:HAND:TCH " + channel);
    record(cdma::kTrafficChannel) = channel;
  } else {
    cdma::rejectCdmaParameter(*this, "Chan$", channel, "ILLEGAL TRAFFIC CHANNEL", ",,FAIL", "ILLEGAL TRAFFIC CHANNEL",
                              results);
  }
}
