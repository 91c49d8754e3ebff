// EV-DO status registers and signalling state: the event registers cleared, the status masks armed
// for the awaited condition, the connection state read by the firmware's query, and the abort that
// resets the test set after a failure.
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

namespace evdo {

bool firmwareBefore(int major, int minor, int build, int n) {
  if (major < 15) return true;
  return major == 15 && minor == 0 && build < n && build != 1;
}

namespace {

enum class SubRegister { Measuring, EvdoSignalling, CdmaSignalling };

struct StatusMaskRow {
  const char* word;
  const char* trace;
  int operation[3];  // enable, positive and negative transition
  SubRegister sub;
  int subordinate[3];
};

const StatusMaskRow kStatusMasks[] = {
    {"TX", "     Set Register Mask for TX Meas Complete", {512, 512, 0}, SubRegister::Measuring, {1, 0, 1}},
    {"START_TX", "     Set Register Mask for TX Meas Start", {512, 512, 0}, SubRegister::Measuring, {1, 1, 0}},
    {"RX", "     Set Register Mask for RX Meas Complete", {512, 512, 0}, SubRegister::Measuring, {2, 0, 2}},
    {"START_RX", "     Set Register Mask for RX Meas Start", {512, 512, 0}, SubRegister::Measuring, {2, 2, 0}},
    {"RXTX", "     Set Register Mask for RX or TX Meas Complete", {512, 512, 0}, SubRegister::Measuring, {3, 0, 3}},
    {"RESET", "     Reset Register Mask", {0, 0, 0}, SubRegister::Measuring, {0, 0, 0}},
    {"PCRESET",
     "     Set Register Mask for Power Control Reset Complete",
     {8192, 8192, 0},
     SubRegister::EvdoSignalling,
     {16384, 16384, 0}},
    {"EVDORESET",
     "     Set Register Mask for EVDO Reset Complete",
     {8192, 8192, 0},
     SubRegister::CdmaSignalling,
     {64, 0, 64}},
    {"CONNECTED", "     Set Register Mask for EVDO Connect", {8192, 8192, 0}, SubRegister::CdmaSignalling, {8, 8, 0}},
    {"SESSION_OPEN",
     "     Set Register Mask for Session Open",
     {8192, 8192, 0},
     SubRegister::CdmaSignalling,
     {4, 4, 0}},
    {"DISCONNECT",
     "     Set Register Mask for EVDO Disonnect",
     {8192, 8192, 0},
     SubRegister::CdmaSignalling,
     {8, 0, 8}},
    {"SESSION_CLOSE",
     "     Set Register Mask for Session Close",
     {8192, 8192, 0},
     SubRegister::CdmaSignalling,
     {4, 0, 4}},
};

}  // namespace

std::vector<std::string> statusMaskCommands(const std::string& word, std::string* trace) {
  for (const StatusMaskRow& row : kStatusMasks) {
    if (word != row.word) continue;
    if (trace != nullptr) *trace = row.trace;
    auto line = [](const char* stem, int value) { return std::string(stem) + " " + std::to_string(value); };
    std::vector<std::string> out = {line(":STAT:OPER:ENAB", row.operation[0]), line(":STAT:OPER:PTR", row.operation[1]),
                                    line(":STAT:OPER:NTR", row.operation[2])};
    const int* v = row.subordinate;
    switch (row.sub) {
      case SubRegister::Measuring:
        out.insert(out.end(), {line(":STAT:OPER:MEAS:ENAB", v[0]), line(":STAT:OPER:MEAS:NTR", v[2]),
                               line(":STAT:OPER:MEAS:PTR", v[1])});
        break;
      case SubRegister::EvdoSignalling:
        out.insert(out.end(), {line(":STAT:OPER:SIGN:EVDO:ENAB", v[0]), line(":STAT:OPER:SIGN:EVDO:PTR", v[1]),
                               line(":STAT:OPER:SIGN:EVDO:NTR", v[2])});
        break;
      case SubRegister::CdmaSignalling:
        out.insert(out.end(), {line(":STAT:OPER:SIGN:CDMA:ENAB", v[0]), line(":STAT:OPER:SIGN:CDMA:NTR", v[2]),
                               line(":STAT:OPER:SIGN:CDMA:PTR", v[1])});
        break;
    }
    return out;
  }
  return {};
}

}  // namespace evdo

bool MT610::evdoFirmwareBefore(int build) const {
  return evdo::firmwareBefore(firmwareMajor, firmwareMinor, firmwareBuild, build);
}

void MT610::evdoClrEvntSgnl() {
  MT610_WRAP(WrapForm::CatchOnly, "evdoClrEvntSgnl", [&] {
    logMessage("     Clear Event Registers");
    sendSCPIAsk(":STAT:OPER:EVEN?");
    sendSCPIAsk(":STAT:OPER:MEAS:EVEN?");
    sendSCPIAsk(":STAT:OPER:SIGN:EVDO?");
  });
}

void MT610::evCdmaClearEventSignal() {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaClearEventSignal", [&] {
    sendSCPIAsk(":STAT:OPER:EVEN?");
    sendSCPIAsk(":STAT:OPER:MEAS:EVEN?");
    sendSCPIAsk(":STAT:OPER:SIGN:CDMA:EVEN?");
  });
}

void MT610::evdoSetStatusMsk(std::string word) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetStatusMsk", [&] {
    std::string trace;
    const std::vector<std::string> commands = evdo::statusMaskCommands(word, &trace);
    if (commands.empty()) return;
    logMessage(trace);
    for (const std::string& command : commands) {
      if (runhooks::stepStopped()) break;
      sendSCPICmd(command);
    }
  });
}

// The EV-DO state word: older firmware answers "1" for a connection, newer firmware a quoted word.
std::string MT610::evdoState(const std::string& timeOut) {
  if (evdoFirmwareBefore(24)) {
    const std::string answer = sendSCPIAsk(":CALL:EVDO:CONN:OPEN:STAT? " + timeOut);
    return answer == "1" ? std::string("CONNECTED") : answer;
  }
  const std::string answer = sendSCPIAsk(":CALL:EVDO:STATE?");
  return stringMid(answer, 1, static_cast<int>(answer.size()) - 2);
}

int MT610::evdoGetSignCond(int mode, std::string text, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "evdoGetSignCond", [&]() -> int {
    logMessage("     Check Connection");
    const bool connected = evdoState("0") == "CONNECTED";
    if (mode == 1 && !connected) {
      SENDRESULTEVENT("Dropped Call during " + text + ",,,,,FAIL");
      logMessage("Dropped Call during '" + text + "' StopTest");
      ++Sv_Pfc;
      evCdmaResultsBufferAdd("EVDO_DROPPED", starText, text, "", "", results);
      stopFlag = true;
      evdoAbort();
      if (failureCodes.find("1-0") == std::string::npos) failureCodes += "1-0,";
    } else if (mode == 0 && connected) {
      SENDRESULTEVENT("Unexpectedly on call,,," + text + ",,FAIL");
      logMessage("Unexpectedly on call '" + text + "' StopTest");
      evCdmaResultsBufferAdd("UNEXPECTED", starText, text, "", "", results);
      ++Sv_Pfc;
      stopFlag = true;
      evdoAbort();
    }
    return connected ? 1 : 0;
  });
}

int MT610::evdoCheckConnect(std::string timeOut, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "evdoCheckConnect", [&]() -> int {
    logMessage("     Check Connection");
    if (timeOut.empty()) timeOut = "SAME";
    if (timeOut == "SAME" || timeOut == "SKIP" || timeOut == "CONFIG" || timeOut == "DEF" || timeOut == "DEFAULT") {
      timeOut = "10";
    } else {
      const double value = stringToDouble(timeOut, 0);
      if (isNumeric(timeOut) != 1 || value < 0 || value > 100) {
        rejectEvdoParameter("TimeOut$", timeOut, "ILLEGAL EVDO Comnnect Timeout,,," + timeOut + ",,FAIL",
                            "ILLEGAL EVDO Comnnect Timeout '" + timeOut, results);
        return -1;
      }
    }
    return evdoState(timeOut) == "CONNECTED" ? 1 : 0;
  });
}

void MT610::evdoAbort() {
  evdo::catchingAsStd(*this, [&] {
    sendSCPIAsk("*RST;*OPC?");
    sendSCPICmd(":CALL:EVDO:SESS:OPEN:ENAB 0");
  });
}

void MT610::evdoRestart() {
  const std::string name = profile().instrumentName;
  SENDRESULTEVENT("Restarting the " + name + " !");
  logMessage("     Restarting the " + name + " !");
  sendSCPICmd("REB");
}

void MT610::rejectEvdoParameter(const std::string& name, const std::string& value, const std::string& line,
                                const std::string& logText, vs& results) {
  record(evdo::kErrorParamName) = name;
  record(evdo::kErrorParamValue) = value;
  evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
  SENDRESULTEVENT(line);
  logMessage(logText + "' StopTest");
  ++Sv_Pfc;
  stopFlag = true;
  evdoAbort();
}
