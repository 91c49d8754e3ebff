// The T640 switched to CDMA signalling, and its forward control channel: band, channel, system
// identity, base level, country and network codes and network identity.
#include <cstdlib>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "T640Routines.h"
#include "T640Text.h"

namespace t640 {

// Text of up to 30 characters comes back unchanged, without a line end. Longer text is cut into
// lines that each end in a line feed, the last one included.
std::string wrappedText(const std::string& text) {
  if (text.size() <= 30) return text;
  std::string out;
  size_t start = 0;
  // More than 30 characters must remain for another cut, which also keeps text[start + 30] inside
  // the text. Each pass moves start forward by at least one character, so the loop ends.
  while (start + 30 < text.size()) {
    // A stretch without a break character is cut after its 30th character.
    size_t cut = start + 30;
    // The search runs backwards to find the last break character, which stays at the end of its
    // line. A break at start + 30 therefore gives a line of 31 characters; 40 letters without a
    // break give lines of 30 and 10.
    for (size_t k = start + 30; k > start; --k) {
      const char c = text[k];
      if (c == ';' || c == ' ' || c == ':') {
        cut = k + 1;
        break;
      }
    }
    out += text.substr(start, cut - start) + "\n";
    start = cut;
  }
  return out + text.substr(start) + "\n";
}

}  // namespace t640

namespace {

// A read-back answer without its first two characters.
std::string afterTwo(const std::string& answer) { return answer.size() > 2 ? answer.substr(2) : std::string(); }

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

void MT640::evCdmaNet(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaNet", [&] {
    (void)results;
    // The network type is set before the option is checked, so it reads CDMA even when the option
    // turns out to be missing.
    Sv_network_type = "CDMA";
    if (sv_option_cdma != 1) {
      getMissingOption("CDMA2000");
      return;
    }
    if (cdmaCoreWords[1] == 1) SENDRESULTEVENT("Setting CDMA Mode");
    sendSCPICmd("CALL:CONT:TYPE CDMA");
    sendSCPICmd("CALL:INIT:VCH CDMA");
    // *OPC? answers only once the command is complete, so the wait matters and the answer itself
    // is dropped.
    sendSCPIAsk("CALL:FCC ON;*OPC?");
    const std::string version = sendSCPIAsk("SYST:VERS:SCP?");
    // The first and last characters of the answer are cut off: "+5.5" with a line feed gives
    // "5.5", which sets the word to 1. An answer shorter than two characters gives an empty text,
    // which counts as 0 and clears it.
    const std::string number = version.size() >= 2 ? version.substr(1, version.size() - 2) : std::string();
    cdmaWord[0] = stringToDouble(number, 0) >= 5.5 ? 1 : 0;
    SENDRESULTEVENT("CDMA network activated");
    // A technology that is already preloaded is left alone, together with its argument.
    if (preloadTechnology.empty()) {
      preloadTechnology = "CDMA";
      preloadArgument.clear();
    }
    if (showsCdmaText()) CONTINUEEVENT(t640::wrappedText(CM_Line));
    if (cdmaCoreWords[1] == 1) SENDRESULTEVENT("Finished Setting CDMA Mode");
  });
}

// Each parameter is checked and sent in turn, so a refusal leaves the earlier ones already set in
// the T640: a bad SID comes after the band and channel commands, but before the base level. SAME
// reads the value back instead of sending one.
void MT640::evCdmaCcch(std::string band, std::string channel, std::string sid, std::string level, std::string mcc,
                       std::string mnc, std::string nid, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaCcch", [&] {
    for (std::string* w : {&band, &channel, &sid, &level, &mcc, &mnc, &nid})
      if (w->empty()) *w = "SAME";
    // This is a reference to a member, so a band assigned here stays stored even when the routine
    // then returns for a missing option.
    std::string& controlBand = cdmaTextsA[0];
    // The first bad parameter ends the routine; the system-error check still runs.
    auto reject = [&](const char* name, const std::string& text, const char* item, const char* tail) {
      cdma::rejectCdmaParameter(*this, name, text, item, tail, item, results);
      svCheckSystemError(results);
    };
    // Band.
    if (cdma::oneOf(band, {"PRIMARY", "PRIME", "PRIM", "FIRST", "1", "1ST"})) band = controlBand = cdmaBand;
    // The configured band replaces the word and then passes through the chain below like a typed
    // one, so a configured "US800" is sent as "CELL".
    if (cdma::oneOf(band, {"SECONDARY", "SECOND", "SEC", "2", "2ND"})) band = controlBand = cdmaSecondBand;
    auto setBand = [&](const std::string& b) {
      controlBand = b;
      sendSCPICmd("CALL:CONT:BAND " + b);
    };
    if (band == "SAME" || band == "SKIP") {
      evCdmaGetMissingBand(0, controlBand);
    } else if (cdma::oneOf(band, {"CELLULAR", "CELL", "US800"})) {
      setBand("CELL");
    } else if (cdma::oneOf(band, {"PCS", "USPC", "USPCS", "US1900"})) {
      controlBand = "PCS";
      if (usPcsBand == 0) return getMissingOption("US_PCS");
      setBand("PCS");
    } else if (cdma::oneOf(band, {"KOREAN", "KPCS", "KOR"})) {
      controlBand = "KOR";
      if (koreanPcsBand == 0) return getMissingOption("KOR_PCS");
      setBand("KOR");
    } else if (cdma::oneOf(band, {"NMT450", "NMT_450", "450 MHZ", "450", "NMT-450"})) {
      controlBand = "NMT450";
      return getMissingOption("NMT_450_BAND");
    } else if (band == "AWS") {
      controlBand = "AWS";
      return getMissingOption("AWS_BAND");
    } else if (band == "CONFIG" || band == "CONF") {
      // The configured carrier band is sent as it is spelled, without mapping or an option check.
      setBand(carrierBand);
    } else {
      // The report names the band the control channel keeps.
      return reject("Band$", controlBand, "ILLEGAL BAND", ",,FAIL");
    }
    // Recording the band here keeps it even if the channel or a later parameter is refused.
    cdma::record(*this, cdma::kControlBand) = controlBand;
    // Channel.
    if (channel == "SKIP" || channel == "SAME") {
      channel = sendSCPIAsk("CALL:CONT:CHAN?");
    } else if (cdma::oneOf(channel, {"CONTROL", "CONT", "LOW", "LO", "MID", "MIDDLE", "MED", "HIGH", "HI", "TRAF",
                                     "TRAFF", "TRAFFIC", "CONFIG", "CONF"})) {
      // The channel word is looked up for the band just settled, which is why the band has to come
      // first.
      evCdmaGetChannel(0, controlBand, channel);
      sendSCPICmd("CALL:CONT:CHAN " + channel);
    } else if (t640::isPlainNumber(channel) &&
               cdma::channelNumberIsValid(t640::rangeBand(controlBand), stringToDouble(channel, 0))) {
      // The channel is sent from its parsed value, so "+384" goes out as "384".
      channel = doubleToString(stringToDouble(channel, 0));
      sendSCPICmd("CALL:CONT:CHAN " + channel);
    } else {
      CONTINUEEVENT("Invalid channel number:\nband = \n" + band + "\nchannel = " + channel + "\n");
      SENDRESULTEVENT("Invalid channel number,,,,,FAIL");
      logMessage("Invalid channel number '" + channel + "' StopTest");
      cdma::record(*this, cdma::kErrorParamName) = "Chan$";
      cdma::record(*this, cdma::kErrorParamValue) = channel;
      stopFlag = true;
      evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
      ++Sv_Pfc;
      svCheckSystemError(results);
      return;
    }
    // The channel may be a raw answer from the T640, so it is reduced to printable text before it
    // is recorded.
    channel = keepPrintable(channel);
    cdma::record(*this, cdma::kControlChannel) = channel;
    // SID: numbers are sent as parsed, so that nothing but the number reaches the command line.
    if (sid == "SKIP" || sid == "SAME") {
      sid = afterTwo(sendSCPIAsk("CALL:CONT:SID?"));
    } else if (sid == "SID" || sid == "CONFIG") {
      if (sid == "SID" && !inRange(cdmaSid, 0, 32767))
        return reject("SID_Value", std::to_string(cdmaSid), "ILLEGAL SID", ",,FAIL");
      sendSCPICmd("CALL:CONT:SID " + std::to_string(cdmaSid));
    } else if (!t640::isPlainNumber(sid) || !inRange(std::atoi(sid.c_str()), 0, 32767)) {
      // The integer part is both judged and sent: "12.7" passes as 12.
      return reject("strSID", sid, "ILLEGAL SID", ",,FAIL");
    } else {
      sendSCPICmd("CALL:CONT:SID " + std::to_string(std::atoi(sid.c_str())));
    }
    // Base level.
    if (level == "SKIP" || level == "SAME") {
      level = afterTwo(sendSCPIAsk("SOUR:POW:LEV?"));
    } else if (!t640::isPlainNumber(level) || !inRange(std::atoi(level.c_str()), -125, -30)) {
      return reject("strLevel", level, "ILLEGAL BASE LEVEL ", ",dBm,FAIL");
    } else {
      // The check above sees only the integer part, while CheckSetCDMALevel judges the whole
      // value: "-125.5" passes here and is refused there. The upper limit is stricter here, -30
      // against -23.
      CheckSetCDMALevel(level, results);
    }
    // MCC.
    if (mcc == "SKIP" || mcc == "SAME") {
      mcc = afterTwo(sendSCPIAsk("CALL:CONT:CCCH:IMSI:MCC?"));
    } else {
      // A configured code replaces the word before the checks, so it has to pass the same number
      // and range tests as a typed one.
      if (cdma::oneOf(mcc, {"DEF", "DEFAULT", "CONFIG", "CONFIGURATION"})) mcc = cdmaMcc;
      if (!t640::isPlainNumber(mcc) || !inRange(std::atoi(mcc.c_str()), 0, 999))
        return reject("strMCC", mcc, "ILLEGAL MCC", ",,FAIL");
      // Leading zeros are lost in the conversion: "001" is sent as "1".
      sendSCPICmd("CALL:CONT:CCCH:IMSI:MCC " + std::to_string(std::atoi(mcc.c_str())));
    }
    // MNC.
    if (mnc == "SKIP" || mnc == "SAME") {
      mnc = afterTwo(sendSCPIAsk("CALL:CONT:CCCH:IMSI:MNC?"));
    } else {
      bool inside = false;
      if (cdma::oneOf(mnc, {"DEF", "DEFAULT", "CONFIG", "CONFIGURATION"})) {
        mnc = cdmaMnc;
        inside = inRange(std::atoi(mnc.c_str()), 0, 99);
      } else {
        // A typed code is judged with its fraction, a configured one by its integer part: "99.5"
        // is refused when typed but passes as 99 from the configuration.
        const double value = stringToDouble(mnc, 0);
        inside = value >= 0 && value <= 99;
      }
      // The text test is needed besides the range, because a word reads as 0 and would count as
      // inside.
      if (!inside || !t640::isPlainNumber(mnc)) return reject("strMNC", mnc, "ILLEGAL MNC", ",,FAIL");
      sendSCPICmd("CALL:CONT:CCCH:IMSI:MNC " + std::to_string(std::atoi(mnc.c_str())));
    }
    // NID.
    if (nid == "SKIP" || nid == "SAME") {
      nid = afterTwo(sendSCPIAsk("CALL:CONT:CCCH:NID?"));
    } else {
      if (cdma::oneOf(nid, {"DEF", "DEFAULT", "CONFIG", "CONFIGURATION"})) nid = cdmaNid;
      if (!t640::isPlainNumber(nid) || !inRange(std::atoi(nid.c_str()), 0, 65535))
        return reject("strNID", nid, "ILLEGAL NID", ",,FAIL");
      sendSCPICmd("CALL:CONT:CCCH:NID " + std::to_string(std::atoi(nid.c_str())));
    }
    // The control channel is switched on after all parameters are sent, and *OPC? holds the
    // routine until that is done.
    sendSCPIAsk("CALL:FCC ON;*OPC?");
    cdma::record(*this, cdma::kControlBand) = controlBand;
    cdma::record(*this, cdma::kControlChannel) = channel;
    // For a level given as a number, this stores the argument's own text, such as "-75", over the
    // "-75.0" that CheckSetCDMALevel recorded. evCdmaSetBaseLevel compares its word with this
    // text.
    cdma::record(*this, cdma::kBaseLevel) = level;
    svCheckSystemError(results);
  });
}

void T640Routine<T640Op::CDMA_cdmaNetwork>::run(MT640& m, const char*, std::vector<std::string>& results) {
  m.evCdmaNet(results);
}

void T640Routine<T640Op::CDMA_changeCcch>::run(MT640& m, const char*, std::string word, std::vector<std::string> args,
                                               std::vector<std::string>& results) {
  // All seven words must be present, but each may be empty, which keeps that setting as it is.
  if (args.size() != 7) {
    m.PrintParameterErrorMessage(word, 4);
    return;
  }
  m.evCdmaCcch(args[0], args[1], args[2], args[3], args[4], args[5], args[6], results);
}
