// GPRS network set-up, the phone's GPRS attach, the GPRS and EGPRS detach, and the multislot BS
// level, traffic channel and per-timeslot MS power levels of GPRS and EGPRS. The waits poll the
// test set's packet signalling condition: 1 attached, an even value detached.
#include <cmath>
#include <cstdlib>

#include "DriverUtils.h"
#include "GsmMeasurements.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "PacketNetworkRoutines.h"
#include "RunHooks.h"
#include "platform/clock/clock.h"

namespace {

using vs = std::vector<std::string>;

const char* const kGprsCondition = ":STATUS:OPERATION:SIGNALLING:GPRS:COND?";

// Polls of a detach before the test set is reset and the detach fails.
constexpr int kDetachPolls = 200;

// A location area code for the next network set-up: 1 to 65533 (16 bits, the top codes left out),
// never the code the test set holds now, so that the phone registers again.
int drawLac(MT610& m, int currentLac) {
  platform::winSrand(static_cast<uint32_t>(runhooks::msSinceStart() - static_cast<int64_t>(m.runStartTicks)));
  int lac = 0;
  do {
    lac = roundToInt(randomUnit() * 65532 + 1);
  } while (lac == currentLac || lac < 1 || lac > 65533);
  return lac;
}

// The band's attach and detach failure line, counted and tagged once.
void failPacketWait(MT610& m, const std::string& line) {
  m.SENDRESULTEVENT(line);
  ++m.Sv_Pfc;
  m.stopFlag = true;
  const std::string code = m.gsmBandFailureCode("4-");
  if (!code.empty()) m.addFailureCode(code);
}

// The progress counter of the waits: 0 to 100, then from 0 again.
int nextProgress(int& counter) {
  if (counter == 101) counter = 0;
  return counter++;
}

// True when a power control level has an entry in the nominal power table of the channel: GSM
// 850/900 0 to 19, DCS/PCS 0 to 15 and 29 to 31. index is the table entry.
bool pclIndex(double level, bool dcs, int& index) {
  const double whole = std::trunc(level);
  const bool inTable = dcs ? (whole >= 0 && whole <= 15) || (whole >= 29 && whole <= 31) : whole >= 0 && whole <= 19;
  if (!inTable) return false;
  index = static_cast<int>(whole);
  return true;
}

using gsm::requireArguments;

// The multislot channel of a step: "LOW", "MID", "HIGH" and their "_UP" and "_TRI" forms take the
// channel of the last allocation; any other text (the BCCH words too) is read as a number.
double multislotChannel(MT610& m, const std::string& word) {
  const int index = m.getTchType(word);
  if (index != 99 && index % 4 == 0) return stringToDouble(word, 0);
  return m.channelOrNumber(word);
}

// BS level, the levels of slots 1/3 and 2/4 and the channel word: three arguments use the one level
// for all slots, four or more name both.
void configMultislot(MT610& m, const char* operation, vs& args, vs& results) {
  requireArguments(m, operation, args, 3);
  const bool bothLevels = args.size() >= 4;
  const std::string& level24 = bothLevels ? args[2] : args[1];
  const double channel = multislotChannel(m, bothLevels ? args[3] : args[2]);
  m.svConfigMSLChannel(args[0], args[1], level24, channel, results);
}

}  // namespace

void MT610::svGprsNetwork(int network, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGprsNetwork", [&] {
    if (sv_option_gprs != 1) {
      getMissingOption("GPRS_CALL_MODE");
      return;
    }
    const std::string system = sendSCPIAsk(":CONFIGURE:CSYStem?");
    const std::string type = sendSCPIAsk(":CONFIGURE:GPRS:TYPE?");
    const bool olderFirmware = firmwareVersionValue() < 15;
    const bool switchSystem = system.find("GPRS") == std::string::npos;
    const bool byFirmware = rows().networkSwitchByFirmware;
    auto switchToGprs = [&] {
      sendSCPIAsk(":CONFIGURE:CSYStem GPRS;*OPC?");
      if (byFirmware) sendSCPICmd(":CONF:MEAS:PHAS:LENG 145");
    };
    // Older firmware switches the system before the band type, newer firmware after the new LAC.
    if (byFirmware && olderFirmware && switchSystem) switchToGprs();
    if (network == 900 || network == 1800) {
      if (type.find("GSM9001800") == std::string::npos) sendSCPICmd(":CONFIGURE:GPRS:TYPE GSM9001800");
      results.push_back("NETWORK,GPRS 900/1800");
      SENDRESULTEVENT("GPRS 900/1800");
    } else if (network == 850 || network == 1900) {
      if (type.find("GSM9001900") == std::string::npos) sendSCPICmd(":CONFIGURE:GPRS:TYPE GSM9001900");
      results.push_back("NETWORK,GPRS 850/1900");
      SENDRESULTEVENT("GPRS 850/1900");
    } else {
      LOG4CXX_ERROR(logger, "ERR: Wrong parameter for GPRS Network selection");
    }
    const int currentLac = std::atoi(sendSCPIAsk(":CONFigure:GPRS:BS:LAI:LAC?").c_str());
    sendSCPICmd(":CONFigure:GPRS:BS:LAI:LAC " + doubleToString(drawLac(*this, currentLac)));
    if ((!byFirmware || !olderFirmware) && switchSystem) switchToGprs();
    Sv_network_type = "GPRS";
    sendSCPIAsk(":CONF:GPRS:BS:MSLot:LEVel:MODe?");
    if (preloadTechnology.empty()) {
      preloadTechnology = "GPRS";
      preloadArgument = doubleToString(network);
    }
    svCheckSystemError(results);
  });
}

void MT610::svGprsAttach(int maxPolls, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGprsAttach", [&] {
    const std::string plain =
        "\n" + getSpecialUserEntry("InformationBoxes", "GPRS Attach ",
                                   "Please * switch the phone (off and) on. * * waiting for GPRS-Attach...");
    const std::string shield =
        "\n" + getSpecialUserEntry("InformationBoxes", "GPRS Attach w C733",
                                   "Please, * switch the phone (off and) on. * * waiting for GPRS-Attach... ** "
                                   "Please* close the RF Shield *afterwards.");
    query2SBC733Event("LOCK:STATus?", "locked", shield, plain);
    int counter = 0;
    int polls = 0;
    bool attached = false;
    do {
      SETCURRENTPROGRESSEVENT(nextProgress(counter), "GPRS Attach");
      const std::string answer = sendSCPIAsk(kGprsCondition);
      gsm::pause(1000);
      attached = stringToDouble(answer, 0) == 1.0;
      ++polls;
    } while (!attached && polls < maxPolls && !stopFlag);
    SETCURRENTPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
    // Out of polls: the test set is reset; a stop by the operator leaves it as it is.
    if (!attached && !stopFlag) {
      stopFlag = true;
      svReset();
    }
    if (stopFlag) {
      failPacketWait(*this, "Timeout! Attach failed!,,,,,FAIL");
    } else {
      logMessage("*** GPRS attached ! ***");
      results.push_back("GPRS_attached,GPRS connection attached," + resultPrefix);
      ++registrationCount;
    }
    svCheckSystemError(results);
  });
}

void MT610::svGprsDetach(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGprsDetach", [&] {
    sendSCPICmd(":CALL:GPRS:MODE DETACH");
    int counter = 0;
    int polls = 0;
    for (;;) {
      SETCURRENTPROGRESSEVENT(nextProgress(counter), "GPRS Detach");
      if (++polls > kDetachPolls) {
        stopFlag = true;
        svReset();
      }
      const std::string answer = sendSCPIAsk(kGprsCondition);
      gsm::pause(500);
      // The lowest bit is the attached state.
      if ((gsm::truncated(stringToDouble(answer, 0)) & 1) == 0 || stopFlag) break;
    }
    if (!stopFlag) {
      logMessage("*** GPRS detached ! ***");
      results.push_back("GPRS_detach,GPRS connection detached," + resultPrefix);
    } else {
      failPacketWait(*this, "Timeout! Detach failed!,,,,,FAIL");
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    svCheckSystemError(results);
  });
}

void MT610::egprsDetach(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "egprsDetach", [&] {
    sendSCPICmd("CALL:EGPRS:MODE DETACH");
    int counter = 0;
    int polls = 0;
    for (;;) {
      // This wait shows 1 to 101.
      if (counter == 101) counter = 0;
      SETCURRENTPROGRESSEVENT(++counter, "EGPRS Detach");
      const std::string answer = sendSCPIAsk("STATus:OPERation:SIGNalling:EGPRS:CONDition?");
      if (++polls > kDetachPolls) {
        stopFlag = true;
        svReset();
      }
      gsm::pause(500);
      if ((std::atoi(answer.c_str()) & 1) == 0 || stopFlag) break;
    }
    if (!stopFlag) {
      logMessage("*** EGPRS detached ! ***");
      results.push_back("EGPRS_detach,EDGE connection detached," + resultPrefix);
    } else {
      failPacketWait(*this, "Timeout! Detach failed!,,,,,FAIL");
    }
    SETCURRENTPROGRESSEVENT(-1, "");
  });
}

void MT610::svConfigMSLChannel(std::string bsLevelText, std::string msLevel13, std::string msLevel24, double channel,
                               vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigMSLChannel", [&] {
    logMessage("Config_MSL_Channel(" + bsLevelText + "," + msLevel13 + "," + msLevel24 + "," + doubleToString(channel) +
               ")");
    // A failure earlier in the step sequence does not keep the channel from being set up.
    stopFlag = false;
    if (Sv_network_type == "GPRS")
      sendSCPICmd(":CONFigure:GPRS:BS:LEVEL " + bsLevelText);
    else if (Sv_network_type == "EGPRS")
      sendSCPICmd(":CONFigure:EGPRs:BS:LEVEL " + bsLevelText);
    bsLevel() = stringToDouble(bsLevelText, 0);
    SENDRESULTEVENT("BS-LEVEL: " + bsLevelText + "dBm");
    svConfigMslTchMSlevel(channel, msLevel13, msLevel24, results);
  });
}

void MT610::svConfigMslTchMSlevel(double channel, std::string msLevel13, std::string msLevel24, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigMslTchMSlevel", [&] {
    logMessage("Config_MSL_TCH_MSlevel(..)");
    rememberCoupling(channel);
    const std::string channelText = doubleToFixedString(channel, 0);
    const double level13 = stringToDouble(msLevel13, 0);
    const double level24 = stringToDouble(msLevel24, 0);
    if (level13 != msPowerLevel() || level24 != tchChannel() || channel != mslTchChannel) {
      SENDRESULTEVENT(rows().multislotFirstLabel + msLevel13 + rows().multislotSecondLabel + msLevel24 +
                      " ; TCH: " + channelText);
      const char* node = Sv_network_type == "GPRS" ? "GPRS" : Sv_network_type == "EGPRS" ? "EGPRs" : nullptr;
      if (node != nullptr) {
        // The slots get the nominal powers of their levels from the table of the channel's band; a
        // level the table does not hold fails its item, and the set-up stays as it was.
        const bool dcs = channel > 511 && channel < 955;
        const double* table = gsmLevelTables[dcs ? 1 : 0];
        int index13 = 0;
        int index24 = 0;
        const bool valid13 = pclIndex(level13, dcs, index13);
        const bool valid24 = pclIndex(level24, dcs, index24);
        if (!valid13 || !valid24) {
          auto failLevel = [&](const char* item, const std::string& text) {
            gsmmeasure::logError(*this, "Power control level " + text + " has no nominal power (" +
                                            (dcs ? "DCS/PCS 0 to 15, 29 to 31)" : "GSM 0 to 19)"));
            gsmmeasure::reportFailedItem(*this, item, ",", "", "");
          };
          if (!valid13) failLevel("MS_1&3 Power Level,", msLevel13);
          if (!valid24) failLevel("MS_2&4 Power Level,", msLevel24);
          svCheckSystemError(results);
          return;
        }
        const std::string p13 = doubleToString(table[index13]);
        const std::string p24 = doubleToString(table[index24]);
        sendSCPICmd(std::string(":CONFigure:") + node + ":BS:TCH:ARFCn " + channelText);
        // Without repeated levels, GPRS slots 3 and 4 carry the band's lowest nominal power.
        const bool lowest34 = !rows().gprsSlots34RepeatLevels && Sv_network_type == "GPRS";
        const std::string slots34 = lowest34 ? (dcs ? "0,0" : "5,5") : p13 + "," + p24;
        sendSCPICmd(std::string(":CONFigure:") + node + ":MSTA:PSL " + p13 + "," + p24 + "," + slots34);
      }
    }
    mslTchChannel = channel;
    tchChannel() = level24;
    msPowerLevel() = level13;
    resultPrefix = doubleToFixedString(bsLevel(), 1) + "," + doubleToString(level13) + "," + doubleToString(level24) +
                   "," + doubleToString(channel) + ",";
    svCheckSystemError(results);
  });
}

// ---- Operations ----

void TechRoutine<TechOp::GPRS_GprsType>::run(MT610& m, const char*, int band, vs& results) {
  m.bandNumber = band;
  m.svGprsNetwork(band, results);
}

void TechRoutine<TechOp::GPRS_ConfigGprsChannel>::run(MT610& m, const char* operation, vs& args, vs& results) {
  configMultislot(m, operation, args, results);
}

void TechRoutine<TechOp::EDGE_ConfigEgprsCh>::run(MT610& m, const char* operation, vs& args, vs& results) {
  configMultislot(m, operation, args, results);
}

void TechRoutine<TechOp::GPRS_GprsAttach>::run(MT610& m, const char*, vs& args, vs& results) {
  m.svGprsAttach(args.empty() ? 120 : gsm::truncated(stringToDouble(args[0], 0)), results);
}

void TechRoutine<TechOp::GPRS_GprsDetach>::run(MT610& m, const char*, vs& results) { m.svGprsDetach(results); }

void TechRoutine<TechOp::EDGE_EgprsDetach>::run(MT610& m, const char*, vs& results) { m.egprsDetach(results); }
