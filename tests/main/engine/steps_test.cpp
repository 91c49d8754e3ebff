// The steps that the common interface carries out, the ones that set a shared member, and the
// program's own query and prompt steps.
#include <gtest/gtest.h>

#include "RunDataNames.h"
#include "RunHooks.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so the product is attached anew and no test
// relies on the steps of another.
class Steps : public EngineTest {
 protected:
  Steps() { attachProduct(); }
  // The fields are taken by value because the engine gets a pointer to them: whatever a step does
  // to them stays in this call's copy, and the pointer must not be kept after the call.
  int dispatch(const std::string& word, vs fields = {}) { return run.dispatchScriptCommand(word, &fields); }
};

struct CommonCase {
  const char* word;
  vs fields;
  // The whole call log in order, each entry as method|arguments. An empty list means that the step
  // must not reach the module at all.
  vs calls;
};

class CommonSteps : public Steps, public ::testing::WithParamInterface<CommonCase> {};

TEST_P(CommonSteps, CallTheModule) {
  dispatch(GetParam().word, GetParam().fields);
  EXPECT_EQ(common.calls, GetParam().calls);
}

// Missing fields differ by step: SCPI_CMD without fields still calls with an empty text,
// STORAGE_PATH without fields calls nothing. In FIXTEXT's stopwatch form the first two fields lose
// their spaces and become upper case ("stop watch" gives STOPWATCH) while the third stays as
// written; {"a", "b"} is plain text, and only "a" is passed on.
INSTANTIATE_TEST_SUITE_P(
    Table, CommonSteps,
    ::testing::Values(
        CommonCase{"AUDIOOPTION", {"A", "B"}, {"COMMON_audioOption|1|A|B"}},
        CommonCase{"CHECK_VERSION", {"10.2", "x"}, {"COMMON_checkVersion|10.2,x"}},
        CommonCase{"CDMA_COUPLING_LOSS", {"AUTO1"}, {"COMMON_couplingLoss|AUTO1"}},
        CommonCase{"LAP", {"1", "START"}, {"COMMON_lap|1,START"}},
        CommonCase{"USER_INPUT", {"Order?", "NR"}, {"COMMON_orderNr|Order?,NR"}},
        CommonCase{"SCPI_CMD", {":SYST:BEEP", "1"}, {"COMMON_ScpiCmd|:SYST:BEEP,1"}},
        CommonCase{"SCPI_CMD", {}, {"COMMON_ScpiCmd|"}}, CommonCase{"SCPI_ASK", {"*IDN?"}, {"COMMON_ScpiAsk|*IDN?"}},
        CommonCase{"REM", {"any", "fields"}, {"COMMON_rem|"}}, CommonCase{"STORAGE_PATH", {}, {}},
        CommonCase{"STORAGE_PATH", {"D:\\Res"}, {"COMMON_StoragePath|D:\\Res"}},
        CommonCase{"FIXTEXT", {"Hello"}, {"COMMON_fixText|Hello"}},
        CommonCase{"FIXTEXT", {"stop watch", "split", "Call set up"}, {"COMMON_fixText|STOPWATCH,SPLIT,Call set up"}},
        CommonCase{"FIXTEXT", {"a", "b"}, {"COMMON_fixText|a"}}, CommonCase{"CHECKOPTION", {}, {"svCheckOption"}},
        CommonCase{"RESETDEVICE", {}, {"svReset"}}, CommonCase{"GET_LOC", {"ignored"}, {"COMMON_getLocal|0"}}));

// The step also sets a flag in the run's state, which the call log compared in the table cannot
// show.
TEST_F(Steps, FixTextWithSplitMarksTheStopwatchSections) {
  dispatch("FIXTEXT", {"SPLIT", "start", "Call"});
  EXPECT_TRUE(run.state.stopwatchInUse);
}

TEST_F(Steps, MemberSteps) {
  dispatch("HEALTH_CHECK", {"ON"});
  EXPECT_TRUE(common.RPT_FLG_HLTH_CHCK);
  // The value is case-sensitive: "on" does not count as "ON" and clears the flag set just before.
  dispatch("HEALTH_CHECK", {"on"});
  EXPECT_FALSE(common.RPT_FLG_HLTH_CHCK);
  dispatch("BAR_CODE_PRINT", {"Label printer"});
  EXPECT_EQ(common.barcodePrinterName, "Label printer");
  dispatch("NEW_PAGE");
  dispatch("NEW_PAGE");
  EXPECT_EQ(run.state.pageCounter, 2);
  EXPECT_EQ(run.state.runResults, (vs{"NEW_PAGE,", "NEW_PAGE,"}));
  // A value other than zero first, so that the zero below can only come from the step.
  run.state.callSetupCount = 4;
  dispatch("PUSH_RESULT");
  EXPECT_EQ(run.state.callSetupCount, 0);
  EXPECT_TRUE(common.calls.empty());

  dispatch("END");
  EXPECT_TRUE(common.stopFlag);
  EXPECT_TRUE(rundatanames::testFinishedMark(common));
  EXPECT_EQ(display.callsOf("completereset").size(), 1u);
}

class QuerySteps : public Steps {
 protected:
  QuerySteps() {
    runhooks::setSleeper(&QuerySteps::sleep);
    // The list is static and outlives each fixture; uncleared, the pauses of one test would count
    // in the next.
    sleeps.clear();
  }
  static void sleep(int ms) { sleeps.push_back(ms); }
  static inline std::vector<int> sleeps;
};

TEST_F(QuerySteps, ScpiQueryRetriesUntilTheExpectedAnswerOrTheTimeOut) {
  common.scpiAnswers = {"0"};
  dispatch("SCPI_QUERY", {":STAT?", "Status", "1", "2"});
  EXPECT_EQ(common.callsOf("COMMON_ScpiAsk").size(), 6u);  // 2 x 2 s + 1 retries after the first
  // A pause comes before each retry and none after the last answer: six asks, five pauses, 2.5 s
  // in all.
  EXPECT_EQ(sleeps, std::vector<int>(5, 500));
  EXPECT_EQ(run.state.runResults, vs{"SCPI_QUERY,Status,(1),0"});
  ASSERT_EQ(display.rows.size(), 1u);
  EXPECT_EQ(display.rows[0], (std::array<std::string, 6>{"Status", "1", "", "0", "", "FAIL"}));
  EXPECT_EQ(common.Sv_Pfc, 1);

  common.calls.clear();
  sleeps.clear();
  // The third answer matches, so the asking ends at three of the six asks that the time-out would
  // allow.
  common.scpiAnswers = {"0", "0", "1"};
  dispatch("SCPI_QUERY", {":STAT?", "Status", "1", "2"});
  EXPECT_EQ(common.callsOf("COMMON_ScpiAsk").size(), 3u);
  EXPECT_EQ(display.rows.back()[5], "PASS");
  // The passed step leaves the 1 from the failed one as it was, neither adding to it nor clearing
  // it.
  EXPECT_EQ(common.Sv_Pfc, 1);
}

TEST_F(QuerySteps, ScpiQueryEdgeCases) {
  common.scpiAnswers = {"anything"};
  dispatch("SCPI_QUERY", {":X?", "Item", "", "5"});  // no expected answer: once, no verdict
  EXPECT_EQ(common.callsOf("COMMON_ScpiAsk").size(), 1u);
  EXPECT_EQ(display.rows.back(), (std::array<std::string, 6>{"Item", "", "", "anything", "", ""}));
  EXPECT_EQ(run.state.runResults.back(), "SCPI_QUERY,Item,anything");

  dispatch("SCPI_QUERY", {":X?", "", "other", ""});  // no item: no line
  EXPECT_EQ(display.rows.size(), 1u);
  dispatch("SCPI_QUERY", {"", "Empty", "", ""});  // no query: nothing asked, empty answer
  // One ask from the first step, one from the second and none from this one: with an empty
  // time-out, the second step's wrong answer is not asked for again.
  EXPECT_EQ(common.callsOf("COMMON_ScpiAsk").size(), 2u);
  EXPECT_EQ(display.rows.back()[3], "");
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(Steps, UserQueryLabelsAndAnswers) {
  op.expect({"decision", "Display ok?", 1});
  dispatch("USER_QUERY", {"Display ok?"});
  op.expect({"decision", "Keys?", 2});
  dispatch("USER_QUERY", {"Keys?", "KEYS", "GOOD", "BAD"});
  op.expect({"decision3", "Colour?", 3});
  dispatch("USER_QUERY_3BTN", {"Colour?", "COL"});
  // Each entry holds the key, empty when the step names none, then the label of the chosen button.
  // With three buttons, answer 3 is the middle one (MID), not the last in the order shown.
  EXPECT_EQ(common.calls, (vs{"COMMON_userQuery||LEFT", "COMMON_userQuery|KEYS|BAD", "COMMON_userQuery|COL|MID"}));
  ASSERT_EQ(op.shown.size(), 3u);
  EXPECT_EQ(op.shown[0].extra, (vs{"question", "LEFT", "RIGHT"}));
  EXPECT_EQ(op.shown[2].extra, (vs{"LEFT", "MID", "RIGHT"}));
}

TEST_F(Steps, ProgressResets) {
  dispatch("RESETPROGRESS");
  dispatch("RESETCURRENTPROGRESS");
  // The full list is compared, so neither step may also trigger the other's reset.
  EXPECT_EQ(display.calls, (vs{"completereset", "stepreset"}));
}

}  // namespace
}  // namespace enginetest
