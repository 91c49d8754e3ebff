// Verdicts, failure codes, the stop-watch and run clock, laps, time stamps and the wait convention.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "MT610.h"
#include "fake_transport.h"
#include "tests/support/logcapture.h"

namespace {

using vs = std::vector<std::string>;

// The run starts at 50000 on the fake clock, not at 0, so an expected time comes out right only if
// the module takes the difference from runStartTicks.
struct ResultsTest : ::testing::Test {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  MT610 m;
  vs results;
  // Turns seconds since the run start into platform milliseconds: at(12.345) puts the clock at
  // 50000 + 12345 = 62345. Rounding keeps a product that falls just under a whole number from
  // losing a millisecond. It reads runStartTicks at the call, so a test that moves the run start
  // must do so first.
  void at(double runSeconds) {  // sets the run clock
    drivertest::FakeTime::now = m.runStartTicks + static_cast<int64_t>(std::llround(runSeconds * 1000));
  }
  ResultsTest() { m.runStartTicks = 50000; }
};

// Both limits belong to the pass range: 1.0 and 3.0 pass, 0.999 and 3.001 fail. The modes "<" and
// "" give an empty verdict and leave the counter alone.
TEST_F(ResultsTest, VerdictsAndTheFailCounter) {
  struct Case {
    double value;
    const char* mode;
    const char* verdict;
    int fails;
  };
  // Comparisons such as nan < 1.0 and nan > 3.0 are both false, so a check that looks for a value
  // outside the limits would let NaN pass. Its row demands FAIL.
  const double nan = std::nan("");
  for (Case c : {Case{1.0, "<>", "PASS", 0}, Case{3.0, "<>", "PASS", 0}, Case{2.0, "<>", "PASS", 0},
                 Case{0.999, "<>", "FAIL", 1}, Case{3.001, "<>", "FAIL", 1}, Case{nan, "<>", "FAIL", 1},
                 Case{0.0, "<", "", 0}, Case{0.0, "", "", 0}}) {
    // Cleared for each row, so that fails is the count of a single call and not a running total.
    m.Sv_Pfc = 0;
    EXPECT_EQ(m.svPfCheck(c.value, 1.0, 3.0, c.mode), c.verdict) << c.value << c.mode;
    EXPECT_EQ(m.Sv_Pfc, c.fails) << c.value << c.mode;
  }
  // With the health check flag set the verdict is PASS before value or mode matter: -99.0 is far
  // below the limit, and NaN with "<" would otherwise give an empty text.
  m.RPT_FLG_HLTH_CHCK = true;
  m.Sv_Pfc = 0;
  EXPECT_EQ(m.svPfCheck(-99.0, 1.0, 3.0, "<>"), "PASS");
  EXPECT_EQ(m.svPfCheck(nan, 1.0, 3.0, "<"), "PASS");
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(ResultsTest, AFailureCodeIsAddedOnceAsAWholeCode) {
  struct Case {
    const char* before;
    const char* code;
    const char* after;
  };
  // The list is text in which a comma ends each code. A plain substring search would find "9-0,"
  // inside "19-0," and drop the new code, and "0-1" without its comma would match "0-10,". The
  // last row passes a code without the comma and still counts as a repeat of "3-2,".
  for (Case c : {Case{"", "9-0,", "9-0,"}, Case{"9-0,", "9-0,", "9-0,"}, Case{"0-10,", "0-1,", "0-10,0-1,"},
                 Case{"0-1,", "0-10,", "0-1,0-10,"}, Case{"4-0,9-0,", "9-0,", "4-0,9-0,"},
                 Case{"19-0,", "9-0,", "19-0,9-0,"}, Case{"3-2,", "3-2", "3-2,"}}) {
    m.failureCodes = c.before;
    m.addFailureCode(c.code);
    EXPECT_EQ(m.failureCodes, c.after) << c.before << " + " << c.code;
  }
}

TEST_F(ResultsTest, StopWatchTextFormat) {
  struct Case {
    double seconds;
    const char* text;
  };
  // 3725.5 s is 1 h (3600) + 2 min (120) + 5.5 s. 360000 s is 100 h: the hours neither wrap at 24
  // nor stop at two digits.
  for (Case c : {Case{0.25, "00:00:00.250"}, Case{3725.5, "01:02:05.500"}, Case{360000, "100:00:00.000"},
                 Case{59.999, "00:00:59.999"}, Case{0, "00:00:00.000"}}) {
    at(c.seconds);
    EXPECT_EQ(m.stopWatchTimeToString(), c.text) << c.seconds;
  }
  m.stopWatchState = 7;
  EXPECT_EQ(m.stopWatchTimeToString(), "00:00:00.000");
}

// The watch is reset at 10 and paused at 13, so it stands at 3 s. Continuing at 20 leaves the 7 s
// pause out, and at 22 it reads 3 + 2 = 5 s.
TEST_F(ResultsTest, PauseAndContinueLeaveThePausedTimeOut) {
  at(10);
  m.COMMON_resetStopWatch();
  at(13);
  m.COMMON_pauseStopWatch();
  at(14);
  // If this second pause took over, the reading at 20 would be 4.0 and not 3.0.
  m.COMMON_pauseStopWatch();  // the first pause time stays
  at(20);
  EXPECT_DOUBLE_EQ(m.stopWatchTime(), 3.0);
  m.COMMON_continueStopWatch();
  at(22);
  m.COMMON_continueStopWatch();  // running: nothing changes
  EXPECT_DOUBLE_EQ(m.stopWatchTime(), 5.0);
  // The run clock knows nothing of resets and pauses: it is still the plain time since the run
  // start.
  EXPECT_DOUBLE_EQ(m.getClock(), 22.0);
}

TEST_F(ResultsTest, TheRunClockAndStopWatchCountFromARunStartBeyond2To31Milliseconds) {
  // A station up for 30 days: the run starts at 2,592,000,000 ms of the platform clock.
  for (int64_t uptime : {int64_t{2592000000}, (int64_t{1} << 32) + 1000}) {
    // The first uptime is too large for a signed 32-bit count. The second is too large for an
    // unsigned one as well and would be cut to 1000. The trace names the uptime in a failure
    // message.
    SCOPED_TRACE(uptime);
    drivertest::FakeTime::now = uptime;
    m.runStartTicks = drivertest::FakeTime::now;
    m.COMMON_resetStopWatch();
    at(2.5);
    EXPECT_DOUBLE_EQ(m.getClock(), 2.5);
    EXPECT_EQ(m.stopWatchTimeToString(), "00:00:02.500");
    // The comparison stops after 17 characters, at the S of START, because the rest of the line
    // holds further time fields.
    m.COMMON_lap({"1", "START"}, results);
    EXPECT_EQ(results.back().substr(0, 17), "TIME,0,0,0,2.50,S");
  }
}

TEST_F(ResultsTest, LapsRecordTimesAndWriteTheirDataLine) {
  at(12.345);
  m.COMMON_lap({"1", "START"}, results);
  // The first argument is the slot number as text. START fills the slot's start time and also the
  // common Start_measurement_time.
  EXPECT_DOUBLE_EQ(m.testStartTimes[1], 12.345);
  EXPECT_DOUBLE_EQ(m.Start_measurement_time, 12.345);
  ASSERT_EQ(results.size(), 1u);
  // The same moment appears twice: rounded to two decimals (12.35) and as stop-watch text with
  // milliseconds. The last field is matched by its shape alone.
  EXPECT_TRUE(std::regex_match(results[0], std::regex(R"(TIME,0,0,0,12\.35,START,00:00:12\.345,\d\d:\d\d:\d\d)")))
      << results[0];
  EXPECT_EQ(log.messages("T610", "INFO"), vs{"Test is in progress:00:00:12.345"});

  at(20);
  m.COMMON_lap({"2", "STOP"}, results);
  EXPECT_DOUBLE_EQ(m.testStopTimes[2], 20.0);
  // STOP fills its own slot and leaves the common start time of the earlier START in place.
  EXPECT_DOUBLE_EQ(m.Start_measurement_time, 12.345);
  m.COMMON_lap({"3", "LAP"}, results);
  m.COMMON_lap({"9", "START"}, results);  // no slot: only the line
  // LAP writes a line but stores no start time in its slot.
  EXPECT_EQ(m.testStartTimes[3], 0.0);
  EXPECT_EQ(results.size(), 4u);
  EXPECT_EQ(results[2].substr(0, 21), "TIME,0,0,0,20.00,LAP,");
}

// The title selects the effect: one sets the start time, another sets the stop time and logs, a
// third just logs. A title that matches none of them changes nothing.
TEST_F(ResultsTest, TimeStampsAndPushResult) {
  at(5);
  m.COMMON_timeStamp("Call established", results);
  EXPECT_DOUBLE_EQ(m.Start_measurement_time, 5.0);
  at(8);
  m.COMMON_timeStamp("Measurement finished", results);
  EXPECT_DOUBLE_EQ(m.Stop_measurement_time, 8.0);
  m.COMMON_timeStamp("EGPRS measurements", results);
  m.COMMON_timeStamp("call established", results);  // exact names only
  // The clock stands at 8 by now, so a match that ignored case would have moved the start time to
  // 8.0.
  EXPECT_DOUBLE_EQ(m.Start_measurement_time, 5.0);
  EXPECT_EQ(log.messages("T610", "INFO"), (vs{"Measurement finished:00:00:08.000", "EGPRS measurements:00:00:08.000"}));
  // Set beforehand so that the clearing by "Test finished" can be seen.
  m.runFlags[CommonTechnology::kRunContinueFlag] = true;
  m.COMMON_timeStamp("Test finished", results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(m.runFlags[CommonTechnology::kCouplingMessageShown]);
  EXPECT_FALSE(m.runFlags[CommonTechnology::kRunContinueFlag]);
  EXPECT_TRUE(results.empty());

  results = {"a", "b", "c"};
  m.COMMON_pushResult({}, results);
  EXPECT_EQ(m.resultCount, 3);
}

// All handlers write into one list, so a test can check the order of different events as well as
// their content.
struct WaitHost {
  vs shown;
  void onCurrent(int p, std::string t) { shown.push_back("CURRENT " + std::to_string(p) + " " + t); }
  void onAuto(int p, std::string t, int level) {
    shown.push_back("AUTO " + std::to_string(p) + " " + t + " " + std::to_string(level));
  }
  void onResult(std::string line) { shown.push_back("RESULT " + line); }
  void onClean() { shown.push_back("CLEAN"); }
  void onShield(std::string c, std::string e, std::string s, std::string p) {
    shown.push_back("SHIELD " + c + "|" + e + "|" + s + "|" + p);
  }
  void onInfo(std::string t) { shown.push_back("INFO " + t); }
};

struct WaitTest : ResultsTest {
  drivertest::FakeTransport fake;
  WaitHost host;
  MT610::WaitStep step;
  WaitTest() {
    m.transport = &fake;
    fake.connected = true;
    m.hook_SETCURRENTPROGRESSEVENT(&host, &WaitHost::onCurrent);
    m.hook_SETAUTOCOUPLINGPROGRESSEVENT(&host, &WaitHost::onAuto);
    m.hook_SENDRESULTEVENT(&host, &WaitHost::onResult);
    m.hook_CLEANINFOEVENT(&host, &WaitHost::onClean);
    m.hook_query2SBC733Event(&host, &WaitHost::onShield);
    m.hook_PRINTINFOEVENT(&host, &WaitHost::onInfo);
    step.title = "Register UE";
    step.defaultText = "Please * switch the phone on";
    step.label = "Register UE";
    step.timeoutSeconds = 3;
    step.query = ":CALL:STAT?";
    step.expected = "YES";
    step.statusLine = "Registration failed !,,,,,FAIL";
    step.failureCode = "2-1,";
    step.dataKey = "REGISTER,";
    step.dataValues = "OK";
    // Goes into the data line between the key and the time: "REGISTER," + "10," + "3.00," + "OK".
    m.resultPrefix = "10,";
  }
  // host is destroyed before m, which belongs to the base class. Unhooking the same object and
  // method pairs here keeps the module from holding pointers to a dead host.
  ~WaitTest() override {
    m.unhook_SETCURRENTPROGRESSEVENT(&host, &WaitHost::onCurrent);
    m.unhook_SETAUTOCOUPLINGPROGRESSEVENT(&host, &WaitHost::onAuto);
    m.unhook_SENDRESULTEVENT(&host, &WaitHost::onResult);
    m.unhook_CLEANINFOEVENT(&host, &WaitHost::onClean);
    m.unhook_query2SBC733Event(&host, &WaitHost::onShield);
    m.unhook_PRINTINFOEVENT(&host, &WaitHost::onInfo);
  }
};

TEST_F(WaitTest, SuccessWritesTheDataLine) {
  fake.queue(":CALL:STAT?", {"NO", "YES"});
  at(1);
  EXPECT_TRUE(m.waitFor(step, results));
  // The '*' in the prompt becomes a line break. Progress counts up from 0, and -1 with an empty
  // text followed by CLEAN ends the display.
  EXPECT_EQ(host.shown, (vs{"INFO \nPlease \n switch the phone on\n", "CURRENT 0 Register UE", "CURRENT 1 Register UE",
                            "CURRENT -1 ", "CLEAN"}));
  // The wait starts at 1 s and sleeps twice for 1000 ms, the round with the YES included, hence
  // 3.00.
  EXPECT_EQ(results, vs{"REGISTER,10,3.00,OK"});
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{1000, 1000}));
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(WaitTest, TimeOutReportsCountsAndResets) {
  fake.answer(":CALL:STAT?", "NO");
  m.failureCodes = "2-10,";
  EXPECT_FALSE(m.waitFor(step, results));
  // One query per second of the 3 s budget.
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :CALL:STAT?"), 3);
  EXPECT_EQ(host.shown.end()[-3], "RESULT Registration failed !,,,,,FAIL");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  // "2-10," begins like "2-1," but is another code, so the new one is still added.
  EXPECT_EQ(m.failureCodes, "2-10,2-1,");
  EXPECT_EQ(fake.exchanges().back(), "ASK *RST;*OPC?");
  EXPECT_TRUE(results.empty());
}

TEST_F(WaitTest, ZeroBudgetTimesOutWithoutAsking) {
  step.timeoutSeconds = 0;
  step.withShieldBox = true;
  step.shieldDefaultText = "Close the box";
  // Active coupling sends the progress to the AUTO event, with hostLevels[1] cut to a whole
  // number: 7.9 becomes 7.
  m.autoCouplingActive = 1;
  m.hostLevels[1] = 7.9f;
  EXPECT_FALSE(m.waitFor(step, results));
  // With the shield box the prompt goes out through this event in place of INFO, together with the
  // lock query, the state to wait for and the box's own prompt.
  EXPECT_EQ(host.shown[0], "SHIELD LOCK:STATus?|locked|\nClose the box\n|\nPlease \n switch the phone on\n");
  EXPECT_EQ(host.shown[1], "AUTO 0 Register UE 7");
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :CALL:STAT?"), 0);
}

// A stop raised before the wait still lets one query out. Unlike a time-out, it adds nothing to
// the fail counter.
TEST_F(WaitTest, TheStopFlagEndsTheWaitWithoutADataLine) {
  fake.answer(":CALL:STAT?", "NO");
  m.stopFlag = true;
  EXPECT_FALSE(m.waitFor(step, results));
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :CALL:STAT?"), 1);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(m.Sv_Pfc, 0);
}

}  // namespace
