// Result lines and rows, the stop-after-fail rule, the run's clock texts and the prompts' answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ScopeBits.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;
using Row = std::array<std::string, 6>;

class Prompts : public EngineTest {
 protected:
  Prompts() { attachProduct(); }
};

TEST_F(Prompts, ResultLinesBecomeSixColumnRows) {
  const std::pair<std::string, Row> cases[] = {
      {"No Script File,,,,,FAIL", {"No Script File", "", "", "", "", "FAIL"}},
      {"Test finished", {"Test finished", "", "", "", "", ""}},
      {"Power,1,2,1.5,dBm,FAIL\r\n", {"Power", "1", "2", "1.5", "dBm", "FAIL"}},
      {"Phase Error RMS,,,not tested", {"Phase Error RMS", "", "", "not tested", "", ""}},
      {"TX-ALL; Slot 3", {"TX-ALL; Slot 3", "", "", "", "", ""}},
      {"a,b\nc,d,e,f,g,h", {"a", "b", "d", "e,f", "g", "h"}},
      // More than six fields: the value is free text with commas (an instrument's identity); the
      // last two fields are the unit and the verdict, so no text of the value becomes the verdict.
      {"Test Equipment, , ,T610,SN 7,FW: 10.2.1\t\"KESTROVA T790,  SN: 4  FW: 2\", ,",
       {"Test Equipment", " ", " ", "T610,SN 7,FW: 10.2.1\t\"KESTROVA T790,  SN: 4  FW: 2\"", " ", ""}},
      {"Identity,,,a,PASS,FAIL,b,,", {"Identity", "", "", "a,PASS,FAIL,b", "", ""}},
      {"Bluetooth,,,x,y,,FAIL", {"Bluetooth", "", "", "x,y", "", "FAIL"}},
  };
  for (const auto& [line, row] : cases) {
    display.rows.clear();
    run.SendResultLine(line);
    ASSERT_EQ(display.rows.size(), 1u) << line;
    EXPECT_EQ(display.rows[0], row) << line;
  }
  run.state.scriptRunning = 0;
  run.SendResultLine("Late,,,,,PASS");
  EXPECT_EQ(display.rows.size(), 1u);
}

TEST_F(Prompts, ElapsedTimeTextFromTheStopwatch) {
  const std::pair<double, const char*> stopped[] = {{59.9994, "00:00:59.999"},
                                                    {3600.0, "01:00:00.000"},
                                                    {3725.5, "01:02:05.500"},
                                                    {0.0, "00:00:00.000"},
                                                    {360000.25, "100:00:00.250"}};
  common.stopWatchState = 0;
  for (const auto& [seconds, text] : stopped) {
    common.stopWatchStart = 10.0;
    common.stopWatchPausedAt = 10.0 + seconds;
    EXPECT_EQ(run.GetElapsedTimeText(), text) << seconds;
  }
  // Running: the run clock's whole seconds less the start time.
  common.stopWatchState = 1;
  common.stopWatchStart = 2.0;
  common.runStartTicks = static_cast<int>(TestClock::now) - 65999;
  EXPECT_EQ(run.GetElapsedSeconds(), 65.0);
  EXPECT_EQ(run.GetElapsedTimeText(), "00:01:03.000");
  common.stopWatchState = 2;
  EXPECT_EQ(run.GetStopwatchSeconds(), 0.0);
}

TEST_F(Prompts, NumberTexts) {
  EXPECT_EQ(RunController::FormatNoDecimals(2.5), "2");
  EXPECT_EQ(RunController::FormatDecimals(2.456, 2), "2.46");
  EXPECT_EQ(RunController::FormatDecimals(2.456, 0), "2");
  EXPECT_EQ(RunController::FormatDecimals(2.456, 10), "2");
}

TEST_F(Prompts, DecisionAndInputAnswers) {
  op.expect({"decision", "Done", 1});
  EXPECT_EQ(run.AskDecision("Done", 1), 0);
  op.expectDecision("Again?", 2);
  EXPECT_EQ(run.AskDecision("Again?", 0), 2);

  std::string answer = "before";
  op.expectInput("IMEI", "", RunOperator::Input::Button::LastValue);
  EXPECT_TRUE(run.AskInput("IMEI", &answer, "356938035643809"));
  EXPECT_EQ(answer, "356938035643809");
  EXPECT_EQ(op.shown.back().extra, vs{"356938035643809"});
  op.expectInput("IMEI", "typed", RunOperator::Input::Button::Cancel);
  EXPECT_FALSE(run.AskInput("IMEI", &answer, ""));
  EXPECT_EQ(answer, "356938035643809");

  run.state.scriptRunning = 0;
  EXPECT_EQ(run.AskDecision("Nobody", 0), 0);
  EXPECT_TRUE(run.AskInput("Nobody", &answer, ""));
  EXPECT_EQ(answer, "356938035643809");
}

TEST_F(Prompts, AStopAtTheResultFileNamePromptEndsIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  common.Sv_network_type = "GSM 900/1800";
  common.GSM_FileNameFormat = 9;
  common.sv_hardDriveResultsPath = (dir.path() / "Results").string() + "\\";
  // Once stopped, the prompt answers at once without asking: a prompt that did not end would come
  // back for ever, so the alarm ends the child instead.
  auto stopAtThePrompt = [&] {
    alarm(20);
    ScriptedOperator::Expectation prompt{"input", "Please enter a name for the test result file:", 0, "Phone 1"};
    prompt.action = [&] { run.requestUserBreak(); };
    op.expect(prompt);
    run.reportGeneration();
    const int code = common.barcode_imei.empty() && op.queue.empty() ? 0 : 1;
    // The child ends without its destructors: its own fixture folder goes first.
    std::filesystem::remove_all(dir.path());
    std::_Exit(code);
  };
  EXPECT_EXIT(stopAtThePrompt(), ::testing::ExitedWithCode(0), "");
}

struct StopCase {
  int mode;
  std::string item;
  std::string verdict;
  const char* resultText;  // nullptr: unchanged
  bool stops;
};

TEST_F(Prompts, StopAfterFailModesOverItemNames) {
  const StopCase cases[] = {
      {0, "Power", "FAIL", "FAIL (1)", false},
      {0, "Power", "PASS", nullptr, false},
      {0, "Power", "", nullptr, false},
      {0, "Power", "fail", nullptr, false},
      {1, "Power", "FAIL", "StopOnFail", true},
      {1, "Bluetooth", "FAIL", "StopOnFail", true},
      {2, "Bluetooth", "FAIL", "FAIL (1)", false},
      {2, "WiFi Ping", "FAIL", "FAIL (1)", false},
      {2, "bluetooth", "FAIL", "StopOnFail", true},
      {2, "Wifi", "FAIL", "StopOnFail", true},
  };
  // A T610 with CDMA: a stopping mode also dispatches AGPS_STOP, which finds no A-GPS session.
  product.technologies.insert("CDMA");
  for (const StopCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.item + " " + c.verdict);
    run.state.stopOnFailMode = c.mode;
    run.state.failedResultCount = 0;
    common.stopFlag = false;
    common.calls.clear();
    display.result = "unchanged";
    run.AddResult({c.item, "", "", "", "", c.verdict});
    EXPECT_EQ(display.result, c.resultText ? c.resultText : "unchanged");
    EXPECT_EQ(common.stopFlag, c.stops);
    EXPECT_EQ(common.calls, c.stops ? vs{"svReset"} : vs{});
  }
  run.state.stopOnFailMode = 0;
  run.state.failedResultCount = 0;
  run.AddResult({"A", "", "", "", "", "FAIL"});
  run.AddResult({"B", "", "", "", "", "FAIL"});
  EXPECT_EQ(display.result, "FAIL (2)");
  // With the T790 in use a stopping failure sends no reset.
  run.state.stopOnFailMode = 1;
  run.state.t790InUse = true;
  common.calls.clear();
  run.AddResult({"C", "", "", "", "", "FAIL"});
  EXPECT_TRUE(common.calls.empty());
  EXPECT_TRUE(common.stopFlag);
}

TEST(LimitVerdict, Modes) {
  struct Case {
    double value, lower, upper;
    const char* mode;
    const char* verdict;
  } cases[] = {{5.0, 0, 5, "<>", "PASS"},  {5.01, 0, 5, "<>", "FAIL"}, {0, 0, 5, "<>", "PASS"},
               {-3, -2, -10, ">", "FAIL"}, {-2, -2, -10, ">", "PASS"}, {7, 100, 7, "<", "PASS"},
               {7.5, 100, 7, "<", "FAIL"}, {1, 0, 2, "", ""},          {1, 0, 2, "<=", ""}};
  enginetest::FakeCommon common;
  int fails = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(CheckLimit(c.value, c.lower, c.upper, c.mode, &common), c.verdict) << c.value << c.mode;
    if (std::string(c.verdict) == "FAIL") ++fails;
  }
  EXPECT_EQ(common.Sv_Pfc, fails);
}

TEST(ScopeBitsWords, WordsAndText) {
  EXPECT_EQ(BandToScopeBits("LTE BAND 7"), ScopeBits().set(27));
  EXPECT_EQ(BandToScopeBits("GSM850"), ScopeBits().set(0));
  EXPECT_EQ(BandToScopeBits("IUT"), ScopeBits().set(20));
  EXPECT_EQ(BandToScopeBits("ISSUE 5"), ScopeBits().set(85));
  for (const char* unknown : {"lte band 7", "LTE BAND 7 ", "LTE BAND 6", "", "ISSUE 6"})
    EXPECT_TRUE(BandToScopeBits(unknown).none()) << unknown;
  EXPECT_EQ(ScopeBitsToText(ScopeBits().set(81).set(0).set(21)), "GSM850+LTE BAND 1+ISSUE 1");
  EXPECT_EQ(ScopeBitsToText(ScopeBits().set(26).set(14)), "GPRS");
  EXPECT_EQ(ScopeBitsToText(ScopeBits()), "");
}

// A failed result's AGPS_STOP on a product without CDMA: the not-supported box, and when the
// technician cancels it, its one FAIL line ends the run; that line dispatches no second stop.
TEST_F(Prompts, AStopOnFailAgpsStopThatIsNotSupportedIsAskedOnce) {
  run.state.stopOnFailMode = 1;
  op.expect({"okcancel", "The command AGPS_STOP isn't supported by T610!", 0});
  run.AddResult({"Power", "", "", "", "", "FAIL"});
  std::vector<std::string> items;
  for (const auto& row : display.rows) items.push_back(row[0] + "|" + row[5]);
  EXPECT_EQ(items, (vs{"Power|FAIL", "AGPS_STOP not supported|FAIL"}));
  EXPECT_EQ(run.state.scriptRunning, 0);
}

}  // namespace
}  // namespace enginetest
