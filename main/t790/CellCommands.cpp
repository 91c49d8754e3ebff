// The T790 commands that set the LTE cell and the loss model up, check the downlink level, switch
// the phone's USB power and hand whole tests to their routines, and the LTE registration.
#include <log4cxx/logger.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CommonTechnology.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "X2tRuns.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/fs/paths.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/text/numtext.h"
#include "platform/text/wholenumber.h"

namespace t790 {
namespace {

// Bandwidth in MHz as a step gives it: the bandwidth in Hz as text and its index.
struct Bandwidth {
  const char* mhz;
  const char* hz;
  const char* index;
};
constexpr Bandwidth kBandwidths[] = {{"1.4", "1.4e6", "0"}, {"3", "3e6", "1"},   {"5", "5e6", "2"},
                                     {"10", "10e6", "3"},   {"15", "15e6", "4"}, {"20", "20e6", "5"}};

// Bands whose maximum-power limit is lowered by 1.5 dB.
constexpr int kPowerOffsetBands[] = {2, 3, 7, 8, 20, 25};

// Bands from 33 on are TDD.
bool isTddBand(int band) { return band >= 33; }

// The USB power switch: its program (a Windows path, so the drive mapping applies) and how long it
// may run before it is killed.
constexpr const char kSwitchSection[] = "T790";
constexpr const char kSwitchProgramKey[] = "USBSwitchProgram";
constexpr const char kSwitchLimitKey[] = "USBSwitchTimeoutMs";
constexpr const char kSwitchProgram[] = "C:\\Cleware\\USBswitchCmd";
constexpr int kSwitchLimitMs = 30000;

constexpr const char kRegisterInfo[] = "Going to Register on LTE\nPlease Switch Off and On the device";
const std::string kImeiPrompt = "LTE Register Failed," + std::string(51, ' ') + "Please, enter IMEI: ";
const std::string kImeiPromptAgain =
    "Please, enter IMEI again:" + std::string(43, ' ') + "The last one was not a valid IMEI.";
constexpr long long kImeiLower = 9999999999999LL;
constexpr long long kImeiUpper = 999999999999999LL;

// Texts that stand for an unknown IMEI, and the IMEI used in their place.
bool isImeiPlaceholder(const std::string& imei) {
  return imei == "xxxxxxxxxxxxxxx" || imei == "00000000000000" || imei == "000000000000000000";
}
constexpr const char kDummyImei[] = "1234567890";

std::string argumentAt(const std::vector<std::string>& args, size_t i) {
  return i < args.size() ? args[i] : std::string();
}
// The integer of a field as atol reads it (0 when it starts with no digits); nothing when no int
// holds it.
std::optional<int> integerOf(const std::string& text) { return platform::parseIntegerC<int>(text); }
double numberOf(const std::string& text) { return platform::atofC(text.c_str()); }
void logUntimed(const std::string& text) { LOG4CXX_INFO(support::menueLogger(), text); }

}  // namespace

int Session::runScenario(const std::string& name) {
  return cellfront_RunTestScript(name.c_str(), static_cast<int32_t>(name.size()), kParameterFile,
                                 static_cast<int32_t>(std::strlen(kParameterFile)));
}

void Session::installCellCommands() {
  setCommand("T790_LTE_TYPE", [this](T790Call& call) { commandLteType(call); });
  setCommand("T790_TDD_TYPE", [this](T790Call& call) { commandTddType(call); });
  setCommand("T790_REGISTRATION_TIMEOUT", [](T790Call&) {});
  setCommand("T790_CONFIG_CH", [this](T790Call& call) { ConfigLTEChannel(call.args, call.results); });
  setCommand("T790_COUPLING_AUTO", [this](T790Call& call) { commandCoupling(call, true); });
  setCommand("T790_COUPLING_MODEL", [this](T790Call& call) { commandCoupling(call, false); });
  setCommand("T790_EXTERNAL_LOSS", [this](T790Call& call) {
    SetT790ExternalLosses(numberOf(argumentAt(call.args, 0)), numberOf(argumentAt(call.args, 1)));
  });
  setCommand("T790_DL_EPRE", [this](T790Call& call) { commandDlEpre(call); });
  setCommand("T790_UE_ON", [this](T790Call& call) { commandUeSwitch(call, true); });
  setCommand("T790_UE_OFF", [this](T790Call& call) { commandUeSwitch(call, false); });
  setCommand("T790_REF_SENS", [this](T790Call& call) { MeasureRefSensitivity(call.results); });
  setCommand("T790_REF_BLER", [this](T790Call& call) { commandRefBler(call); });
  setCommand("T790_BATTERY_TEST", [this](T790Call& call) { LteBatteryTest(call.results); });
  setCommand("T790_CONNECT", [this](T790Call& call) { commandConnect(call); });
}

// ---------------------------------------------------------------------------------------------
// Cell configuration

void Session::commandLteType(T790Call& call) {
  const std::string bandText = argumentAt(call.args, 0);
  const std::string bandwidth = argumentAt(call.args, 1);
  const std::string referenceLevel = call.args.size() > 2 ? call.args[2] : std::string("-15");
  const std::optional<int> band = integerOf(bandText);
  if (!band) {
    // Ends as an unknown band does, before anything is set.
    logStep("|T790_LTE_TYPE: the band \"" + bandText + "\" is no integer", true);
    if (CommonTechnology* c = common()) {
      rundatanames::stopFlag(*c) = true;
      ++rundatanames::failCount(*c);
    }
    return;
  }
  g_iT790Band = m_iLteBand = *band;

  // A registered phone keeps its cell: only the band number, the power offset and the reference
  // level change, and a change between FDD and TDD needs a disconnection first.
  if (m_bLteUeRegistered) {
    if (isTddBand(g_iT790Band) != (m_iLteDuplexMode == 1)) {
      failStep("Perform T790_Disconnect before moving from LTE FDD to TDD,,,,,FAIL");
      logStep("|Moving from LTE FDD to TDD or vice versa without T790 Disconnect");
      run_.ShowStepProgress(0, "");
    }
  } else {
    m_iLteDuplexMode = isTddBand(g_iT790Band) ? 1 : 0;
    SetT790Parameter("px_duplexingscheme_cell1", m_iLteDuplexMode == 1 ? "1" : "0");
    if (SetT790Parameter("px_BandID", bandText.c_str()) == 0) {
      auto found = FreqMap.find(g_iT790Band);
      if (found == FreqMap.end()) {
        logStep("|Band not defined in Talvir - FreqMap ");
        if (CommonTechnology* c = common()) {
          rundatanames::stopFlag(*c) = true;
          ++rundatanames::failCount(*c);
        }
        return;
      }
      const std::vector<std::string>& entry = found->second;
      if (entry.size() == 3) {
        g_dLteUlFrequencyHz = numberOf(entry[0]);
        SetT790Parameter(g_mapT790Parameters[24].c_str(), entry[0].c_str());
        SetT790Parameter(g_mapT790Parameters[22].c_str(), entry[1].c_str());
      }
    }
    std::string value = bandwidth;
    for (const Bandwidth& b : kBandwidths)
      if (bandwidth == b.mhz) {
        g_sLteUlBandwidth = b.hz;
        g_sLteUlBandwidthIndex = b.index;
        value = b.index;
      }
    if (SetT790Parameter("ulBandwidth_cell1", value.c_str()) == 0) SetT790Parameter("dlBandwidth_cell1", value.c_str());
  }

  g_fLtePowerMaxOffset = 0.0f;
  for (int band : kPowerOffsetBands)
    if (band == g_iT790Band) g_fLtePowerMaxOffset = -1.5f;
  SetT790Parameter("TX1 Reference Level", referenceLevel.c_str());
}

void Session::commandTddType(T790Call& call) {
  if (m_bLteUeRegistered) return;
  SetT790Parameter("px_uldlConfig", argumentAt(call.args, 0).c_str());
  SetT790Parameter("px_spSfPattern", argumentAt(call.args, 1).c_str());
}

void Session::commandCoupling(T790Call&, bool automatic) {
  logUntimed(automatic ? "In T790_COUPLING_AUTO command" : "In T790_COUPLING_MODEL command");
  m_bCouplingAuto = automatic;
  m_bCouplingModel = !automatic;
  ReadCPLValues();
  MarkLteBandTested();
  ComposeLteLosses(g_iT790Band, g_sLteChannelPosition);
}

// ---------------------------------------------------------------------------------------------
// Downlink level check

void Session::commandDlEpre(T790Call& call) {
  if (call.args.empty()) return;
  const double level = numberOf(call.args[0]);
  run_.ShowStepProgress(20, "RSRP");
  SetLteBsLevel(level);
  run_.ShowStepProgress(40, "RSRP");
  runhooks::pauseMs(1000);
  run_.ShowStepProgress(60, "RSRP");
  if (!m_bLteUeRegistered) return;

  double rsrp = 0.0, rsrq = 0.0;
  int code = GetRsrpRsrq(&rsrp, &rsrq);
  if (code != 0) {
    run_.ShowStepProgress(70, "RSRP");
    code = GetRsrpRsrq(&rsrp, &rsrq);
  }
  const double lower = level - 7.0, upper = level + 7.0;
  auto text = [](double value) { return DoubleToStringPrec(value, 2); };
  const std::string item = "RSRP  (" + text(level) + " dBm),";
  const std::string record =
      "T790_DL_EPRE,   RSRP          " + text(level) + ":   dBm," + text(lower) + "," + text(upper) + ",";
  if (code == 0) {
    run_.ShowStepProgress(80, "RSRP");
    const std::string verdict = rsrp >= lower && rsrp <= upper ? "PASS" : "FAIL";
    showLine(item + text(lower) + "," + text(upper) + "," + text(rsrp) + ",dBm," + verdict);
    call.results.push_back(record + text(rsrp) + "," + verdict);
  } else {
    showLine(item + ",,,,FAIL");
    call.results.push_back(record + text(0.0) + ",FAIL");
  }
  run_.ShowStepProgress(100, "RSRP");
}

// ---------------------------------------------------------------------------------------------
// USB power switch

void Session::commandUeSwitch(T790Call& call, bool on) {
  const std::string serial = argumentAt(call.args, 0);
  std::vector<std::string> arguments{on ? "0" : "1", "-n"};
  if (!serial.empty()) arguments.push_back(serial);
  const std::string program = platform::appGetProfileString(kSwitchSection, kSwitchProgramKey, kSwitchProgram);
  const int limitMs = static_cast<int>(platform::appGetProfileInt(kSwitchSection, kSwitchLimitKey, kSwitchLimitMs));
  const platform::process::RunResult result =
      platform::process::runAndWaitAtMost(platform::resolvePath(program), arguments, limitMs);
  if (result.started && !result.timedOut && result.exitCode == 0) {
    logStep(std::string("|") + (on ? "UE On command success" : "UE off command success"));
    return;
  }
  if (!result.started)
    logStep("|Cannot start the USB switch program " + program + ": " + result.error);
  else if (result.timedOut)
    logStep("|The USB switch program " + program + " did not end within " + std::to_string(limitMs) +
            " ms and was stopped");
  else if (result.ended)
    logStep("|The USB switch program " + program + " was stopped by the Stop of the run");
  logStep(std::string("|") + (on ? "UE On command failed" : "UE off command failed"));
}

// ---------------------------------------------------------------------------------------------
// Receiver tests

void Session::commandRefBler(T790Call& call) {
  // A whole number of dBm: -84.7 measures at -84.
  const double level = call.args.empty() ? -85.0 : std::trunc(numberOf(call.args[0]));
  MeasureBlerThroughput(call.results, level);
}

// ---------------------------------------------------------------------------------------------
// Registration

void Session::commandConnect(T790Call& call) {
  CommonTechnology* c = common();
  std::vector<std::string>& results = call.results;
  banner(call.word, true, false);
  SetSecurityParameters();

  // Preparation.
  g_dLteUlBandwidth = numberOf(g_sLteUlBandwidth);
  g_iLteUlBandwidthIndex = integerOf(g_sLteUlBandwidthIndex).value_or(g_iLteUlBandwidthIndex);
  g_sLteChannelPosition = "MID";
  MarkLteBandTested();
  ComposeLteLosses(g_iT790Band, g_sLteChannelPosition);
  logUntimed("UL Frequency = " + DoubleToString(g_dLteUlFrequencyHz));
  logUntimed("Bandwidth_ul_1 = " + DoubleToString(g_dLteUlBandwidth));
  logUntimed("Bandwidth_ul_2 = " + DoubleToString(g_iLteUlBandwidthIndex));
  logUntimed("BandID = " + DoubleToString(g_iT790Band));

  std::string imei;
  if (c != nullptr) {
    rundatanames::runningNetwork(*c) = "LTE";
    if (isImeiPlaceholder(c->Imei)) c->Imei = kDummyImei;
    c->LTE = c->Imei;
    imei = c->LTE;
  }
  recordIdentityLine(results, imei);

  run_.ShowStepProgress(25, "Connecting");
  m_dT790_Loss_TX = m_dT790_Loss_RX = 0.0;

  int r = -1;
  for (const char* file : {"systeminformationblocktype2.xml", "systeminformationblocktype2_srsoff.xml"}) {
    r = rrcfront_SetXmlNodeValue(file, static_cast<int32_t>(std::strlen(file)), "p0-NominalPUSCH", 15, "-50", 3);
    if (r != 0) break;
    logUntimed("rrcfront_SetXmlNodeValue::SIB2-p0-NominalPUSCH to -50 successful");
  }
  if (r >= 0) r = appfront_OutputMode_Set(m_bDualCardT790 ? 2 : 0);
  if (r == 0) r = SetT790ExternalLosses(10.0, 10.0);
  if (c != nullptr) c->PRINTINFOEVENT(GetSpecialUserEntryList("InformationBoxes", "LTE Register", kRegisterInfo));
  IncrementTac();

  // Primary cell, with one retry after the system mode is set again.
  m_dLastLteDlFrequency = 0.0;
  bool created = false;
  auto cellCreated = [&](const char* log) {
    created = m_bLteCellCreated = true;
    showLine("Create Primary Cell,,,,,PASS");
    logStep(log);
    run_.ShowStepProgress(50, "Connecting");
  };
  r = PROT_CHK(runScenario("CREATE PRIMARY CELL"), "cellfront_RunTestScript");
  if (r == 0) {
    cellCreated("|Create Primary Cell passed");
  } else {
    logStep("|Create Primary Cell Failed 1");
    logStep("|Starting Set System Mode");
    r = rrcfront_SetSystemMode(12, 255);
    if (r == 0) {
      logStep("|Set System Mode Pass");
      r = PROT_CHK(runScenario("CREATE PRIMARY CELL"), "cellfront_RunTestScript");
      if (r == 0) cellCreated("|Create Primary Cell passed 2");
    }
  }
  if (!created) {
    std::string name;
    RapiErrorName(r, name, false);
    logStep("|Create Primary Cell failed: " + name);
    failStep("Create Primary Cell,,,,,FAIL");
  }

  if (r == 0) {
    // Equipment.
    std::string text = "\"KESTROVA T790,  SN: " + m_strT790SerialNumber;
    if (m_strT790SerialNumber.empty()) {
      logStep("|Error obtaining the value of T790 Serial Number");
      showLine("Serial Number (Value),,,,,FAIL");
    }
    text += "  FW: " + m_strT790SwVersion + "\"";
    if (m_strT790SwVersion.empty()) {
      logStep("|Error obtaining the value of app software version");
      showLine("Application Software Version (Value),,,,,FAIL");
    }
    if (run_.state.defaultTransportSet) text = run_.state.equipment + "\t" + text;
    if (c != nullptr) rundatanames::equipmentText(*c) = text;
    showLine("Test Equipment, , ," + text + ", ,");
    logStep("|Test Equipment : " + text);

    // Registration.
    run_.ShowStepProgress(60, "Registering");
    r = runScenario("REGISTER");
    if (c != nullptr) c->CLEANINFOEVENT();
    if (r == 0) {
      m_bLteUeRegistered = true;
      showLine("Register,,,,,PASS");
      MarkLteBandTested();
      m_dLteDlFrequency =
          g_iT790Band >= 0 && g_iT790Band < 50 ? run_.state.lteDlChannel[1][static_cast<size_t>(g_iT790Band)] : 0.0;
      runhooks::pauseMs(1000);
      GetRsrpRsrq(nullptr, nullptr);
      readRegisteredImei(results);
      results.push_back("LTE_SPERATOR_LINE");
      if (m_bDualCardT790) {
        const bool tdd = m_iLteBand >= 33;
        const int code = appfront_StartPlugin(tdd ? 21 : 1, 1);
        if (code == 0) {
          m_bFddPluginStarted = !tdd;
          m_bTddPluginStarted = tdd;
        } else if (code < 0) {
          showLine("Setting Analyzer,,,,,FAIL");
          if (c != nullptr) ++rundatanames::failCount(*c);
          return;
        }
      }
    } else {
      if (c != nullptr && (c->readImeiMode == 1 || c->readImeiMode == 3)) askImeiAfterFailedRegistration();
      std::string name;
      RapiErrorName(r, name, false);
      logStep("|Register failed: " + name);
      failStep("Register,,,,,FAIL");
    }
  }

  // Closing: a later coupling command chooses the losses again; a failure deletes the cell.
  m_bCouplingAuto = m_bCouplingModel = false;
  if (r != 0 && m_bLteCellCreated) {
    // The registration failed (or a Stop ended it): the cell's delete is the T790's reset.
    const support::T790Reset resetting(run_);
    const int deleted = runScenario("DELETE PRIMARY CELL");
    if (deleted == 0) {
      showLine("Delete Primary Cell,,,,,PASS");
    } else {
      std::string name;
      RapiErrorName(deleted, name, false);
      logStep("|Delete Primary Cell failed: " + name);
      showLine("Delete Primary Cell,,,,,FAIL");
      if (c != nullptr) ++rundatanames::failCount(*c);
    }
    m_bLteCellCreated = false;
  }
  run_.ShowStepProgress(0, "");
  banner(call.word, false, false);
}

void Session::readRegisteredImei(std::vector<std::string>& results) {
  const char* name = "px_IMEI";
  int32_t length = 0;
  if (PROT_CHK(rrcfront_GetParameterValue_Length(name, 7, &length), "rrcfront_GetParameterValue_Length") != 0 ||
      !support::usableLength(length)) {
    logStep(std::string("|Error obtaining the length of parameter ") + name + ".");
    return;
  }
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  if (PROT_CHK(rrcfront_GetParameterValue(name, 7, buffer.data(), length + 1), "rrcfront_GetParameterValue") != 0) {
    logStep(std::string("|Error obtaining the value of parameter ") + name + ".");
    return;
  }
  buffer.back() = '\0';
  std::string imei = buffer.data();
  AppendImeiCheckDigit(imei);
  m_sCurrentImei = imei;
  logStep(std::string("|") + name + ": " + imei);
  if (CommonTechnology* c = common()) c->Imei = c->LTE = imei;
  recordIdentityLine(results, imei);
}

void Session::recordIdentityLine(std::vector<std::string>& results, const std::string& imei) {
  // One identity line per result file: a later one replaces the line recorded before.
  const std::string line = "IMEIPRINT," + imei;
  for (std::string& result : results)
    if (result.substr(0, result.find(',')) == "IMEIPRINT") {
      result = line;
      return;
    }
  results.push_back(line);
}

void Session::askImeiAfterFailedRegistration() {
  CommonTechnology* c = common();
  if (c == nullptr) return;
  std::string prompt = GetSpecialUserEntryList("InformationBoxes", "LTE REG FAIL-ENTER IMEI", kImeiPrompt);
  std::string& answer = rundatanames::phoneIdentity(*c);
  X2tRuns check(run_);
  int result = 0;
  do {
    result = 0;
    // A cancelled prompt, or a run that is no longer active, leaves no IMEI and ends the loop.
    if (run_.state.scriptRunning == 0 || !run_.AskInput(prompt, &answer, "")) {
      rundatanames::preloadTechnology(*c).clear();
      answer.clear();
    }
    check.ValidateNumberInput(answer, kImeiLower, kImeiUpper, &result);
    prompt = kImeiPromptAgain;
    c->Imei = c->LTE = answer;
  } while (result != 1 && !answer.empty());
}

}  // namespace t790
