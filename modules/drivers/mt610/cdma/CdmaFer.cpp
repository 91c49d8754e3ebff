// CDMA frame error rate: the test set's FER set-up, and the FER test of a phone on a call with its
// levels, an optional TX-quality measurement while the frames are counted, retries of a failed
// test and the restoration of what the test changed.
#include <cstdlib>

#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"
#include "platform/text/numtext.h"

namespace cdmafer {

// These words ask for a configured value in place of a number. The set-up routine takes them for
// three of its arguments, and the FER test takes them for the traffic channel level.
bool isDefaultWord(const std::string& word) { return cdma::oneOf(word, {"DEF", "DEFAULT", "CONFIG", "CONFIGURATION"}); }

}  // namespace cdmafer

// Works in a fixed order: empty words become SAME, default words become configured numbers, each
// value is judged, and only then are commands sent. The commands go out one at a time, so when a
// later value is rejected the earlier ones have already reached the test set.
void MT610::evCdmaSetFerParameters(std::string maxFrames, std::string confidence, std::string ferLimit,
                                   std::string enable, std::string retries, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetFerParameters", [&] {
    const bool trace = debugTrace() == 1;
    if (trace) SENDRESULTEVENT("CDMA Set Fer Params");
    // The pointers let the loop change the arguments themselves. SAME later means that no command
    // is sent, so an empty word leaves the test set's present value alone.
    for (std::string* word : {&maxFrames, &confidence, &ferLimit, &enable})
      if (word->empty()) *word = "SAME";
    // The default words must be replaced before the table below is built, because its range checks
    // are worked out at that point and would refuse a word such as DEF.
    if (cdmafer::isDefaultWord(maxFrames)) maxFrames = doubleToFixedString(Li_cdma_FER_MaxFrames_H, 0);
    if (cdmafer::isDefaultWord(confidence)) confidence = doubleToFixedString(Li_cdma_FER_Confidence_H, 0);
    if (cdmafer::isDefaultWord(ferLimit)) ferLimit = doubleToString(Li_cdma_FER_H);
    // text refers to the routine's own argument and is not a copy, so the table must not outlive
    // this block.
    struct Parameter {
      const std::string& text;
      bool accepted;
      const char* command;
      const char* name;
      const char* item;
      const char* tail;
    };
    // Both limits are included: for the frame count 10 and 10000 pass, 9 and 10001 do not. A text
    // that is no whole number fails as well.
    auto within = [](const std::string& t, int low, int high) {
      const std::optional<int> whole = wholeNumberOf(t);
      return whole && *whole >= low && *whole <= high;
    };
    // Compared as a floating-point number, so a confidence such as 95.5 is accepted, unlike the
    // whole numbers that within looks for.
    const double confidenceValue = stringToDouble(confidence, 0);
    const Parameter parameters[] = {
        {maxFrames, within(maxFrames, 10, 10000), ":CONF:CDMA:MEAS:RFRX:FER:MAX ", "strMaxFram", "ILLEGAL MAX FRAMES",
         ",,FAIL"},
        {confidence, confidenceValue >= 90 && confidenceValue <= 100, ":CONF:CDMA:MEAS:RFRX:FER:CONF ", "strConfLev",
         "ILLEGAL CONFIDENCE LEVEL", ",%,FAIL"},
        {ferLimit, within(ferLimit, 0, 5), ":CONF:CDMA:MEAS:RFRX:FER:LIM:MAX ", "strLimLev", "ILLEGAL FER LIMIT",
         ",%,FAIL"},
        {enable, enable == "ON" || enable == "OFF", ":CONF:CDMA:MEAS:RFRX:FER:ENAB ", "strEnabOnOff",
         "ILLEGAL FER ENABLE STATE", ",,FAIL"},
    };
    for (const Parameter& p : parameters) {
      if (runhooks::stepStopped()) break;
      // Must come before the accepted test: SAME and SKIP are not numbers and would be rejected as
      // out of range.
      if (p.text == "SKIP" || p.text == "SAME") continue;
      if (!p.accepted || !cdma::sendableWord(p.text)) {
        cdma::rejectCdmaParameter(*this, p.name, p.text, p.item, p.tail, p.item, results);
        return;
      }
      sendSCPICmd(p.command + p.text);
    }
    // Kept for later runs of evCdmaMeasFer. A text without a leading number counts as 0, and a
    // rejected parameter returns before this line, leaving the former count in force.
    ferRetries() = std::atoi(retries.empty() ? "0" : retries.c_str());
    if (trace) SENDRESULTEVENT("Finished CDMA Set Fer Params");
  });
}

// Saves the settings it may change, applies the wanted levels, measures until a result stands,
// then restores the settings. On the first attempt a TX-quality measurement can run while the
// frames are being counted. The call is checked again after each longer step, because a FER taken
// on a dropped call would mean nothing.
void MT610::evCdmaMeasFer(std::string count, std::string baseLevel, std::string tchLevel, std::string txqCode,
                          std::string resetPowerControl, std::string itemMask, int, std::string txqOption,
                          vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaMeasFer", [&] {
    const bool trace = debugTrace() == 1;
    if (trace) SENDRESULTEVENT("CDMA Fer Meas");
    if (count.empty()) count = "1";
    if (baseLevel.empty()) baseLevel = "SKIP";
    if (tchLevel.empty()) tchLevel = "SKIP";
    if (txqCode.empty()) txqCode = "0";
    if (resetPowerControl.empty()) resetPowerControl = "FALSE";
    // An empty or zero mask would select nothing, so it becomes 2047, which has the lowest eleven
    // bits set.
    if (stringToDouble(itemMask, 0) == 0) itemMask = "2047";
    const std::optional<int> mask = wholeNumberOf(itemMask);
    if (!mask) {
      cdma::rejectCdmaParameter(*this, "strItemMask", itemMask, "ILLEGAL ITEM MASK", ",,FAIL", "ILLEGAL ITEM MASK",
                                results);
      return;
    }

    // What the test changes and puts back at its end.
    const std::string savedSelection = cdma::unquoted(sendSCPIAsk(":CONF:CDMA:BS:TCH:PCON:SEL?"));
    const std::string savedLevel = sendSCPIAsk(":CONF:CDMA:BS:LEV?");
    const std::string savedFch = sendSCPIAsk(":RFG:CDMA:FCH1?");

    // A code of 0, or a text without a number, means FER alone: the power control, the mask and
    // the mode then stay as they are.
    const int code = std::atoi(txqCode.c_str());
    int txqMode = 0;
    if (code != 0) {
      // The plan turns the code into a power-control selection, an item mask and a power mode. An
      // empty selection leaves the test set's power control unchanged.
      const cdma::FerTxqPlan plan = cdma::ferTxqPlan(code, *mask);
      if (*plan.powerControl) sendSCPICmd(std::string(":CONF:CDMA:BS:TCH:PCON:SEL ") + plan.powerControl);
      itemMask = std::to_string(plan.mask);
      txqMode = plan.powerMode;
    }

    if (baseLevel != "SAME" && baseLevel != "SKIP") {
      const bool minimum = baseLevel == "MINIMUM" || baseLevel == "MIN";
      const std::string text = minimum ? doubleToFixedString(cdmaMinimumBasePower, 0) : baseLevel;
      const int level = std::atoi(text.c_str());
      if (level < -120 || level > 0 || !cdma::sendableWord(text)) {
        cdma::rejectCdmaParameter(*this, "strBSLevel", text, "ILLEGAL BASE POWER LEVEL", ",dBm,FAIL",
                                  "ILLEGAL BASE POWER LEVEL", results);
        return;
      }
      CheckSetCDMALevel(text, results);
      runhooks::pauseMs(250);
    }
    if (tchLevel != "SAME" && tchLevel != "SKIP") {
      const std::string text = cdmafer::isDefaultWord(tchLevel) ? doubleToString(cdmaFerTestTrafficLevel) : tchLevel;
      // Only the whole part is checked while the full text is sent: -15.6 is judged as -15. A word
      // without a number reads as 0, which lies above -5 and is rejected.
      const int level = std::atoi(text.c_str());
      if (level < -32 || level > -5 || !cdma::sendableWord(text)) {
        cdma::rejectCdmaParameter(*this, "strTCHLevel", text, "ILLEGAL TRAFFIC CHANNEL LEVEL", ",dBm,FAIL",
                                  "ILLEGAL TRAFFIC CHANNEL LEVEL", results);
        return;
      }
      sendSCPICmd(":RFG:CDMA:FCH1 " + text);
      tchLevel = text;
    }
    record(cdma::kTrafficLevel) = tchLevel;

    // False when the call is gone or the run stopped: the test then ends without a line of its own.
    auto callUp = [&] {
      const int state = evCdmaGetSignCondition(1, "FER", results);
      return !stopFlag && state != 0;
    };
    {
      // The first check wants a CDMA traffic channel, not an AMPS voice channel.
      const int state = evCdmaGetSignCondition(1, "FER", results);
      if (stopFlag || (state & 1) == 0) return;
    }

    int attempts = 0;
    bool failed = false;
    std::string suffix;
    for (;;) {
      sendSCPICmd(":MEAS:CDMA:ARR:RFRX:FER 1");
      ++attempts;
      if (!callUp()) return;
      // Read back from the test set and not remembered from the set-up, so it also holds when the
      // limit was left at SAME.
      const std::string limitText = sendSCPIAsk(":CONF:CDMA:MEAS:RFRX:FER:LIM:MAX?");
      const double limit = platform::atofC(limitText.c_str());
      if (!callUp()) return;

      bool wait = true;
      // Only the first attempt carries the TX-quality measurement; a retry repeats the frame count
      // alone.
      if (attempts == 1 && code > 0) {
        runhooks::pauseMs(1300);
        if (!callUp()) return;
        // Cleared before the measurement so that a 1 found afterwards belongs to this run. In that
        // case the polling is skipped and the FER is fetched at once.
        ferNotDone() = 0;
        ferTxqEmbedded() = 1;
        evCdmaMeasVectorErrorEmbedded(count, itemMask, txqMode, txqOption, results);
        // Reset before stopFlag is looked at, so that a stopped run does not leave the flag set
        // for a later measurement.
        ferTxqEmbedded() = 0;
        if (stopFlag) return;
        if (ferNotDone() == 1) {
          ferNotDone() = 0;
          wait = false;
        } else {
          // The wait is needed only while bit 2 of the measurement condition is still set;
          // otherwise the count ended during the TX-quality measurement.
          wait = (std::atoi(sendSCPIAsk(":STAT:OPER:MEAS:COND?").c_str()) & 2) != 0;
        }
      }
      if (wait) {
        if (!callUp()) return;
        const std::string awgn = cdma::unquoted(sendSCPIAsk(":RFG:CDMA:AWGN:STAT?"));
        suffix = awgn == "ON" || awgn == "1" ? " With AWGN" : "";
        if (trace)
          SENDRESULTEVENT("FRAME_ERR_RAT_TIMEOUT   _Timeout,," + std::to_string(ferTimeoutFigure()) + "," + "1");
        const std::string maxFramesText = sendSCPIAsk(":CONF:CDMA:MEAS:RFRX:FER:MAX?");
        const int maxFrames = std::atoi(maxFramesText.c_str());
        ferTimeoutFigure() = maxFrames / 50 + 10;
        // Allows 0.02 s for each frame plus 5 s, at four polls a second: 1000 frames give (20 + 5)
        // * 4 = 100 polls, or at least 25 s. The figure set just above, 30 in this case, goes only
        // into trace lines and does not limit the wait.
        const int pollLimit = static_cast<int>((maxFrames * 0.02 + 5) * 4);
        if (trace)
          SENDRESULTEVENT("FER_Timeout    Max Frames,," + std::to_string(ferTimeoutFigure()) + "," + maxFramesText);
        if (attempts == 1) SENDRESULTEVENT("CDMA RX FER");
        int progress = 0, polls = 0;
        bool finished = false;
        while (!finished && polls < pollLimit) {
          if (runhooks::stepStopped()) break;
          if (autoCouplingActive == 1)
            SETAUTOCOUPLINGPROGRESSEVENT(progress, "CDMA FER", static_cast<int>(hostLevels[1]));
          SETCURRENTPROGRESSEVENT(progress, "CDMA FER");
          if (++progress > 100) progress = 0;
          runhooks::pauseMs(250);
          finished = cdma::unquoted(sendSCPIAsk(":FETC:CDMA:RFRX:FER:STAT?")).find("NONE") != std::string::npos;
          if (!callUp()) return;
          ++polls;
        }
        SETCURRENTPROGRESSEVENT(-1, "");
        // A count that never ended is not retried. The loop is left at once and the settings are
        // restored below.
        if (!finished) {
          // Never finished: counted as a FER of 100 %.
          evCdmaResultsBufferAdd("FER" + suffix, starText, "100", "", limitText, results);
          SENDRESULTEVENT("FER " + suffix + ",," + limitText + ",100,%,FAIL");
          ++Sv_Pfc;
          break;
        }
      }
      if (!callUp()) return;
      const std::string ferText = sendSCPIAsk(":FETC:CDMA:RFRX:FER?");
      // An unreadable answer becomes NaN, and no comparison with NaN is true, so it can't pass as
      // a good FER; it is retried or reported as a failure.
      const double fer = numberOrNaN(ferText);
      if (fer <= limit) {
        evCdmaResultsBufferAdd("FER" + suffix, blankText, ferText, "", limitText, results);
        if (autoCouplingActive == 0) SENDRESULTEVENT("FER " + suffix + ",," + limitText + "," + ferText + ",%,PASS");
        break;
      }
      // attempts already includes the measurement just made. With two retries set, the first and
      // second failures repeat the test and the third is reported. There are no retries during
      // auto coupling.
      if (attempts <= ferRetries() && autoCouplingActive == 0) {
        logMessage("-----Retry FER");
        continue;
      }
      evCdmaResultsBufferAdd("FER" + suffix, starText, ferText, "", limitText, results);
      SENDRESULTEVENT("FER " + suffix + ",," + limitText + "," + ferText + ",%,FAIL");
      failed = true;
      ++Sv_Pfc;
      break;
    }

    if (stopFlag) return;
    sendSCPICmd(":RFG:CDMA:FCH1 " + savedFch);
    CheckSetCDMALevel(savedLevel, results);
    sendSCPICmd(":CONF:CDMA:BS:TCH:PCON:SEL " + savedSelection);
    // Comes after the saved selection has been put back, so that the reset has the last word on
    // power control.
    if (resetPowerControl == "TRUE") evCdmaSetPowerControl("RESET", results);
    record(cdma::kTrafficLevel) = savedFch;
    // In this group US800 gives "0-16," and AWS its special "0-21,".
    if (failed) addFailureCode(cdmaBandFailureCode("0-", record(cdma::kTrafficBand)));
    if (trace) SENDRESULTEVENT("Finished CDMA Fer Meas");
    svCheckSystemError(results);
  });
}
