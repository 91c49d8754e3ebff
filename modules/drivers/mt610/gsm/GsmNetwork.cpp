// GSM network set-up, channel words and allocation, BCCH, identity, BS level, traffic channel, MS
// level, timing advance, timeslot and TCH type, and the channel configuration of a script step.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "RunHooks.h"
#include "platform/clock/clock.h"

namespace gsm {

int leadingInt(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max() + 1LL;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

int truncated(double value) { return wholeNumber<int>(value).value_or(0); }

std::string scpiString(const std::string& text) { return "\"" + replaceAll(text, "\"", "\"\"") + "\""; }

std::string failReportLine(const std::string& item) {
  std::string line = "  " + item;
  if (line.size() < 61) line.append(61 - line.size(), ' ');
  return line + "FAIL **";
}

void pause(int milliseconds) {
  runhooks::pauseMs(milliseconds);
  runhooks::pumpMessages();
}

std::string infoBox(const std::string& key, const std::string& defaultText) {
  return getSpecialUserEntry("InformationBoxes", key, defaultText);
}

void announceAlerting(MT610& m) {
  if (m.registrationCount != 0) {
    m.PRINTINFOEVENT("\n" + infoBox("Alerting w/o wait",
                                    "As soon as the phone is alerting, * press the Send key to accept the call."));
    return;
  }
  const std::string plain =
      "\n" + infoBox("Wait Alerting ",
                     "Please * switch the phone (off and) on. *  As soon as the phone is alerting, * press the "
                     "Send key to accept the call.");
  const std::string shield = infoBox(
      "Wait Alerting w C733", "Please, * switch the phone (off and) on. ** Please* close the RF Shield *afterwards.");
  ++m.registrationCount;
  m.query2SBC733Event("LOCK:STATus?", "locked", shield, plain);
}

void requireArguments(MT610& m, const char* operation, const std::vector<std::string>& args, size_t count) {
  if (args.size() >= count) return;
  throw m.getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION,
                                    std::string(operation) + " needs " + std::to_string(count) + " arguments");
}

}  // namespace gsm

namespace {

bool isGsmSystem(const std::string& system) { return system == "GSM 900/1800" || system == "GSM 850/900/1900"; }

// "BS level with one decimal, MS level, TCH channel," : the context of every data line.
void rebuildPrefix(MT610& m, const std::string& ms, const std::string& tch) {
  m.resultPrefix = doubleToFixedString(m.bsLevel(), 1) + "," + ms + "," + tch + ",";
}

}  // namespace

void MT610::svGsmNetwork(std::string networkType, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGsmNetwork", [&] {
    if (sv_option_gsm != 1) {
      getMissingOption("GSM_CALL_MODE");
      return;
    }
    registrationCount = 0;
    Gsm_triple = 0;
    const int band = gsm::leadingInt(networkType);
    const std::string system = sendSCPIAsk(":CONFIGURE:CSYStem?");
    const std::string type = sendSCPIAsk(":CONFIGURE:GSM:TYPE?");
    const bool olderFirmware = firmwareVersionValue() < 15;
    const bool switchSystem = system.find("GSM") == std::string::npos;
    const bool byFirmware = rows().networkSwitchByFirmware;
    auto switchToGsm = [&] {
      sendSCPIAsk(":CONFIGURE:CSYStem GSM;*OPC?");
      if (byFirmware) sendSCPICmd(":CONF:MEAS:PHAS:LENG 145");
    };
    // Older firmware switches the system before the band type, newer firmware after the new LAC.
    if (byFirmware && olderFirmware && switchSystem) switchToGsm();
    if (band == 900 || band == 1800) {
      if (type.find("GSM9001800") == std::string::npos) sendSCPICmd(":CONFIGURE:GSM:TYPE GSM9001800");
      results.push_back("NETWORK,GSM 900/1800");
      SENDRESULTEVENT("GSM 900/1800");
      Sv_network_type = "GSM 900/1800";
    } else if (band == 850 || band == 1900) {
      if (type.find("GSM9001900") == std::string::npos) sendSCPICmd(":CONFIGURE:GSM:TYPE GSM9001900");
      results.push_back("NETWORK,GSM 850/1900");
      SENDRESULTEVENT("GSM 850/1900");
      Sv_network_type = "GSM 850/900/1900";
    } else {
      logMessage("ERR: Wrong parameter for Network selection");
      gsmCallReleased = 1;
    }
    // A new location area code makes the phone register again.
    const double currentLac = stringToDouble(sendSCPIAsk(":CONFigure:GSM:BS:LAI:LAC?"), 0);
    platform::winSrand(static_cast<uint32_t>(runhooks::msSinceStart() - static_cast<int64_t>(runStartTicks)));
    int lac = 0;
    do {
      lac = roundToInt(randomUnit() * 65535 + 1);
    } while (lac == currentLac || lac > 65535);
    sendSCPICmd(":CONFigure:GSM:BS:LAI:LAC " + doubleToFixedString(lac, 0));
    if ((!byFirmware || !olderFirmware) && switchSystem) switchToGsm();
    if (preloadTechnology.empty()) {
      preloadTechnology = "GSM";
      preloadArgument = networkType;
    }
    svCheckSystemError(results);
  });
}

void MT610::setChannelAllocation(std::string allocation) {
  if (allocation == "WCDMA" || allocation == "HSDPA") {
    svWchannelAllocation();
  } else if (allocation == "TDSCDMA" && offersTechnology("TDSCDMA")) {
    svTchannelAllocation();
  } else {
    bandName = allocation;
    svChannelAllocation(allocation);
  }
}

void MT610::svChannelAllocation(const std::string& word) {
  const double egsm900[4] = {EGsm900LowChannel, EGsm900MidChannel, EGsm900HighChannel, EGsm900BcchChannel};
  const double gsm850[4] = {Gsm850LowChannel, Gsm850MidChannel, Gsm850HighChannel, Gsm850BcchChannel};
  const double dcs1800[4] = {Gsm1800LowChannel, Gsm1800MidChannel, Gsm1800HighChannel, Gsm1800BcchChannel};
  const double pcs1900[4] = {Gsm1900LowChannel, Gsm1900MidChannel, Gsm1900HighChannel, Gsm1900BcchChannel};
  auto fill = [&](int row, const double* band) {
    for (int i = 0; i < 4; ++i) allocatedChannels[row][i] = band[i];
  };
  if (word == "GSM850") {
    fill(0, gsm850);
  } else if (word == "GSM8501900") {
    fill(0, gsm850);
    fill(1, pcs1900);
  } else if (word == "GSM900") {
    fill(0, egsm900);
    allocatedChannels[1][3] = dcs1800[3];
  } else if (word == "GSM1800") {
    fill(1, dcs1800);
  } else if (word == "GSM1900") {
    fill(1, pcs1900);
  } else if (word == "GSM9001800" || word == "E-GSM9001800") {
    fill(0, egsm900);
    fill(1, dcs1800);
  } else if (word == "GSM9001900" || word == "E-GSM9001900") {
    fill(0, egsm900);
    fill(1, pcs1900);
  } else if (word == "E-GSM90018001900") {
    fill(0, egsm900);
    fill(1, dcs1800);
    fill(2, pcs1900);
  } else {
    LOG4CXX_ERROR(logger, "ERR: Wrong parameter for EGPRS Network selection");
  }
}

void MT610::setBcch(std::string channel) {
  MT610_WRAP(WrapForm::CatchOnly, "setBcch", [&] {
    bcchChannel = channelOfWord(channel);
    svSetBcch(bcchChannel);
  });
}

void MT610::svSetBcch(double channel) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetBcch", [&] {
    rememberCoupling(channel);
    const std::string text = doubleToFixedString(channel, 0);
    const bool gsmCell = rows().gsmSetupOnGsmNetworkOnly ? isGsmSystem(Sv_network_type)
                                                         : Sv_network_type != "GPRS" && Sv_network_type != "EGPRS";
    if (gsmCell) {
      sendSCPICmd(":CONFigure:GSM:BS:BCH:ARFCn " + text);
      // The identity goes out again after every GSM BCCH change.
      svSetIMSI(imsiText);
    } else if (Sv_network_type == "GPRS") {
      sendSCPICmd(":CONFigure:GPRS:BS:BCH:ARFCn " + text);
    }
    if (Sv_network_type == "EGPRS") sendSCPICmd(":CONFigure:EGPRs:BS:BCH:ARFCn " + text);
  });
}

void MT610::svSetIMSI(const std::string& imsi) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetIMSI", [&] {
    const std::string mcc = imsi.substr(0, 3);
    const std::string mnc = stringMid(imsi, 3, 2);
    const std::string& system = Sv_network_type;
    if (isGsmSystem(system)) {
      sendSCPICmd(":CONF:GSM:BS:LAI:MCC " + mcc);
      sendSCPICmd(":CONF:GSM:BS:LAI:MNC " + mnc);
      sendSCPICmd(":CALL:MSINFO:IMSI " + gsm::scpiString(imsi));
    } else if (system == "GPRS" || system == "EGPRS") {
      const std::string node = system == "GPRS" ? "GPRS" : "EGPRS";
      sendSCPICmd(":CONF:" + node + ":BS:LAI:MCC " + mcc);
      sendSCPICmd(":CONF:" + node + ":BS:LAI:MNC " + mnc);
      sendSCPICmd(":CALL:GPRS:MSINFO:IMSI " + gsm::scpiString(imsi));
    } else if (system == "WCDMA" || system == "HSDPA") {
      sendSCPICmd(":CONFigure:WCDMa:NB:CELL:MCC " + mcc);
      sendSCPICmd(":CONFigure:WCDMa:NB:CELL:MNC " + mnc);
    }
  });
}

void MT610::svConfigBsLevel(double level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigBsLevel", [&] {
    logMessage("Config_BS_Level(" + doubleToString(level) + ")");
    if (level == bsLevel()) return;
    if (Sv_network_type == "GPRS")
      sendSCPICmd(":CONF:GPRS:BS:LEVel " + doubleToString(level));
    else
      sendSCPICmd(":CONF:GSM:BS:LEVEL " + doubleToString(level));
    bsLevel() = level;
    SENDRESULTEVENT("BS-LEVEL: " + doubleToFixedString(level, 0) + "dBm");
    rebuildPrefix(*this, doubleToString(msPowerLevel()), doubleToString(tchChannel()));
    svCheckSystemError(results);
  });
}

void MT610::svConfigTchMsLevel(double level, double channel, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigTchMsLevel", [&] {
    if (level != msPowerLevel() || channel != tchChannel()) {
      rememberCoupling(channel);
      SENDRESULTEVENT("MS: " + doubleToFixedString(level, 0) + " ; TCH: " + doubleToFixedString(channel, 0));
      logMessage("Config_TCH_MSlevel(" + doubleToString(level) + "," + doubleToString(channel) + ")");
      if (!rows().gsmSetupOnGsmNetworkOnly) {
        sendSCPICmd(":CONFigure:GSM:BS:TCH:ARFCn " + doubleToFixedString(channel, 0));
        sendSCPICmd(":CONFigure:GSM:MSTAtion:PLEVel " + doubleToFixedString(level, 0));
      } else if (isGsmSystem(Sv_network_type)) {
        sendSCPICmd(":CONF:GSM:ASSALL " + doubleToFixedString(channel, 0) + "," + doubleToFixedString(level, 0));
      }
    }
    tchChannel() = channel;
    msPowerLevel() = level;
    rebuildPrefix(*this, doubleToFixedString(level, 0), doubleToFixedString(channel, 0));
    // A handover between the bands that the phone did not follow leaves "L2L3" in the error queue.
    if (sendSCPIAsk(":SYSTem:ERRor:COUNt?") == "0") return;
    if (sendSCPIAsk(":SYSTem:ERRor:NEXT?").find("L2L3") == std::string::npos) return;
    logMessage("GSM Interfrequency Handover fail");
    SENDRESULTEVENT("GSM Interfrequency Handover,,,,,FAIL");
    results.push_back("  GSM Interfrequency Handover" + std::string(32, ' ') + "FAIL  **");
    const std::string code = gsmBandFailureCode("0-");
    if (!code.empty()) addFailureCode(code);
    ClearSysErrors(results);
    svReset();
    ++Sv_Pfc;
    stopFlag = true;
  });
}

void MT610::svConfigChannel(double baseLevel, double first, double second, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigChannel", [&] {
    logMessage("Config_Channel(" + doubleToFixedString(baseLevel, 1) + "," + doubleToString(first) + "," +
               doubleToString(second) + ")");
    logMessage("  BS_Level =" + doubleToFixedString(baseLevel, 1) + " dBm");
    if (!rows().gsmSetupOnGsmNetworkOnly || isGsmSystem(Sv_network_type))
      sendSCPICmd(":CONF:GSM:BS:LEVEL " + doubleToString(baseLevel));
    bsLevel() = baseLevel;
    SENDRESULTEVENT("BS-LEVEL: " + doubleToFixedString(baseLevel, 0) + "dBm");
    svConfigTchMsLevel(first, second, results);
  });
}

void MT610::svSetTimingAdvance(int value, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetTimingAdvance", [&] {
    logMessage("Set TADV (" + std::to_string(value) + ")");
    sendSCPICmd(":CONF:GSM:MSTATION:TADVance " + std::to_string(value));
    svCheckSystemError(results);
  });
}

void MT610::svSetTimeSlot(double slot, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetTimeSlot", [&] {
    sendSCPICmd(":CONFigure:GSM:BS:TCH:TSLot " + doubleToString(slot));
    results.push_back(measurementDataLine("TSLOT,", doubleToString(slot)));
  });
}

void MT610::svTchType(const std::string& type, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svTchType", [&] {
    sendSCPICmd(":CONF:GSM:BS:TCH:TYPE " + type);
    svCheckSystemError(results);
  });
}

double MT610::tdscdmaChannelOf(const std::string& word) {
  if (word == "LOW") return tdscdmaTestChannels[0];
  if (word == "MID") return tdscdmaTestChannels[1];
  if (word == "HIGH") return tdscdmaTestChannels[2];
  return stringToDouble(word, 0);
}

void MT610::configCh(vs args, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "configCh", [&] {
    if (args.size() < 3) {
      if (!rows().configChParameterReport)
        throw getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "configCh needs 3 arguments");
      // Nothing is sent: the step's syntax goes to the operator and the test stops.
      PrintParameterErrorMessage("CONFIG_CH;BS_LEVEL;MS_LEVEL;CHANNEL", 0);
      return;
    }
    const double level = stringToDouble(args[0], 0);
    const double power = stringToDouble(args[1], 0);
    const std::string& system = Sv_network_type;
    if (system == "WCDMA" || system == "HSDPA")
      configWcdmaChannel(args, results);
    else if (system == "TDSCDMA")
      svConfigTChannel(level, power, tdscdmaChannelOf(args[2]), results);
    else
      svConfigChannel(level, power, channelOrNumber(args[2]), results);
  });
}

std::string MT610::gsmBandFailureCode(const std::string& group) {
  switch (bandNumber) {
    case 850:
      return group + "2,";
    case 900:
      return group + "3,";
    case 1800:
      return group + "4,";
    case 1900:
      return group + "5,";
    default:
      return std::string();
  }
}
