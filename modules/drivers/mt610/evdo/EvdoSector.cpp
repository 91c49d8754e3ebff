// EV-DO sector and access parameters: the control-channel set-up and one setter per sector
// parameter, each sending its command only when the value differs from the one last sent.
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

namespace evdo {

int pnOffsetOf(double draw) {
  double x = draw * 1000;
  while (x < 1) x *= 10;
  while (x > 511) x *= 0.5;
  return static_cast<int>(x);
}

std::string standardSectorId(const std::string& text, bool* badCharacter) {
  *badCharacter = false;
  std::string digits;
  for (char c : text) {
    if (c == ' ') continue;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!hex) {
      *badCharacter = true;
      return "";
    }
    digits += c;
  }
  if (digits.empty() || digits.size() > 32) return "";
  return std::string(32 - digits.size(), '0') + digits;
}

std::string cchDataRateName(const std::string& word, bool numeric) {
  if (numeric) {
    const double value = stringToDouble(word, 0);
    return value > 10 && value < 50 ? "R38400" : "R76800";
  }
  if (word == "LOW" || word == "Low") return "R38400";
  if (word == "R38400") return "R38400";
  return "R76800";
}

}  // namespace evdo

namespace {

// One numeric sector parameter: its record entry, keyword, range, commands, carrier setting and the
// texts of its rejection.
struct EvdoNumberParam {
  evdo::RecordEntry entry;
  const char* keyword;
  int low;
  int high;
  const char* command;
  const char* query;
  const int* setting;  // null: the keyword changes nothing
  const char* errorName;
  const char* settingErrorName;
  const char* item;     // result line up to the value
  const char* logText;  // log line up to the value
};

void setEvdoNumber(MT610& m, const EvdoNumberParam& p, std::string word, std::vector<std::string>& results) {
  if (word.empty()) word = "SAME";
  std::string& stored = m.record(p.entry);
  if (word == "SAME" || word == "SKIP") {
    if (stored.empty()) stored = m.sendSCPIAsk(p.query);
    return;
  }
  std::string value = word;
  bool fromSetting = false;
  if (word == p.keyword || word == "CONFIG") {
    if (p.setting == nullptr) return;
    value = std::to_string(*p.setting);
    fromSetting = true;
  }
  const double number = stringToDouble(value, 0);
  if (!finiteInRange(number, p.low, p.high) || !cdma::sendableWord(value)) {
    const std::string name = fromSetting ? p.settingErrorName : p.errorName;
    // The subnet mask's carrier setting is shown by the word that chose it.
    const std::string shown = fromSetting && p.entry == evdo::kSubnetMask ? word : value;
    m.rejectEvdoParameter(name, value, p.item + shown + ",,FAIL", p.logText + shown, results);
    return;
  }
  if (value != stored) {
    m.sendSCPICmd(p.command + value);
    stored = value;
  }
}

}  // namespace

void MT610::evdoCdmaCcch(std::string band, std::string channel, std::string sectorIdWord, std::string level,
                         std::string subnetMask, std::string mcc, std::string colorCode, std::string protocolRev,
                         std::string dataRate, vs& results) {
  for (std::string* w :
       {&band, &channel, &sectorIdWord, &level, &subnetMask, &mcc, &colorCode, &protocolRev, &dataRate})
    if (w->empty()) *w = "SAME";
  evdoCdmaSetCtrlBand(band, results);
  if (stopFlag) return;
  evdoCdmaSetCtrlChan(channel, results);
  if (stopFlag) return;
  evdoCdmaSetSectID(sectorIdWord, results);
  if (stopFlag) return;
  evdoCdmaSetBaseLvl(level, results);
  if (stopFlag) return;
  evdoCdmaSetSMask(subnetMask, results);
  if (stopFlag) return;
  evdoCdmaSetMCC(mcc, results);
  if (stopFlag) return;
  evdoCdmaSetColorCode(colorCode, results);
  if (stopFlag) return;
  sendSCPICmd(":CONF:EVDO:BS:NETW:PREV REVA");
  evdoCdmaSetPRev(protocolRev, results);
  if (stopFlag) return;
  evdoCdmaSetCCHDRat(dataRate, results);
  if (stopFlag) return;
  // A draw of exactly 0 never scales into the offset range: draw again.
  double draw = randomUnit();
  while (draw <= 0) draw = randomUnit();
  evdoSetPNOffset(std::to_string(evdo::pnOffsetOf(draw)), results);
  if (stopFlag) return;
  evdoSetPreambleLen("6", results);
  if (stopFlag) return;
  evdoSetNumStep("8", results);
  if (stopFlag) return;
  sendSCPICmd(":CONF:EVDO:BS:NETW:CCH:PCCC:STAT 0");
  sendSCPICmd(":CONF:EVDO:BS:ACC:PROB:SEQM 1");
}

void MT610::evdoSetStdSID(std::string text, std::string& out, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetStdSID", [&] {
    bool badCharacter = false;
    const std::string digits = evdo::standardSectorId(text, &badCharacter);
    if (digits.empty()) {
      rejectEvdoParameter(badCharacter ? "EVDO Sector_ID$" : "Sector_ID$", text,
                          "ILLEGAL EVDO Sector ID,,," + text + ",,FAIL", "ILLEGAL EVDO Sector ID '" + text, results);
      return;
    }
    out = digits;
  });
}

void MT610::evdoCdmaSetSectID(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetSectID", [&] {
    if (word.empty()) word = "SAME";
    std::string& stored = record(evdo::kSectorId);
    if (word == "SKIP" || word == "SAME") {
      if (stored.empty()) {
        for (const char* part : {"MSW", "SSW", "TSW", "LSW"})
          if (!runhooks::stepStopped())
            stored += stringMid(sendSCPIAsk(std::string(":CONF:EVDO:BS:NETW:SECT:ID:") + part + "?"), 2, 1000);
      }
      return;
    }
    std::string digits;
    if (word == "SECTOR_ID" || word == "CONFIG") {
      std::string setting = sectorId;
      sectorId.clear();
      evdoSetStdSID(setting, sectorId, results);
      digits = sectorId;
    } else {
      evdoSetStdSID(word, digits, results);
    }
    if (stopFlag) return;
    if (digits == stored) return;
    const char* parts[] = {"MSW", "SSW", "TSW", "LSW"};
    for (int k = 0; k < 4 && !runhooks::stepStopped(); ++k)
      sendSCPICmd(std::string(":CONF:EVDO:BS:NETW:SECT:ID:") + parts[k] + " \"" + digits.substr(8 * k, 8) + "\"");
    stored = digits;
  });
}

void MT610::evdoCdmaSetSMask(std::string word, vs& results) {
  static const EvdoNumberParam param{evdo::kSubnetMask,
                                     "SUBNET_MASK",
                                     0,
                                     128,
                                     ":CONF:EVDO:BS:NETW:SECT:SMAS ",
                                     ":CONF:EVDO:BS:NETW:SECT:SMAS?",
                                     nullptr,
                                     "Subnet_Mask",
                                     "SubnetMask",
                                     "ILLEGAL SECTOR MASK,,, ",
                                     "ILLEGAL SECTOR MASK '"};
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetSMask", [&] {
    EvdoNumberParam p = param;
    p.setting = &evdoSubnetMask;
    setEvdoNumber(*this, p, word, results);
  });
}

void MT610::evdoCdmaSetMCC(std::string word, vs& results) {
  static const EvdoNumberParam param{evdo::kMcc,
                                     "MCC",
                                     0,
                                     999,
                                     ":CONF:EVDO:BS:NETW:MCC ",
                                     ":CONF:EVDO:BS:NETW:MCC?",
                                     nullptr,
                                     "MCC$",
                                     "MCC$",
                                     "ILLEGAL EVDO Mobile Country Code,,, ",
                                     "ILLEGAL EVDO Mobile Country Code '"};
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetMCC", [&] {
    EvdoNumberParam p = param;
    p.setting = &evdoMcc;
    setEvdoNumber(*this, p, word, results);
  });
}

void MT610::evdoCdmaSetColorCode(std::string word, vs& results) {
  static const EvdoNumberParam param{evdo::kColorCode,
                                     "COLOR_CODE",
                                     0,
                                     255,
                                     ":CONF:EVDO:BS:NETW:CCOD ",
                                     ":CONF:EVDO:BS:NETW:CCOD?",
                                     nullptr,
                                     "Color_Code$",
                                     "Color_Code$",
                                     "ILLEGAL EVDO Color Code,,, ",
                                     "ILLEGAL EVDO Color Code '"};
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetColorCode", [&] {
    EvdoNumberParam p = param;
    p.setting = &evdoColorCode;
    setEvdoNumber(*this, p, word, results);
  });
}

void MT610::evdoSetPNOffset(std::string word, vs& results) {
  static const EvdoNumberParam param{evdo::kPnOffset,
                                     "PN_OFFSET",
                                     0,
                                     511,
                                     ":CONF:EVDO:BS:NETW:PNOF ",
                                     ":CONF:EVDO:BS:NETW:PNOF?",
                                     nullptr,
                                     "PNOffset$",
                                     "PNOffset$",
                                     "ILLEGAL EVDO PN Offset,,, ",
                                     "ILLEGAL EVDO PN Offset '"};
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetPNOffset", [&] { setEvdoNumber(*this, param, word, results); });
}

void MT610::evdoSetPreambleLen(std::string word, vs& results) {
  static const EvdoNumberParam param{evdo::kPreambleLength,
                                     "PREAMBLE_LEN",
                                     0,
                                     7,
                                     ":CONF:EVDO:BS:ACC:PRE ",
                                     ":CONF:EVDO:BS:ACC:PRE?",
                                     nullptr,
                                     "PreambleLen$",
                                     "PreambleLen$",
                                     "ILLEGAL EVDO PREAMBLE LENGTH,,, ",
                                     "ILLEGAL EVDO PREAMBLE LENGTH '"};
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetPreambleLen", [&] { setEvdoNumber(*this, param, word, results); });
}

void MT610::evdoSetNumStep(std::string word, vs& results) {
  static const EvdoNumberParam param{evdo::kProbeSteps,
                                     "NUM_STEPS",
                                     1,
                                     15,
                                     ":CONF:EVDO:BS:ACC:PROB:NST ",
                                     ":CONF:EVDO:BS:ACC:PROB:NST?",
                                     nullptr,
                                     "NumStep$",
                                     "NumStep$",
                                     "ILLEGAL EVDO NUM STEPS,,, ",
                                     "ILLEGAL EVDO NUM STEPS '"};
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetNumStep", [&] { setEvdoNumber(*this, param, word, results); });
}

void MT610::evdoCdmaSetPRev(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetPRev", [&] {
    if (word.empty()) word = "SAME";
    std::string& stored = record(evdo::kProtocolRev);
    if (word == "SKIP" || word == "SAME") {
      if (stored.empty()) {
        const std::string answer = sendSCPIAsk(":CONF:EVDO:BS:NETW:PLAY:TYPE?");
        stored = answer.find("TYP0") != std::string::npos   ? std::string("REV0")
                 : answer.find("TYP2") != std::string::npos ? std::string("REVA")
                                                            : answer;
      }
      return;
    }
    const bool fromSetting = word == "PROTOCOL_REV" || word == "CONFIG";
    const std::string value = fromSetting ? protocolRevision : word;
    std::string revision;
    if (value == "REV0" || value == "0") revision = "REV0";
    if (value == "REVA" || value == "A") revision = "REVA";
    if (revision.empty()) {
      rejectEvdoParameter(fromSetting ? "ProtRev_Str$" : "Protocol$", value,
                          "ILLEGAL EVDO Protocol Revision,,, " + value + ",,FAIL",
                          "ILLEGAL EVDO Protocol Revision '" + value, results);
      return;
    }
    if (revision == stored) return;
    sendSCPICmd(std::string(":CONF:EVDO:BS:NETW:PLAY:TYPE ") + (revision == "REV0" ? "TYP0" : "TYP2"));
    stored = revision;
  });
}

void MT610::evdoCdmaSetCCHDRat(std::string word, vs&) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetCCHDRat", [&] {
    logMessage("     Set Control Channel Data Rate");
    if (word.empty()) word = "SAME";
    std::string& stored = record(evdo::kCchDataRate);
    if (word == "SKIP" || word == "SAME") {
      if (stored.empty()) stored = stringMid(sendSCPIAsk(":CONF:EVDO:BS:NETW:CCH:DRAT?"), 2, 1000);
      return;
    }
    const std::string name = evdo::cchDataRateName(word, isNumeric(word) == 1);
    if (name == stored) return;
    sendSCPICmd(":CONF:EVDO:BS:NETW:CCH:DRAT " + name);
    stored = name;
  });
}
