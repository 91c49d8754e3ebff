// Result lines, verdicts, failure codes, the stop-watch and run clock, and the wait convention.
#include <cmath>
#include <cstdlib>

#include "DriverUtils.h"
#include "DriverCore.h"
#include "RunHooks.h"
#include "platform/text/numtext.h"

// Supplies the time base and the bookkeeping that the other operations report with. getClock gives
// seconds since the run started, and the stop-watch, the lap times and the clock field of the data
// lines all build on it. A failure is recorded in up to three shared places: Sv_Pfc counts it,
// failureCodes names it and stopFlag ends the run. waitFor brings these together by polling the
// test set until an expected answer, a timeout or a stop.
double DriverCore::getClock() {
  return static_cast<double>(runhooks::msSinceStart() - static_cast<int64_t>(runStartTicks)) * 0.001;
}

// State 1 is running and 0 is paused, where the reading stays frozen at the pause; in any other
// state the watch reads zero.
double DriverCore::stopWatchTime() {
  if (stopWatchState == 1) return getClock() - stopWatchStart;
  if (stopWatchState == 0) return stopWatchPausedAt - stopWatchStart;
  return 0.0;
}

std::string DriverCore::stopWatchTimeToString() {
  double t = stopWatchTime();
  // Converting a non-finite or too large double to an integer is undefined in C++, so such a time
  // counts as 0 whole seconds.
  long long whole = std::isfinite(t) && std::fabs(t) < 9e15 ? static_cast<long long>(t) : 0;
  long long hours = whole / 3600;
  long long rest = whole % 3600;
  std::string fraction = platform::formatC("%.3f", t);
  // The last four characters are the point and the milliseconds: 3725.5 prints as 3725.500, leaves
  // .500 and gives 01:02:05.500.
  fraction = fraction.size() >= 4 ? fraction.substr(fraction.size() - 4) : fraction;
  return platform::formatC("%02lld:%02lld:%02lld", hours, rest / 60, rest % 60) + fraction;
}

// Both limits are inclusive: with -100 to 4000, 4000 passes and 4000.1 fails. A failure is counted
// here, so callers must not count it again. A mode other than "<>" gives an empty verdict, and the
// health-check flag passes everything before the value is looked at.
std::string DriverCore::svPfCheck(double value, double lower, double upper, const std::string& mode) {
  if (RPT_FLG_HLTH_CHCK) return "PASS";
  if (mode != "<>") return std::string();
  // A value that is not a number (an unreadable measurement) fails like one outside the limits.
  if (std::isnan(value) || value < lower || value > upper) {
    ++Sv_Pfc;
    return "FAIL";
  }
  return "PASS";
}

// Keeps failureCodes a comma-ended list without duplicates. "9-0," is cut to "9-0" and compared
// with whole entries, so an existing "19-0" does not hide it.
void DriverCore::addFailureCode(const std::string& code) {
  std::string bare = code;
  while (!bare.empty() && bare.back() == ',') bare.pop_back();
  if (bare.empty()) return;
  std::vector<std::string> present;
  tokenize(failureCodes, ",", present);
  for (const std::string& entry : present)
    if (entry == bare) return;
  failureCodes += bare + ",";
}

// Nothing is put between key, resultPrefix and the clock, so key has to bring its own comma.
std::string DriverCore::measurementDataLine(const std::string& key, const std::string& values) {
  return key + resultPrefix + platform::formatC("%.2f", getClock()) + "," + values;
}

void DriverCore::COMMON_resetStopWatch() {
  stopWatchStart = getClock();
  stopWatchState = 1;
}

void DriverCore::COMMON_pauseStopWatch() {
  // A second pause is ignored, which keeps the time of the first.
  if (stopWatchState != 1) return;
  stopWatchPausedAt = getClock();
  stopWatchState = 0;
}

void DriverCore::COMMON_continueStopWatch() {
  if (stopWatchState == 1) return;
  // Moves the start forward by the length of the pause. Started at 10, paused at 15 and continued
  // at 25, the start becomes 20, so at 27 the watch reads 7.
  stopWatchStart += getClock() - stopWatchPausedAt;
  stopWatchState = 1;
}

void DriverCore::COMMON_timeStamp(std::string eventName, vs&) {
  MT610_WRAP(WrapForm::CatchOnly, "COMMON_timeStamp", [&] {
    if (eventName == "Call established") {
      Start_measurement_time = getClock();
    } else if (eventName == "Handover to GSM 1800") {
      logMessage("Handover to GSM 1800:" + stopWatchTimeToString());
    } else if (eventName == "EGPRS measurements") {
      logMessage("EGPRS measurements:" + stopWatchTimeToString());
    } else if (eventName == "Measurement finished") {
      Stop_measurement_time = getClock();
      logMessage("Measurement finished:" + stopWatchTimeToString());
    } else if (eventName == "Test finished") {
      stopFlag = true;
      runFlags[kCouplingMessageShown] = true;
      runFlags[kRunContinueFlag] = false;
    }
  });
}

void DriverCore::COMMON_lap(vs args, vs& results) {
  std::string index = args.size() > 0 ? args[0] : std::string();
  std::string mode = args.size() > 1 ? args[1] : std::string();
  // A missing or non-numeric index becomes 0 and uses slot 0.
  int lap = std::atoi(index.c_str());
  // Laps outside the six per-test slots keep no time; their data line is still written.
  bool inRange = lap >= 0 && lap < 6;
  if (mode == "START" && inRange) testStartTimes[lap] = getClock();
  if (mode == "STOP" && inRange) testStopTimes[lap] = getClock();
  results.push_back("TIME,0,0,0," + platform::formatC("%.2f", getClock()) + "," + mode + "," + stopWatchTimeToString() +
                    "," + currentTimeText());
  // This compares the text, not the number: "01" fills slot 1 but does not set the measurement
  // start.
  if (index == "1" && mode == "START") {
    Start_measurement_time = getClock();
    logMessage("Test is in progress:" + stopWatchTimeToString());
  }
}

void DriverCore::COMMON_pushResult(vs, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "COMMON_pushResult", [&] { resultCount = static_cast<int>(results.size()); });
}

bool DriverCore::waitFor(const WaitStep& step, vs& results) {
  std::string plain = "\n" + getSpecialUserEntry("InformationBoxes", step.title, step.defaultText);
  if (step.withShieldBox) {
    std::string shield = "\n" + getSpecialUserEntry("InformationBoxes", step.title + " w C733", step.shieldDefaultText);
    query2SBC733Event("LOCK:STATus?", "locked", shield, plain);
  } else if (!step.title.empty()) {
    PRINTINFOEVENT(plain);
  }
  int counter = 0;
  int budget = step.timeoutSeconds;
  bool success = false;
  for (;;) {
    if (counter == 101) counter = 0;
    if (autoCouplingActive == 1)
      SETAUTOCOUPLINGPROGRESSEVENT(counter, step.label, static_cast<int>(hostLevels[1]));
    else
      SETCURRENTPROGRESSEVENT(counter, step.label);
    ++counter;
    --budget;
    // The budget counts polls, each a query plus a one-second pause, so the real wait is somewhat
    // longer than timeoutSeconds. With 2, two queries are sent and the third pass fails; with 0
    // none is sent.
    if (budget < 0) {
      SENDRESULTEVENT(step.statusLine);
      ++Sv_Pfc;
      stopFlag = true;
      addFailureCode(step.failureCode);
      svReset();
      break;
    }
    std::string answer = sendSCPIAsk(step.query);
    runhooks::pauseMs(1000);
    runhooks::pumpMessages();
    // A match anywhere in the answer is enough, and it is tested before stopFlag, so success in
    // the same pass as a stop still counts.
    if (answer.find(step.expected) != std::string::npos) {
      success = true;
      break;
    }
    // A stop leaves without a status row or failure code; the caller just gets false.
    if (stopFlag) break;
  }
  SETCURRENTPROGRESSEVENT(-1, "");
  CLEANINFOEVENT();
  if (success) results.push_back(measurementDataLine(step.dataKey, step.dataValues));
  return success;
}
