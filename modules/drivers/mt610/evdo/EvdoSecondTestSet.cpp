// The second test set on a serial port that the main program opened and owns: its line exchange,
// the clock synchronisation with the T610, its RF output switch and the phone's CDMA registration
// on it. The module keeps only a copy of the handle and never closes the port on a failure.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"
#include "platform/serial/serial.h"

namespace evdo {

SecondTestSetGroup secondTestSetGroup(const std::string& identity) {
  struct Row {
    const char* text;
    SecondTestSetGroup group;
  };
  static const Row kRows[] = {
      {"DRNW,T640", SecondTestSetGroup::Older},     {"DRNW,T645", SecondTestSetGroup::Older},
      {"HBX ,T645", SecondTestSetGroup::Older},     {"PZX, T690", SecondTestSetGroup::Older},
      {"PZX, T695", SecondTestSetGroup::Older},     {"DORNWEL, T620", SecondTestSetGroup::Newer},
      {"DORNWEL, T610", SecondTestSetGroup::Newer},
  };
  for (const Row& row : kRows)
    if (identity.find(row.text) != std::string::npos) return row.group;
  return SecondTestSetGroup::Unknown;
}

bool clockAnswer(const std::string& answer) {
  if (answer.empty() || answer.size() > 32) return false;
  for (char c : answer)
    if (!((c >= '0' && c <= '9') || c == ' ' || c == ',' || c == ':' || c == '.' || c == '+' || c == '-')) return false;
  return true;
}

int registrationTimeOut(const std::vector<std::string>& words, bool numeric) {
  if (words.size() != 1 || !numeric) return 30;
  const int value = std::atoi(words[0].c_str());
  return value != 0 ? value : 30;
}

}  // namespace evdo

namespace {

// A handle that stands for no open port: null, or all bits set.
bool noSecondPort(void* port) { return port == nullptr || port == reinterpret_cast<void*>(~std::uintptr_t{0}); }

bool secondPortClosed(void* port) {
  platform::serial::PortState state;
  return !platform::serial::getState(platform::serial::opaqueToPort(port), &state);
}

}  // namespace

void MT610::EVDO_AtComSend(void* port, bool appendCrLf, std::string text) {
  MT610_WRAP(WrapForm::CatchOnly, "EVDO_AtComSend", [&] {
    // No port: the trace only. Otherwise the trace names the line once it has gone out: the
    // settle before it (which a Stop ends) or the write may keep it back.
    if (port == nullptr) {
      logMessage("|>>COM| " + text);
      return;
    }
    const std::string trace = "|>>COM| " + text;
    if (appendCrLf) text += "\r\n";
    try {
      writeSerialLine(port, text);
    } catch (...) {
      logMessage(trace + " (not sent)");
      throw;
    }
    logMessage(trace);
  });
}

std::string MT610::EVDO_AtComReceive(void* port) {
  return MT610_WRAP(WrapForm::CatchOnly, "EVDO_AtComReceive", [&]() -> std::string {
    std::string answer = readSerialAnswer(port, false);
    answer.erase(std::min(answer.find_first_of("\r\n"), answer.size()));
    logMessage("|<<COM| " + answer);
    return answer;
  });
}

void MT610::EVDO_AtComEnd(void* port) {
  MT610_WRAP(WrapForm::CatchOnly, "EVDO_AtComEnd", [&] {
    if (port == nullptr) return;
    if (!platform::serial::closePort(platform::serial::opaqueToPort(port))) {
      auto* e = new TransportException();
      e->code = 10075;
      throw e;
    }
  });
}

void TechRoutine<TechOp::EVDO_evdoTimeSync>::run(MT610& m, const char*, void* port, bool crLf) {
  if (noSecondPort(port)) {
    m.SENDRESULTEVENT("Com Port for 2nd Device not Open");
    m.secondTestSetActive = false;
    return;
  }
  m.secondTestSetPort = port;
  m.secondTestSetCrLf = crLf;
  if (secondPortClosed(port)) {
    m.SENDRESULTEVENT("Can't EVDO_SYNC; CMD_END already executed?");
    return;
  }
  m.EVDO_AtComSend(port, crLf, "*IDN?");
  const evdo::SecondTestSetGroup group = evdo::secondTestSetGroup(m.EVDO_AtComReceive(port));
  if (group == evdo::SecondTestSetGroup::Unknown) {
    m.SENDRESULTEVENT("2nd Device must be a T64x, T620, or T610");
    m.secondTestSetActive = false;
    return;
  }
  const bool older = group == evdo::SecondTestSetGroup::Older;
  if (older) m.EVDO_AtComSend(port, crLf, "SYST:TIME:FORM HR");
  // Only clock answers go on to the T610: any other text could carry a command of its own.
  m.EVDO_AtComSend(port, crLf, older ? "SYST:TIME?" : ":SYST:TIME?");
  const std::string time = m.EVDO_AtComReceive(port);
  std::string date;
  bool synchronised = evdo::clockAnswer(time);
  if (synchronised) {
    m.EVDO_AtComSend(port, crLf, older ? "SYST:DATE?" : ":SYST:DATE?");
    date = m.EVDO_AtComReceive(port);
    synchronised = evdo::clockAnswer(date);
  }
  if (synchronised) {
    m.sendSCPICmd(":SYST:TIME " + time);
    m.sendSCPICmd(":SYST:DATE " + date);
  }
  m.secondTestSetOlder = older;
  m.secondTestSetActive = synchronised;
  m.SENDRESULTEVENT(synchronised ? "Test Sets Synchronized" : "Test Sets not Synchronized");
}

void MT610::evdoSetSecondTestSet(std::string onOff) {
  evdo::catchingAsStd(*this, [&] {
    if (!secondTestSetActive || (onOff != "ON" && onOff != "OFF")) return;
    void* port = secondTestSetPort;
    if (noSecondPort(port) || secondPortClosed(port)) {
      SENDRESULTEVENT("Can't Set 2nd Test Set ON or OFF; CMD_END already executed?");
      return;
    }
    const char* command = secondTestSetOlder ? (onOff == "ON" ? "SOUR:POW:STAT ON" : "SOUR:POW:STAT OFF")
                                             : (onOff == "ON" ? "RFG:CDMA:STAT ON" : "RFG:CDMA:STAT OFF");
    EVDO_AtComSend(port, secondTestSetCrLf, command);
    SENDRESULTEVENT("2nd Test Set " + onOff);
  });
}

void TechRoutine<TechOp::EVDO_cdmaMsReg_SecondTS>::run(MT610& m, const char*, void* port, bool crLf,
                                                       std::vector<std::string> words, std::vector<std::string>&) {
  if (port == nullptr) {
    m.SENDRESULTEVENT("Com Port for 2nd Device not Open");
    return;
  }
  m.EVDO_AtComSend(port, crLf, "*IDN?");
  const evdo::SecondTestSetGroup group = evdo::secondTestSetGroup(m.EVDO_AtComReceive(port));
  if (group == evdo::SecondTestSetGroup::Unknown) {
    m.SENDRESULTEVENT("2nd Device must be a T64x, T620, or T610");
    return;
  }
  const int timeOut = evdo::registrationTimeOut(words, words.size() == 1 && m.isNumeric(words[0]) == 1);
  int progress = 0;
  int cycles = 0;
  bool registered = false;
  auto showProgress = [&] {
    if (progress == 101) progress = 0;
    m.SETCURRENTPROGRESSEVENT(progress, "Register on 2nd Device");
    ++progress;
    ++cycles;
  };
  if (group == evdo::SecondTestSetGroup::Older) {
    m.EVDO_AtComSend(port, crLf, "STAT:OPER:COMP:ENAB 1");
    m.EVDO_AtComSend(port, crLf, "CALL:REG:CLEA");
    m.logMessage("Registering the mobile on 2nd Device");
    m.EVDO_AtComSend(port, crLf, "CALL:REG");
    do {
      showProgress();
      runhooks::pauseMs(1000);
      m.EVDO_AtComSend(port, crLf, "CALL:ERR?");
      const int error = std::atoi(m.EVDO_AtComReceive(port).c_str());
      if (error == 1 || error == 2) m.EVDO_AtComSend(port, crLf, "CALL:REG");
      registered = error == 0;
    } while (!registered && !m.stopFlag && cycles <= timeOut);
  } else {
    m.EVDO_AtComSend(port, crLf, ":CALL:CDMA:REG:CLEA");
    m.EVDO_AtComReceive(port);
    m.EVDO_AtComSend(port, crLf, ":CALL:CDMA:REG");
    m.EVDO_AtComReceive(port);
    do {
      showProgress();
      if (cycles % 11 == 0) {
        m.EVDO_AtComSend(port, crLf, ":CALL:CDMA:REG");
        m.EVDO_AtComReceive(port);
      }
      m.EVDO_AtComSend(port, crLf, ":STAT:OPER:SIGN:CDMA:COND?");
      registered = (std::atoi(m.EVDO_AtComReceive(port).c_str()) & 256) != 0;
      runhooks::pauseMs(1000);
    } while (!registered && !m.stopFlag && cycles <= timeOut);
  }
  m.SETCURRENTPROGRESSEVENT(-1, "");
  m.CLEANINFOEVENT();
  m.SENDRESULTEVENT(registered ? "CDMA Registration on 2nd Device,,,,,PASS" : "No CDMA Registration on 2nd Device");
}
