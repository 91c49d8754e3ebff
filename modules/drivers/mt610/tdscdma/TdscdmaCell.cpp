// The TD-SCDMA cell: network set-up with a fresh location area and cell identity, the band's test
// channels, and the level, UL target and channel of a configuration step, each sent only when it
// differs from the value last sent (openLoopValues[0..2], -999 after a reset or a new set-up).

#include "DriverUtils.h"
#include "RunHooks.h"
#include "TdscdmaRoutines.h"
#include "WcdmaRoutines.h"
#include "platform/text/numtext.h"

namespace {

using vs = std::vector<std::string>;
using cellsetup::initializeProgress;

}  // namespace

namespace tdscdma {

std::string dataLine(MT610& m, const std::string& tag, const std::string& value) {
  std::string prefix = m.resultPrefix;
  if (prefix.empty() || prefix.back() != ',') prefix += ",";
  return tag + prefix + platform::formatC("%.2f", m.getClock()) + "," + value;
}

}  // namespace tdscdma

void MT610::svTDScdmaNetwork(vs& results) {
  wrapped(WrapForm::CatchOnly, "svTDScdmaNetwork", "TDSCDMATechnology", __LINE__, [&] {
    if (sv_option_tdscdma != 1) {
      getMissingOption("TDSCDMA_CALL_MODE");
      return;
    }
    sendSCPICmd(":CONFigure:CSYStem NONe");
    initializeProgress(*this, 40);
    if (sendSCPIAsk(":CONFIGURE:CSYStem?").find("TDSC") == std::string::npos) {
      cellsetup::drawCellIdentity(*this, "TDSCdma", 65535);
      runhooks::pauseMs(1000);
      initializeProgress(*this, 60);
      sendSCPIAsk(":CONFigure:CSYStem TDSCdma;*OPC?");
    }
    svCheckSystemError(results);
    Sv_network_type = "TDSCDMA";
    // A new cell: the next configuration sends its level, UL target and channel again.
    std::fill(openLoopValues, openLoopValues + 3, -999.0);
    results.push_back("NETWORK,TDSCDMA");
    SENDRESULTEVENT("TDSCDMA");
    cellsetup::fillPreload(*this, "TDSCDMA");
  });
}

void MT610::svTchannelAllocation() {
  const int band = tdscdmaBand;
  if (band < 33 || band > 40) return;
  const int element = band - 32;
  tdscdmaTestChannels[0] = TdscdmaLowChannel[element];
  tdscdmaTestChannels[1] = TdscdmaMidChannel[element];
  tdscdmaTestChannels[2] = TdscdmaHighChannel[element];
}

void MT610::svConfigTChannel(double level, double power, double channel, vs& results) {
  wrapped(WrapForm::CatchOnly, "svConfigTChannel", "TDSCDMATechnology", __LINE__, [&] {
    double& cellLevel = openLoopValues[0];
    double& ulTarget = openLoopValues[1];
    double& cellChannel = openLoopValues[2];
    logMessage("Config_Channel(" + doubleToFixedString(level, 1) + "," + doubleToString(power) + "," +
               doubleToString(channel) + ")");
    rememberCoupling(channel);
    if (level != cellLevel) {
      sendSCPICmd(":CONFigure:TDSCdma:NB:LEVel " + doubleToFixedString(level, 0));
      sendSCPIAsk("*OPC?");
      cellLevel = level;
      logMessage("  BS_Level =" + doubleToFixedString(level, 1) + " dBm");
    }
    if (power == 99) power = tdscdma::ulTargetOfClass(PwrClass);
    if (power != ulTarget) {
      logMessage("  MS_Power =" + doubleToFixedString(power, 1) + " dBm");
      sendSCPICmd(":CALL:TDSCdma:POWER:ULTArget " + doubleToFixedString(power, 0));
      sendSCPIAsk("*OPC?");
      ulTarget = power;
    }
    if (channel != cellChannel) {
      sendSCPICmd(":CONFigure:TDSCdma:NB:UARFcn " + doubleToFixedString(channel, 0));
      cellChannel = channel;
      logMessage("  TDSCDMA_Channel = " + doubleToString(channel));
      SENDRESULTEVENT("UL Channel: " + doubleToFixedString(channel, 0));
    }
    svCheckSystemError(results);
    resultPrefix =
        doubleToFixedString(cellLevel, 1) + "," + doubleToString(ulTarget) + "," + doubleToString(cellChannel);
    results.push_back(tdscdma::dataLine(*this, "TDSCDMA_CHANNEL,", doubleToString(channel)));
  });
}
