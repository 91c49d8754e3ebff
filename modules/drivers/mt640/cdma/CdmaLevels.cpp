// The cell's CDMA level: set by step word or number, read back, checked around the cable
// compensation, and lowered step by step while a call is up.
#include <cmath>
#include <cstdlib>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Routines.h"
#include "T640Text.h"
#include "platform/text/numtext.h"

namespace t640 {

bool isPlainNumber(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

}  // namespace t640

namespace {

// The legal base levels (dBm) and the level below which a call's level is lowered in steps.
constexpr double kLowestLevel = -125;
constexpr double kHighestLevel = -23;
constexpr double kSteppingBoundary = -105;

}  // namespace

void MT640::evCdmaSetBaseLevel(const std::string& word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetBaseLevel", [&] {
    std::string level = word;
    if (level == "MINIMUM" || level == "MIN") level = doubleToString(cdmaMinimumBasePower);
    const double value = stringToDouble(level, 0);
    // An empty level is "SAME"; a word reads as 0 and is passed over like a level out of range.
    if (!level.empty() && level != cdma::record(*this, cdma::kBaseLevel) && value >= kLowestLevel &&
        value <= kHighestLevel)
      CheckSetCDMALevel(level, results);
    svCheckSystemError(results);
  });
}

void MT640::CheckSetCDMALevel(std::string level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "CheckSetCDMALevel", [&] {
    const double target = stringToDouble(level, 0);
    auto report = [&](double value) {
      const std::string text = doubleToFixedString(value, 1);
      SENDRESULTEVENT("Base Level: " + text);
      cdma::record(*this, cdma::kBaseLevel) = text;
    };
    auto set = [&](const std::string& text) { sendSCPICmd("SOUR:POW:LEV " + text); };
    auto readBack = [&] { return platform::atofC(sendSCPIAsk("SOUR:POW:LEV?").c_str()); };
    auto fail = [&] {
      SENDRESULTEVENT("Set Base Power: ,,," + level + ",,FAIL");
      logMessage("Set Base Power '" + level + "' StopTest");
      ++Sv_Pfc;
      stopFlag = true;
    };
    // A level out of range, or a text that is not wholly a number, is a bad parameter: nothing is
    // sent.
    if (!t640::isPlainNumber(level) || target < kLowestLevel || target > kHighestLevel) {
      stopFlag = true;
      cdma::record(*this, cdma::kErrorParamName) = "strLevel";
      cdma::record(*this, cdma::kErrorParamValue) = level;
      evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
      illegalLevelEvent("    ILLEGAL BASE LEVEL = " + level + " !");
      report(target);
      return;
    }
    if (!cdma::record(*this, cdma::kBaseLevel).empty() &&
        target == stringToDouble(cdma::record(*this, cdma::kBaseLevel), 0)) {
      report(target);
      return;
    }
    if (target > kSteppingBoundary) {
      set(level);
      sendSCPIAsk("SYST:ERR?");
      double value = readBack();
      if (value == target) return report(value);
      if (!cableCompensation) return fail();
      // The compensation may hold the level back: set it once more with the compensation off.
      sendSCPICmd("CAL:CABL:COMP OFF");
      set(level);
      sendSCPICmd("CAL:CABL:COMP ON");
      const bool noError = sendSCPIAsk("SYST:ERR?").find("No error") != std::string::npos;
      value = readBack();
      if (value == target || noError) return report(value);
      return fail();
    }
    if (evCdmaGetSignCondition(2, "", results) == 0) {
      set(level);
      sendSCPIAsk("SYST:ERR?");
      const double value = readBack();
      if (value == target) return report(value);
      return fail();
    }
    // A call is up: the level goes down one dB a second so that the phone keeps the call.
    const double current = stringToDouble(cdma::record(*this, cdma::kBaseLevel), 0);
    double step = current >= kSteppingBoundary ? kSteppingBoundary : std::max(current - 1, target);
    double value = 0;
    for (;;) {
      set(step == kSteppingBoundary ? std::string("-105") : doubleToFixedString(step, 1));
      runhooks::pauseMs(1000);
      sendSCPIAsk("SYST:ERR?");
      value = readBack();
      if (stopFlag) return;
      if ((value == kSteppingBoundary && step != kSteppingBoundary) || value != step || value == target) break;
      step = std::max(step - 1, target);
    }
    report(value);
  });
}

namespace {

// A level or count of the traffic set-up: a plain number inside [low, high], sent re-formatted from
// its value so that nothing but the number reaches the command line.
bool numberWithin(const std::string& text, double low, double high, double& value) {
  if (!t640::isPlainNumber(text)) return false;
  value = stringToDouble(text, 0);
  return value >= low && value <= high;
}

bool skipped(const std::string& text) { return text == "SKIP" || text == "SAME"; }

}  // namespace

void MT640::evCdmaSetSectorOne(std::string pilot, std::string sync, std::string qpchLevel, std::string qpchState,
                               std::string paging, std::string traffic, std::string supplemental) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetSectorOne", [&] {
    struct Row {
      std::string* text;
      double low, high;  // both 0: the ON/OFF state
      const char* command;
      const char* tag;
    };
    const Row rows[] = {
        {&pilot, -32, -5, "SOUR:CDMA:PIL1 ", "strPILLev"},
        {&sync, -32, -5, "SOUR:CDMA:SYNC ", "strSYNCLev"},
        {&qpchLevel, -5, -2, "SOUR:CDMA:QPCH ", "strQPCHLev"},
        {&qpchState, 0, 0, "SOUR:CDMA:QPCH:STAT ", "strQPCHStat"},
        {&paging, -32, -5, "SOUR:CDMA:PAG ", "strPAGLev"},
        {&traffic, -32, -5, "SOUR:CDMA:TRAF1 ", "strFCHLev"},
        {&supplemental, -32, -5, "SOUR:CDMA:SCH ", "strSCHLev"},
    };
    for (const Row& r : rows) {
      const std::string text = upperAscii(r.text->empty() ? std::string("SAME") : *r.text);
      if (skipped(text)) continue;
      std::string sent;
      double value = 0;
      if (r.low == 0 && r.high == 0) {
        if (text == "ON" || text == "OFF") sent = text;
      } else if (numberWithin(text, r.low, r.high, value)) {
        sent = doubleToString(value);
      }
      // The first bad value ends the list without a report line.
      if (sent.empty()) {
        stopFlag = true;
        cdma::record(*this, cdma::kErrorParamName) = r.tag;
        cdma::record(*this, cdma::kErrorParamValue) = *r.text;
        ++Sv_Pfc;
        break;
      }
      sendSCPICmd(r.command + sent);
    }
    vs own;
    svCheckSystemError(own);
  });
}

void MT640::evCdmaSetAwgn(std::string state, std::string level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetAwgn", [&] {
    if (state.empty()) state = "SAME";
    if (level.empty()) level = "SAME";
    const std::string upperState = upperAscii(state);
    if (upperState == "ON" || upperState == "OFF")
      sendSCPICmd("SOUR:AWGN:STAT " + state);
    else if (!skipped(upperState))
      cdma::rejectCdmaParameter(*this, "strMode", state, "ILLEGAL AWGN MODE", ",,FAIL", "ILLEGAL AWGN MODE", results);
    // A bad state does not keep the level from being set.
    double value = 0;
    if (skipped(level)) {
    } else if (numberWithin(level, -10, 5, value)) {
      sendSCPICmd("SOUR:AWGN " + doubleToString(value));
    } else {
      cdma::rejectCdmaParameter(*this, "strBSLev", level, "ILLEGAL AWGN LEVEL", ",,FAIL", "ILLEGAL AWGN LEVEL",
                                results);
    }
    svCheckSystemError(results);
  });
}

void MT640::evCdmaSetDataRate(const std::string& rate, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetDataRate", [&] {
    if (!cdma::oneOf(rate, {"FULL", "HALF", "QUAR", "QUARTER", "EIGH", "EIGHTH"})) {
      cdma::rejectCdmaParameter(*this, "strRate", rate, "Incorrect CDMA Data Rate", ",,FAIL",
                                "Incorrect CDMA Data Rate", results);
      return;
    }
    sendSCPICmd("CALL:SERV:RATE " + rate);
    runhooks::pauseMs(1000);
    evCdmaResultsBufferAdd("CDMA_Data Rate: " + rate, "", "", "", "", results);
    SENDRESULTEVENT("CDMA Data Rate Change: " + rate);
    cdma::record(*this, cdma::kTrafficDataRate) = rate;
  });
}

void MT640::evCdmaSetPowerControl(std::string mode, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetPowerControl", [&] {
    if (cdmaCoreWords[1] == 1) SENDRESULTEVENT("CDMA Power Control,,," + mode);
    if (cdma::oneOf(mode, {"UP", "DOWN", "ALTERNATING", "ALT", "ACTIVE", "ACT"})) {
      sendSCPICmd("CALL:PCON:SEL " + mode);
    } else if (mode == "RESET") {
      sendSCPICmd("CALL:PCON:RESET:IMM");
      runhooks::pauseMs(2000);
    } else if (t640::isPlainNumber(mode)) {
      // A step count of 1 to 100 either way; 0, larger counts and text send nothing.
      const int n = std::atoi(mode.c_str());
      if (n >= 1 && n <= 100) sendSCPICmd("CALL:PCON:ONCE UP," + std::to_string(n));
      if (n >= -100 && n <= -1) sendSCPICmd("CALL:PCON:ONCE DOWN," + std::to_string(-n));
    }
    if (cdmaCoreWords[1] == 1) SENDRESULTEVENT("Finished CDMA Power Control,,," + mode);
    svCheckSystemError(results);
  });
}

void MT640::evCdmaSetFerParameters(std::string maxFrames, std::string confidence, std::string ferLimit,
                                   std::string enable, std::string retries, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetFerParameters", [&] {
    for (std::string* w : {&maxFrames, &confidence, &ferLimit, &enable})
      if (w->empty()) *w = "SAME";
    auto byDefault = [](const std::string& w) { return cdma::oneOf(w, {"DEF", "DEFAULT", "CONFIG", "CONFIGURATION"}); };
    if (byDefault(maxFrames)) maxFrames = doubleToFixedString(Li_cdma_FER_MaxFrames_H, 0);
    if (byDefault(confidence)) confidence = doubleToFixedString(Li_cdma_FER_Confidence_H, 0);
    if (byDefault(ferLimit)) ferLimit = doubleToString(Li_cdma_FER_H);
    struct Row {
      const std::string* text;
      double low, high;
      bool wholePart;  // the bounds apply to the value's integer part
      const char* command;
      const char* tag;
      const char* item;
      const char* tail;
    };
    const Row rows[] = {
        {&maxFrames, 10, 10000, true, "MEAS:FER:FRAM:MAX ", "strMaxFram", "ILLEGAL MAX FRAMES", ",,FAIL"},
        {&confidence, 90, 100, false, "MEAS:FER:CONF ", "strConfLev", "ILLEGAL CONFIDENCE LEVEL", ",%,FAIL"},
        {&ferLimit, 0, 5, true, "MEAS:FER:LIM:MAX ", "strLimLev", "ILLEGAL FER LIMIT", ",%,FAIL"},
    };
    for (const Row& r : rows) {
      if (runhooks::stepStopped()) break;
      if (skipped(*r.text)) continue;
      const double value = stringToDouble(*r.text, 0);
      const double judged = r.wholePart ? std::trunc(value) : value;
      if (!t640::isPlainNumber(*r.text) || judged < r.low || judged > r.high) {
        cdma::rejectCdmaParameter(*this, r.tag, *r.text, r.item, r.tail, r.item, results);
        return;
      }
      sendSCPICmd(r.command + doubleToString(value));
    }
    if (!skipped(enable)) {
      if (enable != "ON" && enable != "OFF") {
        cdma::rejectCdmaParameter(*this, "strEnabOnOff", enable, "ILLEGAL FER ENABLE STATE", ",,FAIL",
                                  "ILLEGAL FER ENABLE STATE", results);
        return;
      }
      sendSCPICmd("MEAS:FER:LIM:ENAB " + enable);
    }
    ferRetries() = std::atoi(retries.empty() ? "0" : retries.c_str());
  });
}

// Takes its two words without counting them; a step with fewer gets the parameter-error report.
void T640Routine<T640Op::CDMA_setAwgn>::run(MT640& m, const char*, std::vector<std::string> args,
                                            std::vector<std::string>& results) {
  if (args.size() < 2) {
    m.PrintParameterErrorMessage("SET_AWGN", 2);
    return;
  }
  m.evCdmaSetAwgn(args[0], args[1], results);
}

void T640Routine<T640Op::CDMA_cdmaDRate>::run(MT640& m, const char*, std::string word, std::vector<std::string> args,
                                              std::vector<std::string>& results) {
  if (args.size() != 1) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evCdmaSetDataRate(args[0], results);
}

// One word; or two, one of them "RESET", which resets the power control after the other.
void T640Routine<T640Op::CDMA_cdmaPowerControl>::run(MT640& m, const char*, std::string word,
                                                     std::vector<std::string> args, std::vector<std::string>& results) {
  if (args.empty()) {
    m.PrintParameterErrorMessage(word, 1);
    return;
  }
  if (args.size() != 2) {
    m.evCdmaSetPowerControl(args[0], results);
    return;
  }
  if (args[0] == "RESET") std::swap(args[0], args[1]);
  if (args[1] != "RESET") {
    m.stopFlag = true;
    m.runFlags[CommonTechnology::kCouplingMessageShown] = true;
    m.CONTINUEEVENT("When using 2 parameters in \n" + word + "\ncommand, one must be RESET\n");
    return;
  }
  if (args[0] == "UP" || args[0] == "DOWN") {
    m.stopFlag = true;
    m.runFlags[CommonTechnology::kCouplingMessageShown] = true;
    m.PRINTINFOEVENT("Can not reset power in mode " + args[0]);
    return;
  }
  m.evCdmaSetPowerControl(args[0], results);
  m.evCdmaSetPowerControl("RESET", results);
}

// Four or five words without counting them (the fifth the FER repeats); fewer get the
// parameter-error report.
void T640Routine<T640Op::CDMA_cdmaFerSetup>::run(MT640& m, const char*, std::vector<std::string> args,
                                                 std::vector<std::string>& results) {
  if (args.size() < 4) {
    m.PrintParameterErrorMessage("CDMA_FER_SETUP", 4);
    return;
  }
  m.evCdmaSetFerParameters(args[0], args[1], args[2], args[3], args.size() == 5 ? args[4] : "0", results);
}
