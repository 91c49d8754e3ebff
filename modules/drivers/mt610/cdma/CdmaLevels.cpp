// CDMA forward-link levels and traffic settings: the base-station level with the test set's
// acceptance check, the sector-1 channel levels, the added noise, the fundamental channel's data
// rate and the traffic radio configuration with its service option.
#include <cmath>
#include <cstdlib>

#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace cdma {

// Text for the error message only. It must list the same options that serviceOptionFits accepts; a
// configuration outside 1 to 5 gives an empty text.
std::string legalServiceOptions(int rc) {
  if (rc == 1 || rc == 3 || rc == 4) return "1; 2; 3; or 55";
  if (rc == 2 || rc == 5) return "9; 17; 55; or 32768";
  return "";
}

// The option is compared as text, so "03" does not match "3". Configurations 1, 3 and 4 share one
// set of options, 2 and 5 the other, and 55 belongs to both.
bool serviceOptionFits(int rc, const std::string& so) {
  if (rc == 1 || rc == 3 || rc == 4) return so == "1" || so == "2" || so == "3" || so == "55";
  if (rc == 2 || rc == 5) return so == "9" || so == "17" || so == "55" || so == "32768";
  return false;
}

// Lowers a level by the reported excess and brings it to one decimal, rounding downwards so that
// the result never keeps part of the excess. Level -45 with excess 2.25 gives -47.25, which is cut
// to -47.2 and then lowered to -47.3.
double loweredLevel(double level, double excess) {
  // An excess of 0 still lowers the level by 0.1; otherwise the caller would see an unchanged
  // level and take it for a refusal on other grounds.
  const double step = excess == 0 ? 0.1 : excess;
  std::string text = doubleToString(level - step);
  const size_t point = text.find('.');
  if (point != std::string::npos && text.size() - point - 1 >= 2) {
    const char firstCut = text[point + 2];
    double value = stringToDouble(text.substr(0, point + 2), 0);
    // Cutting digits off a negative number moves it up towards zero, so 0.1 is taken away when the
    // cut digit was not 0.
    if (firstCut >= '1' && firstCut <= '9') value -= 0.1;
    // Formatting to one decimal and reading it back removes the binary remainder that subtracting
    // 0.1 can leave.
    return stringToDouble(doubleToFixedString(value, 1), 0);
  }
  return stringToDouble(text, 0);
}

}  // namespace cdma

// Filters the request before CheckSetCDMALevel does the work: an empty text, the level already
// recorded, or a value outside -120 to 0 leaves the base level as it is without an error.
void MT610::evCdmaSetBaseLevel(std::string level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetBaseLevel", [&] {
    if (debugTrace() == 1) SENDRESULTEVENT("Setting Base Level");
    if (!level.empty()) {
      if (level == "MINIMUM" || level == "MIN") {
        level = doubleToString(cdmaMinimumBasePower);
        if (level != record(cdma::kBaseLevel) && cdmaMinimumBasePower >= -120 && cdmaMinimumBasePower <= 0)
          CheckSetCDMALevel(level, results);
      } else if (level != record(cdma::kBaseLevel)) {
        // atoi drops the decimals, so "-120.5" passes here as -120 and is left to the exact range
        // check in CheckSetCDMALevel.
        const int value = std::atoi(level.c_str());
        if (value >= -120 && value <= 0) CheckSetCDMALevel(level, results);
      }
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished Setting Base Level");
    svCheckSystemError(results);
  });
}

// Sets the level, asks the test set whether it accepts it and, on a high-power warning, tries
// again with a lower one. The level finally set can therefore be below the one requested.
void MT610::CheckSetCDMALevel(std::string level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "CheckSetCDMALevel", [&] {
    const double value = stringToDouble(level, 0);
    if (!finiteInRange(value, -120, 0) || !cdma::sendableWord(level)) {
      record(cdma::kErrorParamName) = "strLevel";
      stopFlag = true;
      record(cdma::kErrorParamValue) = level;
      evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
      illegalLevelEvent("    ILLEGAL BASE LEVEL = " + level + " !");
    } else if (value != stringToDouble(record(cdma::kBaseLevel), 0) || record(cdma::kBaseLevel).empty()) {
      for (int settings = 1;; ++settings) {
        sendSCPICmd(":CONF:CDMA:BS:LEV " + level);
        record(cdma::kBaseLevel) = level;
        // Levels of -50 and below are taken without asking for errors. The decimals are dropped
        // first, so -50.5 counts as -50 and ends the loop, while -49.9 counts as -49 and is
        // checked.
        if (std::atoi(level.c_str()) <= -50) break;
        double lower = 0, refused = 0;
        CheckCDMALevel(level, lower, refused);
        // Must be tested before lower is used, because CheckCDMALevel leaves lower untouched when
        // there is no error.
        if (refused == 0.0) break;
        if (stopFlag) return;
        if (lower == stringToDouble(level, 0) || settings == cdma::kMaxLevelSettings) {
          // Refused for another reason than the high-power warning, or warned about at every
          // setting: the run stops with a line that says why.
          stopFlag = true;
          SENDRESULTEVENT("ILLEGAL BASE LEVEL ,,," + level + ",dBm,FAIL");
          ++Sv_Pfc;
          return;
        }
        // The lowered value becomes the level for the next pass, where it is sent, recorded and
        // checked again.
        level = doubleToFixedString(lower, 1);
      }
    }
    // Reports the level as it stands after any lowering, and is sent as well when the level was
    // already set.
    SENDRESULTEVENT("Base Level: " + level);
  });
}

// Gives two answers: refused is 0 or 1, and lowerLevel is the value to try next. A refusal with
// lowerLevel equal to the level means the error was not the high-power warning, and the caller
// stops on that.
void MT610::CheckCDMALevel(std::string level, double& lowerLevel, double& refused) {
  runhooks::pauseMs(100);
  const std::string answer = sendSCPIAsk(":SYST:ERR?");
  if (answer.find("No error") != std::string::npos) {
    refused = 0.0;
    return;
  }
  refused = 1.0;
  const double value = stringToDouble(level, 0);
  lowerLevel = value;
  if (answer.find("Warning:high Power:Level") == std::string::npos) return;
  const size_t unit = answer.find("dBm");
  if (unit != std::string::npos && unit >= 1) {
    // The excess is expected as five characters at a fixed distance before "dBm". If the piece is
    // shorter or not a number, the level is lowered by 1 dB instead.
    const std::string excess = stringMid(answer, static_cast<int>(unit) - 6, 5);
    if (excess.size() == 5 && isNumeric(excess) == 1) {
      logMessage("    Level " + excess + " dB too high");
      lowerLevel = cdma::loweredLevel(value, stringToDouble(excess, 0));
      return;
    }
  }
  lowerLevel = value - 1.0;
}

void MT610::evCdmaSetSectorOne(std::string pilot, std::string sync, std::string qpchLevel, std::string qpchStatus,
                               std::string paging, std::string fch, std::string sch) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetSectorOne", [&] {
    // The method has no results parameter, so the lines produced by a rejection or the system
    // error check go into this local list and are dropped on return.
    vs own;
    struct Item {
      std::string* text;
      double low, high;
      const char* command;
      const char* name;
      const char* item;
    };
    // The entries point at the by-value parameters of this call, and their order is the order in
    // which the commands are sent.
    const Item items[] = {
        {&pilot, -32, -5, ":RFG:CDMA:PIL1 ", "strPILLev", "ILLEGAL PILOT LEVEL"},
        {&sync, -32, -5, ":RFG:CDMA:SYNC ", "strSYNCLev", "ILLEGAL SYNC LEVEL"},
        {&qpchLevel, -5, -2, ":RFG:CDMA:QPCH ", "strQPCHLev", "ILLEGAL QPCH LEVEL"},
        {&qpchStatus, 0, 0, ":RFG:CDMA:QPCH:STAT ", "strQPCHStat", "ILLEGAL QPCH STATUS"},
        {&paging, -32, -5, ":RFG:CDMA:PAG ", "strPAGLev", "ILLEGAL PAGING LEVEL"},
        {&fch, -32, -5, ":RFG:CDMA:FCH1 ", "strFCHLev", "ILLEGAL FCH LEVEL"},
        {&sch, -32, -5, ":RFG:CDMA:SCH ", "strSCHLev", "ILLEGAL SCH LEVEL"},
    };
    for (const Item& it : items) {
      if (runhooks::stepStopped()) break;
      const std::string& t = *it.text;
      // An empty text, "SAME" and "SKIP" leave the level as it is.
      if (t.empty() || t == "SAME" || t == "SKIP") continue;
      // The status entry is recognised by its address. It takes ON or OFF, so its 0 to 0 range is
      // not used.
      const bool status = it.text == &qpchStatus;
      const double v = stringToDouble(t, 0);
      const bool ok = status ? (t == "ON" || t == "OFF") : (cdma::sendableWord(t) && finiteInRange(v, it.low, it.high));
      if (!ok) {
        cdma::rejectCdmaParameter(*this, it.name, t, it.item, ",,FAIL", it.item, own);
        // The first bad value ends the loop: levels before it have already been sent, those after
        // it are not, and the system error check still runs.
        break;
      }
      sendSCPICmd(it.command + t);
    }
    svCheckSystemError(own);
  });
}

// Mode and level are handled independently, so a refused mode does not keep the level from being
// checked and sent. Unlike in evCdmaSetSectorOne, an empty word does not mean "leave it" but is
// refused.
void MT610::evCdmaSetAwgn(std::string mode, std::string level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetAwgn", [&] {
    if (debugTrace() == 1) SENDRESULTEVENT("CDMA Set AWGN: Mode$; BSLev$,," + mode + level);
    const std::string upperMode = upperAscii(mode);
    if (upperMode == "ON" || upperMode == "OFF")
      sendSCPICmd(":RFG:CDMA:AWGN:STAT " + mode);
    else if (upperMode != "SKIP" && upperMode != "SAME")
      cdma::rejectCdmaParameter(*this, "strMode", mode, "ILLEGAL AWGN MODE", ",,FAIL", "ILLEGAL AWGN MODE", results);
    if (level != "SKIP" && level != "SAME") {
      const double v = stringToDouble(level, 0);
      if (cdma::sendableWord(level) && !level.empty() && finiteInRange(v, -10, 5))
        sendSCPICmd(":RFG:CDMA:AWGN " + level);
      else
        cdma::rejectCdmaParameter(*this, "strBSLev", level, "ILLEGAL AWGN LEVEL", ",,FAIL", "ILLEGAL AWGN LEVEL",
                                  results);
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished CDMA Set AWGN: Mode$; BSLev$,," + mode + level);
    svCheckSystemError(results);
  });
}

void MT610::evCdmaSetDataRate(std::string rate, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetDataRate", [&] {
    if (debugTrace() == 1) SENDRESULTEVENT("CDMA Data Rate Change: " + rate);
    // The words must be in upper case; short and long forms are both accepted and passed on as
    // given.
    if (rate == "FULL" || rate == "HALF" || rate == "QUAR" || rate == "QUARTER" || rate == "EIGH" || rate == "EIGHTH") {
      sendSCPICmd(":CONF:CDMA:BS:TCH:FCH:DRAT " + rate);
      runhooks::pauseMs(1000);
      evCdmaResultsBufferAdd("CDMA_Data Rate: " + rate, "", "", "", "", results);
      SENDRESULTEVENT("CDMA Data Rate Change: " + rate);
      // Recorded only on this branch, so a refused rate leaves the last accepted one in place.
      record(cdma::kTrafficDataRate) = rate;
    } else {
      record(cdma::kErrorParamName) = "strRate";
      record(cdma::kErrorParamValue) = rate;
      evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
      stopFlag = true;
      SENDRESULTEVENT("Incorrect CDMA Data Rate,,," + rate + ",,FAIL");
      logMessage("ILLEGAL CDMA DATA RATE '" + rate + "' StopTest");
      ++Sv_Pfc;
    }
    if (debugTrace() == 1) {
      // The query is sent only while tracing, and also after a refused rate, so the trace shows
      // what the test set really uses.
      SENDRESULTEVENT("Reported CDMA Data Rate: " + sendSCPIAsk(":CONF:CDMA:BS:TCH:FCH:DRAT?"));
      SENDRESULTEVENT("Finished CDMA Data Rate Change: " + rate);
    }
  });
}

// Resolves both words, checks them together and only then sends and records them, so a refusal
// leaves the test set and the records unchanged. Failures are reported through events, the log and
// Sv_Pfc; the results list is not used.
void MT610::evCdmaSetTrafRadioConAndServOption(std::string rc, std::string so, vs&) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetTrafRadioConAndServOption", [&] {
    if (rc.empty()) rc = "SAME";
    if (so.empty()) so = "SAME";
    if (rc == "SAME" || rc == "SKIP") {
      const std::string& current = record(cdma::kTrafficRadioConfig);
      // The record is trusted only when it is a single digit from 1 to 5; otherwise, for instance
      // when it is still empty, the test set is asked.
      rc = current.size() == 1 && current[0] >= '1' && current[0] <= '5' ? current
                                                                         : sendSCPIAsk(":CONFIGURE:CDMA:BS:TCH:RCON?");
    }
    if (so == "SAME" || so == "SKIP") {
      const std::string& current = record(cdma::kTrafficServiceOption);
      const bool known = current == "1" || current == "2" || current == "3" || current == "9" || current == "17" ||
                         current == "55" || current == "32768";
      so = known ? current : sendSCPIAsk(":CONFIGURE:CDMA:BS:TCH:SOPT?");
    }
    if (rc == "CONFIG" || rc == "DEF" || rc == "DEFAULT") rc = std::to_string(cdmaRadioConfiguration);
    if (so == "CONFIG" || so == "DEF" || so == "DEFAULT") so = doubleToString(cdmaServiceOption);
    // Has to follow the replacement of SAME and CONFIG, since those words would read as 0.
    const int rcValue = std::atoi(rc.c_str());
    if (rc.empty() || so.empty() || isNumeric(rc) != 1 || isNumeric(so) != 1 || rcValue < 1 || rcValue > 5) {
      stopFlag = true;
      SENDRESULTEVENT("ILLEGAL Radio Configuration,,," + rc + ",,FAIL");
      SENDRESULTEVENT("Legal Radio Configurations: 1; 2; 3; 4; or 5");
      logMessage("ILLEGAL Radio Configuration '" + rc + "' StopTest");
      ++Sv_Pfc;
      return;
    }
    if (!cdma::serviceOptionFits(rcValue, so)) {
      stopFlag = true;
      SENDRESULTEVENT("ILLEGAL Service Option,,," + so + ",,FAIL");
      SENDRESULTEVENT("Legal Service Options for Radio Configuration " + rc + ": " +
                      cdma::legalServiceOptions(rcValue));
      logMessage("ILLEGAL Service Option '" + so + "' StopTest");
      ++Sv_Pfc;
      return;
    }
    sendSCPICmd(":CONFIGURE:CDMA:BS:TCH:RCON " + rc + ";SOPT " + so);
    // Gives the hand-off settings the same radio configuration as the traffic channel. The two
    // records below are what evCdmaPerformHandoff later takes as the current values.
    sendSCPICmd(":CALL:CDMA:HAND:RCON " + rc);
    record(cdma::kTrafficRadioConfig) = rc;
    record(cdma::kTrafficServiceOption) = so;
  });
}
