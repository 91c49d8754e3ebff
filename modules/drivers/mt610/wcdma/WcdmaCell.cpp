// The WCDMA and HSDPA cell: network set-up with a fresh cell identity, the band's test channels, the
// channel configuration of a script step (level, UE target power, UL/DL channels, with the check
// that a running connection survives a channel change) and the reference measuring channel.
#include <cstdint>
#include <cstdlib>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "RunHooks.h"
#include "WcdmaRoutines.h"
#include "platform/clock/clock.h"
#include "platform/profile/profile.h"

namespace {

// The current values of the cell, as the channel configuration last sent them.
double& levelSlot(MT610& m) { return m.openLoopValues[0]; }
double& ueTargetSlot(MT610& m) { return m.openLoopValues[1]; }
double& ulChannelSlot(MT610& m) { return m.openLoopValues[2]; }
double& dlChannelSlot(MT610& m) { return m.openLoopValues[3]; }

const char* const kCondition = ":STATus:OPERation:SIGNalling:WCDMA:CONDition?";

// Bit 3 of the signalling condition: a connection is up.
bool connectionUp(MT610& m) { return (std::atoi(m.sendSCPIAsk(kCondition).c_str()) & 8) != 0; }

using cellsetup::fillPreload;
using cellsetup::initializeProgress;

// A new location area code and cell identity make the phone register again; the K value of the
// authentication goes with them.
void newCellIdentity(MT610& m) {
  cellsetup::drawCellIdentity(m, "WCDMA", 0);
  if (!m.wcdmaKValue().empty()) m.sendSCPICmd(":CONF:WCDM:NB:CELL:KI " + m.wcdmaKValue());
  runhooks::pauseMs(1000);
  initializeProgress(m, 60);
}

// The DL minus UL UARFCN of a WCDMA band.
double duplexDistance(int band) {
  switch (band) {
    case 1:
      return 950;
    case 2:
      return 400;
    case 9:
      return 475;
    default:
      return 225;
  }
}

}  // namespace

namespace cellsetup {

void initializeProgress(MT610& m, int position) {
  if (m.autoCouplingActive == 1)
    m.SETAUTOCOUPLINGPROGRESSEVENT(position, "Initialize", gsm::truncated(m.hostLevels[1]));
}

void drawCellIdentity(MT610& m, const std::string& system, int cidLimit) {
  const std::string cell = ":CONFigure:" + system + ":NB:CELL:";
  const int currentLac = gsm::leadingInt(m.sendSCPIAsk(cell + "LAC?"));
  platform::winSrand(static_cast<uint32_t>(gsm::truncated(m.getClock() * 1000.0)));
  m.sendSCPICmd(cell + "LAC " + std::to_string(drawIdentity(currentLac, 65535)));
  const int currentCid = gsm::leadingInt(m.sendSCPIAsk(cell + "CID?"));
  m.sendSCPICmd(cell + "CID " + std::to_string(drawIdentity(currentCid, cidLimit)));
}

void fillPreload(MT610& m, const char* system) {
  if (!m.preloadTechnology.empty()) return;
  m.preloadTechnology = system;
  m.preloadArgument.clear();
}

}  // namespace cellsetup

int drawIdentity(int current, int limit) {
  int value = 0;
  do {
    value = roundToInt(randomUnit() * 65535.0 + 1.0);
  } while (value == current || (limit > 0 && value > limit));
  return value;
}

void MT610::svWcdmaNetwork(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svWcdmaNetwork", [&] {
    if (sv_option_wcdma != 1) {
      getMissingOption("WCDMA_CALL_MODE");
      return;
    }
    if (rows().wcdmaSystemOffFirst) {
      sendSCPICmd(":CONFigure:CSYStem NONe");
    } else {
      const std::string stack =
          platform::getProfileString("Stack5", "Activation", "0", getInitFilePath("PreProcessing.ini"), 80);
      if (std::atoi(stack.c_str()) != 0) sendSCPICmd("CONF:CSYS:WCDM:STAC REL5");
    }
    initializeProgress(*this, 40);
    // A test set already in WCDMA keeps its cell identity, so a registered phone stays registered.
    if (sendSCPIAsk(":CONFIGURE:CSYStem?").find("WCDM") == std::string::npos) {
      newCellIdentity(*this);
      sendSCPIAsk(":CONFigure:CSYStem WCDMA;*OPC?");
    }
    svCheckSystemError(results);
    Sv_network_type = "WCDMA";
    results.push_back("NETWORK,WCDMA");
    fillPreload(*this, "WCDMA");
  });
}

void MT610::hsdpaNetwork(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "hsdpaNetwork", [&] {
    if (sv_option_hsdpa != 1) {
      getMissingOption("HSDPA_CALL_MODE");
      return;
    }
    sendSCPICmd(":CONFigure:CSYStem NONe");
    initializeProgress(*this, 40);
    if (sendSCPIAsk(":CONFIGURE:CSYStem?").find("NON") == std::string::npos) sendSCPICmd(":CONFigure:CSYStem NONe");
    newCellIdentity(*this);
    sendSCPIAsk(":CONFigure:CSYStem:HSPa HSDPa;*OPC?");
    sendSCPIAsk(":CONFigure:CSYStem WCDMA;*OPC?");
    svCheckSystemError(results);
    Sv_network_type = "HSDPA";
    results.push_back("NETWORK,HSDPA");
    SENDRESULTEVENT("HSDPA");
    fillPreload(*this, "HSDPA");
  });
}

void MT610::svWchannelAllocation() {
  // A band outside 1 to 10 has no column: the test channels stay as they are.
  const int band = WCDMA_Band;
  if (band < 1 || band > 10) {
    logMessage("No WCDMA test channels for band " + std::to_string(band));
    return;
  }
  const double* rows[6] = {WcdmaUlLowChannel, WcdmaDlLowChannel,  WcdmaUlMidChannel,
                           WcdmaDlMidChannel, WcdmaUlHighChannel, WcdmaDlHighChannel};
  for (int i = 0; i < 6; ++i) wcdmaTestChannels[i] = rows[i][band];
}

void MT610::configWcdmaChannel(const vs& args, vs& results) {
  const std::string& word = args.at(2);
  double ul = 0.0;
  double dl = 0.0;
  if (word == "LOW" || word == "MID" || word == "HIGH") {
    const int pair = word == "LOW" ? 0 : word == "MID" ? 2 : 4;
    ul = wcdmaTestChannels[pair];
    dl = wcdmaTestChannels[pair + 1];
  } else {
    ul = stringToDouble(word, 0);
    dl = args.size() >= 4 ? stringToDouble(args[3], 0) : ul + duplexDistance(WCDMA_Band);
  }
  svConfigWChannel(stringToDouble(args.at(0), 0), stringToDouble(args.at(1), 0), ul, dl, results);
}

void MT610::svConfigWChannel(double level, double power, double ulUarfcn, double dlUarfcn, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigWChannel", [&] {
    logMessage("Config_Channel(" + doubleToFixedString(level, 1) + "," + doubleToString(power) + "," +
               doubleToString(ulUarfcn) + "," + doubleToString(dlUarfcn) + ")");
    rememberCoupling(ulUarfcn);
    if (level != levelSlot(*this)) {
      sendSCPICmd(":CONFigure:WCDMA:NB:LEVel " + doubleToFixedString(level, 0));
      sendSCPIAsk("*OPC?");
      levelSlot(*this) = level;
      logMessage("  BS_Level =" + doubleToFixedString(level, 1) + " dBm");
    }
    // 99 stands for the maximum power of the UE's power class.
    if (power == 99 && PwrClass >= 1 && PwrClass <= 4) {
      static const double kMaximum[4] = {33, 27, 24, 21};
      power = kMaximum[PwrClass - 1];
    }
    if (power != ueTargetSlot(*this)) {
      logMessage("  MS_Power =" + doubleToFixedString(power, 1) + " dBm");
      sendSCPICmd(":CALL:WCDMa:POWER:ULTArget " + doubleToFixedString(power, 0));
      sendSCPIAsk("*OPC?");
      ueTargetSlot(*this) = power;
    }
    const bool wasUp = connectionUp(*this);
    if (ulUarfcn != ulChannelSlot(*this) || dlUarfcn != dlChannelSlot(*this)) {
      sendSCPICmd(":CONFigure:WCDMa:NB:ULUarfcn " + doubleToFixedString(ulUarfcn, 0));
      sendSCPICmd(":CONFigure:WCDMa:NB:DLUarfcn " + doubleToFixedString(dlUarfcn, 0));
      ulChannelSlot(*this) = ulUarfcn;
      dlChannelSlot(*this) = dlUarfcn;
      sendSCPIAsk(":CONFigure:WCDMa:NB:BAND?");
      logMessage("  WCDMA_Channel =" + doubleToString(ulUarfcn) + "/" + doubleToString(dlUarfcn));
      SENDRESULTEVENT("UL/DL Channel: " + doubleToFixedString(ulUarfcn, 0) + "/" + doubleToFixedString(dlUarfcn, 0));
    }
    // A connection that was up must survive the change (inter-frequency handover).
    if (wasUp && !connectionUp(*this)) {
      logMessage("WCDMA_Interfrequency_Handover failed");
      SENDRESULTEVENT("WCDMA Interfrequency Handover,,,,,FAIL");
      results.push_back("  WCDMA Interfrequency Handover" + std::string(30, ' ') + "FAIL  **");
      ClearSysErrors(results);
      svReset();
      if (WCDMA_Band >= 1 && WCDMA_Band <= 10) addFailureCode("8-" + std::to_string(WCDMA_Band + 5) + ",");
      ++Sv_Pfc;
      stopFlag = true;
      return;
    }
    svCheckSystemError(results);
    resultPrefix = doubleToFixedString(levelSlot(*this), 1) + "," + doubleToString(ueTargetSlot(*this)) + "," +
                   doubleToString(ulChannelSlot(*this)) + "/" + doubleToString(dlChannelSlot(*this)) + ",";
    results.push_back(measurementDataLine("CHANNEL,", doubleToString(ulUarfcn) + "/" + doubleToString(dlUarfcn)));
  });
}

void MT610::svWcdmaRMC(std::string rate, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svWcdmaRMC", [&] {
    sendSCPICmd("CONFigure:WCDMA:NB:RMC RMC" + rate);
    const std::string answer = sendSCPIAsk("CONFigure:WCDMA:NB:RMC?");
    if (rows().rmcChecksErrorsFirst && svCheckSystemError(results) != 0) return;
    // The answer is the channel's name in quotes ("RMC12"): the rate stands between RMC and the
    // closing quote. A shorter answer names no rate.
    const std::string shownRate =
        answer.size() >= 6 ? stringMid(answer, 4, static_cast<int>(answer.size()) - 5) + "kbps" : std::string();
    SENDRESULTEVENT("Reference Measuring Channel,,," + shownRate);
    results.push_back(measurementDataLine("WCDMA_RMC,", answer));
    svCheckSystemError(results);
  });
}
