// WCDMA power control measurements against the simulated test set: the open-loop power over the
// serial transport on a pseudo-terminal, the closed-loop array measurement and the inner-loop
// sequences. Answer fields count from 1: the closed-loop steps are fields 2, 4, ..., 20; an
// inner-loop answer holds pairs (level in field 2p-1, step in field 2p).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WcdmaMeasurements.h"
#include "gsm_measure_rig.h"
#include "platform/serial/serial.h"

namespace {

using drivertest::FakeTime;
using drivertest::MeasureSimTest;
using drivertest::Lines;

// Stands between the key and the run time of a data line. The expectations append the run time
// directly, so the final comma must stay.
const std::string kPrefix = "-60.0,21,9612/10562,";

// Shared by both fixtures, since OpenLoopTest has a module of its own and does not derive from
// MeasureSimTest.
void setWcdmaCell(MT610& m) {
  m.WCDMA_Band = 1;
  m.resultPrefix = kPrefix;
  m.openLoopValues[0] = -60;
  m.openLoopValues[1] = 21;
  m.openLoopValues[2] = 9612;
  m.openLoopValues[3] = 10562;
}

// ---- Open loop: the module on the serial transport, the test set on a pseudo-terminal ----

struct OpenLoopTest : ::testing::Test {
  // Members are destroyed in reverse order, so the order here matters: the pseudo-terminal is
  // built on the test set and must go before it, and the module goes before the hub that supplied
  // its transport.
  FakeTime time;
  sim::TestSet set{"T610"};
  sim::PtyDevice pty{set};
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  std::unique_ptr<testsupport::ProgramFolderScope> scope;
  std::unique_ptr<ModHub> hub;
  MT610 m;
  // Not owned: the transport is obtained from the hub. It may be null, which is why it is tested
  // before each use.
  TransportInterface* usb = nullptr;
  std::unique_ptr<drivertest::HookedEventLog> events;
  // The routine takes this vector as input as well as output. It logs the contents as initial
  // commands and then appends its data line.
  Lines results{"AT+CFUN=1"};

  OpenLoopTest() {
    // COM 1 must lead to the pseudo-terminal before the transport connects. The plugin folder is
    // likewise staged and made current before the hub is created.
    platform::serial::setComDevice(1, pty.path());
    fixtures::stageSimulatorFolder(dir, 0, {}, {TCPLINK_PLUGIN, USBLINK_PLUGIN});
    scope = std::make_unique<testsupport::ProgramFolderScope>(dir.path());
    hub = std::make_unique<ModHub>();
    usb = hub->getTransportReference("USB/RS232");
    m.transport = usb;
    if (usb != nullptr) usb->connect_();
    events = std::make_unique<drivertest::HookedEventLog>(m);
    m.runStartTicks = static_cast<int>(FakeTime::now);
    setWcdmaCell(m);
    m.Li_Open_Loop_L = -9;
    m.Li_Open_Loop_H = 9;
    // A registered UE whose test loopback is on.
    set.setAnswer(":STATus:OPERation:SIGNalling:WCDMA:CONDition?", "10");
    set.setAnswer(":CONF:WCDM:NB:LOOP:AUTH?", "OFF");
    set.setAnswer(":CALL:WCDMA:NB:LOOPBACK?", "ON");
    // The first term of the difference under test; the fetched open-loop power is subtracted from
    // it.
    set.setAnswer(":CALL:WCDMa:POWer:PREAmble?", "-20.5");
  }
  ~OpenLoopTest() override {
    // The event log was attached to the module, so it is released first, before the connection is
    // closed.
    events.reset();
    if (usb != nullptr && usb->connected) usb->disconnect();
    platform::serial::setComDevice(1, "");
  }
  Lines resultLines() const {
    Lines out;
    // Drops the seven characters of "RESULT " to leave the bare verdict line.
    for (const auto& e : events->withPrefix("RESULT ")) out.push_back(e.substr(7));
    return out;
  }
  // The commands after the open-loop fetch.
  Lines afterFetch() const {
    const Lines all = set.commands();
    auto at = std::find(all.begin(), all.end(), ":FETCh:WCDMa:RFTX:OPENloop?");
    // Returns a marker instead of an empty list, so a missing fetch shows up as such in the failed
    // comparison.
    return at == all.end() ? Lines{"(no fetch)"} : Lines(at + 1, all.end());
  }
  bool logged(const std::string& text) const {
    const auto messages = log.messages("T610", "INFO");
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
};

TEST_F(OpenLoopTest, DifferenceOfPreambleAndOpenLoopPowerOverTheSerialLine) {
  struct Case {
    const char* answer;
    Lines lines;
    const char* dataValue;
    Lines after;
    const char* tags;
  };
  const Case cases[] = {
      {"-21.0", {"OLPC (Ior = -60dBm),-9.0,9.0,0.5,dB,PASS"}, "0.5", {":SYSTem:ERRor:COUNt?"}, ""},
      {"-31.0", {"OLPC (Ior = -60dBm),-9.0,9.0,10.5,dB,FAIL"}, "10.5", {":SYSTem:ERRor:COUNt?"}, "0-6,"},
      {"", {"OLPC (Ior = -60dBm),-9.0,9.0,,dB,FAIL"}, "", {":SYSTem:ERRor:COUNt?"}, "0-6,"},
      // No result: "not tested", no verdict, no count, the error queue still asked.
      {"-9999", {"OLPC (Ior = -60dBm),,,not tested"}, "-9999", {":System:Error?", ":SYSTem:ERRor:COUNt?"}, ""},
  };
  for (const Case& c : cases) {
    set.clearCommands();
    events->events.clear();
    // Restored for each case because the data line of the previous case was appended to it.
    results = {"AT+CFUN=1"};
    m.failureCodes.clear();
    m.Sv_Pfc = 0;
    set.setAnswer(":FETCh:WCDMa:RFTX:OPENloop?", c.answer);
    svMeasureOpenLoop(m, results);
    const Lines sent = set.commands();
    // Must abort the test on failure, since the next lines index the first two commands.
    ASSERT_GE(sent.size(), 2u) << c.answer;
    EXPECT_EQ(sent[0], ":CALL:WCDMa:POWer:PREAmble?");
    EXPECT_EQ(sent[1], ":MEASure:WCDMa:RFTX:OPENloop");
    EXPECT_EQ(afterFetch(), c.after) << c.answer;
    EXPECT_EQ(resultLines(), c.lines) << c.answer;
    EXPECT_EQ(results.back(), "WCDMA_OPEN_LOOP," + kPrefix + "0.00," + c.dataValue) << c.answer;
    EXPECT_EQ(m.failureCodes, c.tags) << c.answer;
    // Cases without a code expect no counted failure. This covers the pass as well as "not
    // tested".
    EXPECT_EQ(m.Sv_Pfc, c.tags[0] == '\0' ? 0 : 1) << c.answer;
  }
  EXPECT_TRUE(logged(" Start - Init_Cmd,COM:AT+CFUN=1"));
  EXPECT_TRUE(logged("TESTING MEASURE OPEN LOOP  4"));
}

TEST_F(OpenLoopTest, EmptyVectorAndCellLevelBeforeAnyConfiguration) {
  results.clear();
  // The level is printed as it stands and takes no part in the calculation, so the difference is
  // still 0.5.
  m.openLoopValues[0] = -999;
  set.setAnswer(":FETCh:WCDMa:RFTX:OPENloop?", "-21.0");
  svMeasureOpenLoop(m, results);
  EXPECT_TRUE(logged(" Start - Init_Cmd,COM:"));
  EXPECT_EQ(resultLines().back(), "OLPC (Ior = -999dBm),-9.0,9.0,0.5,dB,PASS");
}

TEST_F(OpenLoopTest, OperationLogsBeforeItsTransportCheck) {
  // Needs no restoring: the destructor closes the connection through usb, not through the module's
  // pointer.
  m.transport = nullptr;
  EXPECT_EQ(drivertest::codeOf([&] { m.WCDMA_OpenLoop(results); }), 10103);
  EXPECT_TRUE(logged("TESTING OPENLOOP"));
  EXPECT_TRUE(set.commands().empty());
}

// ---- Closed loop ----

struct PowerControlTest : MeasureSimTest {
  std::vector<std::string> prompts;
  std::string classChoice = "3";
  // Inner-loop answers by sequence letter, served after the letter's selection.
  std::map<char, std::string> sequenceAnswers;

  PowerControlTest() {
    setWcdmaCell(m);
    m.Li_Closed_Loop_DOWN_L = -1.5;
    m.Li_Closed_Loop_DOWN_H = -0.5;
    m.Li_Closed_Loop_UP_L = 0.5;
    m.Li_Closed_Loop_UP_H = 1.5;
    // These limits apply to the sum of ten steps of about 1 dB, while the pairs above apply to a
    // single step or the mean.
    m.Li_Closed_LoopII_UP_L = 8;
    m.Li_Closed_LoopII_UP_H = 12;
    answer(":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN?", "OK");
    answer(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:MODe?", "ILS");
    // Inner-loop limits: A, (B,D,F), H, (C,E), G.
    const double limits[10] = {-1, 1, -1.5, -0.5, -12, 12, -1.5, 1.5, -20, 20};
    // The values are pairs of lower and upper limit. B, D and F share one pair, C and E another.
    std::copy(std::begin(limits), std::end(limits), m.innerLoopValues);
    for (int k = 1; k <= 4; ++k) {
      // Class 3, the default reply, gives the range 23 to 28 seen in the UL Power MAX lines.
      m.UL_pow_MAX_L[k] = 20 + k;
      m.UL_pow_MAX_H[k] = 25 + k;
    }
    m.UL_pow_MIN_L = -100;
    m.UL_pow_MIN_H = -49;
    answer("CALC:WCDMa:RFTX:INNE:LIM:FAIL?", "0");
    answer("FETCh:WCDMa:RFTX:INNErloop?", "");
    // All sequences are fetched with the same command, so the answer has to be exchanged when a
    // sequence is selected. A letter without an entry gets an empty answer.
    onLine = [this](const std::string& line) {
      const std::string select = ":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence:SELEct SEQ";
      // The selection must end in exactly one letter after "SEQ". The closed-loop selections ILS3
      // and ILS4 do not match and leave the answer alone.
      if (line.rfind(select, 0) == 0 && line.size() == select.size() + 1) {
        auto a = sequenceAnswers.find(line.back());
        set.setAnswer("FETCh:WCDMa:RFTX:INNErloop?", a == sequenceAnswers.end() ? "" : a->second);
      }
    };
    m.hook_LISTBOXENTRYEVENT(this, &PowerControlTest::onListBox);
  }
  ~PowerControlTest() override { m.unhook_LISTBOXENTRYEVENT(this, &PowerControlTest::onListBox); }
  void onListBox(std::string prompt, std::string choices, std::string* answer) {
    prompts.push_back(prompt + "|" + choices);
    *answer = classChoice;
  }
  // A closed-loop array answer: level, step for each of the steps.
  static std::string arrayAnswer(const std::vector<std::string>& steps) {
    std::string text;
    // Levels fall by 1 from -10 and stand in the odd fields, steps in the even ones. The cast
    // keeps the subtraction signed.
    for (size_t i = 0; i < steps.size(); ++i)
      text += (i ? "," : "") + std::to_string(-10 - static_cast<int>(i)) + "," + steps[i];
    return text;
  }
};

TEST_F(PowerControlTest, ClosedLoopJudgesLargestSmallestAndMeanStep) {
  // The ten steps add up to -10, so the mean is -1; the largest is -0.8 and the smallest -1.2,
  // both within -1.5 to -0.5.
  const std::vector<std::string> within = {"-1.1", "-0.9", "-1.0", "-1.0", "-1.2",
                                           "-0.8", "-1.0", "-1.0", "-1.0", "-1.0"};
  auto with = [&](size_t at, const std::string& step) {
    std::vector<std::string> s = within;
    s[at] = step;
    return arrayAnswer(s);
  };
  std::string missing = arrayAnswer(within);
  // Two cuts are needed: the first removes the tenth step, the second the level that belonged to
  // it.
  missing = missing.substr(0, missing.rfind(','));  // 19 fields: the tenth step is missing
  missing = missing.substr(0, missing.rfind(','));  // 18 fields
  struct Case {
    std::string answer;
    std::string value;
    std::string verdict;
    std::string max;
  };
  const Case cases[] = {
      {arrayAnswer(within), "-1", "PASS", "-0.8"},
      {with(3, "-0.4"), "-0.4", "FAIL", "-0.4"},  // the largest step above the upper limit
      {with(3, "-1.6"), "-1.6", "FAIL", "-0.8"},  // the smallest below the lower limit
      {"5", "-9999.99", "FAIL", "-9999.99"},      // one field: the start values
      {missing, "", "FAIL", ""},                  // a missing step: nothing to judge
  };
  for (const Case& c : cases) {
    resetRecords();
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    answer(":MEASure:WCDMa:ARRay:RFTX:INNErloop?", c.answer);
    svMeasureClosedLoop(m, "DOWN", 10, results);
    EXPECT_EQ(
        set.commands(),
        (Lines{
            ":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? 1", ":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence:SELEct ILS4",
            ":CONFigure:WCDMa:MEASure:RFTX:INNErloop:ALGorithm ALGO1",
            ":CONFigure:WCDMa:MEASure:RFTX:INNErloop:STEPsize STEP1", ":CONFigure:WCDMa:MEASure:RFTX:INNErloop:MODe?",
            ":MEASure:WCDMa:ARRay:RFTX:INNErloop? 10", ":MEAS:WCDMa:RFTX:STOP", ":SYSTem:ERRor:COUNt?"}));
    EXPECT_EQ(resultLines(), (Lines{"Inner Loop (21),-1.5,-0.5," + c.value + ",dBc," + c.verdict})) << c.answer;
    // The last field is a blank here; the second closed-loop routine writes "II" in its place.
    EXPECT_EQ(results, (Lines{"WCDMA_CLOSED_LOOP," + kPrefix + "0.00," + c.value + ",DOWN, "})) << c.answer;
    EXPECT_EQ(m.Sv_Pfc, c.verdict == "FAIL" ? 1 : 0) << c.answer;
    EXPECT_EQ(m.failureCodes, c.verdict == "FAIL" ? "0-6," : "") << c.answer;
    EXPECT_FALSE(log.messages("T610", "INFO").empty());
    bool maxLogged = false;
    for (const auto& text : log.messages("T610", "INFO")) maxLogged |= text == "Result_max(" + c.max + ")";
    EXPECT_TRUE(maxLogged) << c.answer;
  }

  // UP selects ILS3 and its limits; another direction selects nothing and reports nothing.
  resetRecords();
  answer(":MEASure:WCDMa:ARRay:RFTX:INNErloop?", arrayAnswer(Lines(10, "1")));
  svMeasureClosedLoop(m, "UP", 10, results);
  EXPECT_EQ(sentStartingWith(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence"),
            (Lines{":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence:SELEct ILS3"}));
  EXPECT_EQ(resultLines(), (Lines{"Inner Loop (21),0.5,1.5,1,dBc,PASS"}));
  resetRecords();
  // The direction is compared with its case, so "down" is as unknown as any other word.
  svMeasureClosedLoop(m, "down", 10, results);
  EXPECT_TRUE(sentStartingWith(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence").empty());
  EXPECT_TRUE(resultLines().empty());
  EXPECT_TRUE(results.empty());
}

TEST_F(PowerControlTest, ClosedLoopTwoJudgesTheSumOfTheSteps) {
  struct Case {
    std::string direction;
    std::string answer;
    bool forcePass;
    Lines lines;
    std::string data;
  };
  const Case cases[] = {
      {"UP", arrayAnswer(Lines(10, "1.05")), false, {"Inner LoopII (21),8,12,10.5,dBc,PASS"}, "10.5,UP,II"},
      {"UP", "7.5", false, {"Inner LoopII (21),8,12,7.5,dBc,FAIL"}, "7.5,UP,II"},  // one field: the result
      {"UP", "7.5", true, {"Inner LoopII (21),8,12,7.5,dBc,PASS"}, "7.5,UP,II"},
      {"UP", "none", false, {"Inner LoopII (21),8,12,,dBc,FAIL"}, ",UP,II"},
      {"SIDE", "7.5", false, {}, "7.5,SIDE,II"},  // the data line only
  };
  for (const Case& c : cases) {
    resetRecords();
    m.RPT_FLG_HLTH_CHCK = c.forcePass;
    answer(":MEASure:WCDMa:ARRay:RFTX:INNErloop?", c.answer);
    svMeasureClosedLoopII(m, c.direction, 10, results);
    EXPECT_EQ(resultLines(), c.lines) << c.answer;
    EXPECT_EQ(results, (Lines{"WCDMA_CLOSED_LOOP," + kPrefix + "0.00," + c.data})) << c.answer;
  }
  // Counted over all cases: 7.5 without the forced pass, and the unreadable answer.
  EXPECT_EQ(m.Sv_Pfc, 2);
}

// ---- Inner loop ----

TEST_F(PowerControlTest, SequenceAStartsAtZeroFromTheSecondPair) {
  // The first step, -0.5, is skipped. The maximum starts at 0 and stays there because -0.7 and
  // -1.5 are lower; the minimum becomes -1.5 and breaks the limit of -1.
  sequenceAnswers['A'] = "0,-0.5,-1,-0.7,-2,-1.5";
  svMeasureInnerLoop(m, "A", results);
  EXPECT_EQ(set.commands(), (Lines{":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence:SELEct SEQA",
                                   ":MEASure:WCDMa:RFTX:INNErloop", "FETCh:WCDMa:RFTX:INNErloop?",
                                   ":MEAS:WCDMa:RFTX:STOP", "CALC:WCDMa:RFTX:INNE:LIM:FAIL?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(resultLines(), (Lines{"Inner Loop (Sequence A) Max,0.00,1,0.000,dBc,PASS",
                                  "Inner Loop (Sequence A) Min,-1,0.00,-1.500,dBc,FAIL"}));
  // The fields after the letter are maximum, minimum, upper limit and lower limit.
  EXPECT_EQ(results, (Lines{"WCDMA_INNER_LOOP," + kPrefix + "0.00,A,0,-1.5,1,-1"}));
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "0-6,");
}

TEST_F(PowerControlTest, SequencesDToHStopAtTheFinalLevel) {
  m.PwrClass = 3;
  // Levels -10, -20, -30, -40, -49.7, -49.9: the pairs up to -40 are evaluated; the -3 steps
  // after them would fail the sequence.
  sequenceAnswers['D'] = "-10,-1.0,-20,-0.9,-30,-1.1,-40,-1.0,-49.7,-3,-49.9,-3";
  // The four steps used average -1.0 and pass. The maximum power is taken from the last level,
  // -49.9, and fails against 23 to 28.
  svMeasureInnerLoop(m, "D", results);
  EXPECT_EQ(resultLines(),
            (Lines{"Inner Loop (Sequence D),-1.5,-0.5,-1.000,dBc,PASS", "UL Power MAX,23.0,28.0,-49.9,dBm,FAIL"}));
  EXPECT_EQ(results,
            (Lines{"WCDMA_INNER_LOOP," + kPrefix + "0.00,D,-1,-1.5,-0.5", "UL_POWER_MAX," + kPrefix + "0.00,-49.9"}));
  // The failing UL power fails the run although the sequence passed.
  EXPECT_EQ(m.failureCodes, "0-6,");

  // The first pair already at the final level: nothing evaluated, "not tested" and FAIL.
  resetRecords();
  m.Sv_Pfc = 0;
  // Both levels lie at the final one, so no step is left to average. The power items are still
  // judged: the first level as maximum, the last as minimum.
  sequenceAnswers['E'] = "-49.8,-1,-49.9,-1";
  svMeasureInnerLoop(m, "E", results);
  EXPECT_EQ(resultLines(),
            (Lines{"Inner Loop (Sequence E),-1.5,1.5,not tested,dBc,FAIL", "UL Power MAX,23.0,28.0,-49.8,dBm,FAIL",
                   "UL Power MIN,-100.0,-49.0,-49.9,dBm,PASS"}));
  EXPECT_EQ(results.front(), "WCDMA_INNER_LOOP," + kPrefix + "0.00,E,,-1.5,1.5,-49.8");
  EXPECT_EQ(m.Sv_Pfc, 2);
}

TEST_F(PowerControlTest, AllRunsEightSequencesAsksTheClassOnceAndTagsOnce) {
  // Levels rise from 20 to 26. Using one ramp for all letters makes the lines differ only by how
  // each sequence uses its first and last level.
  const std::string ramp = "20,1,22,1,24,1,26,1";
  for (char letter = 'A'; letter <= 'H'; ++letter) sequenceAnswers[letter] = ramp;
  svMeasureInnerLoop(m, "ALL", results);
  Lines selections;
  for (char letter = 'A'; letter <= 'H'; ++letter)
    selections.push_back(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence:SELEct SEQ" + std::string(1, letter));
  EXPECT_EQ(sentStartingWith(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence"), selections);
  EXPECT_EQ(prompts, (Lines{"Please enter WCDMA Power Class of the tested mobile: |1~2~3~4"}));
  EXPECT_EQ(m.PwrClass, 3);
  // A to C bring no power items, D adds the maximum alone, and E to H add both maximum and
  // minimum.
  EXPECT_EQ(itemsOf(resultLines()),
            (Lines{"Inner Loop (Sequence A) Max", "Inner Loop (Sequence A) Min", "Inner Loop (Sequence B)",
                   "Inner Loop (Sequence C)", "Inner Loop (Sequence D)", "UL Power MAX", "Inner Loop (Sequence E)",
                   "UL Power MAX", "UL Power MIN", "Inner Loop (Sequence F)", "UL Power MAX", "UL Power MIN",
                   "Inner Loop (Sequence G)", "UL Power MAX", "UL Power MIN", "Inner Loop (Sequence H)", "UL Power MAX",
                   "UL Power MIN"}));
  // E: maximum at the first level, minimum at the final; F: the other way round.
  const Lines lines = resultLines();
  // E takes 20.0 as its maximum, below 23, while F takes 26.0, which passes.
  EXPECT_EQ(lines[7], "UL Power MAX,23.0,28.0,20.0,dBm,FAIL");
  EXPECT_EQ(lines[8], "UL Power MIN,-100.0,-49.0,26.0,dBm,FAIL");
  EXPECT_EQ(lines[10], "UL Power MAX,23.0,28.0,26.0,dBm,PASS");
  EXPECT_EQ(m.failureCodes, "0-6,");
  EXPECT_EQ(set.commands().back(), ":SYSTem:ERRor:COUNt?");

  // The class is kept: the next run asks no more.
  resetRecords();
  svMeasureInnerLoop(m, "H", results);
  // The prompt list is not emptied by resetRecords(), so a size of 1 means that no second question
  // was asked.
  EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(PowerControlTest, PowerClassIsAskedOnlyForSequencesThatNeedIt) {
  // These sequences have no power items, so the class stays 0 and the operator is left alone.
  for (const char* sequence : {"A", "B", "C"}) svMeasureInnerLoop(m, sequence, results);
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(m.PwrClass, 0);
  m.dbPowerClass = 2;
  svMeasureInnerLoop(m, "F", results);
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(m.PwrClass, 2);

  // A class outside 1 to 4 has no maximum-power limits: that item fails.
  resetRecords();
  m.PwrClass = 5;
  sequenceAnswers['D'] = "20,1,22,1";
  svMeasureInnerLoop(m, "D", results);
  EXPECT_EQ(resultLines().back(), "UL Power MAX,,,22.0,dBm,FAIL");
  EXPECT_EQ(errorRecords(), 1u);
}

TEST_F(PowerControlTest, ShortAnswersKeepThePreviousValuesAndStopEndsAll) {
  // Fewer than three fields at the start of a call: the start values are judged.
  sequenceAnswers['B'] = "-10,-1";
  svMeasureInnerLoop(m, "B", results);
  EXPECT_EQ(resultLines(), (Lines{"Inner Loop (Sequence B),-1.5,-0.5,-9999.990,dBc,FAIL"}));

  // Within ALL, a short answer repeats the previous sequence's values.
  resetRecords();
  m.PwrClass = 3;
  // The mean of -1.0 and -0.8 is -0.9. C has no values of its own, so it is judged with that
  // figure but against its own limits of -1.5 to 1.5.
  sequenceAnswers['B'] = "-10,-1.0,-20,-0.8";
  sequenceAnswers['C'] = "";
  svMeasureInnerLoop(m, "ALL", results);
  const Lines lines = resultLines();
  EXPECT_EQ(lines[2], "Inner Loop (Sequence B),-1.5,-0.5,-0.900,dBc,PASS");
  EXPECT_EQ(lines[3], "Inner Loop (Sequence C),-1.5,1.5,-0.900,dBc,PASS");

  // A stop between sequences ends the run of all eight; the tag and the error check still follow.
  resetRecords();
  // The old handler is copied into the new one and called first, because it still has to supply
  // the sequence answers.
  onLine = [this, previous = onLine](const std::string& line) {
    previous(line);
    if (line == ":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence:SELEct SEQC") m.stopFlag = true;
  };
  svMeasureInnerLoop(m, "ALL", results);
  // A, B and C were selected; the stop raised at C prevents D.
  EXPECT_EQ(sentStartingWith(":CONFigure:WCDMa:MEASure:RFTX:INNErloop:SEQuence").size(), 3u);
  EXPECT_EQ(set.commands().back(), ":SYSTem:ERRor:COUNt?");
  EXPECT_EQ(m.failureCodes, "0-6,");
}

}  // namespace
