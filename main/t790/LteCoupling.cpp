// The LTE bands of the automatic coupling-factor measurement: registration of the phone on the
// first band of the list and the uplink and downlink coupling loss at the band's low, mid and high
// channel, appended to the module's coupling record.
#include <log4cxx/logger.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "filehelpers.h"
#include "numberhelpers.h"

namespace t790 {
namespace {

// Serves both as the level at which the cell is configured and as the reference from which the
// RSRP is subtracted, so the two stay equal by sharing this constant.
constexpr double kCouplingDlLevel = -80.0;
constexpr double kCouplingNominalPower = 23.0;
// Given to the T790 as external loss before the cell is created and added again in both loss
// formulas below. Changing one of these uses alone would shift every loss in the record.
constexpr double kCouplingExternalLoss = 10.0;
constexpr int kCouplingRsrpTries = 4;
constexpr const char kCouplingRegisterInfo[] = "Going to Register on LTE\nPlease Switch Off and On the device";
constexpr const char kCouplingShieldBoxInfo[] = "Please ensure the Shield Box is closed";

// One decimal, a final ".0" cut.
std::string couplingLossText(double value) { return DoubleToStringPrec(value, 1); }

}  // namespace

// Wraps registerLteUe so that whatever it throws leaves as one ProductModuleException with the
// unknown-exception code. The exception is thrown as a pointer to a heap object, so a handler must
// catch the pointer type.
void Session::RegisterLteUe(std::string& result) {
  try {
    registerLteUe(result);
  } catch (...) {
    LOG4CXX_ERROR(support::menueLogger(), "10101");
    auto* error = new ProductModuleException;
    error->code = PM_ERR_UNKNOWN_EXCEPTION;
    throw error;
  }
}

// Measures one band of the list. Unless an earlier band kept the phone registered, it first
// creates the cell and registers. A new registration puts the quoted IMEI into result, failures
// handled here clear it, and a band measured on a kept registration leaves it alone.
void Session::registerLteUe(std::string& result) {
  if (!m_bT790Initialized || !m_bT790ConnectionDefined) {
    LOG4CXX_ERROR(support::menueLogger(), "Please first Initiallize T790");
    result.clear();
    return;
  }
  CommonTechnology* cp = common();
  if (cp == nullptr) {
    result.clear();
    return;
  }
  CommonTechnology& c = *cp;
  CouplingMeasurement& cm = run_.couplingMeasurement();
  const int band = cm.lteCplBand;
  // The band number indexes the per-band arrays of the run state below, so it is checked before
  // any of them is read.
  if (band < 1 || band >= 50) {
    logStep("|No coupling keys for LTE band " + std::to_string(band), true);
    result.clear();
    return;
  }
  const auto b = static_cast<size_t>(band);
  // The serial is the IMEI read at the registration; a further band of the list keeps it.
  rundatanames::couplingInstrument(c) = "T790";
  rundatanames::stopFlag(c) = false;
  float& progress = rundatanames::autoCouplingProgress(c);
  const float step = rundatanames::autoCouplingStep(c);
  // progress refers to the shared run value, so it grows from band to band. report only shows it;
  // without advance the total stands still.
  auto advance = [&] { progress += step; };
  auto report = [&](int percent, const std::string& text) {
    run_.SetMeasurementProgress(percent, text, static_cast<int>(progress));
  };
  // The common way out for failures that end the run: stop flag, failure count, cell released,
  // result empty. It does not leave the method itself, so a return must follow each call.
  auto fail = [&](const std::string& line) {
    logStep(line);
    rundatanames::stopFlag(c) = true;
    ++rundatanames::failCount(c);
    DetachAndDeleteCell();
    result.clear();
  };

  advance();
  report(20, "Initialize");
  report(80, "Initialize");

  // Low, mid, high of both directions; a mid above the high and a low above the mid are exchanged.
  const RunState& s = run_.state;
  // Element 0 is a filler, so that 1, 2 and 3 mean low, mid and high here, in the loss arrays and
  // in the measuring order.
  double ul[4] = {0.0, s.lteUlChannel[0][b], s.lteUlChannel[1][b], s.lteUlChannel[2][b]};
  double dl[4] = {0.0, s.lteDlChannel[0][b], s.lteDlChannel[1][b], s.lteDlChannel[2][b]};
  for (double* f : {ul, dl}) {
    if (f[2] > f[3]) std::swap(f[2], f[3]);
    if (f[1] > f[2]) std::swap(f[1], f[2]);
  }

  // Set at the end of the previous band. When it is not 0, cell and phone are still connected, so
  // the setup is skipped and the first channel is reached by a handover.
  m_iLteKeepRegistered = cm.lteUeKept;
  bool registeredNow = false;
  if (m_iLteKeepRegistered != 0) {
    advance();
  } else {
    SetSecurityParameters();
    SetupCellUlScheduler();
    if (SetLTEBandSelectedByUser(band) != 0) {
      logStep("SetLTEBandSelectedByUser failed");
      result.clear();
      return;
    }
    advance();
    report(20, "Initialize");
    int r = 0;
    for (const char* file : {"systeminformationblocktype2.xml", "systeminformationblocktype2_srsoff.xml"}) {
      // 15 and 3 are the lengths of the two texts beside them and must change together with the
      // texts.
      r = rrcfront_SetXmlNodeValue(file, static_cast<int32_t>(std::strlen(file)), "p0-NominalPUSCH", 15, "-50", 3);
      if (r != 0) break;
      logStep("rrcfront_SetXmlNodeValue::SIB2-p0-NominalPUSCH to -50 successful");
    }
    // A negative result is kept and skips the cell creation; a positive one is replaced by the
    // result of the output mode call.
    if (r >= 0) r = appfront_OutputMode_Set(m_bDualCardT790 ? 2 : 0);
    c.PRINTINFOEVENT(GetSpecialUserEntryList("InformationBoxes", "LTE Register", kCouplingRegisterInfo));
    if (r == 0) r = SetT790ExternalLosses(kCouplingExternalLoss, kCouplingExternalLoss);
    if (r == 0) {
      IncrementTac();
      m_dLastLteDlFrequency = 0.0;
      r = runScenario("CREATE PRIMARY CELL");
      if (r == 0) {
        m_bLteCellCreated = true;
        logStep("|Create Primary Cell passed");
        run_.ShowStepProgress(50, "Connecting");
      } else {
        logStep("|Create Primary Cell Failed 1");
        logStep("|Starting Set System Mode");
        // The second attempt needs the system mode to be accepted first. If that call fails, r
        // holds its code, and the name in the failure line belongs to it and not to the scenario.
        r = rrcfront_SetSystemMode(12, 255);
        if (r == 0) {
          logStep("|Set System Mode Pass");
          r = runScenario("CREATE PRIMARY CELL");
          if (r == 0) {
            m_bLteCellCreated = true;
            logStep("|Create Primary Cell passed 2");
            run_.ShowStepProgress(50, "Connecting");
          }
        }
      }
      if (!m_bLteCellCreated) {
        std::string name;
        RapiErrorName(r, name, false);
        fail("|Create Primary Cell failed: " + name);
        return;
      }
    }

    report(80, "Initialize");
    advance();
    report(0, "Register UE");
    if (r == 0) {
      run_.ShowStepProgress(60, "Registering");
      r = runScenario("REGISTER");
      if (r != 0) {
        c.CLEANINFOEVENT();
        std::string name;
        RapiErrorName(r, name, false);
        fail("|Register failed: " + name);
        return;
      }
      // The prompt stands here because the registration had the user switch the phone off and on
      // by hand, while the measurements that follow need the box closed.
      c.CONTINUEEVENT(GetSpecialUserEntryList("InformationBoxes", "Shield Box Closed", kCouplingShieldBoxInfo));
      if (!m_bDualCardT790) {
        // Without the dual-card unit no plugin is started and both flags are simply set. With it
        // only the one for the duplex mode is started, and a failed start leaves the flags alone
        // without failing the registration.
        m_bFddPluginStarted = m_bTddPluginStarted = true;
      } else {
        const bool tdd = m_iLteDuplexMode == 1;
        if (appfront_StartPlugin(tdd ? 21 : 1, 1) == 0) {
          m_bFddPluginStarted = !tdd;
          m_bTddPluginStarted = tdd;
        }
      }
      m_bLteUeRegistered = true;
      c.CLEANINFOEVENT();
      // An IMEI that cannot be read fails the registration: a made-up identity would file the
      // losses under a phone that was never measured.
      std::string imei;
      if (SetLteBsLevel(kCouplingDlLevel) == 0) imei = readCouplingImei();
      if (imei.empty()) {
        fail("|Error obtaining the value of parameter px_IMEI.");
        return;
      }
      m_sCurrentImei = imei;
      rundatanames::measuredImei(c) = imei;
      rundatanames::couplingSerial(c) = imei;
      std::string& record = rundatanames::couplingResults(c);
      // Written once per record: for a further phone registration into the same record the search
      // finds the line and adds none.
      if (record.find("UEPWRCLS") == std::string::npos) record += "UEPWRCLS=3\n";
      result = "\"" + imei + "\"";
      registeredNow = true;
    }
  }

  // The measurement: after a registration the mid channel first, then low, mid, high.
  double ulLoss[4] = {}, dlLoss[4] = {};
  std::vector<int> order = {1, 2, 3};
  // The order becomes 2, 1, 2, 3, so the mid channel is measured twice and the second value
  // replaces the first.
  if (registeredNow) order.insert(order.begin(), 2);
  for (int i : order) {
    runhooks::pumpMessages();
    advance();
    const std::string text = "UL " + RunController::FormatNoDecimals(ul[i]);
    report(0, text);
    Config_Channel(band, kCouplingDlLevel, ul[i], dl[i]);
    if (!m_bLteHandoverPassed) {
      logStep("HandOver Failed");
      result.clear();
      return;
    }
    report(33, text);
    runhooks::pauseMs(1000);
    float power = 0.0f;
    // The channel frequencies are in MHz; the power measurement is given Hz.
    MeasureMaxPower(ul[i] * 1e6, power);
    if (rundatanames::stopFlag(c)) {
      logStep("HandOver Failed");
      result.clear();
      return;
    }
    // Example: a measured power of 20.4 with a splitter loss of 3.0 gives 23 - 20.4 - 3 + 10 =
    // 9.6.
    double up = kCouplingNominalPower - power - s.lteUlSplitterLoss[b] + kCouplingExternalLoss;
    up = RoundToInt(up * 10.0) / 10.0;
    // Small negative losses count as none: -0.4 becomes 0, while -1.0 and anything below it stay
    // visible in the record.
    if (up > -1.0 && up <= 0.0) up = 0.0;
    report(66, text);
    ulLoss[i] = up;
    report(100, text);
    double rsrp = 0.0, rsrq = 0.0;
    int code = -1;
    // Ends at the first successful reading. The start value -1 makes sure that at least one is
    // tried.
    for (int t = 0; t < kCouplingRsrpTries && code != 0; ++t) code = GetRsrpRsrq(&rsrp, &rsrq);
    if (code != 0) {
      // An unread RSRP is no loss: the band fails rather than storing a made-up value.
      showLine("RSRP LTE" + std::to_string(band) + ",,,,,FAIL");
      // substr(3) drops the leading "UL ", which the line already contains.
      fail("|RSRP could not be read on UL " + text.substr(3));
      return;
    }
    // Example: an RSRP of -85.5 with a splitter loss of 2.0 gives -80 + 85.5 - 2 + 10 = 13.5. Here
    // only a result of exactly -1.0 is replaced by 0.
    double down = kCouplingDlLevel - rsrp - s.lteDlSplitterLoss[b] + kCouplingExternalLoss;
    if (down == -1.0) down = 0.0;
    dlLoss[i] = down;
    if (rundatanames::stopFlag(c)) {
      DetachAndDeleteCell();
      result.clear();
      return;
    }
  }

  advance();
  std::string& record = rundatanames::couplingResults(c);
  // A position already in the record, such as the one the position finder stores, takes precedence
  // over the manual one.
  if (record.find("POSITION") == std::string::npos)
    record += "POSITION=" + DoubleToString(cm.manualPositionNumber) + cm.manualPositionLetter + "\n";
  const std::string n = std::to_string(band);
  // Low, mid, high, the column order in which readRecordPass reads these keys back, for example
  // "DLLTE7=8.5,9.1,10.5".
  record += "DLLTE" + n + "=" + couplingLossText(dlLoss[1]) + "," + couplingLossText(dlLoss[2]) + "," +
            couplingLossText(dlLoss[3]) + "\n";
  record += "ULLTE" + n + "=" + couplingLossText(ulLoss[1]) + "," + couplingLossText(ulLoss[2]) + "," +
            couplingLossText(ulLoss[3]) + "\n";

  // Only the value 1 announces a further band. The cell then stays up, and lteUeKept tells the
  // next call to skip the registration.
  if (cm.moreLteBands != 1) {
    report(0, "Terminating");
    report(0, "Unregister UE");
    DetachAndDeleteCell();
    report(0, " ");
    m_iLteKeepRegistered = 0;
  } else {
    m_iLteKeepRegistered = 1;
  }
  cm.lteUeKept = m_iLteKeepRegistered;
}

// Asks for the length first and then for the text. Every failure gives an empty string, which the
// caller treats as a failed registration. The 7 is the length of the parameter name.
std::string Session::readCouplingImei() {
  const char* name = "px_IMEI";
  int32_t length = 0;
  // The reported length is checked before it sizes the buffer, so a useless value cannot cause a
  // bad allocation.
  if (rrcfront_GetParameterValue_Length(name, 7, &length) != 0 || length == 0 || !support::usableLength(length))
    return {};
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  if (rrcfront_GetParameterValue(name, 7, buffer.data(), length + 1) != 0) return {};
  // Ends the text in any case, even if the call has filled the whole buffer.
  buffer.back() = '\0';
  std::string imei = buffer.data();
  if (imei.empty()) return {};
  AppendImeiCheckDigit(imei);
  logStep(std::string("|") + name + ": " + imei);
  return imei;
}

}  // namespace t790
