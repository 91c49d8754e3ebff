// The EV-DO network: the test set's call-processing system switched to EV-DO with its transmitter
// calibration, and the base-station level with the test set's acceptance check.
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

void MT610::evdoCdmaNet() {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaNet", [&] {
    Sv_network_type = "EVDO";
    if (sv_option_evdo != 1) {
      getMissingOption("EVDO_CALL_MODE");
      return;
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Setting EVDO Mode");
    sendSCPICmd(":CONF:COUP:STAT OFF");
    if (preloadTechnology.empty()) {
      preloadTechnology = "EVDO";
      preloadArgument.clear();
    }
    const std::string system = sendSCPIAsk("CONF:CSYS?");
    if (system.find("EVDO") == std::string::npos) {
      evdoClearParams();
      if (system.find("NON") == std::string::npos) {
        sendSCPICmd(":CONF:CSYS NON");
        sendSCPIAsk("*OPC?");
      }
      sendSCPICmd(":CONF:CSYS EVDO");
      sendSCPIAsk("*OPC?");
    }
    bool calibrated = true;
    if (sendSCPIAsk(":RFG:EVDO:BS:TXC:CAL?") == "1") {
      sendSCPICmd(":RFG:EVDO:BS:TXC");
      runhooks::pauseMs(2000);
      calibrated = false;
      for (int ask = 1; ask <= 20 && !calibrated; ++ask) {
        const std::string answer = sendSCPIAsk(":SYST:ERR?");
        if (ask == 20) {
          stopFlag = true;
          break;
        }
        calibrated = answer.find("No error") != std::string::npos;
      }
    }
    if (calibrated) {
      secondTestSetActive = false;
      SENDRESULTEVENT("EVDO Network switched on");
      if (evdoStatusText != "EVDO Network switched on" && !runFlags[kEvdoFailPopup])
        CONTINUEEVENT(cdma::brokenText(evdoStatusText));
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished Setting EVDO Mode");
  });
}

void MT610::evdoCdmaSetBaseLvl(std::string level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoCdmaSetBaseLvl", [&] {
    if (debugTrace() == 1) SENDRESULTEVENT("Setting EVDO Base Level");
    if (level.empty()) level = "SAME";
    const std::string word = upperAscii(level);
    std::string& stored = record(evdo::kBaseLevel);
    bool checkConnection = true;
    if (word == "SKIP" || word == "SAME") {
      if (stored.empty()) {
        stored = sendSCPIAsk(":CONF:EVDO:BS:LEV?");
      } else {
        checkConnection = false;
      }
      level = stored;
    } else if (word == "MINIMUM" || word == "MIN") {
      level = std::to_string(evdoMinimumBasePower);
      if (level == stored) {
        checkConnection = false;
      } else if (evdoMinimumBasePower >= -120 && evdoMinimumBasePower <= -13) {
        sendSCPICmd(":CONF:EVDO:BS:LEV " + level);
        stored = level;
      }
    } else {
      const double value = stringToDouble(level, 0);
      if (isNumeric(level) != 1 || level.empty() || value < -120 || value > -13) {
        rejectEvdoParameter("Level$", level, "ILLEGAL BASE LEVEL,,, " + level + ",,FAIL",
                            "ILLEGAL BASE LEVEL '" + level, results);
        checkConnection = false;
      } else if (level == stored) {
        checkConnection = false;
      } else {
        for (int settings = 1;; ++settings) {
          sendSCPICmd(":CONF:EVDO:BS:LEV " + level);
          stored = level;
          if (stringToDouble(level, 0) <= -50) break;
          std::string lower;
          int error = 0;
          checkEvdoLevel(level, lower, error);
          if (error != 1) break;
          if (stopFlag) return;
          if (lower == level || settings == cdma::kMaxLevelSettings) {
            svCheckSystemError(results);
            return;
          }
          level = lower;
        }
      }
    }
    if (checkConnection && evdoCheckConnect("0", results) == 1) {
      const std::string& mode = record(evdo::kPowerControlMode);
      if (mode == "ACT" || mode == "ALT" || mode == "UP") {
        double power = 0.0;
        evdoCheckMobilePower(1, "EVDO Base Level Change", power, results);
        if (stopFlag) return;
      }
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished Setting EVDO Base Level");
    SENDRESULTEVENT("Base Level: " + level);
  });
}

void MT610::checkEvdoLevel(std::string level, std::string& newLevel, int& error) {
  MT610_WRAP(WrapForm::CatchOnly, "checkEvdoLevel", [&] {
    const std::string answer = sendSCPIAsk(":SYST:ERR?");
    newLevel = level;
    error = answer.find("No error") != std::string::npos ? 0 : 1;
    if (error == 0 || answer.find("SETUP_XMT_LEVEL") == std::string::npos) return;
    const double value = stringToDouble(level, 0);
    const size_t at = answer.find("dB ");
    std::string excess =
        at == std::string::npos || at == 0 ? std::string() : stringMid(answer, static_cast<int>(at) - 6, 5);
    if (excess.empty() || isNumeric(excess) != 1) {
      newLevel = doubleToString(value - 1.0);
      return;
    }
    logMessage("    Level " + excess + " dB too high");
    newLevel = doubleToString(cdma::loweredLevel(value, stringToDouble(excess, 0)));
  });
}
