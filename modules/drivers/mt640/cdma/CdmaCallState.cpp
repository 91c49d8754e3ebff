// The call state of the T640, the phone's mobile information, the MIN's display form and the area
// code check.
#include <cstdlib>

#include "CdmaCommon.h"
#include "CdmaIdentity.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Routines.h"
#include "platform/text/numtext.h"

namespace t640 {

CallState callStateOf(const std::string& answer) {
  struct Row {
    const char* answer;
    CallState state;
  };
  static const Row kRows[] = {
      {"A", kIdle}, {"B", kIdle}, {"CCCA", kIdle}, {"CCCB", kIdle}, {"AMPS", kAmpsCall}, {"NAMP", kAmpsCall},
  };
  for (const Row& r : kRows)
    if (answer == r.answer) return r.state;
  return kCdmaCall;
}

}  // namespace t640

namespace {

// A character the MIN check takes for part of a number: a digit, a blank, '.', '-' or '+'.
bool numberCharacter(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-' || c == '+'; }

// A MIN field already in the form "(AAA) BBB-CCCC" with its quotation marks.
bool formattedMinField(const std::string& field) {
  if (field.size() > 16) return false;
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    bool fits = false;
    switch (i) {
      case 0:
      case 15:
        fits = c == '"';
        break;
      case 1:
        fits = c == '(';
        break;
      case 5:
        fits = c == ')';
        break;
      case 6:
        fits = c == ' ';
        break;
      case 10:
        fits = c == '-';
        break;
      default:
        fits = numberCharacter(c);
    }
    if (!fits) return false;
  }
  return true;
}

bool usCountryCode(double code) { return code >= 310 && code <= 316; }

std::string joined(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : ",") + fields[i];
  return line;
}

// The text between the first and the last character of an answer.
std::string inner(const std::string& answer) {
  return answer.size() >= 2 ? answer.substr(1, answer.size() - 2) : std::string();
}

}  // namespace

int MT640::evCdmaGetSignCondition(int expectation, const std::string& item, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetSignCondition", [&]() -> int {
    const t640::CallState state = t640::callStateOf(sendSCPIAsk("CALL:TYPE?"));
    if (expectation == 0 && state != t640::kIdle) {
      SENDRESULTEVENT("Unexpectedly on call " + item);
      logMessage("Unexpectedly on call '" + item + "' StopTest");
      evCdmaResultsBufferAdd("UNEXPECTED", starText, item, "", "", results);
      ++Sv_Pfc;
      stopFlag = true;
    } else if (expectation == 1 && state == t640::kIdle) {
      SENDRESULTEVENT("Dropped Call during " + item + ",,,,,FAIL");
      logMessage("Dropped Call during '" + item + "' StopTest");
      ++Sv_Pfc;
      evCdmaResultsBufferAdd("DROPPED", starText, item, "", "", results);
      stopFlag = true;
      addFailureCode("1-0,");
    }
    return state;
  });
}

void MT640::evPrintCdmaMobileInfoSwitch(const std::string& band) {
  struct Row {
    const char* band;
    const char* display;
    const char* spellings;
  };
  static const Row kRows[] = {
      {"CELL", "US 800", "US800,CELL,"},
      {"PCS", "US PCS", "USPCs,USPC,USPCS,PCS"},
      {"USPCS", "US PCS", "USPCs,USPC,USPCS,PCS"},
      {"KOR", "Korean", "KPCS,KOR"},
      {"NMT450", "NMT-450", "NMT450,"},
  };
  for (const Row& r : kRows)
    if (band == r.band) {
      bandDisplayName = r.display;
      cdmaPhoneBands += r.spellings;
      return;
    }
}

void MT640::evPrintCdmaMobileInfo(const std::string& name, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evPrintCdmaMobileInfo", [&] {
    runhooks::pauseMs(1000);
    bandDisplayName.clear();
    const int state = evCdmaGetSignCondition(2, " ", results);
    std::string band;
    evCdmaGetMissingBand(state, band);
    evPrintCdmaMobileInfoSwitch(band);

    // The phone's bands and power classes, while a CDMA call is up.
    std::string cellClass, pcsClass, korClass;
    bool cell = false, pcs = false, kor = false, amps = false;
    if (state == 1) {
      std::string cellType, pcsType, korType, ampsType;
      if (cdma::oneOf(bandDisplayName, {"US 800", "US800", "CELL", "US PCS", "USPCS", "PCS"})) {
        cellType = sendSCPIAsk("CALL:MDAT:TYPE:CELL:CDMA?");
        pcsType = sendSCPIAsk("CALL:MDAT:TYPE:PCS:CDMA?");
        korType = sendSCPIAsk("CALL:MDAT:TYPE:KOR:CDMA?");
        ampsType = sendSCPIAsk("CALL:MDAT:TYPE:CELL:AMPS?");
      } else if (cdma::oneOf(bandDisplayName, {"Korean", "KPCS", "KOR"})) {
        cellType = sendSCPIAsk("CALL:MDAT:TYPE:CELL:CDMA?");
        pcsType = sendSCPIAsk("CALL:MDAT:TYPE:PCS:CDMA?");
      }
      if (pcsType == "1") {
        pcsClass = sendSCPIAsk("CALL:MDAT:PCL:PCS?");
        cdmaPhoneBands += "USPCs,USPC,USPCS,PCS";
        pcs = true;
      }
      if (korType == "1") {
        korClass = sendSCPIAsk("CALL:MDAT:PCL:KOR?");
        cdmaPhoneBands += "KPCS,KOR";
        kor = true;
      }
      if (cellType == "1") {
        cellClass = sendSCPIAsk("CALL:MDAT:PCL:CELL?");
        cdmaPhoneBands += "US800,CELL";
        cell = true;
      }
      if (ampsType == "1") {
        cdmaPhoneBands += "AMPS,";
        amps = true;
      }
    } else {
      cdmaPhoneBands.clear();
    }

    const std::string kTemplate = "\"1234567898#\",\"1235555551234\",\"12123456\",122,6,2,1,3,123,12345678,3";
    std::vector<std::string> f;
    tokenize(kTemplate, ",", f);
    f[0] = sendSCPIAsk("CALL:ORIG:DIAL?");
    f[1] = sendSCPIAsk("CALL:MDAT:MIN?");
    f[4] = sendSCPIAsk("CALL:MDAT:CCCH:PREV?");
    std::string line = kTemplate;
    auto readEsn = [&] {
      const std::string code = sendSCPIAsk("CALL:MDAT:ESN:MCOD?");
      const std::string serial = sendSCPIAsk("CALL:MDAT:ESN:SNUM?");
      f[8] = cdma::zeroPadded(code, 3);
      f[9] = cdma::zeroPadded(serial, 8);
      f[2] = "\"" + platform::formatC("%02lX", static_cast<unsigned long>(std::atol(code.c_str()))) +
             platform::formatC("%06lX", static_cast<unsigned long>(std::atol(serial.c_str()))) + "\"";
      line = joined(f);
    };
    if (cdmaWord[0] == 1) {
      const std::string support = sendSCPIAsk("CALL:MDATa:MEID:SUPP?");
      if (support == "1") {
        const std::string dec = sendSCPIAsk("CALL:MDATa:MEID:DEC?");
        size_t separator = dec.find(' ');
        if (separator == std::string::npos) separator = dec.find('-');
        if (separator == std::string::npos) {
          f[8] = "MEID" + inner(dec);
          f[9].clear();
        } else {
          f[8] = "MEID" + (separator > 1 ? dec.substr(1, separator - 1) : std::string());
          f[9] = dec.size() > separator + 2 ? dec.substr(separator + 1, dec.size() - separator - 2) : std::string();
        }
        const std::string hex = sendSCPIAsk("CALL:MDATa:MEID:HEX?");
        const size_t x = hex.find('x');
        f[2] = x != std::string::npos ? "\"" + hex.substr(x + 1) : hex;
        line = joined(f);
      } else if (support == "0") {
        readEsn();
      }
    } else {
      readEsn();
    }
    line = evCdmaFormatMIN(line);

    // The band part: the band of the call with its power class, then the phone's other bands.
    auto classOf = [&](const std::string& display) {
      if (display == "US 800") return cellClass;
      if (display == "US PCS") return pcsClass;
      if (display == "Korean") return korClass;
      return std::string();
    };
    if (!line.empty()) line.pop_back();
    line += bandDisplayName + "-" + classOf(bandDisplayName);
    if (cell && bandDisplayName != "US 800") line += "; US 800-" + cellClass;
    if (pcs && bandDisplayName != "US PCS") line += "; US PCS-" + pcsClass;
    if (kor && bandDisplayName != "Korean") line += "; Korean-" + korClass;
    if (amps) line += "; AMPS ";
    if (name != "Print_NOT") evCdmaResultsBufferAdd(name, blankText, line, "", "", results);
  });
}

std::string MT640::evCdmaFormatMIN(const std::string& line) {
  return MT610_WRAP(WrapForm::CatchOnly, "evCdmaFormatMIN", [&]() -> std::string {
    std::vector<std::string> fields;
    tokenize(line, ",", fields);
    if (fields.size() < 2 || fields[1].empty() || formattedMinField(fields[1])) return line;
    std::string digits;
    for (char c : fields[1])
      if (numberCharacter(c)) digits += c;
    if (digits.size() >= 13) {
      if (!usCountryCode(stringToDouble(digits.substr(0, 3), 0))) return line;
    } else if (digits.size() == 12) {
      if (!usCountryCode(stringToDouble(sendSCPIAsk("CALL:CONT:CCCH:IMSI:MCC?"), 0))) return line;
    } else {
      return line;
    }
    const std::string m = digits.substr(digits.size() - 10);
    fields[1] = "\"(" + m.substr(0, 3) + ") " + m.substr(3, 3) + "-" + m.substr(6) + "\"";
    logMessage("New MIN:" + fields[1]);
    return joined(fields);
  });
}

void MT640::evCdmaCheckAreaCode(const std::string& code, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaCheckAreaCode", [&] {
    const double expected = stringToDouble(code, 0);
    if (!finiteInRange(expected, 0, 999))
      cdma::rejectCdmaParameter(*this, "strAreaCode", code, "Incorrect Area Code", ",,FAIL", "Incorrect Area Code",
                                results);
    const std::string min = sendSCPIAsk("CALL:MDAT:MIN?");
    const int n = static_cast<int>(min.size()) - 11;
    const std::string phone = stringMid(min, n > 1 ? n : 1, 3);
    // Only a greater area code fails: what is not greater (equal, smaller, or not comparable at
    // all) passes without a line.
    if (!(stringToDouble(phone, 0) > expected)) return;
    evCdmaResultsBufferAdd("MIN_CHECK", starText, phone, "", code, results);
    SENDRESULTEVENT("Mobile Area Code,," + code + "," + phone + ",,FAIL");
    logMessage("Mobile Area Code '" + code + "', '" + phone + "' StopTest");
    ++Sv_Pfc;
    stopFlag = true;
  });
}

void T640Routine<T640Op::CDMA_CheckAreaCode>::run(MT640& m, const char*, std::vector<std::string> args,
                                                  std::string word, std::vector<std::string>& results) {
  if (args.size() > 1) {
    m.PrintParameterErrorMessage(word, 1);
    return;
  }
  m.evCdmaCheckAreaCode(args.empty() ? "0" : args[0], results);
}
