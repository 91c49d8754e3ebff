// The phone's transmit power while an EV-DO connection is up: read, and levelled by the closed-loop
// power control into its window, re-establishing a lost connection once when asked to.
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

void MT610::evdoCheckMobilePower(int mode, std::string stepName, double& power, vs& results) {
  evdo::catchingAsStd(*this, [&] {
    logMessage("     Check Mobile Power");
    auto dropped = [&](bool ending) {
      evCdmaResultsBufferAdd("EVDO_DROPPED", starText, stepName, "", "", results);
      SENDRESULTEVENT("Dropped during " + stepName + ",,,,,FAIL");
      logMessage("Dropped during '" + stepName + "' StopTest");
      if (!ending) return;
      ++Sv_Pfc;
      stopFlag = true;
      evdoAbort();
      SETCURRENTPROGRESSEVENT(-1, "");
    };
    bool scanningShown = false;
    int progress = 0;
    for (int round = 1; round <= 90; ++round) {
      if (runhooks::stepStopped()) break;
      if (round >= 2 && evdoCheckConnect("0", results) != 1) {
        if (mode != 1) {
          power = 0.0;
          break;
        }
        evdoReConnect(results);
        if (evdoCheckConnect("0", results) != 1) {
          ClearSysErrors(results);
          power = 0.0;
          dropped(true);
          return;
        }
      }
      const std::string answer = sendSCPIAsk(":MEAS:EVDO:ARR:RFTX:POW? 1");
      vs fields;
      tokenize(answer, ",", fields);
      if (answer.find("-9999") != std::string::npos) {
        ClearSysErrors(results);
        power = -99.0;
      } else {
        // An answer without a field is no reading.
        power = fields.empty() ? -99.0 : stringToDouble(fields[0], 0);
      }
      if (power == -99.0) {
        if (!scanningShown) SENDRESULTEVENT("Mobile is scanning CDMA");
        scanningShown = true;
        if (autoCouplingActive == 1) {
          power = 0.0;
          dropped(false);
          return;
        }
        if (round >= 5) {
          power = 0.0;
          if (evdoFirmwareBefore(31)) {
            dropped(true);
            return;
          }
          break;
        }
        runhooks::pauseMs(2000);
      } else if (power <= -40.0 && round >= 5 && evdoFirmwareBefore(31)) {
        power = 0.0;
        break;
      }
      const bool inWindow = record(evdo::kPowerControlMode) == "UP" ? power >= -20.0 : power >= -20.0 && power <= 20.0;
      if (inWindow) break;
      runhooks::pauseMs(100);
      evdoSetPwrCntrl(doubleToString(-power), results);
      if (progress >= 101) progress = 0;
      SETCURRENTPROGRESSEVENT(progress, "Checking Mobile Power");
      progress += 4;
    }
    SETCURRENTPROGRESSEVENT(-1, "");
  });
}
