// The GSM operations that set up the network, channels and calls, read the phone's information, and
// the three with logic of their own: the world-handover pair and the SMS after the test. Each runs
// inside the wrap form of its operation (TechnologyOperations.cpp).
#include <cstdlib>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"

namespace {

using vs = std::vector<std::string>;

using gsm::requireArguments;

double number(const std::string& text) { return stringToDouble(text, 0); }

// The BER loop settings of a running BER test, read before a world handover and written back after.
struct BerLoopSettings {
  bool on = false;
  int loopType = 0;
  int frames = 0;
  double roundTripDelay = 0.0;
};

BerLoopSettings readBerLoop(MT610& m) {
  BerLoopSettings loop;
  if (m.sendSCPIAsk(":CALL:BERLOOP?").find("ON") == std::string::npos) return loop;
  loop.on = true;
  const std::string type = m.sendSCPIAsk(":CONFIGURE:GSM:BER:LOOP?");
  loop.loopType = type.find("FAST") != std::string::npos ? 3 : type.find("NONR") != std::string::npos ? 2 : 1;
  const double divisor = loop.loopType == 3 ? 1.0 : 2.706;
  loop.frames = gsm::truncated(std::atoi(m.sendSCPIAsk(":CONFIGURE:GSM:BER:COUNT?").c_str()) / divisor);
  loop.roundTripDelay = number(m.sendSCPIAsk(":CONFIGURE:GSM:BER:RTDelay?"));
  return loop;
}

void restoreBerLoop(MT610& m, const BerLoopSettings& loop, vs& results) {
  if (loop.on && !m.stopFlag) m.svSwitchBerLoop(loop.loopType, loop.frames, loop.roundTripDelay, results);
}

// A traffic channel in the DCS/PCS range cannot be handed over to the other band pair.
bool onHighBandChannel(MT610& m) { return m.tchChannel() >= 512 && m.tchChannel() <= 855; }

// Switches the test set's network type to the pair holding band 1800 or 1900; any other band stops
// the run.
void selectNetworkType(MT610& m, bool report, vs& results) {
  if (m.bandNumber == 1800) {
    m.sendSCPICmd(":CONFIGURE:GSM:TYPE GSM9001800");
    if (report) {
      results.push_back("NETWORK,GSM 900/1800");
      m.SENDRESULTEVENT("GSM 900/1800");
    }
    m.Sv_network_type = "GSM 900/1800";
  } else if (m.bandNumber == 1900) {
    m.sendSCPICmd(":CONFIGURE:GSM:TYPE GSM9001900");
    if (report) {
      results.push_back("NETWORK,GSM 850/1900");
      m.SENDRESULTEVENT("GSM 850/1900");
    }
    m.Sv_network_type = "GSM 850/900/1900";
  } else {
    m.logMessage("ERR: Wrong parameter for Network selection");
    m.stopFlag = true;
  }
}

}  // namespace

void TechRoutine<TechOp::GSM_audio>::run(MT610& m, const char*, vs& args, vs& results, vs& audioArgs, void* handle) {
  if (args.empty() || args[0] != "LOOPBACK") return;
  // The model's speech test: with phone commands, or only the two-button box.
  auto speech = [&](const std::string& text) {
    if (m.rows().twoButtonSpeechOnly)
      m.AudioSpeechLoopback_2Btn(results, text);
    else
      m.svAudioSpeechLoopback(text, results, audioArgs, handle);
  };
  if (args.size() == 1) {
    speech("");
    return;
  }
  auto at = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
  switch (gsm::leadingInt(args[1])) {
    case 0:
      speech(args[1]);
      break;
    case 1:
      m.svAudioVolume(at(1), at(2), at(3), results);
      break;
    default:
      break;
  }
}

void TechRoutine<TechOp::GSM_berLoop>::run(MT610& m, const char* operation, vs& args, vs& results) {
  requireArguments(m, operation, args, 3);
  m.svSwitchBerLoop(gsm::leadingInt(args[0]), gsm::leadingInt(args[1]), number(args[2]), results);
}

void TechRoutine<TechOp::GSM_callByBs>::run(MT610& m, const char*, vs& args, vs& results) {
  const int timeOut = args.empty() ? 120 : gsm::truncated(number(args[0]));
  int status = -1;
  m.svEstablishCallByBS(status, timeOut, results);
  if (status == 1) m.stopFlag = true;
}

void TechRoutine<TechOp::GSM_callByMs>::run(MT610& m, const char*, vs& args, vs& results) {
  const int timeOut = args.size() >= 2 ? gsm::truncated(number(args[1])) : 120;
  m.expected_no = args.empty() ? "1234567890" : args[0];
  m.svEstablishCallByMS(timeOut, results);
}

void TechRoutine<TechOp::GSM_configBsLevel>::run(MT610& m, const char* operation, vs& args, vs& results) {
  requireArguments(m, operation, args, 1);
  m.svConfigBsLevel(number(args[0]), results);
}

void TechRoutine<TechOp::GSM_configCh>::run(MT610& m, const char*, vs& args, vs& results) { m.configCh(args, results); }

void TechRoutine<TechOp::GSM_configTchMslevel>::run(MT610& m, const char* operation, vs& args, vs& results) {
  requireArguments(m, operation, args, 2);
  const double channel = m.channelOrNumber(args[0]);
  m.svConfigTchMsLevel(number(args[1]), channel, results);
}

void TechRoutine<TechOp::GSM_fastpower>::run(MT610&, const char*, int, vs&) {}
void TechRoutine<TechOp::GSM_fastpowerArray>::run(MT610&, const char*, int, vs&) {}

void TechRoutine<TechOp::GSM_gsmType>::run(MT610& m, const char*, std::string& arg, vs& results) {
  m.bandNumber = gsm::leadingInt(arg);
  m.svGsmNetwork(arg, results);
}

void TechRoutine<TechOp::GSM_imsi>::run(MT610& m, const char*, std::string& arg) {
  m.imsiText = arg;
  m.svSetIMSI(arg);
}

void TechRoutine<TechOp::GSM_msInfo>::run(MT610& m, const char*, vs& results) {
  const std::string& system = m.Sv_network_type;
  if (system == "WCDMA")
    m.svGetUeInfo(results);
  else if (system == "HSDPA")
    m.svGetUeCategory(results);
  else if (system == "EGPRS")
    m.svGetEgprsMsInfoAll(results);
  else
    m.svGetMsInfo(results);
}

void TechRoutine<TechOp::GSM_msInfoAll>::run(MT610& m, const char*, int mask, vs& results) {
  m.svGetMSInfoAll(mask, results);
}

void TechRoutine<TechOp::GSM_setBcch>::run(MT610& m, const char*, std::string& arg) { m.setBcch(arg); }
void TechRoutine<TechOp::GSM_setChannel>::run(MT610& m, const char*, std::string& arg) { m.setChannelAllocation(arg); }
void TechRoutine<TechOp::GSM_setTadv>::run(MT610& m, const char*, std::string& arg, vs& results) {
  m.svSetTimingAdvance(gsm::leadingInt(arg), results);
}
void TechRoutine<TechOp::GSM_setTslot>::run(MT610& m, const char*, std::string& arg, vs& results) {
  m.svSetTimeSlot(number(arg), results);
}
void TechRoutine<TechOp::GSM_tchType>::run(MT610& m, const char*, std::string& arg, vs& results) {
  m.svTchType(arg, results);
}

void TechRoutine<TechOp::GSM_termByBs>::run(MT610& m, const char*, vs& results) {
  m.svTerminateCallByBs(results);
  m.callActive = 0;
}

void TechRoutine<TechOp::GSM_termByMs>::run(MT610& m, const char*, vs& results) {
  m.svTerminateCallByMs(results);
  m.callActive = 0;
}

void TechRoutine<TechOp::GSM_tripleband>::run(MT610& m, const char*, vs& results) {
  m.svTriplebandInstruction(results);
}

void TechRoutine<TechOp::GSM_SendSMS>::run(MT610& m, const char* operation, vs& args, vs& results) {
  requireArguments(m, operation, args, 3);
  m.svSendSMS(args[2], args[1], args[0], results);
}

// Switches the network type to the band pair of the target band while the call still runs on its
// 850 or 900 channel; the BER loop of a running BER test is opened and closed again around it.
void TechRoutine<TechOp::GSM_WorldhandoverPrepare>::run(MT610& m, const char*, std::string& band, vs& results) {
  if (m.sv_option_gsm != 1) {
    m.getMissingOption("GSM_CALL_MODE");
    return;
  }
  if (m.phoneWhoGsm == 0) return;
  m.logMessage("Worldhandover preparation...");
  if (onHighBandChannel(m)) {
    m.logMessage("ERR: Wrong band for worldhandover preparation");
    m.PRINTINFOEVENT("Wrong band for worldhandover preparation");
    m.stopFlag = true;
    return;
  }
  const BerLoopSettings loop = readBerLoop(m);
  if (loop.on) m.svSwitchBerLoop(0, 1200, 0.0, results);
  if (!m.stopFlag) {
    m.bandNumber = std::atoi(band.c_str());
    selectNetworkType(m, false, results);
    m.svCheckSystemError(results);
  }
  restoreBerLoop(m, loop, results);
}

// Hands the call over to the other band pair (in the call for a capable phone; otherwise by a new
// call on the other pair) and applies the coupling of the new band.
void TechRoutine<TechOp::GSM_Worldhandover>::run(MT610& m, const char* operation, vs& args, vs& results) {
  if (m.sv_option_gsm != 1) {
    m.getMissingOption("GSM_CALL_MODE");
    return;
  }
  m.logMessage("Performing worldhandover...");
  const bool inCall = m.phoneWhoGsm != 0;
  // The channel fields, and for a new call the call mode (and the number to dial), are all there
  // before the first command goes out.
  size_t needed = 3;
  if (!inCall) needed = args.size() >= 4 && args[3] == "CALL_BY_MS" ? 5 : 4;
  requireArguments(m, operation, args, needed);
  const BerLoopSettings loop = readBerLoop(m);
  std::string bandText;
  if (inCall) {
    if (onHighBandChannel(m)) {
      m.logMessage("ERR: Wrong band for worldhandover");
      m.PRINTINFOEVENT("Wrong band for worldhandover preparation");
      m.stopFlag = true;
      return;
    }
    if (m.Sv_network_type == "GSM 850/900/1900") {
      m.setChannelAllocation("GSM8501900");
      m.bandNumber = 1900;
      results.push_back("NETWORK,GSM 850/1900");
      m.SENDRESULTEVENT("GSM 850/1900");
    } else {
      m.setChannelAllocation("E-GSM9001800");
      m.bandNumber = 1800;
      results.push_back("NETWORK,GSM 900/1800");
      m.SENDRESULTEVENT("GSM 900/1800");
    }
    bandText = doubleToString(m.bandNumber);
    if (!m.stopFlag) m.configCh(args, results);
  } else {
    m.svTerminateCallByBs(results);
    if (m.bandNumber == 900 || m.bandNumber == 1800) {
      m.setChannelAllocation("GSM8501900");
      m.bandNumber = 1900;
    } else if (m.bandNumber == 850 || m.bandNumber == 1900) {
      m.setChannelAllocation("E-GSM9001800");
      m.bandNumber = 1800;
    }
    bandText = doubleToString(m.bandNumber);
    if (!m.stopFlag) {
      selectNetworkType(m, true, results);
      m.svCheckSystemError(results);
      if (!m.stopFlag) m.setBcch("BCCH_UP");
      if (!m.stopFlag) m.configCh(args, results);
    }
    if (args[3] == "CALL_BY_MS") {
      if (!m.stopFlag) {
        m.expected_no = args[4];
        m.svEstablishCallByMS(120, results);
      }
    } else if (!m.stopFlag) {
      int status = -1;
      m.svEstablishCallByBS(status, 120, results);
    }
  }
  if (!m.stopFlag && !m.RPT_FLG_HLTH_CHCK) m.couplingAuto(bandText, results);
  restoreBerLoop(m, loop, results);
}

void TechRoutine<TechOp::GSM_SendSmsAfterTest>::run(MT610& m, const char*, std::string& smsClass, std::string& first,
                                                    std::string& second, vs& results) {
  if (m.sendSCPIAsk(":CONFigure:CSYStem?").find("GSM") == std::string::npos) return;
  m.svConfigBsLevel(-50.0, results);
  m.sendSCPICmd(":CONFigure:GSM:MSTAtion:PLEVel 5");
  m.sendSCPICmd(":CONFigure:GSM:SMS:MCLass " + smsClass);
  m.sendSCPICmd(":CALL:GSM:SMS:BSOR " + gsm::scpiString(first) + "," + gsm::scpiString(second));
  m.CONTINUEEVENT(
      "Please wait a few moments, the SMS transmitting may take a while.\nPress 'Continue' when SMS was "
      "received.\n\n");
  m.svCheckSystemError(results);
}
