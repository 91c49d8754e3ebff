// The routines of the TETRA steps built in this version: channel set-up choice, system, BS level,
// traffic channel, the calls and releases, automatic coupling and the measurements.
#include <cstdlib>

#include "DriverUtils.h"
#include "Routines670.h"
#include "platform/text/numtext.h"

void Routine670<Op670::TETRA_configCh>::run(MT670& m, const char*, vs& args, vs& results) {
  if (args.size() < 3) {
    m.parameterError("TETRA_CONFIG_CH", "level, timeslot and channel are needed");
    return;
  }
  const std::string& word = args[2];
  double channel = 0.0;
  if (word == "LOW")
    channel = m.lowChannel();
  else if (word == "MID")
    channel = m.midChannel();
  else if (word == "HIGH")
    channel = m.highChannel();
  else
    channel = stringToDouble(word, 0);
  m.TetraConfigChannel(stringToDouble(args[0], 0), stringToDouble(args[1], 0), channel, results);
}

void Routine670<Op670::TETRA_configBsLevel>::run(MT670& m, const char*, vs& args, vs& results) {
  m.TetraConfigBsLevel(stringToDouble(args.at(0), 0), results);
}

void Routine670<Op670::TETRA_systemType>::run(MT670& m, const char*, vs& args, vs& results) {
  const std::string system = args.empty() ? std::string("TMO") : args[0];
  if (system == "T1M") {
    m.t1Parameter() = args.size() > 1 ? stringToDouble(args[1], 0) : 0.0;
  } else {
    m.berLoopType = args.size() > 1 ? args[1] : std::string("NONRESIDUAL");
  }
  if (m.transport == nullptr) throw m.getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  m.transport->connect_();
  // Only the three systems of the test set go out: a script word is never sent as a command.
  if (system != "TMO" && system != "T1M" && system != "TTM") {
    m.parameterError("TETRA_TYPE", system + " (TMO, T1M or TTM)");
    return;
  }
  m.TetraChannelSetup(results);
  m.SetTetraSystem(system, results);
}

void Routine670<Op670::TETRA_getSystemSetup>::run(MT670& m, const char*, std::string& arg) {
  const std::string name = upperAscii(arg);
  if (name == "VAR") {
    std::vector<std::string> names;
    tokenize(m.channelSetupList(), ",", names);
    if (names.size() > 1) {
      std::string joined;
      for (const std::string& n : names) joined += (joined.empty() ? "" : "~") + n;
      m.LISTBOXENTRYEVENT("Please choose the channel setup ", joined, &m.channelSetupName());
    } else {
      m.channelSetupName() = m.channelSetupList();
    }
  } else {
    m.channelSetupName() = name;
  }
  if (m.channelSetupName().empty()) {
    m.CONTINUEEVENT("No channel setup selected !\nThe test will be stopped...\npress 'CONTINUE'");
    m.SENDRESULTEVENT("No channel setup selected,,,,,FAIL");
    ++m.Sv_Pfc;
    m.SETPROGRESSEVENT(-1, "");
    m.CLEANINFOEVENT();
    m.svReset();
    m.TESTOVEREVENT();
    return;
  }
  m.TetraReadChannelSettings(m.channelSetupName());
  m.TetraReadMobileSettings(m.Subgroup);
}

void Routine670<Op670::TETRA_callByBs>::run(MT670& m, const char*, vs& args, vs& results) {
  const std::string callType = args.empty() ? std::string("INDIVIDUAL_DUPLEX") : args[0];
  if (m.TetraEstablishCallByBS(callType, results) == 0) m.stopFlag = true;
}

void Routine670<Op670::TETRA_callByMs>::run(MT670& m, const char*, vs& args, vs& results) {
  m.Dialed_no = args.empty() ? std::string("1234567890") : args[0];
  (void)m.TetraEstablishCallByMS(results);
}

void Routine670<Op670::TETRA_releaseByBs>::run(MT670& m, const char*, vs& results) {
  m.TetraTerminateCallByBs(results);
  m.callUpFlag = 0;
}

void Routine670<Op670::TETRA_releaseByMs>::run(MT670& m, const char*, vs& results) {
  m.TetraTerminateCallByMs(results);
  m.callUpFlag = 0;
}

void Routine670<Op670::TETRA_CouplingAuto>::run(MT670& m, const char*, std::string& network, vs& results) {
  if (network != "TETRA") {
    m.CONTINUEEVENT(
        "\nWrong network for auto-coupling defined in the script!\nThe test will be stopped ...\n"
        "press 'CONTINUE'\n");
    m.SENDRESULTEVENT("Network for Auto-Coupling,,,,,FAIL");
    m.addFailureCode("9-0,");
    ++m.Sv_Pfc;
    m.stopFlag = true;
    return;
  }
  m.autoCouplingNetwork = "TETRA";
  m.transport->connect_();
  m.couplingAuto(results);
}

void Routine670<Op670::TETRA_TxAll>::run(MT670& m, const char*, std::string& count, int mask, vs& results) {
  m.TetraMeasureTx(std::atoi(count.c_str()), mask, results);
}

namespace {

// The paging and BER steps convert their arguments before the transport is checked.
void connectTransport(MT670& m) {
  if (m.transport == nullptr) throw m.getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  m.transport->connect_();
}

}  // namespace

void Routine670<Op670::TETRA_pagingSensitivity>::run(MT670& m, const char*, vs& args, vs& results) {
  const double start = args.size() > 0 ? stringToDouble(args[0], 0) : -75.0;
  const double end = args.size() > 1 ? stringToDouble(args[1], 0) : -121.9;
  const double step = args.size() > 2 ? stringToDouble(args[2], 0) : 2.5;
  connectTransport(m);
  // The walk goes down by step from the start to the end level: anything else never ends there.
  if (!(step > 0.0) || !(end <= start)) {
    m.parameterError("TETRA_PAGING_SENSITIVITY", "the step must be above 0 and the end level not above the start");
    return;
  }
  m.TetraMeasurePagingSens(start, end, step, results);
}

void Routine670<Op670::TETRA_ber>::run(MT670& m, const char*, vs& args, vs& results) {
  const int berCount = args.size() > 0 ? std::atoi(args[0].c_str()) : 1;
  const int averageCount = args.size() > 1 ? std::atoi(args[1].c_str()) : 1;
  const double level = args.size() > 2 ? platform::atofC(args[2].c_str()) : -112.0;
  const int mask = args.size() > 3 ? std::atoi(args[3].c_str()) : 0;
  connectTransport(m);
  m.TetraMeasureBer(berCount, averageCount, level, mask, results);
}

void Routine670<Op670::TETRA_Audio>::run(MT670& m, const char*, vs&, vs& results) {
  m.TetraAudioSpeechLoopback("", results);
}

bool Routine670<Op670::CPL_Tetra_meas>::run(MT670& m, const char*, std::string& band, unsigned char positionFinder) {
  m.AutoCplMeas(band, positionFinder);
  if (!m.stopFlag) return true;
  m.svReset();
  return false;
}
