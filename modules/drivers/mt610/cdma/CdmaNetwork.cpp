// The CDMA network: the test set's call-processing system switched to CDMA, the control channel
// and cell identity, and the carrier whose settings supply their defaults.
#include <cstdlib>

#include "CdmaCouplingRoutines.h"
#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace cdma {

// Breaks a long text into lines by looking back from the 31st character of the rest for a ';', a
// blank or a ':' and cutting just after it, so the break character stays at the end of its line
// and a line can hold 31 characters. Each pass moves start forward by at least one, so the loop
// ends.
std::string brokenText(const std::string& text) {
  // Text of up to 30 characters comes back unchanged, without the line feed that ends every longer
  // text.
  if (text.size() <= 30) return text;
  std::string out;
  size_t start = 0;
  while (text.size() - start > 30) {
    size_t cut = start + 30;  // no break character in reach: break hard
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
  // The rest can be empty when the last cut fell at the end of the text; the result then ends with
  // two line feeds.
  return out + text.substr(start) + "\n";
}

// Tells whether a word can be put into a command as it stands: a ';' would start another SCPI
// command, and a quote or control character would upset the command's text. An empty word passes.
bool sendableWord(const std::string& word) {
  for (char c : word)
    if (c == ';' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace cdma

namespace {

// A read-back answer without its first two characters.
std::string afterTwo(const std::string& answer) { return answer.size() > 2 ? answer.substr(2) : std::string(); }

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

// The network type is set before the option is looked at, so it reads CDMA even when the missing
// option ends the routine early.
void MT610::evCdmaNet(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaNet", [&] {
    Sv_network_type = "CDMA";
    if (sv_option_cdma != 1) {
      getMissingOption("CDMA_CALL_MODE");
      return;
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Setting CDMA Mode");
    // A technology that is already preloaded is kept; only an empty one becomes CDMA, and its
    // argument is cleared with it.
    if (preloadTechnology.empty()) {
      preloadTechnology = "CDMA";
      preloadArgument.clear();
    }
    const std::string system = upperAscii(stringMid(sendSCPIAsk("CONFIGURE:CSYStem?"), 1, 4));
    if (system != "CDMA") {
      // A test set in some other system goes through NON before CDMA; one that already answers NON
      // skips that step. Each *OPC? holds the routine until the switch is complete, so the next
      // command meets the new system.
      if (system.find("NON") == std::string::npos) {
        sendSCPICmd(":CONFIGURE:CSYStem NON");
        sendSCPIAsk("*OPC?");
      }
      sendSCPICmd(":CONFIGURE:CSYStem CDMA");
      sendSCPIAsk("*OPC?");
    }
    if (sendSCPIAsk(":RFG:CDMA:TXC:CAL?") == "1") {
      sendSCPICmd(":RFG:CDMA:TXCO");
      runhooks::pauseMs(2000);
    }
    // The errors are cleared first so that the error read after the MEID command can only come
    // from that command or later. An "Undefined header" there means that the test set does not
    // know the command, and meidSupported() becomes 0.
    ClearSysErrors(results);
    if (!stopFlag) {
      sendSCPICmd(":CONF:CDMA:BS:MEID:STAT ON");
      meidSupported() = sendSCPIAsk(":SYSTEM:ERROR?").find("Undefined header") == std::string::npos ? 1 : 0;
      SENDRESULTEVENT("CDMA network activated");
      if (showsCdmaText()) CONTINUEEVENT(cdma::brokenText(CM_Line));
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished Setting CDMA Mode");
  });
}

// Works through the seven settings in order and sends each as soon as it passes its check. A
// refused value ends the routine at once, so the settings before it are already in the test set
// while those after it are untouched.
void MT610::evCdmaCcch(std::string band, std::string channel, std::string sid, std::string level, std::string mcc,
                       std::string mnc, std::string nid, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaCcch", [&] {
    // Goes through pointers so that the parameters themselves change; an empty word then takes the
    // same path as SAME in every step below.
    for (std::string* w : {&band, &channel, &sid, &level, &mcc, &mnc, &nid})
      if (w->empty()) *w = "SAME";
    auto reject = [&](const char* name, const std::string& text, const char* item, const char* tail) {
      cdma::rejectCdmaParameter(*this, name, text, item, tail, item, results);
    };
    // 1. Band.
    const bool keep = band == "SAME" || band == "SKIP";
    // An empty result marks a band word that is not known, which is refused below.
    std::string resolved = keep ? std::string() : cdma::setupBandWord(band);
    if (band == "CONFIG" || band == "CONF") resolved = carrierBand;
    if (keep) {
      evCdmaGetMissingBand(0, cdmaControlBand());
    } else if (resolved.empty() && band != "CONFIG" && band != "CONF") {
      reject("Band$", band, "ILLEGAL BAND", ",,FAIL");
      return;
    } else {
      // PRIMARY and SECONDARY are only placeholders at this point; they are replaced with the
      // carrier's bands before anything is stored or sent.
      if (resolved == "PRIMARY") resolved = cdmaBand;
      if (resolved == "SECONDARY") resolved = cdmaSecondBand;
      cdmaControlBand() = resolved;
      sendSCPICmd(":CONFIGURE:CDMA:BS:CCH:BAND " + resolved);
    }
    // 2. Channel.
    if (channel == "SKIP" || channel == "SAME") {
      // The channel in use is read back because the record at the end needs the real channel, not
      // the word SAME.
      channel = keepPrintable(sendSCPIAsk(":CONF:CDMA:BS:CCH:ARFCN?"));
    } else if (cdma::channelWord(channel) >= 0) {
      // Uses the control band settled in step 1, so the band has to come before the channel.
      evCdmaGetChannel(0, cdmaControlBand(), channel);
      sendSCPICmd(":CONFIGURE:CDMA:BS:CCH:ARFCN " + channel);
      channel = keepPrintable(channel);
    } else if (cdma::sendableWord(channel) && evCdmaChannelIsValid(0, band, channel) == 1) {
      sendSCPICmd(":CONFIGURE:CDMA:BS:CCH:ARFCN " + channel);
      channel = keepPrintable(channel);
    } else {
      CONTINUEEVENT("Invalid channel number:\nband = \n" + band + "\nchannel = " + channel + "\n");
      SENDRESULTEVENT("Invalid channel number,,,,,FAIL");
      logMessage("Invalid channel number; band '" + band + "'; channel '" + channel + "' StopTest");
      record(cdma::kErrorParamName) = "Chan$";
      record(cdma::kErrorParamValue) = channel;
      stopFlag = true;
      evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
      ++Sv_Pfc;
      return;
    }
    // 3. SID.
    if (sid == "SKIP" || sid == "SAME") {
      sid = afterTwo(sendSCPIAsk(":CONFIGURE:CDMA:BS:SYNC:SID?"));
    } else if (sid == "SID" || sid == "CONFIG") {
      // 32767 is the largest value of the 15-bit SID.
      if (sid == "SID" && !inRange(cdmaSid, 0, 32767)) {
        reject("SID_Value", std::to_string(cdmaSid), "ILLEGAL SID", ",,FAIL");
        return;
      }
      sendSCPICmd(":CONFIGURE:CDMA:BS:SYNC:SID " + std::to_string(cdmaSid));
    } else if (!cdma::sendableWord(sid) || !inRange(std::atoi(sid.c_str()), 0, 32767)) {
      reject("strSID", sid, "ILLEGAL SID", ",,FAIL");
      return;
    } else {
      sendSCPICmd(":CONFIGURE:CDMA:BS:SYNC:SID " + sid);
    }
    // 4. Forward-link level.
    if (level == "SKIP" || level == "SAME") {
      level = afterTwo(sendSCPIAsk(":CONFIGURE:CDMA:BS:LEVEL?"));
    } else if (!cdma::sendableWord(level) || !inRange(std::atoi(level.c_str()), -120, 0)) {
      reject("strLevel", level, "ILLEGAL BASE LEVEL ", ",dBm,FAIL");
      return;
    } else {
      CheckSetCDMALevel(level, results);
    }
    // 5. MCC.
    if (mcc == "SKIP" || mcc == "SAME") {
      mcc = afterTwo(sendSCPIAsk(":CONFIGURE:CDMA:BS:MCC?"));
    } else {
      // A default word is replaced before the check, so the carrier's own MCC has to pass the same
      // test as one given by the step.
      if (cdma::oneOf(mcc, {"DEF", "DEFAULT", "CONFIG", "CONFIGURATION"})) mcc = cdmaMcc;
      if (!cdma::sendableWord(mcc) || !inRange(std::atoi(mcc.c_str()), 0, 999)) {
        reject("strMCC", mcc, "ILLEGAL MCC", ",,FAIL");
        return;
      }
      sendSCPICmd(":CONFIGURE:CDMA:BS:MCC " + mcc);
    }
    // 6. MNC.
    if (mnc == "SKIP" || mnc == "SAME") {
      mnc = afterTwo(sendSCPIAsk(":CONFIGURE:CDMA:BS:MNC?"));
    } else {
      bool inside = false;
      if (cdma::oneOf(mnc, {"DEF", "DEFAULT", "CONFIG", "CONFIGURATION"})) {
        mnc = cdmaMnc;
        inside = inRange(std::atoi(mnc.c_str()), 0, 99);
      } else {
        // A given MNC is compared with its fraction, so 99.5 is refused, while the carrier's
        // default is judged by its whole part.
        const double value = stringToDouble(mnc, 0);
        inside = value >= 0 && value <= 99;
      }
      if (!inside || !cdma::sendableWord(mnc)) {
        reject("strMNC", mnc, "ILLEGAL MNC", ",,FAIL");
        return;
      }
      sendSCPICmd(":CONFIGURE:CDMA:BS:MNC " + mnc);
    }
    // 7. NID.
    if (nid == "SKIP" || nid == "SAME") {
      nid = afterTwo(sendSCPIAsk(":CONFIGURE:CDMA:BS:SYNC:NID?"));
    } else {
      if (cdma::oneOf(nid, {"DEF", "DEFAULT", "CONFIG", "CONFIGURATION"})) nid = cdmaNid;
      // 65535 is the largest value of the 16-bit NID.
      if (!cdma::sendableWord(nid) || !inRange(std::atoi(nid.c_str()), 0, 65535)) {
        reject("strNID", nid, "ILLEGAL NID", ",,FAIL");
        return;
      }
      sendSCPICmd(":CONFIGURE:CDMA:BS:SYNC:NID " + nid);
    }
    // Reached only when all seven steps went through; after a refusal the three records keep their
    // former values.
    record(cdma::kControlBand) = cdmaControlBand();
    record(cdma::kControlChannel) = channel;
    record(cdma::kBaseLevel) = level;
  });
}

void MT610::setCarr(std::string carrier) {
  // This check and the connection stand outside the wrapper, so a missing transport is thrown
  // straight to the caller.
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  transport->connect_();
  MT610_WRAP(WrapForm::CatchOnly, "setCarr", [&] {
    // Just these three spellings ask for a choice of carrier; any other word is taken as a carrier
    // name and put in upper case.
    if (carrier == "VAR" || carrier == "var" || carrier == "Var")
      coupling::chooseCarrier(*this);
    else
      CDMA_Curr_Carrier = upperAscii(carrier);
    if (CDMA_Curr_Carrier.empty()) {
      logMessage("No Carrier selected");
      coupling::noCarrierSelected(*this);
      return;
    }
    // The carrier's settings are read before mobileSettingsName() is called, so the name is formed
    // with them in place.
    svReadCarrierSettings(CDMA_Curr_Carrier);
    svReadMobileSettings(mobileSettingsName());
  });
}
