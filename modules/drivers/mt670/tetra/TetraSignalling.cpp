// The TETRA signalling system, the BS level and the traffic channel with its timeslot.
#include "DriverUtils.h"
#include "MT670.h"

void MT670::rebuildDataLinePrefix() {
  resultPrefix = doubleToFixedString(currentBsLevel(), 1) + "," + doubleToString(currentMsLevel()) + "," +
                 doubleToString(currentChannel()) + ",";
}

void MT670::SetTetraSystem(std::string system, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "SetTetraSystem", [&] {
    logMessage("TETRA_System (" + system + ")");
    if (system == "T1M") system = "TOM";
    // The test set takes seconds to switch systems: the query runs on the worker with progress.
    (void)queryOnWorker(":CONFigure:CSYStem " + system + ";*WAI;*OPC?", "Setting System");
    svCheckSystemError(results);
    Sv_network_type = "TETRA_" + system;
    if (Sv_network_type == "TETRA_TOM") {
      TetraActivateT1("TCH72", t1Parameter(), results);
    } else if (Sv_network_type == "TETRA_TTM") {
      sendSCPICmd(std::string(":CONFigure:TETRa:BER:LOOP ") + (berLoopType == "RESIDUAL" ? "RESidual" : "NONResidual"));
      TetraActivateTTM(results);
    }
  });
}

void MT670::TetraConfigBsLevel(double level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraConfigBsLevel", [&] {
    if (level != currentBsLevel()) {
      const std::string text = doubleToFixedString(level, 1);
      logMessage("  BS_Level = " + text + " dBm");
      sendSCPICmd(":CONFigure:TETRa:LEVel " + text);
      currentBsLevel() = level;
      SENDRESULTEVENT("BS-LEVEL: " + text + "dBm");
      svCheckSystemError(results);
      // The column of the TX power limit grid: 5 dB bands from -95 dBm up to -70 dBm.
      int step = 7;
      const double bounds[] = {-95.0, -90.0, -85.0, -80.0, -75.0, -70.0};
      for (int i = 0; i < 6; ++i)
        if (level < bounds[i]) {
          step = i + 1;
          break;
        }
      bsLevelStep() = step;
    }
    rebuildDataLinePrefix();
  });
}

void MT670::TetraConfigChannel(double level, double timeslot, double channel, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraConfigChannel", [&] {
    logMessage("TETRA_Config_Channel(" + doubleToFixedString(level, 1) + "," + doubleToString(timeslot) + "," +
               doubleToString(channel) + ")");
    TetraConfigBsLevel(level, results);
    if (timeslot != currentMsLevel() || channel != currentChannel()) {
      const std::string ch = doubleToString(channel);
      const std::string ts = doubleToString(timeslot);
      logMessage("  TCH: " + ch + ", Timeslot: " + ts);
      sendSCPICmd(":CONFigure:TETRa:TCH " + ch);
      sendSCPICmd(":CONFigure:TETRa:TCH:TS " + ts);
      SENDRESULTEVENT("TCH: " + ch + " ; Timeslot: " + ts);
      svCheckSystemError(results);
      if (useDatabaseCoupling == 1) {
        double rx = 0.0;
        double tx = 0.0;
        GetChanAtten(channel, frequencyBand, rx, tx);
        sendSCPICmd(":CONFigure:COUPloss " + doubleToFixedString(rx, 1) + "," + doubleToFixedString(tx, 1));
      }
    }
    currentChannel() = channel;
    currentMsLevel() = timeslot;
    rebuildDataLinePrefix();
  });
}

void MT670::parameterError(const std::string& step, const std::string& text) {
  CONTINUEEVENT("\nERROR ! \n Error - wrong parameter in " + step + ": " + text);
  logMessage("Parameter Error " + step + ": " + text);
  SENDRESULTEVENT("Parameter Error,,,,,FAIL");
  addFailureCode("9-0,");
  ++Sv_Pfc;
  stopFlag = true;
}
