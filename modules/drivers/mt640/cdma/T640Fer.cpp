// The frame error rate of a running CDMA call at a base power and traffic-channel level, with the
// TX quality first by mode, and the phone's maximum power averaged over a number of readings.
#include <optional>

#include "CdmaCommon.h"
#include "CdmaTxQuality.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Routines.h"
#include "T640Text.h"
#include "platform/text/numtext.h"

namespace t640 {

double ferCompletionBudget(int maxFrames) { return (maxFrames * 0.02 + 5.0) * 4.0; }

std::string ferReadingCut(const std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return text;
  return stringLeft(text, static_cast<int>(point) + 3);
}

}  // namespace t640

namespace {

bool sameOrSkip(const std::string& word) { return word == "SAME" || word == "SKIP"; }

double atofC(const std::string& text) { return platform::atofC(text.c_str()); }

// An integer field or answer read as atoi would, 0 when it holds none or one out of range.
int wholeOrZero(const std::string& text) { return wholeNumberOf(text).value_or(0); }

}  // namespace

void MT640::evCdmaMeasFer(std::string count, std::string basePower, std::string trafficLevel, std::string mode,
                          std::string resetSwitch, std::string itemMask, int pollLimit, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaMeasFer", [&] {
    if (count.empty()) count = "1";
    if (basePower.empty()) basePower = "SKIP";
    if (trafficLevel.empty()) trafficLevel = "SKIP";
    if (mode.empty()) mode = "0";
    if (resetSwitch.empty()) resetSwitch = "FALSE";
    int mask = wholeOrZero(itemMask);
    if (mask == 0) {
      itemMask = "2047";
      mask = 2047;
    }

    // What the measurement changes and puts back at its end.
    const std::string limitText = sendSCPIAsk("MEAS:FER:LIM:MAX?");
    const double limit = atofC(limitText);
    const std::string savedSelection = keepPrintable(sendSCPIAsk("CALL:PCON:SEL?"));
    const std::string savedBase = sendSCPIAsk("SOUR:POW:LEV?");
    const std::string savedTraffic = sendSCPIAsk("SOUR:CDMA:TRAF1:LEV?");

    const int txqMode = wholeOrZero(mode);
    int direction = 0;
    if (txqMode != 0) {
      const cdma::FerTxqPlan plan = cdma::ferTxqPlan(txqMode, mask);
      if (*plan.powerControl) sendSCPICmd(std::string("CALL:PCON:SEL ") + plan.powerControl);
      itemMask = std::to_string(plan.mask);
      direction = plan.powerMode;
    }

    std::string base = basePower;
    bool baseValid = true;
    if (sameOrSkip(base)) {
      base = savedBase;
    } else if (base == "MINIMUM" || base == "MIN") {
      base = doubleToFixedString(cdmaMinimumBasePower, 0);
      const double value = stringToDouble(base, 0);
      baseValid = value >= -120 && value <= 0;
    } else {
      const int value = wholeOrZero(base);
      baseValid = value >= -120 && value <= 0;
    }
    if (!baseValid) {
      cdma::rejectCdmaParameter(*this, "strBSLevel", base, "ILLEGAL BASE POWER LEVEL", ",dBm,FAIL",
                                "ILLEGAL BASE POWER LEVEL", results);
      return;
    }

    if (evCdmaGetSignCondition(1, "FER", results) != t640::kCdmaCall) return;
    if (txqMode > 0) evCdmaMeasVectorErrorEmbedded(count, itemMask, direction, base, results);
    // A Stop in the TX quality ends the step there, as it ends the measurement below: the reset
    // that follows it puts back what the step changed.
    if (runhooks::stopRequested()) return;
    CheckSetCDMALevel(base, results);
    runhooks::pauseMs(250);

    if (!sameOrSkip(trafficLevel)) {
      std::string level = trafficLevel;
      if (cdma::oneOf(level, {"DEF", "DEFAULT", "CONFIG", "CONFIGURATION"}))
        level = doubleToString(cdmaFerTestTrafficLevel);
      // The level goes out as written, so it must be wholly a number.
      const int value = wholeOrZero(level);
      if (t640::isPlainNumber(level) && value >= -32 && value <= -5)
        sendSCPICmd("SOUR:CDMA:TRAF1:LEV " + level);
      else
        cdma::rejectCdmaParameter(*this, "strTCHLevel", level, "ILLEGAL TRAFFIC CHANNEL LEVEL", ",dBm,FAIL",
                                  "ILLEGAL TRAFFIC CHANNEL LEVEL", results);
    }
    cdma::record(*this, cdma::kTrafficLevel) = sendSCPIAsk("SOUR:CDMA:TRAF1:LEV?");

    bool failed = false;
    // Puts back what the measurement changed, unless the run is stopping.
    auto closing = [&] {
      if (stopFlag) return;
      sendSCPICmd("SOUR:CDMA:TRAF1:LEV " + savedTraffic);
      CheckSetCDMALevel(savedBase, results);
      sendSCPICmd("CALL:PCON:SEL " + savedSelection);
      if (resetSwitch == "TRUE") evCdmaSetPowerControl("RESET", results);
      cdma::record(*this, cdma::kTrafficLevel) = sendSCPIAsk("SOUR:CDMA:TRAF1:LEV?");
      if (failed) addFailureCode(t640::txqBandCode("0-", cdma::record(*this, cdma::kTrafficBand)));
      svCheckSystemError(results);
    };
    auto fullFailure = [&] {
      evCdmaResultsBufferAdd("FER", starText, "100", "", limitText, results);
      SENDRESULTEVENT("FER ,," + limitText + ",100,,FAIL");
    };
    // A base power other than the one expected fails the FER as 100 % and ends it: true when it
    // moved. The closing steps follow, or, while an automatic coupling runs, only the traffic level
    // is put back.
    auto basePowerMoved = [&](double expected) {
      const std::string reported = sendSCPIAsk("SOUR:POW:LEV?");
      if (atofC(reported) == expected) return false;
      cdma::record(*this, cdma::kBaseLevel) = reported;
      fullFailure();
      ++Sv_Pfc;
      failed = true;
      if (autoCouplingActive == 0) {
        closing();
      } else {
        sendSCPICmd("SOUR:CDMA:TRAF1:LEV " + savedTraffic);
      }
      return true;
    };

    if (basePowerMoved(atofC(base))) return;
    if (stopFlag) {
      SENDRESULTEVENT("Dropped Call during Vector Error test,,,,,FAIL");
      ++Sv_Pfc;
      evCdmaResultsBufferAdd("DROPPED", starText, "TX Quality Tests", "", "", results);
      return;
    }

    // The start: bit 3 of the completion condition shows that the measurement runs.
    sendSCPICmd("MEAS:FER");
    int polls = 0;
    int state = t640::kCdmaCall;
    bool started = false;
    do {
      runhooks::pauseMs(100);
      started = (wholeOrZero(sendSCPIAsk("STAT:OPER:COMP:COND?")) & 8) != 0;
      ++polls;
      state = evCdmaGetSignCondition(1, "FER", results);
    } while (!started && polls < pollLimit && state != t640::kIdle && !stopFlag);
    if (polls >= pollLimit || state == t640::kIdle) {
      fullFailure();
      if (state == t640::kIdle) return;
      failed = true;
      ++Sv_Pfc;
      return closing();
    }
    // A stop of the operator before the measurement started ends it without a reading.
    if (stopFlag && !started) return;
    if (evCdmaGetSignCondition(1, "FER", results) == t640::kIdle) return;
    const std::string suffix = sendSCPIAsk("SOUR:AWGN:STAT?") == "1" ? " With AWGN" : "";

    // The completion: 20 ms a frame and 5 s more, polled every 250 ms.
    const double budget = t640::ferCompletionBudget(wholeOrZero(sendSCPIAsk("MEAS:FER:FRAM:MAX?")));
    SENDRESULTEVENT("CDMA RX FER");
    int progress = 0;
    std::string condition;
    polls = 0;
    do {
      SETCURRENTPROGRESSEVENT(progress, "CDMA FER");
      if (++progress >= 101) progress = 0;
      ++polls;
      runhooks::pauseMs(250);
      condition = sendSCPIAsk("STAT:OPER:COMP:COND?");
      state = evCdmaGetSignCondition(1, "FER", results);
    } while (condition != "0" && state != t640::kIdle && polls < budget && !stopFlag);
    SETCURRENTPROGRESSEVENT(-1, "");
    if (polls >= budget) {
      evCdmaResultsBufferAdd("FER" + suffix, starText, "100", "", limitText, results);
      SENDRESULTEVENT("FER " + suffix + ",," + limitText + "," + ",%,FAIL");
      ++Sv_Pfc;
      return closing();
    }
    if (state == t640::kIdle) return;
    // A stop of the operator ends an unfinished measurement without a reading.
    if (stopFlag && condition != "0") return;

    if (evCdmaGetSignCondition(1, "FER", results) == t640::kIdle) return;
    std::string fer = sendSCPIAsk("READ:FER?");
    if (fer.find('.') == std::string::npos) {
      // No reading to judge: the FER counts as failed.
      SENDRESULTEVENT("FER,,,,,FAIL");
      ++Sv_Pfc;
      failed = true;
      return closing();
    }
    fer = t640::ferReadingCut(fer);
    if (basePowerMoved(atofC(cdma::record(*this, cdma::kBaseLevel)))) return;
    const std::string line = "FER " + suffix + ",," + limitText + "," + fer + ",%,";
    if (numberOrNaN(fer) <= limit) {
      evCdmaResultsBufferAdd("FER" + suffix, blankText, fer, "", limitText, results);
      if (autoCouplingActive == 0) SENDRESULTEVENT(line + "PASS");
    } else {
      evCdmaResultsBufferAdd("FER" + suffix, starText, fer, "", limitText, results);
      SENDRESULTEVENT(line + "FAIL");
      ++Sv_Pfc;
      failed = true;
    }
    closing();
  });
}

void MT640::evCdmaMeasMaxMobilePower(std::string count, std::string basePower, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaMeasMaxMobilePower", [&] {
    double upper = 50.0, lower = -60.0;
    if (autoCouplingActive == 0) evCdmaGetMaxPowerLimits(upper, lower);
    if (count.empty()) count = "1";
    if (basePower.empty()) basePower = "SAME";
    const std::string savedBase = cdma::record(*this, cdma::kBaseLevel);
    auto closing = [&] {
      cdma::record(*this, cdma::kBaseLevel) = savedBase;
      svCheckSystemError(results);
    };
    auto refuse = [&](const char* name, const std::string& text) {
      stopFlag = true;
      cdma::record(*this, cdma::kErrorParamName) = name;
      cdma::record(*this, cdma::kErrorParamValue) = text;
      evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
      ++Sv_Pfc;
      closing();
    };
    // The average divides by the count: a count below one measures nothing.
    const std::optional<int> readings = wholeNumberOf(count);
    if (!readings || *readings < 1) return refuse("strCount", count);

    std::string base = basePower;
    if (!sameOrSkip(base)) {
      bool valid = false;
      if (base == "MINIMUM" || base == "MIN") {
        base = doubleToString(cdmaMinimumBasePower);
        valid = cdmaMinimumBasePower >= -120 && cdmaMinimumBasePower <= 0;
      } else {
        // The level goes out as written, so it must be wholly a number.
        const double value = stringToDouble(base, 0);
        valid = t640::isPlainNumber(base) && value >= -120 && value <= 0;
      }
      if (!valid) return refuse("strLevel", base);
      sendSCPICmd("MEAS:POW:TRAN:MAX:SOUR:POW " + base);
    }
    cdma::record(*this, cdma::kBaseLevel) = sendSCPIAsk("MEAS:POW:TRAN:MAX:SOUR:POW?");
    if (evCdmaGetSignCondition(1, "Measure Max Power", results) == t640::kIdle) return closing();

    double sum = 0.0;
    for (int i = 0; i < *readings; ++i) {
      sum += numberOrNaN(sendSCPIAsk("MEAS:POW:TRAN:MAX?"));
      if (evCdmaGetSignCondition(1, "Measure Max Power", results) != t640::kCdmaCall) return;
      if (stopFlag) {
        evCdmaResultsBufferAdd("Max Power Measurement Failed", starText, "", "", "", results);
        return;
      }
    }
    if (evCdmaGetSignCondition(1, "Measure Max Power", results) != t640::kCdmaCall) return;

    // The average cut (not rounded) to one decimal; an unreadable reading fails it.
    const double average = cdma::cutAverage(sum / *readings, 1);
    const std::string averageText = doubleToString(average);
    const std::string name = stringToDouble(count, 0) > 1 ? "MAXIMUM Ave" : "MAXIMUM";
    const bool pass = average >= lower && average <= upper;
    evCdmaResultsBufferAdd(name, pass ? blankText : starText, averageText, doubleToString(lower), doubleToString(upper),
                           results);
    if (!pass) {
      ++Sv_Pfc;
      addFailureCode(t640::txqBandCode("0-", cdma::record(*this, cdma::kTrafficBand)));
    }
    closing();
  });
}
