// The test set's DC supply for the phone: state, voltage, the supply current against fixed limits,
// and the battery test that measures how long the phone holds a call.
#include <cmath>
#include <string_view>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace {

// Switches the phone's supply, measures its current and times how long it holds a call, by SCPI
// text sent to the test set. The COMMON_ operations first look for a refusal row in the profile
// and, if there is one, carry that out instead of the command. The three supply operations
// otherwise hand over to sv methods, which hold the command strings and make no refusal check of
// their own. The battery test needs a call that is already up and polls its status until the call
// is gone.
constexpr double kCurrentLowerMilliAmps = -100.0;
constexpr double kCurrentUpperMilliAmps = 4000.0;  // 4 A
constexpr int kBatteryPollMs = 6000;

// The whole number of a status answer or mask (0 when it has none).
long long statusWord(const std::string& text) { return wholeNumber<long long>(stringToDouble(text, 0)).value_or(0); }

// The answers keep their quotation marks because the reply to :CONF:CSYS? is compared whole. The
// mask picks the status bits that mean a call is up: for GSM, 12 & 4 = 4 is on a call and 8 & 4 =
// 0 is not. AMPS shares the CDMA query and differs only in its mask.
constexpr BatterySystemRow kBatterySystems[] = {
    {"\"GSM\"", ":STAT:OPER:SIGN:GSM:COND?", 4, false},   {"\"CDMA\"", ":STAT:OPER:SIGN:CDMA:COND?", 8, true},
    {"\"WCDM\"", ":STAT:OPER:SIGN:WCDM:COND?", 8, false}, {"\"EVDO\"", ":STAT:OPER:SIGN:EVDO:COND?", 8, true},
    {"\"AMPS\"", ":STAT:OPER:SIGN:CDMA:COND?", 64, true},
};

}  // namespace

void DriverCore::COMMON_powSupply(std::string state) {
  if (const CommonRefusal* r = refusalOf("COMMON_powSupply")) return refuse(*r);
  MT610_WRAP(wrapFormOf("COMMON_powSupply"), "COMMON_powSupply", [&] { svPowSupply(state); });
}

void DriverCore::COMMON_powVolt(std::string voltage) {
  if (const CommonRefusal* r = refusalOf("COMMON_powVolt")) return refuse(*r);
  MT610_WRAP(wrapFormOf("COMMON_powVolt"), "COMMON_powVolt", [&] { svPowVoltage(voltage); });
}

void DriverCore::COMMON_powMeas(std::string mode, vs& results) {
  if (const CommonRefusal* r = refusalOf("COMMON_powMeas")) return refuse(*r);
  MT610_WRAP(wrapFormOf("COMMON_powMeas"), "COMMON_powMeas", [&] { svPowMeasure(mode, results); });
}

void DriverCore::svPowSupply(std::string state) {
  MT610_WRAP(WrapForm::CatchOnly, "svPowSupply", [&] { sendSCPICmd(":PSUPply:STATe " + state); });
}

void DriverCore::svPowVoltage(std::string voltage) {
  MT610_WRAP(WrapForm::CatchOnly, "svPowVoltage", [&] { sendSCPICmd(":PSUPply:LEVel " + voltage); });
}

void DriverCore::svPowMeasure(std::string mode, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svPowMeasure", [&] {
    logMessage("PwrSup_Measurement (" + mode + ")");
    // Only the exact text AVG selects the average; with another mode, even an empty one, the peak
    // is measured and the data line still carries the mode as given.
    const bool average = mode == "AVG";
    std::string answer = sendSCPIAsk(average ? ":MEAS:PSUP:ACUR?" : ":MEAS:PSUP:PCUR?");
    results.push_back("PS_CURRENT," + resultPrefix + doubleToFixedString(getClock(), 2) + "," + mode + "," + answer);
    std::string verdict = svPfCheck(numberOrNaN(answer), kCurrentLowerMilliAmps, kCurrentUpperMilliAmps, "<>");
    // The lower limit is literal text in this row, so a change to kCurrentLowerMilliAmps must be
    // repeated here.
    SENDRESULTEVENT(std::string(average ? "DC average current,-100," : "DC peak current,-100,") +
                    doubleToFixedString(kCurrentUpperMilliAmps, 0) + "," + answer + ",mA," + verdict);
    // svPfCheck has already counted the failure in Sv_Pfc; only the code is added here.
    if (verdict == "FAIL") addFailureCode("9-0,");
  });
}

void DriverCore::COMMON_BatteryTest(vs& results) {
  if (const CommonRefusal* r = refusalOf("COMMON_BatteryTest")) return refuse(*r);
  MT610_WRAP(wrapFormOf("COMMON_BatteryTest"), "COMMON_BatteryTest", [&] {
    if (transport == nullptr) return;
    // The link must be open before the first query, since sendSCPIAsk returns an empty string on a
    // closed one.
    transport->connect_();
    logMessage("Battery Test");
    std::string system = sendSCPIAsk(":CONF:CSYS?");
    std::span<const BatterySystemRow> systems = profile_->batterySystems;
    // A profile with rows of its own replaces the built-in table as a whole; the two are not
    // merged.
    if (systems.empty()) systems = kBatterySystems;
    const BatterySystemRow* found = nullptr;
    for (const BatterySystemRow& s : systems)
      if (system == s.answer) found = &s;
    if (found == nullptr) {
      std::string text = "Battery Test in " + system + " is not supported";
      SENDRESULTEVENT(text + ",,,,,FAIL");
      logMessage(text);
      return;
    }
    auto onCall = [&] { return (statusWord(sendSCPIAsk(found->statusQuery)) & found->connectedMask) != 0; };
    if (!onCall()) {
      SENDRESULTEVENT("Device not on a call in Battery Test,,,,,FAIL");
      logMessage("Device not on a call in Battery Test");
      return;
    }
    SENDRESULTEVENT("Beginning Battery Test");
    SENDRESULTEVENT("Waiting for device to drop the call");
    const double start = getClock();
    // The call may last for hours; the wait also ends when the operator stops the run.
    bool stopped = false;
    int counter = 0;
    do {
      // The counter only moves the progress display: it runs 0, 4, up to 100, then 104 is set back
      // to 0.
      if (counter > 100) counter = 0;
      SETCURRENTPROGRESSEVENT(counter, "Battery Test");
      counter += 4;
      runhooks::pauseMs(kBatteryPollMs);
      runhooks::pumpMessages();
      // This comes before the next onCall because a stopped step gets an empty answer, which
      // statusWord turns into 0 and which would look like a dropped call.
      if (stopFlag) {
        stopped = true;
        break;
      }
    } while (onCall());
    if (stopped) {
      // The phone still holds the call: there is no battery time to report.
      logMessage("Battery Test stopped after " + doubleToString(getClock() - start) + " s");
      SETCURRENTPROGRESSEVENT(-1, "");
      clearSystemError();
      return;
    }
    // The drop is noticed only at the next poll, so the time can be about 6 s too long.
    SENDRESULTEVENT("Battery Time,,," + doubleToString(getClock() - start) + ",Sec,PASS");
    SETCURRENTPROGRESSEVENT(-1, "");
    clearSystemError();
    if (found->cdmaBuffer)
      evCdmaResultsBufferAdd("Battery Test Time is the Measurement Time", "", "", "", "", results);
    else
      results.push_back("Battery Test Time is the Measurement Time," + resultPrefix +
                        doubleToFixedString(getClock(), 2) + ",");
  });
}
