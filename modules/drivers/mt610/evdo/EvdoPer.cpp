// EV-DO forward packet error rate: the set-up (maximum frames, confidence, limit), the measurement
// with its status polls, retries, reconnections and low-power restarts, the final value against the
// test set's limit, and the check of the words handed on to the TX-quality measurement.
#include <algorithm>
#include <cmath>

#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

namespace evdo {

std::string cutPerAnswer(const std::string& answer) {
  const size_t point = answer.find('.');
  if (point == std::string::npos || answer.size() - point - 1 <= 2) return answer;
  return answer.substr(0, point + 3);
}

int perPollRounds(int maxFrames) {
  const double frames = maxFrames > 0 ? maxFrames : 10000;
  return static_cast<int>((frames * 0.02 + 5) * 4);
}

}  // namespace evdo

namespace evdoper {

bool isDefaultWord(const std::string& w) {
  return w == "DEF" || w == "DEFAULT" || w == "CONFIG" || w == "CONFIGURATION";
}

// The PER status word without a surrounding pair of quotes.
std::string statusWord(MT610& m) {
  std::string answer = m.sendSCPIAsk(":FETC:EVDO:RFRX:PER:STAT?");
  if (!answer.empty() && answer[0] == '"') answer = stringMid(answer, 1, static_cast<int>(answer.size()) - 2);
  return answer;
}

}  // namespace evdoper

void MT610::evdoSetPerParams(std::string maxFrames, std::string confidence, std::string limit, std::string enable,
                             vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetPerParams", [&] {
    (void)enable;
    if (debugTrace() == 1) SENDRESULTEVENT("EVDO Set Per Params");
    for (std::string* w : {&maxFrames, &confidence, &limit})
      if (w->empty()) *w = "SAME";
    if (evdoper::isDefaultWord(maxFrames)) maxFrames = doubleToString(Li_evdo_FER_MaxFrames_H);
    if (evdoper::isDefaultWord(confidence)) confidence = doubleToString(Li_evdo_FER_Confidence_H);
    if (evdoper::isDefaultWord(limit)) limit = doubleToString(Li_evdo_FER_H);
    struct Setting {
      const std::string& word;
      double low, high;
      const char* command;
      const char* name;
      const char* text;
    };
    const Setting settings[] = {
        {maxFrames, 10, 10000, ":CONF:EVDO:MEAS:RFRX:PER:MAX ", "MaxFram$", "ILLEGAL EVDO PER MAX FRAMES"},
        {confidence, 90, 100, ":CONF:EVDO:MEAS:RFRX:PER:CONF ", "ConfLev$", "ILLEGAL EVDO PER CONFIDENCE LEVEL"},
        {limit, 0, 5, ":CONF:EVDO:MEAS:RFRX:PER:LIM:MAX ", "LimLev$", "ILLEGAL EVDO PER LIMIT"},
    };
    for (const Setting& s : settings) {
      if (runhooks::stepStopped()) break;
      if (s.word == "SKIP" || s.word == "SAME") continue;
      const double value = stringToDouble(s.word, 0);
      if (isNumeric(s.word) != 1 || value < s.low || value > s.high || !cdma::sendableWord(s.word)) {
        rejectEvdoParameter(s.name, s.word, std::string(s.text) + ",,," + s.word + ",,FAIL",
                            std::string(s.text) + " '" + s.word, results);
        break;
      }
      sendSCPICmd(s.command + s.word);
      if (&s == &settings[0]) evdoPerMaxFrames = static_cast<int>(value);
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished EVDO Set Per Params");
  });
}

void MT610::SetPerVerParams(std::string count, std::string powerType, std::string pcReset, std::string printOut,
                            std::string& countOut, std::string& powerTypeOut, std::string& pcResetOut,
                            std::string& printOutOut, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "SetPerVerParams", [&] {
    if (count.empty()) count = "1";
    if (powerType.empty()) powerType = "AVG";
    if (pcReset.empty()) pcReset = "FALSE";
    const double n = stringToDouble(count, 0);
    if (isNumeric(count) != 1 || n < 1 || n > 100) {
      rejectEvdoParameter("Count$", count, "ILLEGAL TX Qual Count,,," + count + ",,FAIL",
                          "ILLEGAL TX Qual Count '" + count, results);
      return;
    }
    countOut = count;
    static const char* const kTypes[] = {"MAX", "MAXIMUM", "MIN", "MINIMUM", "AVG", "AVERAGE", "NO_TX"};
    if (std::none_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return powerType == t; })) {
      rejectEvdoParameter("PowType$", powerType, "ILLEGAL TX Qual Power Measurement Type,,," + powerType + ",,FAIL",
                          "ILLEGAL TX Qual Power Measurement Type '" + powerType, results);
      return;
    }
    powerTypeOut = powerType;
    if (pcReset != "FALSE" && pcReset != "TRUE") {
      rejectEvdoParameter("PowerControlReset$", pcReset, "ILLEGAL Power Control Reset Type,,, " + pcReset + ",,FAIL",
                          "ILLEGAL Power Control Reset Type '" + pcReset, results);
      return;
    }
    pcResetOut = pcReset;
    if (printOut == "DEF" || printOut == "DEFAULT" || printOut.empty() || printOut == "CONFIG") {
      printOut = "1031";
    } else if (printOut == "0") {
      printOut = "2047";
    } else if (isNumeric(printOut) != 1 || !wholeNumberOf(printOut)) {
      rejectEvdoParameter("PintOut$", printOut, "ILLEGAL Print Out Value,,," + printOut + ",,FAIL",
                          "ILLEGAL Print Out Value '" + printOut, results);
      return;
    }
    printOutOut = printOut;
  });
}

int MT610::InterimPER(int&) {
  static const char* const kCondition = ":STAT:OPER:MEAS:COND?";
  const int condition = wholeAnswer(sendSCPIAsk(kCondition), kCondition);
  if (condition & 2) {
    sendSCPIAsk(":FETC:EVDO:RFRX:PER:FRAM:TRAN?");
    return 1;
  }
  static const char* const kFinal[] = {"PASS", "FAIL",    "CONPASS", "CONFAIL", "CONPass",
                                       "CONP", "CONFail", "CONF",    "LBFail",  "LBF"};
  const std::string answer = sendSCPIAsk(":FETC:EVDO:RFRX:PER:STAT?");
  for (const char* word : kFinal)
    if (answer == word) return 2;
  return -1;
}

void MT610::evdoMeasPER(std::string count, std::string level, std::string powerType, std::string pcReset,
                        std::string printOut, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoMeasPER", [&] {
    const bool coupling = autoCouplingActive == 1;
    auto endTest = [&] {
      ClearSysErrors(results);
      if (coupling) return;
      stopFlag = true;
      evdoAbort();
    };
    auto dropVerdict = [&] {
      evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO RX PER", "", "", results);
      SENDRESULTEVENT("Connection Dropped during PER MEASUREMENT !,,,,,FAIL");
      ++Sv_Pfc;
      logMessage("     Connection Dropped during PER MEASUREMENT");
      endTest();
    };
    auto connected = [&] { return evdoCheckConnect("0", results) == 1; };
    const int allowed = coupling ? 1 : 3;
    int attempts = 0, reconnections = 0, restarts = 0, code = 0;
    std::string word;
    // The close reason decides whether a drop counts against the reconnections.
    auto reconnect = [&] {
      const std::string reason = evdoFirmwareBefore(54) ? "1" : sendSCPIAsk(":CALL:EVDO:CONN:CLOSE:REAS?");
      if (!((reason == "8" || reason == "11") && attempts < allowed)) ++reconnections;
      if (reconnections <= 1) evdoReConnect(results);
      return connected();
    };

    logMessage("          Measure PER");
    const std::string keptMode = record(evdo::kPowerControlMode), keptLevel = record(evdo::kBaseLevel);
    evdoCdmaSetBaseLvl(level, results);
    if (stopFlag) {
      ++Sv_Pfc;
      return;
    }
    runhooks::pauseMs(250);
    if (!connected()) {
      evdoReConnect(results);
      if (!connected()) return dropVerdict();
    }
    evdoSetTapApp("FTAP", results);
    if (stopFlag) return dropVerdict();
    double power = 0.0;
    evdoCheckMobilePower(1, "EVDO RX PER", power, results);
    if (stopFlag) {
      logMessage("     Finished Measure PER");
      return;
    }
    if (!connected()) return dropVerdict();

    enum class Step { Start, Stop, Fetch };
    Step step = Step::Start;
    if (power <= -40.0) {
      word = "LBF";
      code = 2;
      step = Step::Fetch;
    } else {
      SENDRESULTEVENT("EVDO RX PER");
      if (!evdoFirmwareBefore(15)) sendSCPICmd(":CONF:EVDO:MEAS:RFRX:PER:FTAP:RETR 1");
      if (!evdoFirmwareBefore(21)) evdoSetPwrCntrl("ACT", results);
    }
    const int pollRounds = evdo::perPollRounds(evdoPerMaxFrames);
    for (;;) {
      if (step == Step::Start) {
        if (!connected() && !reconnect()) return dropVerdict();
        sendSCPICmd(":MEAS:EVDO:ARR:RFRX:PER 1");
        runhooks::pauseMs(2000);
        if (sendSCPIAsk(":SYSTEM:ERROR?").find("PER") != std::string::npos) return dropVerdict();
        if (powerType != "NO_TX" && attempts == 0)
          evdoMeasTxWqu(count, level, powerType, pcReset, printOut, "0", results);
        int progress = 0;
        step = Step::Stop;
        bool again = false;
        for (int round = 0;; ++round) {
          if (progress >= 101) progress = 0;
          SETCURRENTPROGRESSEVENT(progress, "EVDO PER");
          // A measurement that never ends is taken as failed.
          word = round < pollRounds && !stopFlag ? evdoper::statusWord(*this) : std::string("FAIL");
          if (word == "PASS" || word == "CONP") {
            code = 1;
            break;
          }
          if (word == "FAIL" || word == "CONF" || word == "LBF") {
            ++attempts;
            if (attempts < allowed) {
              logMessage("     PER Failed, Retry " + doubleToString(attempts));
              runhooks::pauseMs(1000);
              sendSCPICmd(":MEAS:EVDO:RFRX:STOP");
              again = true;
              break;
            }
            code = 1;
            if (word == "LBF") {
              SENDRESULTEVENT("No loopback packets during PER,,,,,FAIL");
              code = 2;
            }
          } else if (word == "NONE") {
            ++progress;
            code = 0;
          } else if (word.empty() || word == "-9999") {
            evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO RX PER", "", "", results);
            SENDRESULTEVENT("-9999 or NULL during PER MEASUREMENT !,,,,,FAIL");
            ++Sv_Pfc;
            logMessage("     -9999 or NULL during PER MEASUREMENT");
            return endTest();
          } else {
            code = 1;
            break;
          }
          runhooks::pauseMs(100);
          const std::string packets = sendSCPIAsk(":FETC:EVDO:RFRX:PER:PACK:TRAN?");
          if (packets == "-9999" || (packets == "0" && progress >= 50)) {
            word = "LBF";
            code = 2;
            break;
          }
          if (!connected()) {
            sendSCPICmd(":MEAS:EVDO:RFRX:STOP");
            if (!reconnect()) return dropVerdict();
            ++attempts;
            logMessage("     Mobile dropped and ReConnected PER Failed, Retry " + doubleToString(attempts));
            again = true;
            break;
          }
          if (evdoFirmwareBefore(16)) {
            vs fields;
            tokenize(sendSCPIAsk(":MEAS:EVDO:ARR:RFTX:POW? 5"), ",", fields);
            double highest = -100, lowest = 100;
            for (size_t k = 0; k < fields.size() && k < 5; ++k) {
              if (runhooks::stepStopped()) break;
              if (fields[k].empty() || fields[k] == "-9999") {
                ClearSysErrors(results);
                break;
              }
              const double v = stringToDouble(fields[k], 0);
              highest = std::max(highest, v);
              lowest = std::min(lowest, v);
            }
            if (std::fabs(highest - lowest) > 15.0 || highest < -40.0) {
              double now = highest;
              for (int levelling = 0; levelling < 21; ++levelling) {
                if (runhooks::stepStopped()) break;
                runhooks::pauseMs(100);
                std::string answer = connected() ? sendSCPIAsk(":MEAS:EVDO:ARR:RFTX:POW? 1") : std::string("0");
                if (answer.empty() || answer == "-9999") ClearSysErrors(results);
                now = stringToDouble(answer, 0);
                evdoSetPwrCntrl(doubleToString(-now), results);
                if (now > -40.0) break;
              }
              sendSCPICmd(":MEAS:EVDO:RFRX:STOP");
              if (now <= -40.0) {
                word = "LBF";
                code = 2;
                break;
              }
              if (++restarts < 10) {
                logMessage("     Restarting PER MEASUREMENT, Low Mobile Power");
                again = true;
                break;
              }
              logMessage("     reached Max_Per_Restarts, PER Fails");
              word = "LBF";
              code = 2;
              break;
            }
          } else {
            runhooks::pauseMs(100);
          }
          if (code != 0) break;
        }
        if (again) {
          step = Step::Start;
          continue;
        }
      }
      if (step == Step::Stop) {
        sendSCPICmd(":MEAS:EVDO:RFRX:STOP");
        SETCURRENTPROGRESSEVENT(-1, "");
      }
      if (!connected()) {
        evdoReConnect(results);
        if (!connected()) return dropVerdict();
      }
      illegalLevelEvent("Fetching PER, Please Wait");
      double per = 100.0;
      if (!(code == 2 && word == "LBF")) {
        std::string answer = sendSCPIAsk(":FETC:EVDO:RFRX:PER?");
        if (answer.find("-9999") != std::string::npos) answer = "100.0";
        per = stringToDouble(evdo::cutPerAnswer(answer), 0);
      }
      const std::string limitText = sendSCPIAsk(":CONF:EVDO:MEAS:RFRX:PER:LIM:MAX?");
      const double limit = stringToDouble(limitText, 0);
      ++attempts;
      if (per <= 100 && per > limit && attempts < allowed) {
        logMessage("     Retesting PER, last Test failed");
        restarts = 0;
        step = Step::Start;
        continue;
      }
      const bool pass = per <= limit;
      evCdmaResultsBufferAdd("EVDO_PER", pass ? blankText : starText, doubleToString(per), "", limitText, results);
      SENDRESULTEVENT("PER F Rate " + record(evdo::kFtapRateText) + ",," + limitText + "," + doubleToString(per) +
                      (pass ? ",%,PASS" : ",%,FAIL"));
      if (!pass) {
        ++Sv_Pfc;
        addFailureCode(evdoBandFailureCode());
      }
      break;
    }
    evdoCdmaSetBaseLvl(keptLevel, results);
    if (stopFlag) return;
    evdoSetPwrCntrl(keptMode, results);
    ClearSysErrors(results);
  });
}
