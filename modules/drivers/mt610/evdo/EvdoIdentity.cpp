// EV-DO hardware identity: the phone's ESN or MEID read from its open session in decimal and
// hexadecimal form (a MEID optionally with its check digits), made the phone's identity for the
// run, with the power class of the band and the session items the print mask selects.
#include <cstdio>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "EvdoRoutines.h"

namespace evdo {

int printMask(const std::string& word, bool numeric) {
  if (word == "CONFIG" || word == "DEF" || word == "DEFAULT") return 3;
  if (word == "ALL" || word == "0") return 63;
  if (!numeric) return -1;
  const std::optional<int> mask = wholeNumberOf(word);
  return mask && *mask >= 0 ? *mask | 3 : -1;
}

std::string checkDigit(const std::string& text, bool hexadecimal) {
  const int base = hexadecimal ? 16 : 10;
  auto valueOf = [&](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hexadecimal && c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (hexadecimal && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
  };
  int sum = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    int v = valueOf(text[k]);
    if (k % 2 == 1) {
      v *= 2;
      v = v / base + v % base;  // the digits of the doubled value in the base
    }
    sum += v;
  }
  const int last = sum % base;
  const int digit = last == 0 ? 0 : base - last;
  return std::string(1, "0123456789ABCDEF"[digit]);
}

std::string powerClassText(const std::string& bandMode, const double classes[6], bool withImt2000) {
  struct Row {
    std::vector<const char*> words;
    const char* prefix;
    int index;      // US800, USPCS, NMT450, KPCS, AWS, IMT2000
    int dualIndex;  // -1, or the second class of the dual text
  };
  static const std::vector<Row> kRows = {
      {{"CDMA_DUAL", "EVDO_DUAL", "EVDO_CDMA_DUAL"}, "US 800-", 0, 1},
      {{"CDMA_PCS", "EVDO_PCS", "EVDO_CDMA_PCS", "PCS", "US_PCS", "USPC", "USPCS", "US1900"}, "US PCS-", 1, -1},
      {{"CDMA_Cellular", "EVDO_Cellular", "EVDO_CDMA_Cellular", "CELL", "CELLULAR", "US_CELL", "US_CELLULAR", "US800"},
       "US 800-",
       0,
       -1},
      {{"CDMA_Korean", "EVDO_Korean", "EVDO_CDMA_Korean", "KOREAN_PCS", "KOR_PCS", "KOREAN", "KPCS"}, "Korean-", 3, -1},
      {{"CDMA_NMT-450", "EVDO_NMT-450", "EVDO_CDMA_NMT-450", "NMT450", "NMT_450", "450 MHZ", "450", "NMT-450"},
       "NMT-450-",
       2,
       -1},
      {{"CDMA_AWS", "EVDO_AWS", "EVDO_CDMA_AWS", "AWS"}, "AWS-", 4, -1},
      {{"CDMA_IMT2000", "EVDO_IMT2000", "EVDO_CDMA_IMT2000", "IMT2000"}, "IMT2000-", 5, -1},
  };
  for (const Row& row : kRows) {
    if (row.index == 5 && !withImt2000) continue;
    for (const char* w : row.words)
      if (bandMode == w) {
        std::string text = row.prefix + doubleToString(classes[row.index]);
        if (row.dualIndex >= 0) text += "; US PCS-" + doubleToString(classes[row.dualIndex]);
        return text;
      }
  }
  return "";
}

}  // namespace evdo

void MT610::evdoGetMobileInfo(std::string printValue, std::string checkType, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoGetMobileInfo", [&] {
    logMessage("     Mobile Info");
    const int mask = evdo::printMask(printValue, isNumeric(printValue) == 1);
    if (mask < 0) {
      rejectEvdoParameter("Print_Val$", printValue, "ILLEGAL EVDO Mobile Info Print Value,,," + printValue + ",,FAIL",
                          "ILLEGAL EVDO Mobile Info Print Value '" + printValue, results);
      return;
    }
    // Check digits: "1" by the hexadecimal rule, "2" by the decimal one; any other word none.
    const bool checkDigits = checkType == "1" || checkType == "2";
    auto notAvailable = [&] {
      SENDRESULTEVENT("EVDO Mobile Info not avaliable,,,,,FAIL");
      ++Sv_Pfc;
      stopFlag = true;
      evdoAbort();
    };
    const std::optional<int> condition = wholeNumberOf(sendSCPIAsk(":STAT:OPER:SIGN:EVDO:COND?"));
    if (!condition) return notAvailable();
    if ((*condition & 4) == 0) {
      SENDRESULTEVENT("EVDO Session not Open");
      return notAvailable();
    }
    const std::string typeAnswer = sendSCPIAsk(":CALL:EVDO:MSIN:HARD:IDTY?");
    const std::string idType = typeAnswer.size() <= 4
                                   ? stringMid(typeAnswer, 1, static_cast<int>(typeAnswer.size()) - 2)
                                   : stringMid(typeAnswer, 3, static_cast<int>(typeAnswer.size()) - 4);
    const bool meid = idType == "00FFFF" || idType == "010001";
    const bool withCheck = meid && checkDigits;

    // An identity the test set cannot read is no identity: its stand-ins never become the phone's.
    const std::string decimalAnswer = sendSCPIAsk(":CALL:EVDO:MSIN:HARD:IDV?");
    if (decimalAnswer.find("---") != std::string::npos) return notAvailable();
    const std::string decimalRaw = stringMid(decimalAnswer, 1, static_cast<int>(decimalAnswer.size()) - 2);
    std::string maker, serial, decimal;
    size_t separator = decimalRaw.find('-');
    if (separator == 0 || separator == std::string::npos) separator = decimalRaw.find(' ');
    if (decimalRaw.find('-') == std::string::npos && decimalRaw.find(' ') == std::string::npos) {
      maker = decimalRaw.substr(0, 2);
      decimal = decimalRaw;
    } else if (separator != std::string::npos) {
      maker = decimalRaw.substr(0, separator);
      serial = decimalRaw.substr(separator + 1);
      decimal = maker + serial;
    } else {
      decimal = decimalRaw;
    }
    if (withCheck) decimal += evdo::checkDigit(decimal, false);
    SENDRESULTEVENT("DEC ID,,," + decimal);

    const std::string hexAnswer = sendSCPIAsk(":CALL:EVDO:MSIN:HARD:IDV:HEX?");
    if (hexAnswer.find("---") != std::string::npos) return notAvailable();
    const bool prefixed = hexAnswer.find('x') != std::string::npos && hexAnswer.size() > 4;
    const std::string hexRaw = prefixed ? stringMid(hexAnswer, 3, static_cast<int>(hexAnswer.size()) - 4)
                                        : stringMid(hexAnswer, 1, static_cast<int>(hexAnswer.size()) - 2);
    const bool unread = ESN == "12345678";
    std::string hex;
    if (hexRaw.find('-') == std::string::npos && hexRaw.find(' ') == std::string::npos) {
      hex = hexRaw;
      if (!maker.empty() && isNumeric(maker) == 1) {
        // A maker code that is no whole number from 0 up has no hexadecimal form: no identity.
        const std::optional<unsigned long long> code = wholeNumber<unsigned long long>(stringToDouble(maker, 0));
        if (!code) return notAvailable();
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%llX", *code);
        const std::string makerHex = buffer;
        std::string collected;
        size_t at = 0;
        for (; at < hexRaw.size() && collected != makerHex; ++at)
          if (!(at == 0 && hexRaw[at] == '0')) collected += hexRaw[at];
        if (collected == makerHex) {
          while (collected.size() < 2) collected = "0" + collected;
          hex = collected + hexRaw.substr(at);
        }
      }
      if (withCheck) hex += evdo::checkDigit(hex, checkType == "1");
      if (unread) ESN = withCheck ? hex : hexRaw;
    } else {
      size_t cut = hexRaw.find('-');
      if (cut == 0 || cut == std::string::npos) cut = hexRaw.find(' ');
      hex = hexRaw.substr(0, cut) + " " + hexRaw.substr(cut + 1);
      if (unread) ESN = hexRaw.substr(0, cut) + hexRaw.substr(cut + 1);
    }
    SETPHONEIMEIEVENT(ESN);
    Imei = ESN;
    SENDRESULTEVENT("HEX ID,,," + hex);

    while (maker.size() < 3) maker = "0" + maker;
    while (serial.size() < 8) serial = "0" + serial;
    if (esnHex() == 0 && ESN == "12345678") {
      ESN = maker + serial;
      if (withCheck) ESN += evdo::checkDigit(ESN, false);
      SETPHONEIMEIEVENT(ESN);
      Imei = ESN;
    } else if (esnHex() == 0 && rows().evdoIdentityEveryCall) {
      SETPHONEIMEIEVENT(ESN);
      Imei = ESN;
    }
    if (meid) hex = "MEID" + hex;
    evCdmaResultsBufferAdd("EVDO_MOB_INFO", "", hex + "," + decimal, "", "", results);

    const double classes[6] = {evdoPowerClassUs800, evdoPowerClassUspcs, evdoPowerClassNmt450,
                               evdoPowerClassKpcs,  evdoPowerClassAws,   evdoPowerClassImt2000};
    const std::string classText = evdo::powerClassText(evdoBandMode(), classes, knowsCdmaBand("IMT2000"));
    evCdmaResultsBufferAdd("EVDO_MOB_POW_CLASS", "", classText, "", "", results);
    SENDRESULTEVENT("Phone Class,,, " + classText);

    auto item = [&](const std::string& line, const char* buffer, const std::string& value) {
      SENDRESULTEVENT(line + ",,," + value);
      if (buffer != nullptr) evCdmaResultsBufferAdd(buffer, "", value, "", "", results);
    };
    if (mask & 4) item("ID Type", "EVDO_IDTY", idType);
    if (mask & 8) {
      const std::string seed = sendSCPIAsk(":CALL:EVDO:MSIN:SSEE?");
      item("Session Seed", "EVDO_SEED",
           seed.size() <= 4 ? stringMid(seed, 2, static_cast<int>(seed.size()) - 2)
                            : stringMid(seed, 3, static_cast<int>(seed.size()) - 4));
    }
    if (mask & 16) item("UATI Color Code", "EVDO_UCC", sendSCPIAsk(":CALL:EVDO:MSIN:UCCode?"));
    if (mask & 32) item("UATI Last 24 Bits", nullptr, sendSCPIAsk(":CALL:EVDO:MSIN:UATI?"));
  });
}

void MT610::evdoIDNotZeros(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoIDNotZeros", [&] { cdma::evCdmaESNNotZeros(*this, results); });
}

void MT610::evdoIDNotFs(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoIDNotFs", [&] { cdma::evCdmaESNNotFs(*this, results); });
}
