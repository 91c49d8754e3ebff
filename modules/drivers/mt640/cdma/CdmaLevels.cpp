// The cell's CDMA level: set by step word or number, read back, checked around the cable
// compensation, and lowered step by step while a call is up.
#include <cstdlib>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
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
      runhooks::sleepMs(1000);
      sendSCPIAsk("SYST:ERR?");
      value = readBack();
      if ((value == kSteppingBoundary && step != kSteppingBoundary) || value != step || value == target) break;
      step = std::max(step - 1, target);
    }
    report(value);
  });
}

int MT640::evCdmaGetSignCondition(int expectation, const std::string& item, vs& results) {
  const std::string answer = sendSCPIAsk("CALL:TYPE?");
  int state = 1;
  if (answer == "A" || answer == "B" || answer == "CCCA" || answer == "CCCB")
    state = 0;
  else if (answer == "AMPS" || answer == "NAMP")
    state = 2;
  if (expectation == 1 && state == 0) {
    SENDRESULTEVENT("Dropped Call during " + item + ",,,,,FAIL");
    logMessage("Dropped Call during '" + item + "' StopTest");
    ++Sv_Pfc;
    evCdmaResultsBufferAdd("DROPPED", starText, "", "", "", results);
    stopFlag = true;
    addFailureCode("1-0,");
  } else if (expectation == 0 && state != 0) {
    SENDRESULTEVENT("Unexpectedly on call " + item + ",,,,,FAIL");
    evCdmaResultsBufferAdd("UNEXPECTED", starText, "", "", "", results);
    stopFlag = true;
    ++Sv_Pfc;
  }
  return state;
}
