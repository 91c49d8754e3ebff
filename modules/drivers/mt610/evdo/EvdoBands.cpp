// EV-DO bands and channels: band words resolved to the test set's band names, channel words to
// channel numbers, the channel ranges per band, and the traffic, hand-off and control-channel band
// and channel, each sent only when it differs from the value last sent.
#include <initializer_list>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "EvdoRoutines.h"

namespace evdo {

namespace {

bool isOneOf(const std::string& word, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// The band names every column passes through unchanged.
bool plainBand(const std::string& w) { return isOneOf(w, {"SEC800", "PAMR400", "PAMR800", "AWS", "IMT2000"}); }
bool nmt450Word(const std::string& w) { return isOneOf(w, {"NMT450", "NMT_450", "450 MHZ", "450", "NMT-450"}); }
bool primaryWord(const std::string& w) { return isOneOf(w, {"PRIMARY", "PRIME", "PRIM", "FIRST", "1", "1ST"}); }
bool secondaryWord(const std::string& w) { return isOneOf(w, {"SECONDARY", "SECOND", "SEC", "2", "2ND"}); }

// The words the setters share with the resolver.
std::string commonBand(const std::string& w) {
  if (primaryWord(w)) return "PRIMARY";
  if (secondaryWord(w)) return "SECONDARY";
  if (isOneOf(w, {"CELL", "CELLULAR", "US800"})) return "US800";
  if (isOneOf(w, {"PCS", "USPC", "USPCS", "US1900"})) return "USPC";
  if (isOneOf(w, {"KOREAN", "KPCS"})) return "KPCS";
  if (nmt450Word(w)) return "NMT450";
  if (plainBand(w)) return w;
  return "";
}

}  // namespace

std::string resolverBand(const std::string& w) {
  std::string band = commonBand(w);
  if (!band.empty()) return band;
  if (w == "CONFIG" || w == "CONF") return "CONFIG";
  if (isOneOf(w, {"US_CELL", "US_CELLULAR"})) return "US800";
  if (w == "US_PCS") return "USPC";
  if (isOneOf(w, {"KOREAN_PCS", "KOR_PCS"})) return "KPCS";
  return "US800";
}

std::string trafficBandWord(const std::string& w) {
  if (w == "KOR") return "KPCS";
  if (w == "TACS") return "TACS";
  return commonBand(w);
}

std::string controlBandWord(const std::string& w) {
  if (w == "KOR") return "KPCS";
  if (w == "CONFIG") return "CONFIG";
  return commonBand(w);
}

int channelColumn(const std::string& w) {
  if (isOneOf(w, {"LOW", "LO"})) return 0;
  if (isOneOf(w, {"MID", "MIDDLE", "MED", "MEDIUM"})) return 1;
  if (isOneOf(w, {"HIGH", "HI"})) return 2;
  if (isOneOf(w, {"TRAF", "TRAFFIC", "TRAFF"})) return 3;
  if (isOneOf(w, {"CONTROL", "CONT", "CONFIG", "CONF"})) return 4;
  return -1;
}

bool setterChannelWord(const std::string& w) { return w != "MEDIUM" && channelColumn(w) >= 0; }

}  // namespace evdo

namespace {

// The traffic channel and the low, mid and high test channels of a band; other bands (SEC800, the
// PAMR bands, a carrier text) use 300, 25, 300 and 575.
double evdoBandChannel(MT610& m, const std::string& band, int column) {
  struct Row {
    const char* band;
    int trafficIndex;
    double* test[3];
  };
  const Row rows[] = {
      {"US800", 3, {&m.EvEVDOUSCellularLowChannel, &m.EvEVDOUSCellularMidChannel, &m.EvEVDOUSCellularHighChannel}},
      {"USPC", 2, {&m.EvEVDOUSPCSLowChannel, &m.EvEVDOUSPCSMidchannel, &m.EvEVDOUSPCSHighChannel}},
      {"KPCS", 1, {&m.EvEVDOKoreanPCSLowChannel, &m.EvEVDOKoreanPCSMidChannel, &m.EvEVDOKoreanPCSHighChannel}},
      {"NMT450", 0, {&m.EvEVDO450LowChannel, &m.EvEVDO450MidChannel, &m.EvEVDO450HighChannel}},
      {"AWS", 4, {&m.EvEVDOAwsLowChannel, &m.EvEVDOAwsMidChannel, &m.EvEVDOAwsHighChannel}},
      {"IMT2000", 5, {&m.EvEVDOIMT2000LowChannel, &m.EvEVDOIMT2000MidChannel, &m.EvEVDOIMT2000HighChannel}},
  };
  for (const Row& row : rows) {
    if (band != row.band) continue;
    return column == 3 ? m.evdoTrafficChannel(row.trafficIndex) : *row.test[column];
  }
  const double fallback[] = {25, 300, 575, 300};
  return fallback[column];
}

}  // namespace

void MT610::evdoClearParams() {
  for (int entry = evdo::kFirstParam; entry <= evdo::kLastParam; ++entry) record(entry).clear();
}

void MT610::evdoCdmaGetMissingBand(int mode, std::string& band, vs&) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaGetMissingBand", [&] {
    const bool traffic = mode == 1;
    std::string& stored = record(traffic ? evdo::kHandoffBand : evdo::kCchBand);
    const std::string word = upperAscii(band);
    if (word.empty() || word == "SAME" || word == "SKIP") {
      if (stored.empty()) {
        const std::string answer = sendSCPIAsk(traffic ? ":CALL:EVDO:HAND:BAND?" : ":CONF:EVDO:BS:CCH:BAND?");
        stored = stringMid(answer, 1, static_cast<int>(answer.size()) - 2);
      }
      band = stored;
    }
    if (!band.empty() && band[0] == '"') band = stringMid(band, 1, static_cast<int>(band.size()) - 2);
    std::string resolved = evdo::resolverBand(upperAscii(band));
    if (resolved == "PRIMARY") resolved = cdmaBand;
    if (resolved == "SECONDARY") resolved = cdmaSecondBand;
    if (resolved == "CONFIG") resolved = controlBand;
    band = resolved;
    stored = resolved;
  });
}

int MT610::evdoCdmaChanIsValid(int mode, std::string band, std::string channel, vs& results) {
  evdoCdmaGetMissingBand(mode, band, results);
  return cdma::channelNumberIsValid(upperAscii(band), stringToDouble(channel, 0)) ? 1 : 0;
}

void MT610::evdoCdmaGetChannel(int mode, std::string band, std::string& channel, vs& results) {
  evdoCdmaGetMissingBand(mode, band, results);
  const int column = evdo::channelColumn(upperAscii(channel));
  double number = 0;
  if (column == 4)
    number = evdoControlChannel;
  else if (column >= 0)
    number = evdoBandChannel(*this, upperAscii(band), column);
  else
    number = stringToDouble(channel, 0);
  channel = doubleToString(number);
}

void MT610::evdoCdmaSetTrafBand(std::string band, std::string target, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetTrafBand", [&] {
    logMessage("     Set Traffic Band " + band + ", " + target);
    if (band.empty()) band = "SAME";
    const std::string word = upperAscii(band);
    if (word == "SKIP") return;
    std::string resolved = word == "SAME" ? upperAscii(record(evdo::kCchBand)) : evdo::trafficBandWord(word);
    if (resolved == "PRIMARY") resolved = cdmaBand;
    if (resolved == "SECONDARY") resolved = cdmaSecondBand;
    // A model without the IMT-2000 band class has no such traffic band.
    if (resolved == "IMT2000" && !knowsCdmaBand("IMT2000")) resolved.clear();
    if (resolved.empty()) {
      rejectEvdoParameter("band$", band, "ILLEGAL BAND,,," + band + ",,FAIL", "ILLEGAL BAND '" + band, results);
      return;
    }
    if (target == "TCH" && resolved != record(evdo::kTchBand)) {
      sendSCPICmd(":CONF:EVDO:BS:TCH:BAND " + resolved);
      record(evdo::kTchBand) = resolved;
      record(evdo::kTrafficBand) = resolved;
    }
    if ((target == "TCH" || target == "HAND") && resolved != record(evdo::kHandoffBand)) {
      sendSCPICmd(":CALL:EVDO:HAND:BAND " + resolved);
      record(evdo::kHandoffBand) = resolved;
      record(evdo::kTrafficBand) = resolved;
    }
  });
}

void MT610::evdoCdmaSetTrafChan(std::string channel, std::string target, vs& results) {
  logMessage("    Set Traffic Channel " + channel + ", " + target);
  if (channel.empty()) channel = "SAME";
  const std::string word = upperAscii(channel);
  if (word == "SKIP") return;
  if (channel == "SAME") {
    std::string& stored = record(evdo::kCchChannel);
    if (stored.empty()) stored = sendSCPIAsk(":CONF:EVDO:BS:CCH:ARFC?");
    channel = stored;
  } else if (evdo::setterChannelWord(word)) {
    evdoCdmaGetChannel(1, record(evdo::kHandoffBand), channel, results);
  }
  if (!cdma::sendableWord(channel) || evdoCdmaChanIsValid(1, "", channel, results) != 1) {
    rejectEvdoParameter("chan$", channel, "ILLEGAL TRAFFIC CHANNEL,,," + channel + ",,FAIL",
                        "ILLEGAL TRAFFIC CHANNEL '" + channel, results);
    return;
  }
  if (target == "TCH" && channel != record(evdo::kTchChannel)) {
    sendSCPICmd(":CONF:EVDO:BS:TCH:ARFC " + channel);
    record(evdo::kTchChannel) = channel;
  }
  if ((target == "TCH" || target == "HAND") && channel != record(evdo::kHandoffChannel)) {
    sendSCPICmd(":CALL:EVDO:HAND:ARFC " + channel);
    record(evdo::kHandoffChannel) = channel;
  }
}

void MT610::evdoCdmaSetCtrlBand(std::string band, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetCtrlBand", [&] {
    const std::string word = upperAscii(band);
    if (word == "SAME" || word == "SKIP" || word.empty()) {
      evdoCdmaGetMissingBand(0, cdmaControlBand(), results);
      evdoBandMode() = cdmaControlBand();
    } else {
      std::string resolved = evdo::controlBandWord(word);
      std::string shown = band;
      if (resolved == "CONFIG") {
        resolved = controlBand;
        shown = controlBand;
      }
      if (resolved.empty()) {
        rejectEvdoParameter("Band$", shown, "ILLEGAL EVDO Control Channel BAND,,," + shown + ",,FAIL",
                            "ILLEGAL EVDO Control Channel BAND '" + shown, results);
        return;
      }
      const bool dual = resolved == "PRIMARY" || resolved == "SECONDARY";
      if (resolved == "PRIMARY") resolved = cdmaBand;
      if (resolved == "SECONDARY") resolved = cdmaSecondBand;
      cdmaControlBand() = resolved;
      evdoBandMode() = dual ? std::string("EVDO_DUAL") : resolved;
    }
    if (cdmaControlBand() != record(evdo::kCchBand)) {
      sendSCPICmd(":CONF:EVDO:BS:CCH:BAND " + cdmaControlBand());
      cdmaControlBand() = keepPrintable(cdmaControlBand());
      record(evdo::kCchBand) = cdmaControlBand();
    }
  });
}

void MT610::evdoCdmaSetCtrlChan(std::string channel, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetCtrlChan", [&] {
    const std::string word = upperAscii(channel);
    bool valid = true;
    if (word == "SKIP" || word == "SAME" || word.empty()) {
      std::string& stored = record(evdo::kCchChannel);
      if (stored.empty()) stored = sendSCPIAsk(":CONF:EVDO:BS:CCH:ARFC?");
      channel = stored;
    } else if (word == "CONFIG") {
      channel = doubleToString(evdoControlChannel);
      valid = evdoControlChannel != 0;
    } else if (evdo::setterChannelWord(word) && word != "CONF") {
      evdoCdmaGetChannel(0, cdmaControlBand(), channel, results);
    } else {
      valid = cdma::sendableWord(channel) && evdoCdmaChanIsValid(0, cdmaControlBand(), channel, results) == 1;
    }
    if (!valid) {
      const std::string& band = cdmaControlBand();
      SENDRESULTEVENT("ERR: Invalid channel number: band, channel,," + band + "," + channel + ",,FAIL");
      logMessage("ERR: Invalid channel number: band, channel '" + band + "', '" + channel + "' StopTest");
      record(evdo::kErrorParamName) = "Chan$";
      record(evdo::kErrorParamValue) = channel;
      evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
      ++Sv_Pfc;
      stopFlag = true;
      evdoAbort();
      return;
    }
    if (channel != record(evdo::kCchChannel)) {
      sendSCPICmd(":CONF:EVDO:BS:CCH:ARFC " + channel);
      record(evdo::kCchChannel) = keepPrintable(channel);
    }
  });
}
