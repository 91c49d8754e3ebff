// WCDMA calls by the network and by the UE, the test loopbacks, their release and the handover to
// GSM against the simulated test set: the command lines it receives, the operator prompts, the
// failure bookkeeping, and the operations' argument handling. The waits run on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "RunHooks.h"
#include "WcdmaMeasurements.h"
#include "gsm_host.h"
#include "scpi_queries.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::FakeTime;
using drivertest::GsmSimTest;

const char* const kCondition = ":STATus:OPERation:SIGNalling:WCDMA:CONDition?";
const char* const kConditionState = "STATus:OPERation:SIGNalling:WCDMA:CONDition";
const char* const kActive = ":CALL:WCDMA:ACTive?";
const char* const kOriginate = ":CALL:WCDMa:NB:ORIGinate;*OPC?";
const char* const kLoopState = ":CALL:WCDMA:NB:LOOPBACK?";
const char* const kLoopStart = ":CALL:WCDMa:NB:LOOPBACK:STARt;*OPC?";
const char* const kHsLoopState = ":CALL:WCDMA:NB:HSLOOPBACK?";
const char* const kHsLoopStart = ":CALL:WCDMa:NB:HSLOOPBACK:STARt;*OPC?";
const char* const kReset = "*RST;*OPC?";

struct WcdmaCallTest : GsmSimTest {
  WcdmaCallTest() {
    m.Sv_network_type = "WCDMA";
    m.WCDMA_Band = 1;
    m.resultPrefix = "-60.0,21,9612/10562,";
    set.setState(kConditionState, "2");  // a registered UE, no call
    m.selectTechnology("WCDMA");
    ops = static_cast<WCDMATechnology*>(m.getModuleReference());
  }
  WCDMATechnology* ops = nullptr;

  bool received(const std::string& line) const { return count(line) > 0; }
  void clearRun() {
    set.clearCommands();
    host->events.clear();
    host->progressCount = 0;
    results.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    m.callActive = 0;
    // A registered UE with no call or loopback (a failed step's reset clears them too).
    set.setState(kConditionState, "2");
    set.setState("CALL:WCDMa:ACTive", "NO");
    set.setState("CALL:WCDMa:NB:LOOPback", "OFF");
    set.setState("CALL:WCDMa:NB:HSLOOPback", "OFF");
  }
  bool logged(const std::string& text) const {
    const auto messages = log.messages("T610", "INFO");
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
};

// ---- Call by the network ----

TEST_F(WcdmaCallTest, CallByNbOriginatesRingsOnceAndConnects) {
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini",
                          {"[InformationBoxes]", "Phone is ringing=It*rings", "Wait Alerting w C733=Close*the lid"});
  EXPECT_EQ(m.svEstablishCallByNB("120", results), 1);
  EXPECT_EQ(sent(), (Lines{kCondition, kActive, kOriginate, kCondition, kCondition, kErrorCount}));
  EXPECT_EQ(host->withoutProgress(),
            (Lines{"QUERY733|LOCK:STATus?|locked|Close\nthe lid\n|\nPlease \n switch the phone (off and) on. \n  As "
                   "soon as the phone is alerting, \n press the Send key to accept the call.\n",
                   "SEND733|LOCK:RELease", "CLEAN", "PRINTINFO|\nIt\nrings\n", "SEND733|LOCK:RELease", "CLEAN",
                   "QUERY733|LOCK:STATus?|locked|Please, \n close the RF Shield \nto continue testing.\n|", "CLEAN"}));
  EXPECT_EQ(host->only("PROGRESS"),
            (Lines{"PROGRESS|0|Establish call by NB", "PROGRESS|1|Establish call by NB", "PROGRESS|-1|"}));
  EXPECT_EQ(m.callActive, 1);
  EXPECT_EQ(m.registrationCount, 1);
  EXPECT_TRUE(logged("Establish_call_by_NB()"));
  EXPECT_FALSE(m.stopFlag);

  // A second call on the same cell shows the short alerting box; a lost origination is started
  // again (condition without bit 512).
  clearRun();
  set.setAnswer("CALL:WCDMa:NB:ORIGinate", "@set:CALL:WCDMa:ACTive=YES");
  set.setState("CALL:WCDMa:ACTive", "NO");
  set.setState(kConditionState, "2|2|518|522");
  EXPECT_EQ(m.svEstablishCallByNB("120", results), 1);
  EXPECT_EQ(host->events.front().rfind("PRINTINFO|\nAs soon as the phone is alerting", 0), 0u) << host->events.front();
  EXPECT_EQ(sent(),
            (Lines{kCondition, kActive, kOriginate, kCondition, kOriginate, kCondition, kCondition, kErrorCount}));
  EXPECT_EQ(FakeTime::sleeps.size() >= 4u, true);
  EXPECT_EQ(m.registrationCount, 1);
}

TEST_F(WcdmaCallTest, CallByNbFailsOnTimeOutAndWhenAlreadyActiveWithoutTime) {
  struct Case {
    const char* timeOut;
    const char* active;
    size_t polls;
    int result;
  };
  // A phone that never answers (origination under way, not alerting).
  set.setAnswer("CALL:WCDMa:NB:ORIGinate", "@set:STATus:OPERation:SIGNalling:WCDMA:CONDition=514");
  for (Case c : {Case{"3", "NO", 3, 0}, Case{"0", "NO", 1, 0}, Case{"abc", "NO", 1, 0}, Case{"0", "YES", 0, 0},
                 Case{"120", "YES", 0, 1}, Case{"3.9", "NO", 3, 0}}) {
    clearRun();
    set.setState("CALL:WCDMa:ACTive", c.active);
    set.setState(kConditionState, "2");
    EXPECT_EQ(m.svEstablishCallByNB(c.timeOut, results), c.result) << c.timeOut;
    EXPECT_EQ(count(kCondition), c.polls + 1) << c.timeOut;  // the registration check, then the polls
    EXPECT_EQ(count(kOriginate), std::string(c.active) == "YES" ? 0u : 1u) << c.timeOut;
    if (c.result == 1) {
      EXPECT_TRUE(host->only("RESULT").empty());
      EXPECT_EQ(m.callActive, 1);
      continue;
    }
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Call by NB failed!,,,,,FAIL"}) << c.timeOut;
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(m.failureCodes, "2-0,");
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(sent().back(), kReset);
    EXPECT_EQ(m.callActive, 0);
  }
}

TEST_F(WcdmaCallTest, CallByNbEndsOnStopAndWhenStoppedAtItsBox) {
  set.setAnswer("CALL:WCDMa:NB:ORIGinate", "@set:STATus:OPERation:SIGNalling:WCDMA:CONDition=514");
  host->stopAtProgress = 2;
  EXPECT_EQ(m.svEstablishCallByNB("120", results), 0);
  EXPECT_EQ(count(kCondition), 3u);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Call by NB failed!,,,,,FAIL"});
  EXPECT_EQ(m.Sv_Pfc, 1);

  // Stopped before the call starts (the operator's box): nothing more, no line.
  clearRun();
  host->stopAtProgress = 0;
  m.stopFlag = true;
  EXPECT_EQ(m.svEstablishCallByNB("120", results), 0);
  EXPECT_EQ(sent(), Lines{kCondition});
  EXPECT_TRUE(host->only("RESULT").empty());
  EXPECT_EQ(m.Sv_Pfc, 0);
}

// ---- Call by the UE ----

TEST_F(WcdmaCallTest, CallByUeWaitsForTheDialAndChecksTheNumber) {
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini", {"[InformationBoxes]", "Dial number=Dial:"});
  struct Case {
    const char* reported;
    const char* expected;
    const char* shown;
    const char* verdict;
  };
  for (Case c : {Case{"\"12A3B\"", "12*3#", "12*3#", "PASS"}, Case{"\"12A3B\"", "12A3B", "12*3#", "FAIL"},
                 Case{"\"0171\"", "0171", "0171", "PASS"}, Case{"", "0171", "", "FAIL"}}) {
    clearRun();
    m.ueCallStarted = false;
    m.expected_no = c.expected;
    set.setState("CALL:WCDMa:UE:NUMBer", c.reported);
    set.setState(kConditionState, "2|2|2|10");
    EXPECT_EQ(m.svEstablishCallByUe(results), 1) << c.expected;
    EXPECT_EQ(sent(), (Lines{kCondition, kCondition, kCondition, kCondition, ":CALL:WCDMa:UE:NUMBer?", kErrorCount}));
    EXPECT_EQ(host->only("QUERY733").at(0),
              std::string("QUERY733|LOCK:STATus?|locked|Dial the number below \n and press the Send key ! \n \n "
                          "Please\n close the RF Shield \nafterwards. \n") +
                  c.expected + "|Dial:\n" + c.expected);
    EXPECT_EQ(host->only("RESULT"),
              Lines{std::string("RESULT|Dialed No.,") + c.expected + ",," + c.shown + ",," + c.verdict});
    EXPECT_EQ(m.Dialed_no, c.shown);
    const bool failed = std::string(c.verdict) == "FAIL";
    EXPECT_EQ(m.Sv_Pfc, failed ? 1 : 0);
    EXPECT_EQ(m.failureCodes, failed ? "3-0," : "");
    EXPECT_EQ(host->only("PROGRESS"), (Lines{"PROGRESS|0|Establish call by UE", "PROGRESS|1|Establish call by UE",
                                             "PROGRESS|2|Establish call by UE", "PROGRESS|-1|"}));
    EXPECT_TRUE(m.ueCallStarted);
    EXPECT_EQ(m.callActive, 1);
  }
}

TEST_F(WcdmaCallTest, CallByUeGivesUpAfter101PollsOrOnStop) {
  struct Case {
    int stopAt;
    size_t polls;
  };
  for (Case c : {Case{0, 101}, Case{3, 3}}) {
    clearRun();
    host->stopAtProgress = c.stopAt;
    set.setState(kConditionState, "2");
    EXPECT_EQ(m.svEstablishCallByUe(results), 0);
    EXPECT_EQ(count(kCondition), c.polls + 1) << c.stopAt;
    EXPECT_FALSE(received(":CALL:WCDMa:UE:NUMBer?"));
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Call by UE failed!,,,,,FAIL"});
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(m.failureCodes, "2-0,");
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(sent().back(), kReset);
  }
  // The dial seen (bit 1024) without a connection still reports the number.
  clearRun();
  host->stopAtProgress = 0;
  set.setState(kConditionState, "1026");
  EXPECT_EQ(m.svEstablishCallByUe(results), 0);
  EXPECT_TRUE(received(":CALL:WCDMa:UE:NUMBer?"));
}

// ---- Loopbacks ----

TEST_F(WcdmaCallTest, LoopbacksSendTheirModeStartAndPollUntilOn) {
  struct Case {
    const char* name;
    std::function<int(MT610&, Lines&)> call;
    bool authentication;
    Lines sequence;
  };
  const std::vector<Case> cases = {
      {"mode 2",
       [](MT610& m, Lines& r) { return m.svEstablishLoopbackByNB("120", r); },
       false,
       {kCondition, ":CONF:WCDM:NB:LOOP:AUTH?", kLoopState, ":CONF:WCDM:NB:LOOP:MOD TM2", kLoopStart, kErrorCount,
        kLoopState, kLoopState, kErrorCount}},
      {"mode 2, authentication",
       [](MT610& m, Lines& r) { return m.svEstablishLoopbackByNB("120", r); },
       true,
       {kCondition, ":CONF:WCDM:NB:LOOP:AUTH ON", ":CONF:WCDM:NB:LOOP:AUTH?", kLoopState, ":CONF:WCDM:NB:LOOP:MOD TM2",
        kLoopStart, kErrorCount, kLoopState, kLoopState, kErrorCount}},
      {"mode 1",
       [](MT610& m, Lines& r) { return m.svEstablishLoopback1CallByNB("120", r); },
       false,
       {kCondition, kLoopState, ":CONF:WCDM:NB:LOOP:MOD TM1", ":CONF:WCDM:NB:LOOP:MOD?", kLoopStart, kErrorCount,
        kLoopState, kLoopState, kErrorCount}},
      {"HSDPA",
       [](MT610& m, Lines& r) { return m.svEstablishHsLoopbackByNB("BER+BLER", "TX-MEAS", "120", r); },
       true,
       {kCondition, ":CONFigure:WCDMa:NB:HSDPa:LOOPback:MODe TM2", ":CONFigure:WCDMa:NB:HSDPa:PRESet TXMeas",
        ":CONF:WCDM:NB:LOOP:AUTH ON", kHsLoopState, kHsLoopStart, kErrorCount, kHsLoopState, kHsLoopState,
        kErrorCount}},
  };
  for (const Case& c : cases) {
    clearRun();
    set.setState("CALL:WCDMa:NB:LOOPback", "OFF");
    set.setState("CALL:WCDMa:NB:HSLOOPback", "OFF");
    m.runFlags[8] = c.authentication;
    EXPECT_EQ(c.call(m, results), 1) << c.name;
    EXPECT_EQ(sent(), c.sequence) << c.name;
    const std::string caption = std::string(c.name) == "HSDPA" ? "Establish HS-Loopback" : "Establish Loopback";
    EXPECT_EQ(host->only("PROGRESS"), (Lines{"PROGRESS|0|" + caption, "PROGRESS|1|" + caption, "PROGRESS|-1|"}))
        << c.name;
    EXPECT_EQ(m.callActive, 1) << c.name;
    EXPECT_TRUE(host->only("RESULT").empty()) << c.name;
  }

  // Already on: no start, success at once.
  clearRun();
  m.runFlags[8] = false;
  set.setState("CALL:WCDMa:NB:LOOPback", "ON");
  EXPECT_EQ(m.svEstablishLoopbackByNB("120", results), 1);
  EXPECT_EQ(sent(), (Lines{kCondition, ":CONF:WCDM:NB:LOOP:AUTH?", kLoopState, kErrorCount}));
}

TEST_F(WcdmaCallTest, HsdpaLoopbackModeAndPresetWords) {
  struct Case {
    const char* purpose;
    const char* preset;
    const char* mode;
    const char* presetWord;
  };
  for (Case c :
       {Case{"BER+BLER", "TX-MEAS", "TM2", "TXMeas"}, Case{"BER", "", "TM1", "MAXThruput"},
        Case{"ber+bler", "MAX-INPUT-LEVEL", "TM1", "MAXInput"}, Case{"BLER", "MAX-THROUGHPUT", "TM1", "MAXThruput"}}) {
    clearRun();
    set.setState("CALL:WCDMa:NB:HSLOOPback", "ON");
    EXPECT_EQ(m.svEstablishHsLoopbackByNB(c.purpose, c.preset, "120", results), 1);
    EXPECT_EQ(sent(),
              (Lines{kCondition, std::string(":CONFigure:WCDMa:NB:HSDPa:LOOPback:MODe ") + c.mode,
                     std::string(":CONFigure:WCDMa:NB:HSDPa:PRESet ") + c.presetWord, kHsLoopState, kErrorCount}))
        << c.purpose << " " << c.preset;
  }
}

TEST_F(WcdmaCallTest, LoopbackTimesOutUnlessOnBeforeTheLastPoll) {
  struct Case {
    const char* timeOut;
    const char* state;  // the loopback state after the start
    bool startedOn;
    size_t polls;
    const char* line;
  };
  for (Case c :
       {Case{"2", "OFF|ON", false, 2, "Timeout! Loopback failed!,,,,,FAIL"},  // on at the last poll
        Case{"3", "OFF|ON", false, 2, nullptr}, Case{"1", "OFF", false, 1, "Timeout! Loopback failed!,,,,,FAIL"},
        Case{"3", "OFF|OFFLINE|NO|ON", false, 3, "Timeout! Loopback failed!,,,,,FAIL"},  // only "ON" counts
        Case{"0", "ON", true, 0, "Timeout! Loopback failed!,,,,,FAIL"}}) {
    clearRun();
    m.callActive = 1;
    set.setState("CALL:WCDMa:NB:LOOPback", c.startedOn ? "ON" : "OFF");
    set.setAnswer("CALL:WCDMa:NB:LOOPback:STARt", std::string("@set:CALL:WCDMa:NB:LOOPback=") + c.state);
    const int result = m.svEstablishLoopbackByNB(c.timeOut, results);
    EXPECT_EQ(count(kLoopState), c.polls + 1) << c.timeOut << " " << c.state;
    if (c.line == nullptr) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(m.callActive, 1);
      continue;
    }
    EXPECT_EQ(result, 0) << c.timeOut << " " << c.state;
    EXPECT_EQ(host->only("RESULT"), Lines{std::string("RESULT|") + c.line}) << c.timeOut << " " << c.state;
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(m.failureCodes, "2-0,");
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(m.callActive, 0);
    EXPECT_EQ(sent().back(), kReset);
  }

  // The HSDPA loopback reports its own line.
  clearRun();
  set.setAnswer("CALL:WCDMa:NB:HSLOOPback:STARt", "@set:CALL:WCDMa:NB:HSLOOPback=OFF");
  EXPECT_EQ(m.svEstablishHsLoopbackByNB("BER", "", "2", results), 0);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Timeout! HS-Loopback failed!,,,,,FAIL"});
}

TEST_F(WcdmaCallTest, LoopbackEndsOnStopAndOnASystemErrorAfterItsStart) {
  set.setAnswer("CALL:WCDMa:NB:LOOPback:STARt", "@set:CALL:WCDMa:NB:LOOPback=OFF");
  host->stopAtProgress = 2;
  EXPECT_EQ(m.svEstablishLoopback1CallByNB("120", results), 0);
  EXPECT_EQ(count(kLoopState), 3u);
  EXPECT_TRUE(host->only("RESULT").empty());
  EXPECT_EQ(m.callActive, 0);
  EXPECT_EQ(m.Sv_Pfc, 0);

  // The error check right after the start reports the error and ends the set-up before any poll.
  clearRun();
  host->stopAtProgress = 0;
  set.pushError("-200,\"Execution error\"");
  EXPECT_EQ(m.svEstablishLoopbackByNB("120", results), 0);
  EXPECT_EQ(count(kLoopState), 1u);
  EXPECT_TRUE(host->only("PROGRESS").empty());
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|System Error - Test Aborted,,,,,FAIL"});
}

TEST_F(WcdmaCallTest, OpenLoopMeasurementRunsThroughTheLoopback) {
  set.setAnswer(":CALL:WCDMa:POWer:PREAmble?", "-20.5");
  set.setAnswer(":FETCh:WCDMa:RFTX:OPENloop?", "-21.0");
  m.Li_Open_Loop_L = -9;
  m.Li_Open_Loop_H = 9;
  svMeasureOpenLoop(m, results);
  const Lines all = sent();
  const auto start = std::find(all.begin(), all.end(), kLoopStart);
  const auto fetch = std::find(all.begin(), all.end(), ":FETCh:WCDMa:RFTX:OPENloop?");
  ASSERT_NE(start, all.end());
  EXPECT_LT(start, fetch);
  EXPECT_EQ(m.callActive, 1);
  EXPECT_EQ(host->only("RESULT").size(), 1u);
  EXPECT_NE(host->only("RESULT")[0].find(",PASS"), std::string::npos) << host->only("RESULT")[0];
}

// ---- Releases ----

// Sets the stop flag at the nth message pump of a wait (the Stop button during a wait that raises
// no progress events).
struct PumpStop {
  static inline MT610* module = nullptr;
  static inline int remaining = 0;
  static void pump() {
    if (module != nullptr && --remaining == 0) module->stopFlag = true;
  }
  PumpStop(MT610& m, int at) {
    module = &m;
    remaining = at;
    runhooks::setMessagePump(&PumpStop::pump);
  }
  ~PumpStop() {
    runhooks::setMessagePump(nullptr);
    module = nullptr;
  }
};

TEST_F(WcdmaCallTest, CallReleaseWaitsForTheCallToEndAtMostThirtyPolls) {
  set.setState("CALL:WCDMa:ACTive", "YES");
  m.callActive = 1;
  FakeTime::sleeps.clear();
  m.svTerminateCallByNB();
  EXPECT_EQ(sent(), (Lines{kActive, ":CALL:WCDMa:NB:RELease", "*OPC?", kActive, kActive}));
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{1000, 1000, 2000}));
  EXPECT_EQ(m.callActive, 0);
  EXPECT_TRUE(host->only("RESULT").empty());

  // No call: the pause only.
  clearRun();
  FakeTime::sleeps.clear();
  m.svTerminateCallByNB();
  EXPECT_EQ(sent(), Lines{kActive});
  EXPECT_EQ(FakeTime::sleeps, std::vector<int>{2000});

  // A call that never ends: 30 polls, then the FAIL line.
  struct Case {
    int stopAt;
    size_t polls;
    int failures;
  };
  set.setAnswer("CALL:WCDMa:NB:RELease", "@set:CALL:WCDMa:ACTive=YES");
  // The Stop comes in the third poll's pause: each poll pumps through its pause's slices and once
  // after it.
  constexpr int kPumpsPerPoll = 1000 / runhooks::ReplyWait::kSliceMs + 1;
  for (Case c : {Case{0, 30, 1}, Case{2 * kPumpsPerPoll + kPumpsPerPoll / 2, 3, 0}}) {
    clearRun();
    set.setState("CALL:WCDMa:ACTive", "YES");
    PumpStop stop(m, c.stopAt);
    m.svTerminateCallByNB();
    EXPECT_EQ(count(kActive), c.polls + 1) << c.stopAt;
    EXPECT_EQ(m.Sv_Pfc, c.failures) << c.stopAt;
    EXPECT_EQ(host->only("RESULT"), c.failures ? Lines{"RESULT|Terminate call failed,,,,,FAIL"} : Lines{});
    EXPECT_EQ(m.callActive, 0);
  }
}

// A loopback the test set never releases: the wait ends after its polls with a failed line. The
// test set lets go after 40 polls, so a wait without a bound is seen to go past it.
TEST_F(WcdmaCallTest, TerminateLoopbackGivesUpAfterItsPolls) {
  set.setState("CALL:WCDMa:NB:LOOPback", "ON");
  set.setAnswer("CALL:WCDMA:NB:LOOPBACK?", "ON");
  auto polls = std::make_shared<std::atomic<int>>(0);
  set.setObserver([this, polls](const std::string& line) {
    if (line == kLoopState && ++*polls == 40) set.setAnswer("CALL:WCDMA:NB:LOOPBACK?", "OFF");
  });
  m.callActive = 1;
  m.svTerminateLoopbackByNB();
  set.setObserver(nullptr);
  EXPECT_EQ(count(kLoopState), 31u);  // the first look, then 30 polls
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Terminate Loopback failed,,,,,FAIL"});
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.callActive, 0);
}

TEST_F(WcdmaCallTest, LoopbackReleaseFindsItsLoopAndPollsUntilOff) {
  set.setState("CALL:WCDMa:NB:LOOPback", "ON");
  m.callActive = 1;
  m.svTerminateLoopbackByNB();
  EXPECT_EQ(sent(), (Lines{kLoopState, ":CALL:WCDMa:NB:LOOPBACK:RELease;:CALL:WCDMA:NB:LOOPBACK?", kLoopState}));
  EXPECT_EQ(host->events, (Lines{"PROGRESS|1|Terminate Loopback", "PROGRESS|-1|"}));
  EXPECT_EQ(m.callActive, 0);
  EXPECT_TRUE(logged("Terminate_Loopback_by_NB()"));

  // On an HSDPA network an HSDPA loopback that is on is the one released.
  clearRun();
  m.Sv_network_type = "HSDPA";
  set.setState("CALL:WCDMa:NB:HSLOOPback", "ON");
  m.svTerminateLoopbackByNB();
  EXPECT_EQ(sent(), (Lines{kHsLoopState, kHsLoopState, ":CALL:WCDMa:NB:HSLOOPBACK:RELease;:CALL:WCDMA:NB:HSLOOPBACK?",
                           kHsLoopState}));

  // No loopback on: the end of the progress display only.
  clearRun();
  m.callActive = 1;
  m.Sv_network_type = "WCDMA";
  m.svTerminateLoopbackByNB();
  EXPECT_EQ(sent(), Lines{kLoopState});
  EXPECT_EQ(host->events, Lines{"PROGRESS|-1|"});
  EXPECT_EQ(m.callActive, 0);

  // During an automatic coupling the progress goes to its own display and is not ended here.
  clearRun();
  m.autoCouplingActive = 1;
  m.hostLevels[1] = 42.7f;
  set.setState("CALL:WCDMa:NB:LOOPback", "ON");
  m.svTerminateLoopbackByNB();
  EXPECT_EQ(host->events, (Lines{"AUTOCPL|0|Terminating|42", "AUTOCPL|1|Terminating|42"}));
}

TEST_F(WcdmaCallTest, LoopbackReleaseEndsOnStop) {
  set.setState("CALL:WCDMa:NB:LOOPback", "ON");
  set.setAnswer("CALL:WCDMa:NB:LOOPback:RELease", "@set:CALL:WCDMa:NB:LOOPback=ON");
  host->stopAtProgress = 3;
  m.svTerminateLoopbackByNB();
  EXPECT_EQ(count(kLoopState), 4u);
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{500, 500, 500}));
  EXPECT_EQ(m.callActive, 0);
}

// ---- Handover to GSM ----

struct WcdmaHandoverTest : WcdmaCallTest {
  WcdmaHandoverTest() {
    m.firmwareVersionText = "14.0";
    m.allocatedChannels[0][3] = 20;   // base-row BCCH
    m.allocatedChannels[1][3] = 700;  // "_UP" BCCH
    set.setState("STATus:OPERation:SIGNalling:GSM:CONDition", "1");
    m.bandNumber = -1;
  }
  Lines afterConnection() const {
    const Lines all = sent();
    auto at = std::find_if(all.begin(), all.end(),
                           [](const std::string& l) { return l.find("GSM:TYPE") != std::string::npos; });
    return Lines(at, all.end());
  }
};

TEST_F(WcdmaHandoverTest, VoiceCallIsHandedOverToTheGsmCell) {
  m.WCDMA_Band = 2;
  m.svWcdmaHandoverGsm("GSM1800", -60, 5, 698, "VOICE", "7", results);
  EXPECT_EQ(sent().front(), kCondition);
  EXPECT_TRUE(received(kOriginate));
  EXPECT_EQ(afterConnection(),
            (Lines{":CONFIGURE:GSM:TYPE GSM9001800", ":SYSTEM:ERROR?", "CONFigure:GSM:BS:BCH:ARFCn 700",
                   "CONFigure:GSM:BS:TCH:ARFCn 698", "CONFigure:GSM:MSTAtion:PLEVel 5", "CONFigure:GSM:BS:TCH:TSLot 2",
                   "CONFigure:GSM:BS:NCC 0", "CONFigure:GSM:BS:BCC 0", ":CONF:GSM:BS:LEVEL -60", ":SYSTEM:ERROR?",
                   "CALL:WCDMA:IRHO:PERF", ":STATus:OPERation:SIGNalling:GSM:CONDition?"}));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].rfind("WCDMA_Handover_GSM,-60.0,21,9612/10562,", 0), 0u) << results[0];
  EXPECT_EQ(results[0].substr(results[0].find(",GSM")), ",GSM 900/1800,20,698,5,0");
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Handover WCDMA to GSM 900/1800"});
  EXPECT_EQ(m.Sv_network_type, "GSM 900/1800");
  EXPECT_EQ(m.bsLevel(), -60);
  EXPECT_EQ(m.msPowerLevel(), 5);
  EXPECT_EQ(m.tchChannel(), 698);
  EXPECT_EQ(m.resultPrefix, "-60.0,5,698,");
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_TRUE(logged("WCDMA_Handover_GSM done"));
}

TEST_F(WcdmaHandoverTest, ConnectionModeChoosesTheSetUp) {
  struct Case {
    const char* band;
    const char* mode;
    bool mode1;
    const char* marker;  // a line only that set-up sends
    const char* type;
    const char* bcch;
    const char* modeNumber;
  };
  for (Case c : {Case{"GSM850", "VOICE_BY_UE", false, ":CALL:WCDMa:UE:NUMBer?", ":CONFIGURE:GSM:TYPE GSM9001900",
                      "CONFigure:GSM:BS:BCH:ARFCn 20", "1"},
                 Case{"PCS1900", "LOOPBACK", false, ":CONF:WCDM:NB:LOOP:MOD TM2", ":CONFIGURE:GSM:TYPE GSM9001900",
                      "CONFigure:GSM:BS:BCH:ARFCn 700", "2"},
                 Case{"E-GSM900", "ANY", true, ":CONF:WCDM:NB:LOOP:MOD TM1", ":CONFIGURE:GSM:TYPE GSM9001800",
                      "CONFigure:GSM:BS:BCH:ARFCn 20", "2"}}) {
    clearRun();
    set.setState("STATus:OPERation:SIGNalling:GSM:CONDition", "1");
    set.setState(kConditionState, "2|10");
    set.setState("CALL:WCDMa:NB:LOOPback", "OFF");
    m.loopbackMode1 = c.mode1;
    m.expected_no = "1234567890";
    m.Sv_network_type = "WCDMA";
    m.svWcdmaHandoverGsm(c.band, -70, 7, 512, c.mode, "120", results);
    EXPECT_TRUE(received(c.marker)) << c.mode;
    EXPECT_TRUE(received(c.type)) << c.mode;
    EXPECT_TRUE(received(c.bcch)) << c.mode;
    ASSERT_EQ(results.size(), 1u) << c.mode;
    EXPECT_EQ(results[0].substr(results[0].size() - 2), std::string(",") + c.modeNumber);
    EXPECT_EQ(m.Sv_Pfc, 0) << c.mode;
  }
}

TEST_F(WcdmaHandoverTest, FailuresReportTheBlockWithTheirTags) {
  // The call does not come up: its own line, the GSM type, then the block with the "0-" tag.
  m.WCDMA_Band = 3;
  set.setAnswer("CALL:WCDMa:NB:ORIGinate", "@set:STATus:OPERation:SIGNalling:WCDMA:CONDition=514");
  m.svWcdmaHandoverGsm("GSM900", -60, 5, 62, "VOICE", "120", results);
  EXPECT_EQ(host->only("RESULT"),
            (Lines{"RESULT|Call by NB failed!,,,,,FAIL", "RESULT|Handover WCDMA to GSM 900/1800,,,,,FAIL"}));
  EXPECT_EQ(afterConnection().front(), ":CONFIGURE:GSM:TYPE GSM9001800");
  EXPECT_FALSE(received("CALL:WCDMA:IRHO:PERF"));
  EXPECT_EQ(results, Lines{"  Handover WCDMA to GSM 900/1800                             FAIL  **"});
  EXPECT_EQ(results[0].size(), 69u);
  EXPECT_EQ(m.failureCodes, "2-0,0-8,");
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_TRUE(logged("WCDMA_Handover_GSM failed"));

  // The handover is not confirmed by the GSM cell: the "8-" tag.
  clearRun();
  set.setAnswer("CALL:WCDMa:NB:ORIGinate", "@set:STATus:OPERation:SIGNalling:WCDMA:CONDition=522");
  set.setState("CALL:WCDMa:ACTive", "NO");
  set.setAnswer("CALL:WCDMa:IRHO:PERForm", "@set:STATus:OPERation:SIGNalling:GSM:CONDition=1");
  m.Sv_network_type = "WCDMA";
  m.svWcdmaHandoverGsm("GSM1900", -60, 5, 600, "VOICE", "120", results);
  EXPECT_TRUE(received("CALL:WCDMA:IRHO:PERF"));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Handover WCDMA to GSM 850/900/1900,,,,,FAIL"});
  EXPECT_EQ(results, Lines{"  Handover WCDMA to GSM 850/900/1900                         FAIL  **"});
  EXPECT_EQ(m.failureCodes, "8-8,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(sent().back(), kReset);

  // No band named and none known: the error is logged, the line keeps the old system, no FAIL line.
  clearRun();
  m.bandNumber = -1;
  m.Sv_network_type = "WCDMA";
  m.svWcdmaHandoverGsm("DCS", -60, 5, 600, "VOICE", "120", results);
  EXPECT_TRUE(logged("ERR: Wrong parameter for Network selection"));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Handover WCDMA to WCDMA,,,,,FAIL"});
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(m.failureCodes, "0-8,");

  // Without the GSM call-mode option nothing is sent.
  clearRun();
  m.sv_option_gsm = 0;
  m.svWcdmaHandoverGsm("GSM900", -60, 5, 62, "VOICE", "120", results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(host->only("MISSINGOPTION").size(), 1u);
}

TEST_F(WcdmaHandoverTest, OlderFirmwareSetsUpAGsmNetworkAndCall) {
  m.firmwareVersionText = "11.5";
  set.setState("CALL:WCDMa:ACTive", "YES");
  set.setState("STATus:OPERation:SIGNalling:GSM:CONDition", "1");
  m.svWcdmaHandoverGsm("GSM1800", -60, 5, 698, "VOICE", "120", results);
  const Lines all = sent();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(Lines(all.begin(), all.begin() + 3), (Lines{kActive, ":CALL:WCDMa:NB:RELease", "*OPC?"}));
  EXPECT_TRUE(received(":CALL:WCDMa:UE:REGistration:CLEar"));
  EXPECT_TRUE(received(":CONFigure:GSM:BS:BCH:ARFCn 700"));
  EXPECT_TRUE(received(":CALL:GSM:BSOriginate"));
  EXPECT_FALSE(received("CALL:WCDMA:IRHO:PERF"));
  EXPECT_EQ(m.callActive, 1);
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_TRUE(host->only("RESULT|Handover").empty());

  // By the UE: the GSM call by the phone, then the dialled-number check.
  clearRun();
  m.expected_no = "1234567890";
  set.setState("STATus:OPERation:SIGNalling:GSM:CONDition", "4");
  m.svWcdmaHandoverGsm("GSM1800", -60, 5, 698, "VOICE_BY_UE", "120", results);
  EXPECT_TRUE(received(":CALL:MSINFO:NUMBer?"));
  EXPECT_EQ(host->only("RESULT|Dialed"), Lines{"RESULT|Dialed No.,1234567890,,1234567890,,PASS"});
}

// ---- The operations ----

TEST_F(WcdmaCallTest, CallByNbOperationChoosesTheSetUpAndStopsTheRunOnFailure) {
  struct Case {
    Lines args;
    const char* marker;  // a line only that set-up sends
    bool fails;
  };
  set.setAnswer("CALL:WCDMa:NB:ORIGinate", "@set:STATus:OPERation:SIGNalling:WCDMA:CONDition=514");
  for (const Case& c : std::vector<Case>{{{}, kOriginate, true},
                                         {{"SPEECH", "2"}, kOriginate, true},
                                         {{"LOOPBACK"}, ":CONF:WCDM:NB:LOOP:MOD TM2", false},
                                         {{"other"}, ":CONF:WCDM:NB:LOOP:MOD TM2", false},
                                         {{"LOOPBACK_MODE1"}, ":CONF:WCDM:NB:LOOP:MOD TM1", false},
                                         {{"HSDPA-LOOPBACK"}, ":CONFigure:WCDMa:NB:HSDPa:LOOPback:MODe TM1", false},
                                         {{"HSDPA-LOOPBACK", "BER+BLER", "MAX-INPUT-LEVEL", "1"},
                                          ":CONFigure:WCDMa:NB:HSDPa:PRESet MAXInput",
                                          true}}) {
    clearRun();
    set.setState(kConditionState, "2");
    ops->WCDMA_CallByNb(c.args, results);
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_TRUE(received(c.marker)) << label;
    EXPECT_EQ(m.stopFlag, c.fails) << label;
    if (c.args.empty()) {
      EXPECT_EQ(count(kCondition), 121u);  // the registration check and 120 polls
    } else if (c.args.size() == 2) {
      EXPECT_EQ(count(kCondition), 3u);
    }
  }
  // HSDPA loopback defaults: mode "BER" (TM1) and preset "MAX-THROUGHPUT".
  EXPECT_FALSE(received(":CONFigure:WCDMa:NB:HSDPa:PRESet MAXThruput"));
  clearRun();
  ops->WCDMA_CallByNb({"HSDPA-LOOPBACK"}, results);
  EXPECT_TRUE(received(":CONFigure:WCDMa:NB:HSDPa:PRESet MAXThruput"));
}

TEST_F(WcdmaCallTest, CallByUeAndTermByNbOperations) {
  set.setState(kConditionState, "10");
  ops->WCDMA_CallByUe({}, results);
  EXPECT_EQ(m.expected_no, "1234567890");
  ops->WCDMA_CallByUe({"0171", "x"}, results);
  EXPECT_EQ(m.expected_no, "0171");

  struct Case {
    const char* arg;
    const char* first;
  };
  for (Case c : {Case{"LOOPBACK", kLoopState}, Case{"loopback", kActive}, Case{"", kActive}}) {
    clearRun();
    m.callActive = 1;
    ops->WCDMA_TermByNb(c.arg);
    EXPECT_EQ(sent().front(), c.first) << c.arg;
    EXPECT_EQ(m.callActive, 0) << c.arg;
  }
}

TEST_F(WcdmaHandoverTest, HandoverOperationArguments) {
  m.Gsm1800BcchChannel = 700;
  m.Gsm1800HighChannel = 885;
  m.EGsm900BcchChannel = 20;
  // Fewer than four arguments: refused before anything is sent.
  std::string text;
  EXPECT_EQ(drivertest::codeOf(
                [&] {
                  ops->WCDMA_WcdmaHandoverToGsm({"E-GSM9001800", "-60", "5"}, results);
                },
                &text),
            10101);
  EXPECT_EQ(text, "WCDMA_WcdmaHandoverToGsm needs 4 arguments");
  EXPECT_TRUE(sent().empty());

  struct Case {
    Lines args;
    bool ueCallStarted;
    const char* tch;
    const char* dialled;
  };
  for (const Case& c :
       std::vector<Case>{{{"E-GSM9001800", "-60", "5", "HIGH_UP", "VOICE_BY_UE"}, false, "885", "1234567890"},
                         {{"E-GSM9001800", "-60", "5", "BCCH_UP", "VOICE_BY_UE", "0171", "30"}, false, "0", "0171"},
                         {{"E-GSM9001800", "-60", "5", "512.0", "VOICE_BY_UE", "0171"}, true, "512", "kept"}}) {
    clearRun();
    set.setState(kConditionState, "10");
    set.setState("STATus:OPERation:SIGNalling:GSM:CONDition", "1");
    m.ueCallStarted = c.ueCallStarted;
    m.expected_no = "kept";
    m.Sv_network_type = "WCDMA";
    ops->WCDMA_WcdmaHandoverToGsm(c.args, results);
    EXPECT_EQ(m.bandName, "E-GSM9001800");
    EXPECT_EQ(m.expected_no, c.dialled) << c.args[3];
    EXPECT_TRUE(received(std::string("CONFigure:GSM:BS:TCH:ARFCn ") + c.tch)) << c.args[3];
    EXPECT_TRUE(received("CONFigure:GSM:BS:BCH:ARFCn 20")) << c.args[3];  // "900" is found first
  }
}

}  // namespace
