// The T670's forms of the COMMON operations: per-script initialisation, reset, identity and option
// check (the TETRA option T671), calibration date, the end of the test, the wait and the time stamp.
#include <algorithm>
#include <cstdlib>

#include "DriverUtils.h"
#include "MT670.h"
#include "RunHooks.h"

void MT670::InitProgram() {
  MT610_WRAP(WrapForm::Full, "InitProgram", [&] {
    clearSystemError();
    COMMON_limit("limit.lim");
    for (int i = 1; i <= 5; ++i) testStartTimes[i] = testStopTimes[i] = 0.0;
    callUpFlag = 0;
    callLostFlag = 0;
    Sv_Pfc = 0;
    stopFlag = false;
    runFlags[kRunContinueFlag] = true;
    TEI = "unknown";
    Sv_network_type.clear();
    failureCodes.clear();
    orderNumber.clear();
    orderNumberLabel.clear();
  });
}

void MT670::svReset() {
  MT610_WRAP(WrapForm::CheckCatch, "svReset", [&] {
    sendSCPICmd("*RST");
    sendSCPICmd("*CLS");
  });
}

void MT670::svCheckOption() {
  MT610_WRAP(WrapForm::Full, "svCheckOption", [&] {
    const std::string identity = sendSCPIAsk("*IDN?");
    identityAnswer = identity;
    std::vector<std::string> fields;
    tokenize(identity, ",", fields);
    // A shorter identity leaves the missing fields empty.
    fields.resize(std::max<size_t>(fields.size(), 4));
    std::string firmware = fields[3];
    if (!firmware.empty()) firmware.pop_back();
    rememberFirmware(firmware);
    instrumentModel = fields[1];
    instrumentSerial = fields[2];
    serialNumber = fields[2];
    equip = fields[0] + fields[1] + ", SN:" + fields[2] + ", FW:" + fields[3];
    optionAnswer = sendSCPIAsk("*OPT?");
    transport->disconnect();
    if (optionAnswer.find("T671") != std::string::npos) optionFlag() = 1;
    runFlags[kOptionsRead] = true;
  });
}

SYSTEMTIME MT670::COMMON_CalibrationAsk() {
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  transport->connect_();
  std::string answer = sendSCPIAsk("SERVice:DEVice:CHECk:LAST?");
  transport->disconnect();
  answer = answer.substr(0, answer.find_first_of("\r\n"));
  std::vector<std::string> fields;
  tokenize(answer, ",", fields);
  // Missing fields read as 0.
  fields.resize(std::max<size_t>(fields.size(), 3));
  auto field = [](const std::string& text) {
    const double value = stringToDouble(text, 0);
    return value >= 0.0 && value < 65536.0 ? static_cast<uint16_t>(value) : uint16_t{0};
  };
  SYSTEMTIME date{};
  date.wDay = field(fields[0]);
  date.wMonth = field(fields[1]);
  date.wYear = field(fields[2]);
  return date;
}

void MT670::COMMON_getLocal(vs) {
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  SENDRESULTEVENT("Test finished");
  sendSCPICmd("SYST:COMM:LOC");
}

void MT670::COMMON_timeStamp(std::string eventName, vs&) {
  MT610_WRAP(WrapForm::CheckCatch, "COMMON_timeStamp", [&] {
    if (eventName != "Test finished") return;
    stopFlag = true;
    runFlags[kCouplingMessageShown] = true;
    runFlags[kRunContinueFlag] = false;
  });
}

void MT670::COMMON_wait(std::string arg) {
  const int seconds = std::atoi(arg.c_str()) / 1000;
  for (int i = 1; i <= seconds; ++i) {
    SETCURRENTPROGRESSEVENT(2 * i, "Waiting...");
    if (!runhooks::scriptWaitMs(1000)) break;  // stopped
  }
  SETCURRENTPROGRESSEVENT(-1, "");
}

void MT670::COMMON_BatteryTest(vs&) {
  const std::string text = "Battery Test not implmented for T670";
  SENDRESULTEVENT(text + ",,,,,FAIL");
  logMessage(text);
}
