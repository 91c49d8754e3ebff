// UE registration (with a time-out and with the UE target power sweep), HSDPA attach and detach,
// UE information and category, RSCP, and the operations that run them, against the simulated test
// set; the waits run on the fake clock. Answer fields count from 1: the identity answer holds the
// IMSI in field 1, the IMEISV in field 2 and the power class in field 3.
#include <gtest/gtest.h>

#include <algorithm>

#include "DriverUtils.h"
#include "gsm_host.h"
#include "scpi_queries.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::FakeTime;
using drivertest::GsmSimTest;

// Both strings ask the same question. Only the leading colon tells the single check before a
// registration from the polls of the wait, so count(kPoll) leaves the check out.
const char* const kCheck = "CALL:WCDMa:UE:REGistration?";
const char* const kPoll = ":CALL:WCDMa:UE:REGistration?";
const char* const kCs = ":CALL:WCDMa:UE:ATTach:CS?";
const char* const kPs = ":CALL:WCDMa:UE:ATTach:PS?";
const char* const kReport = "MEASure:WCDMa:ARRay:UEReport:CPICh:RSCP? 1";

// Fixture shared by these tests, on WCDMA band 1. Result lines open with the fields of
// resultPrefix, and openLoopValues holds the same four numbers, so both must be changed together.
// ops is fetched after selectTechnology("WCDMA"); the static_cast is unchecked, so another
// technology selected here would make the use of ops undefined.
struct WcdmaRegistrationTest : GsmSimTest {
  WcdmaRegistrationTest() {
    m.WCDMA_Band = 1;
    m.resultPrefix = "-60.0,21,9612/10562,";
    m.openLoopValues[0] = -60;
    m.openLoopValues[1] = 21;
    m.openLoopValues[2] = 9612;
    m.openLoopValues[3] = 10562;
    m.Sv_network_type = "WCDMA";
    m.selectTechnology("WCDMA");
    ops = static_cast<WCDMATechnology*>(m.getModuleReference());
  }
  WCDMATechnology* ops = nullptr;

  // The UE target powers the sweep sent, in order.
  Lines targets() const {
    Lines out;
    // rfind with position 0 is a prefix test, and the text after the last blank is the level:
    // ":CALL:WCDMa:POWER:ULTArget -35" gives "-35".
    for (const auto& l : sent())
      if (l.rfind(":CALL:WCDMa:POWER:ULTArget ", 0) == 0) out.push_back(l.substr(l.rfind(' ') + 1));
    return out;
  }
  // Separates the parts of one test. It clears records, counters and the stop, but leaves the
  // states and answers given to the set, openLoopValues, WCDMA_Band, Imei, PwrClass and
  // autoCouplingActive as they are. Later parts rely on that or set these again themselves.
  void reset() {
    set.clearCommands();
    host->events.clear();
    results.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    // stopAtProgress is measured against this counter, so it has to start again for a stop
    // position to count from the new part. A stopAtProgress of 0 means no stop.
    host->progressCount = 0;
    host->stopAtProgress = 0;
  }
};

// ---- Registration with a time-out ----

TEST_F(WcdmaRegistrationTest, RegisteredUeReturnsAtOnceFromBothRegistrations) {
  set.setState("CALL:WCDMa:UE:REGistration", "YES");
  m.registerUe(30, results);
  m.registerUe_2("-35", "20", "15", "60", "15", results);
  // One check for each of the two calls and nothing else: no prompt, no target power, no poll and
  // no result line.
  EXPECT_EQ(sent(), (Lines{kCheck, kCheck}));
  EXPECT_TRUE(host->events.empty());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(m.registrationCount, 0);
}

TEST_F(WcdmaRegistrationTest, RegistrationAsksForTheSwitchOnAndPollsUntilYes) {
  // The asterisk in an entry becomes a line break in the prompt, so "Power*on" shows as
  // "Power\non". The file has to be in place before the call that builds the prompt.
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini", {"[InformationBoxes]", "Switch Phone on=Power*on"});
  m.registerUe(30, results);
  // The simulated UE answers YES at the second poll. Each pass takes one second on the fake clock,
  // hence the 2.00 in the result line.
  EXPECT_EQ(sent(), (Lines{kCheck, kPoll, kPoll}));
  EXPECT_EQ(host->events,
            (Lines{"QUERY733|LOCK:STATus?|locked|\nPlease, \n switch the phone (off and) on. \n Please\n close the RF "
                   "Shield \nafterwards.\n|\nPower\non\n",
                   "PROGRESS|0|Register UE", "PROGRESS|1|Register UE", "PROGRESS|-1|", "CLEAN"}));
  EXPECT_EQ(results, Lines{"WCDMA_REGISTR,-60.0,21,9612/10562,2.00,YES"});
  EXPECT_EQ(m.registrationCount, 1);
  EXPECT_EQ(m.Sv_Pfc, 0);
}

// The cases share one failure history: Sv_Pfc counts all three failures, while the code "2-0," is
// entered only once. reset() would wipe both, so the loop clears only the other records by hand.
TEST_F(WcdmaRegistrationTest, RegistrationTimeOutFailsResetsAndTagsOnce) {
  struct Case {
    int timeOut;
    size_t polls;
  };
  for (Case c : {Case{3, 3}, Case{0, 0}, Case{3, 3}}) {
    set.setState("CALL:WCDMa:UE:REGistration", "NO");
    set.clearCommands();
    host->events.clear();
    results.clear();
    // Each time-out leaves stopFlag set, as checked below, so it is cleared before the next
    // registration.
    m.stopFlag = false;
    m.registerUe(c.timeOut, results);
    EXPECT_EQ(count(kPoll), c.polls) << c.timeOut;
    EXPECT_EQ(sent().back(), "*RST;*OPC?");
    // The display gets one event more than there are polls, plus the closing -1. A time-out of 3
    // gives 0, 1, 2, 3 and -1, so 5 events; a time-out of 0 gives 0 and -1 without a poll.
    EXPECT_EQ(host->only("PROGRESS").size(), c.polls + 2) << c.timeOut;
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Registration failed !,,,,,FAIL"});
    EXPECT_TRUE(m.stopFlag);
    ASSERT_EQ(results.size(), 1u);
    // The time is compared with the clock read after the call, not with a constant, so the check
    // holds wherever the clock stands after the earlier cases.
    EXPECT_EQ(results[0], "WCDMA_REGISTR,-60.0,21,9612/10562," + doubleToFixedString(m.getClock(), 2) + ",NO");
  }
  EXPECT_EQ(m.failureCodes, "2-0,");
  EXPECT_EQ(m.Sv_Pfc, 3);
}

TEST_F(WcdmaRegistrationTest, StopEndsTheRegistrationWaitWithoutAFailure) {
  set.setState("CALL:WCDMa:UE:REGistration", "NO");
  // The second event is PROGRESS|1. The pass under way still sends its poll, which makes 2 polls
  // and 2.00 seconds. The result line is written with NO, but no failure is counted.
  host->stopAtProgress = 2;
  m.registerUe(120, results);
  EXPECT_EQ(count(kPoll), 2u);
  EXPECT_TRUE(host->only("RESULT").empty());
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(results, Lines{"WCDMA_REGISTR,-60.0,21,9612/10562,2.00,NO"});

  // During an automatic coupling the wait reports the coupling's progress.
  reset();
  m.autoCouplingActive = 1;
  // The level goes out as a whole number, so 3.7 is reported as 3. The closing -1 still goes to
  // the ordinary progress display.
  m.hostLevels[1] = 3.7f;
  m.registerUe(1, results);
  EXPECT_EQ(host->only("AUTOCPL"), (Lines{"AUTOCPL|0|Register UE|3", "AUTOCPL|1|Register UE|3"}));
  EXPECT_EQ(host->only("PROGRESS"), Lines{"PROGRESS|-1|"});
}

// ---- Registration with the UE target power sweep ----

TEST_F(WcdmaRegistrationTest, SweepLevelsStepsAndWaits) {
  // args are the start level, end level, step, wait at the first level and wait at each further
  // level, all as text. polls is the sum of the waits over the levels, at one poll per second.
  struct Case {
    Lines args;
    Lines levels;
    size_t polls;
    int stopAt = 0;  // the Stop button at this progress event
  };
  Lines upwards;
  // From -35 to 25 in steps of 5 makes 13 levels. With the default waits that is 60 polls at the
  // first and 15 at each of the other 12, so 240.
  for (int level = -35; level <= 25; level += 5) upwards.push_back(std::to_string(level));
  // The direction follows from start and end, not from the sign of the step: 10 to -20 with step
  // 15 goes down through -5, with 2 + 1 + 1 = 4 polls. In the step 0 case a single pass gives only
  // 3 events, so the stop at event 5 is not reached; it would end a sweep that kept repeating its
  // level.
  for (const Case& c : {
           // Not numeric, out of range: start -35, end 25, step 5 upwards, waits 60 and 15.
           Case{{"x", "30", "-5", "1500", "-1"}, upwards, 60 + 12 * 15},
           Case{{"10", "-20", "15", "2", "1"}, {"10", "-5", "-20"}, 4},
           // An empty first wait reads 0: no poll at the start level.
           Case{{"-20", "-5", "15", "", "1"}, {"-20", "-5"}, 1},
           // A step of 0: one pass at the start level.
           Case{{"0", "20", "0", "2", "1"}, {"0"}, 2, 5},
       }) {
    set.setState("CALL:WCDMa:UE:REGistration", "NO");
    reset();
    // The sweep stores its current level here, and the second case ends at -20, where the third
    // one starts. -999 is no level of any case, so the stored value differs from the start level
    // each time.
    m.openLoopValues[1] = -999;
    host->stopAtProgress = c.stopAt;
    m.registerUe_2(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], results);
    EXPECT_EQ(targets(), c.levels) << c.args[0];
    EXPECT_EQ(count(kPoll), c.polls) << c.args[0];
    // One progress event per poll, and one for a level without polls.
    const size_t silentLevels = c.args[3].empty() ? 1 : 0;
    EXPECT_EQ(host->only("PROGRESS").size(), c.polls + silentLevels + 1) << c.args[0];
    EXPECT_EQ(host->only("RESULT").back(), "RESULT|Registration failed !,,,,,FAIL");
    // The whole sweep counts as one failure, however many levels it tried.
    EXPECT_EQ(m.Sv_Pfc, 1);
    // 14 characters are just the tag and its comma; the level and time after it differ from case
    // to case.
    EXPECT_EQ(results.back().substr(0, 14), "WCDMA_REGISTR,");
  }
}

// With neither a step nor a wait nothing moves the sweep or the clock on, so this guards against
// an endless loop. The one pass still gives a progress event, at which the stop can take effect.
TEST_F(WcdmaRegistrationTest, SweepWithStep0AndNoWaitMakesOnePassThatCanBeStopped) {
  set.setState("CALL:WCDMa:UE:REGistration", "NO");
  host->stopAtProgress = 1;
  m.registerUe_2("0", "20", "0", "0", "0", results);
  EXPECT_EQ(count(kPoll), 0u);
  EXPECT_EQ(host->only("PROGRESS"), (Lines{"PROGRESS|0|Register UE", "PROGRESS|-1|"}));
  EXPECT_EQ(host->only("RESULT").back(), "RESULT|Registration failed !,,,,,FAIL");
  // The second field is now 0, not the 21 of the fixture: the sweep puts its own level into the
  // prefix. The time stays at 0.00.
  EXPECT_EQ(results.back(), "WCDMA_REGISTR,-60.0,0,9612/10562,0.00,NO");
}

TEST_F(WcdmaRegistrationTest, SweepEndsWhenTheUeRegistersOrTheRunStops) {
  // The first NO answers the check, the next two use up the wait of 2 at -35, and YES comes at the
  // first poll at -25. That gives 3 polls and 2 levels.
  set.setState("CALL:WCDMa:UE:REGistration", "NO|NO|NO|YES");
  m.autoCouplingActive = 1;  // the sweep reports to the run's display all the same
  m.registerUe_2("-35", "25", "10", "2", "2", results);
  EXPECT_EQ(targets(), (Lines{"-35", "-25"}));
  EXPECT_EQ(count(kPoll), 3u);
  EXPECT_TRUE(host->only("RESULT").empty());
  EXPECT_TRUE(host->only("AUTOCPL").empty());
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(results.back().substr(results.back().rfind(',')), ",YES");

  // A stop during the polls ends the sweep and reports the registration failure.
  set.setState("CALL:WCDMa:UE:REGistration", "NO");
  reset();
  // Event 3 is the first poll at the second level, -25. Unlike the registration with a time-out, a
  // sweep that is stopped counts as a failed registration.
  host->stopAtProgress = 3;
  m.registerUe_2("-35", "25", "10", "2", "2", results);
  EXPECT_EQ(count(kPoll), 3u);
  EXPECT_EQ(targets().size(), 2u);
  EXPECT_EQ(host->only("RESULT").back(), "RESULT|Registration failed !,,,,,FAIL");
  EXPECT_EQ(m.Sv_Pfc, 1);
}

TEST_F(WcdmaRegistrationTest, RegistrationOperations) {
  // YES with the time-out of the second argument (or 120), CLEAR, and anything else.
  set.setState("CALL:WCDMa:UE:REGistration", "NO");
  // The time-out is cut to whole seconds, not rounded: "3.9" allows 3 polls.
  ops->WCDMA_Registration({"YES", "3.9"}, results);
  EXPECT_EQ(count(kPoll), 3u);
  set.setState("CALL:WCDMa:UE:REGistration", "NO");
  reset();
  ops->WCDMA_Registration({"YES"}, results);
  EXPECT_EQ(count(kPoll), 120u);
  reset();
  ops->WCDMA_Registration({"CLEAR"}, results);
  EXPECT_EQ(sent(), Lines{":CALL:WCDMa:UE:REGistration:CLEar"});
  reset();
  ops->WCDMA_Registration({"NO"}, results);
  EXPECT_TRUE(sent().empty());
  std::string text;
  // An empty argument list raises error 10101 before anything reaches the set.
  EXPECT_EQ(drivertest::codeOf([&] { ops->WCDMA_Registration({}, results); }, &text), 10101);
  EXPECT_TRUE(sent().empty());

  // The sweep's defaults fill the missing arguments.
  set.setState("CALL:WCDMa:UE:REGistration", "NO|YES");
  reset();
  m.openLoopValues[1] = -999;
  ops->WCDMA_Registration_2({"-20"}, results);
  EXPECT_EQ(targets(), Lines{"-20"});
  EXPECT_EQ(count(kPoll), 1u);
}

// ---- HSDPA attach and detach ----

TEST_F(WcdmaRegistrationTest, AttachWaitsForCsReadsTheImeiAndWaitsForPs) {
  m.hsdpaAttach(5, results);
  // The attach has no separate check beforehand; the first query already belongs to the wait. The
  // IMEISV is read between the two waits, once CS is attached, and the error count is read last.
  EXPECT_EQ(sent(), (Lines{kCs, kCs, ":CALL:WCDMa:UE:IMEIsv?", kPs, kPs, kErrorCount}));
  EXPECT_EQ(host->only("RESULT"), (Lines{"RESULT|HSDPA CS-Attach ,,,,,PASS", "RESULT|HSDPA PS-Attach ,,,,,PASS"}));
  EXPECT_EQ(host->only("PROGRESS"),
            (Lines{"PROGRESS|0|HSDPA CS-Attach", "PROGRESS|1|HSDPA CS-Attach", "PROGRESS|-1|",
                   "PROGRESS|0|HSDPA PS-Attach", "PROGRESS|1|HSDPA PS-Attach", "PROGRESS|-1|"}));
  EXPECT_EQ(host->only("QUERY733").size(), 1u);
  EXPECT_EQ(results, (Lines{"HSDPA_ATTACH_CS,1", "HSDPA_ATTACH_PS,1"}));
  // IMEISV "3543219876543201": its first 14 digits and the IMEI check digit.
  EXPECT_EQ(m.Imei, "354321987654326");
  // The attach stores the IMEI without reporting it to the host; the UE information does report
  // it.
  EXPECT_TRUE(host->only("PHONEIMEI").empty());
}

TEST_F(WcdmaRegistrationTest, AttachTimeOutsFailWithTheBandTag) {
  // CS time-out 0: one query, then the failure; no PS wait.
  set.setState("CALL:WCDMa:UE:ATTach:CS", "0");
  // Unlike the registration, the attach waits query once more than the time-out says, so 0 still
  // gives one query.
  m.hsdpaAttach(0, results);
  EXPECT_EQ(sent(), (Lines{kCs, "*RST;*OPC?", kErrorCount}));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|HSDPA CS-Attach failed !,,,,,FAIL"});
  EXPECT_EQ(results, Lines{"HSDPA_ATTACH_CS,0"});
  EXPECT_EQ(m.failureCodes, "9-6,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);

  // PS never attached: 31 queries, the browser prompt, 31 more, the failure.
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini", {"[InformationBoxes]", "WCDMA browser=Browse"});
  set.setState("CALL:WCDMa:UE:ATTach:CS", "1");
  set.setState("CALL:WCDMa:UE:ATTach:PS", "0");
  reset();
  m.WCDMA_Band = 3;
  // The time-out of 5 applies to the CS wait only. The PS wait has its own length of two rounds of
  // 31 queries.
  m.hsdpaAttach(5, results);
  EXPECT_EQ(count(kPs), 62u);
  EXPECT_EQ(host->only("QUERY733").back(), "QUERY733|LOCK:STATus?|locked|\nBrowse\n|\nBrowse\n");
  const Lines lines = sent();
  const auto prompt = std::find(lines.begin(), lines.end(), "*RST;*OPC?");
  // All 62 queries stand before the reset, so the reset belongs to the final failure and not to
  // the browser prompt between the rounds.
  EXPECT_EQ(std::count(lines.begin(), prompt, std::string(kPs)), 62);
  EXPECT_EQ(host->only("RESULT").back(), "RESULT|HSDPA PS-Attach failed !,,,,,FAIL");
  EXPECT_EQ(results, (Lines{"HSDPA_ATTACH_CS,1", "HSDPA_ATTACH_PS,0"}));
  EXPECT_EQ(m.failureCodes, "9-8,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  // The browser prompt comes in the pass after the 31st query.
  const auto browser =
      std::find(host->events.begin(), host->events.end(), "QUERY733|LOCK:STATus?|locked|\nBrowse\n|\nBrowse\n");
  // Taking browser - 1 is undefined at the start of the list, so the test has to end here in that
  // case.
  ASSERT_NE(browser, host->events.begin());
  EXPECT_EQ(*(browser - 1), "PROGRESS|31|HSDPA PS-Attach");
}

TEST_F(WcdmaRegistrationTest, StopDuringTheAttachWaits) {
  // During CS: no failure line, the band tag counts as the failure, no PS wait.
  set.setState("CALL:WCDMa:UE:ATTach:CS", "0");
  // The query of the second pass is still sent. A stop sends no *RST, yet the CS wait counts as
  // failed.
  host->stopAtProgress = 2;
  m.hsdpaAttach(100, results);
  EXPECT_EQ(sent(), (Lines{kCs, kCs, kErrorCount}));
  EXPECT_TRUE(host->only("RESULT").empty());
  EXPECT_EQ(m.failureCodes, "9-6,");
  EXPECT_EQ(m.Sv_Pfc, 1);

  // During PS: nothing further.
  set.setState("CALL:WCDMa:UE:ATTach:CS", "1");
  set.setState("CALL:WCDMa:UE:ATTach:PS", "0");
  reset();
  // Events count on from the CS wait, and the closing -1 is not counted. CS attaches in its first
  // pass and takes event 1, so events 2 and 3 are the first two PS passes.
  host->stopAtProgress = 3;
  m.hsdpaAttach(100, results);
  EXPECT_EQ(count(kPs), 2u);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|HSDPA CS-Attach ,,,,,PASS"});
  EXPECT_EQ(m.failureCodes, "");
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(results.back(), "HSDPA_ATTACH_PS,0");
}

TEST_F(WcdmaRegistrationTest, DetachWaitsForCs0AndATimeOutFails) {
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini", {"[InformationBoxes]", "Switch Phone off=Off*now"});
  // The first query finds the UE still attached, the second finds it detached.
  set.setState("CALL:WCDMa:UE:ATTach:CS", "1|0");
  m.hsdpaDetach(10, results);
  EXPECT_EQ(sent(), (Lines{kCs, kCs, kErrorCount}));
  // The shield is released before the operator is told to switch the phone off.
  EXPECT_EQ(host->withoutProgress(),
            (Lines{"SEND733|LOCK:RELease", "PRINTINFO|\nOff\nnow\n", "RESULT|HSDPA detached", "CLEAN"}));

  struct Case {
    Lines args;
    size_t queries;
  };
  // The number of queries is the whole part of the time-out plus one: "30.7" gives 31. Without an
  // argument the time-out is 100, which gives 101.
  for (const Case& c : {Case{{"2"}, 3}, Case{{"30.7"}, 31}, Case{{}, 101}}) {
    set.setState("CALL:WCDMa:UE:ATTach:CS", "1");
    reset();
    ops->WCDMA_HsdpaDetach(c.args, results);
    EXPECT_EQ(count(kCs), c.queries) << c.args.size();
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|HSDPA Detach failed !,,,,,FAIL"});
    EXPECT_EQ(m.Sv_Pfc, 1);
  }

  // A stop ends the wait.
  reset();
  // The CS state is still 1 from the last case, because reset() leaves the set's states alone, so
  // only the stop can end this wait.
  host->stopAtProgress = 2;
  m.hsdpaDetach(100, results);
  EXPECT_EQ(count(kCs), 2u);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|HSDPA detached"});
}

TEST_F(WcdmaRegistrationTest, AttachOperationDefaultTimeOut) {
  set.setState("CALL:WCDMa:UE:ATTach:CS", "0");
  ops->WCDMA_HsdpaAttach({}, results);
  // The default time-out is 140, and the query at second 0 adds one.
  EXPECT_EQ(count(kCs), 141u);
  set.setState("CALL:WCDMa:UE:ATTach:CS", "0");
  reset();
  ops->WCDMA_HsdpaAttach({"2.9"}, results);
  EXPECT_EQ(count(kCs), 3u);
}

// ---- UE information and category ----

TEST_F(WcdmaRegistrationTest, UeInfoReadsTheImeiFromField2AndThePowerClassFromField3) {
  set.setState("CALL:WCDMa:UE:POWClass", "2");
  ops->WCDMA_MsInfo(results);
  EXPECT_EQ(sent(), (Lines{":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?", kErrorCount}));
  EXPECT_EQ(m.Imei, "354321987654326");
  EXPECT_EQ(m.PwrClass, 2);
  EXPECT_EQ(host->only("PHONEIMEI"), Lines{"PHONEIMEI|354321987654326"});
  EXPECT_EQ(results, Lines{"UE_INFO,-60.0,21,9612/10562,0.00,\"001010123456789\",\"3543219876543201\",2"});
  EXPECT_TRUE(host->only("RESULT").empty());

  // A power class of 0 is not taken; a missing IMEISV field fails.
  // (The fields after a missing one move up: the power class stands in field 2 then.)
  set.setState("CALL:WCDMa:UE:POWClass", "0");
  set.setAnswer("CALL:WCDMa:UE:IMEIsv?", "");
  reset();
  m.svGetUeInfo(results);
  // The 2 of the first read is kept, whereas the IMEI is cleared when its field is missing, so no
  // earlier phone's number remains.
  EXPECT_EQ(m.PwrClass, 2);
  EXPECT_EQ(m.Imei, "");
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|IMEI,,,,,FAIL"});
  EXPECT_EQ(m.Sv_Pfc, 1);
}

TEST_F(WcdmaRegistrationTest, UeCategoryReportsWhatTheCategoryAllows) {
  // On an HSDPA network the same operation also asks for the category, after the identity query.
  m.Sv_network_type = "HSDPA";
  m.Imei = "354321987654326";
  // Before any category from 1 to 12 the four lines have no value; a missing answer fails.
  set.setAnswer("CALL:WCDMa:UE:CATegory?", "");
  ops->WCDMA_MsInfo(results);
  EXPECT_EQ(host->only("RESULT"),
            (Lines{"RESULT|UE Category,,,,,FAIL", "RESULT|HS-(P)DSCH code channels,,,,,",
                   "RESULT|Min. TTI Intervall,,,,,", "RESULT|Modulation,,,,,", "RESULT|Peak data rate,,,,MBit/s,"}));
  EXPECT_EQ(m.Sv_Pfc, 1);

  struct Case {
    const char* category;
    const char* codes;
    const char* tti;
    const char* modulation;
    const char* rate;
  };
  // The order matters. The case without an answer has to run before this table, while no values
  // are stored yet, and 13 has to follow 12, whose values it is expected to repeat. reset() does
  // not clear these values.
  for (Case c : {Case{"1", "5", "3", "QPSK/16QAM", "1.2"}, Case{"4", "5", "2", "QPSK/16QAM", "1.8"},
                 Case{"6", "5", "1", "QPSK/16QAM", "3.6"}, Case{"8", "10", "1", "QPSK/16QAM", "7.2"},
                 Case{"9", "15", "1", "QPSK/16QAM", "10.8"}, Case{"10", "15", "1", "QPSK/16QAM", "14.4"},
                 Case{"11", "5", "2", "QPSK", "0.9"}, Case{"12", "5", "1", "QPSK", "1.8"},
                 // Outside the table: the category shows, the rest stays from the last one read.
                 Case{"13", "5", "1", "QPSK", "1.8"}}) {
    set.setAnswer("CALL:WCDMa:UE:CATegory?", c.category);
    reset();
    ops->WCDMA_MsInfo(results);
    EXPECT_EQ(host->only("RESULT"), (Lines{std::string("RESULT|UE Category,,,") + c.category + ",,",
                                           std::string("RESULT|HS-(P)DSCH code channels,,,") + c.codes + ",,",
                                           std::string("RESULT|Min. TTI Intervall,,,") + c.tti + ",,",
                                           std::string("RESULT|Modulation,,,") + c.modulation + ",,",
                                           std::string("RESULT|Peak data rate,,,") + c.rate + ",MBit/s,"}))
        << c.category;
    // The category itself is stored even when it is outside the table, as with 13.
    EXPECT_EQ(m.UeCategory, std::atoi(c.category));
    EXPECT_EQ(results, Lines{std::string("UE_CATEGORY,-60.0,21,9612/10562,0.00,") + c.category});
    EXPECT_EQ(m.Sv_Pfc, 0);
  }
  // Only the commands of the last case are left here, since reset() clears them in each pass. The
  // answers were set under CATegory without a leading colon, so the simulated set matches
  // regardless of case and colon.
  EXPECT_EQ(sent(), (Lines{":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?", ":CALL:WCDMa:UE:Category?", kErrorCount}));
  EXPECT_EQ(m.PwrClass, 3);
  EXPECT_EQ(host->only("PHONEIMEI"), Lines{"PHONEIMEI|354321987654326"});
}

TEST_F(WcdmaRegistrationTest, MsInfoOnAGsmNetworkReadsTheMobileInformation) {
  m.Sv_network_type = "GSM 900/1800";
  ops->WCDMA_MsInfo(results);
  // The network type alone selects the GSM query, although the WCDMA module runs the operation.
  // Only the first command is checked.
  EXPECT_EQ(sent().front(), ":CALL:MSINFO:IMSI?;IMEI?;MSCLass?;NUMBer?");
}

// ---- RSCP ----

struct RscpTest : WcdmaRegistrationTest {
  // The window is each limit minus the size of the cell level: at -60 the extreme limits give 50 -
  // 60 = -10 and 70 - 60 = 10.
  RscpTest() {
    m.Li_RSCP_Ext_L = 50;  // window at cell level -60: -10 .. 10
    m.Li_RSCP_Ext_H = 70;
    m.Li_RSCP_Norm_L = 60;
    m.Li_RSCP_Norm_H = 80;
  }
};

TEST_F(RscpTest, ReportAgainstTheCpichLevelInTheWindowOfTheCellLevel) {
  ops->WCDMA_Rscp(results);
  EXPECT_EQ(sent(), (Lines{kReport, "CONF:WCDMa:NB:LEV:CPIC?", kErrorCount}));
  // The value compares the UE's report with the CPICH level the set returns. A report of 40 at -70
  // gives -5.0, and 20 gives -25.0; both fit report - 115 - level.
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|RSCP,-10.0,10.0,-5.0,dBm,PASS"});
  EXPECT_EQ(results, Lines{"RSCP,-60.0,21,9612/10562,0.00,40,-70"});

  // -69.4 dBm (69) still the extreme limits, -69.6 dBm (70) the normal ones.
  struct Case {
    double level;
    const char* line;
  };
  // The level is rounded before the limits are chosen. 69 gives 50 - 69 = -19 and 70 - 69 = 1; 70
  // switches to the normal limits, 60 - 70 = -10 and 80 - 70 = 10. The value stays at -5.0, since
  // the cell level only moves the window.
  for (Case c :
       {Case{-69.4, "RESULT|RSCP,-19.0,1.0,-5.0,dBm,PASS"}, Case{-69.6, "RESULT|RSCP,-10.0,10.0,-5.0,dBm,PASS"}}) {
    reset();
    m.openLoopValues[0] = c.level;
    m.svGetRscp(results);
    EXPECT_EQ(host->only("RESULT"), Lines{c.line}) << c.level;
  }
}

TEST_F(RscpTest, FailingReportIsAskedOnceMoreAndOnlyTheVerdictCounts) {
  struct Case {
    const char* reports;
    const char* line;
    int fails;
    const char* tags;
  };
  // With "20|40" the first report fails and the second passes, which leaves neither a failure
  // count nor a code. A single "20" is returned both times and counts once. An empty report fails
  // with an empty value field.
  for (Case c : {Case{"20|40", "RESULT|RSCP,-10.0,10.0,-5.0,dBm,PASS", 0, ""},
                 Case{"20", "RESULT|RSCP,-10.0,10.0,-25.0,dBm,FAIL", 1, "1-6,"},
                 Case{"", "RESULT|RSCP,-10.0,10.0,,dBm,FAIL", 1, "1-6,"}}) {
    set.setState("MEASure:WCDMa:ARRay:UEReport:CPICh:RSCP", c.reports);
    reset();
    m.svGetRscp(results);
    EXPECT_EQ(count(kReport), 2u) << c.reports;
    EXPECT_EQ(host->only("RESULT"), Lines{c.line}) << c.reports;
    EXPECT_EQ(m.Sv_Pfc, c.fails) << c.reports;
    EXPECT_EQ(m.failureCodes, c.tags) << c.reports;
  }
  // Forced pass: the value without limits.
  set.setState("MEASure:WCDMa:ARRay:UEReport:CPICh:RSCP", "20");
  reset();
  // reset() does not clear this flag, so this part has to stay last in the test.
  m.RPT_FLG_HLTH_CHCK = true;
  m.svGetRscp(results);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|RSCP,,,-25.0,dBm,PASS"});
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(RscpTest, NoReportIsNotTested) {
  // -9999 stands for no report. The query is made three times, each followed by two reads of the
  // error queue, and the CPICH level is still read afterwards.
  set.setState("MEASure:WCDMa:ARRay:UEReport:CPICh:RSCP", "-9999");
  m.svGetRscp(results);
  const Lines lines = sent();
  Lines expected;
  for (int i = 0; i < 3; ++i) {
    expected.push_back(kReport);
    expected.push_back(":System:Error?");
    expected.push_back(":System:Error?");
  }
  expected.push_back("CONF:WCDMa:NB:LEV:CPIC?");
  // The range below takes expected.size() elements from lines, so a shorter list must end the test
  // first. Commands after that range are not compared.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|RSCP,,,not tested"});
  // A missing report is neither a pass nor a failure: the line says "not tested", and neither the
  // counter nor the codes change.
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(m.failureCodes, "");
}

}  // namespace
