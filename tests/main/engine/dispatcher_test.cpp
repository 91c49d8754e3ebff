// The frame of the step dispatcher: upper-casing, the run check, the letter groups, the routing
// protocol of technology words, the "isn't supported" box and the end of every step.
#include <gtest/gtest.h>

#include "AgpsSteps.h"
#include "RunConfigFields.h"
#include "RunDataNames.h"
#include "engine_fixture.h"
#include "filehelpers.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

// Routed words of the test's own (no table of the engine has them), to watch the frame's routing.
int chosenCount = 0;
std::string lastChosen;
const std::vector<StepEntry>& technologyWords() {
  static const std::vector<StepEntry> table = {
      {"TX_PROBE", 1,
       [](StepCall& c) {
         if (c.route({{"GSM", false}}, &lastChosen)) ++chosenCount;
       }},
      {"IMSI_PROBE", 0,
       [](StepCall& c) {
         if (c.route({{"GPRS", false}, {"GSM", false}, {"EDGE", false}, {"WCDMA", false}}, &lastChosen)) ++chosenCount;
       }},
      {"ACLR_PROBE", 0,
       [](StepCall& c) {
         if (c.route({{"WCDMA", true}, {"TDSCDMA", true}}, &lastChosen)) ++chosenCount;
       }},
      {"TETRA_PROBE", 0,
       [](StepCall& c) {
         c.route({{"TETRA", false}});
       }},
  };
  return table;
}

class Dispatcher : public EngineTest {
 protected:
  Dispatcher() {
    run.stepTables().add(technologyWords());
    attachProduct();
    chosenCount = 0;
    lastChosen.clear();
    setMessagePumpHook([this] {
      ++pumps;
      return false;
    });
  }
  int dispatch(const std::string& word, vs fields = {}) { return run.dispatchScriptCommand(word, &fields); }
  int pumps = 0;
};

TEST_F(Dispatcher, WordsAreMatchedWithoutRegardToCase) {
  for (const char* word : {"limit", "Limit", "LIMIT"}) dispatch(word, {"std.lim"});
  EXPECT_EQ(common.calls, (vs{"COMMON_limit|std.lim", "COMMON_limit|std.lim", "COMMON_limit|std.lim"}));
  EXPECT_EQ(pumps, 3);
}

TEST_F(Dispatcher, OutsideARunOnlyTheRebootNoticeActs) {
  run.state.scriptRunning = 0;
  EXPECT_EQ(dispatch("LIMIT", {"std.lim"}), 0);
  EXPECT_EQ(dispatch("DECISIONEVENT", {"Go on?"}), 0);
  EXPECT_TRUE(common.calls.empty());
  EXPECT_EQ(pumps, 0);
  dispatch("SETREBOOTPROGRESSEVENT", {"3"});
  dispatch("setrebootprogressevent", {"x"});
  // The notice leaves the run button (the Stop of a run) as it is.
  ASSERT_EQ(display.calls.size(), 2u);
  EXPECT_EQ(display.calls[0].substr(0, 34), "info|A serious error has occurred!");
  EXPECT_EQ(display.calls[1], "closeinfo");
  EXPECT_EQ(pumps, 0);
}

TEST_F(Dispatcher, UnrecognisedWordsDoNothingButTheStepStillEnds) {
  for (const char* word : {"", "XYZ", "ACPMX", "LIMITS", "JUMP", "7UP", "VERSION"}) EXPECT_EQ(dispatch(word), 0);
  EXPECT_TRUE(common.calls.empty());
  EXPECT_TRUE(display.calls.empty());
  EXPECT_EQ(pumps, 7);
}

TEST_F(Dispatcher, InertWordsReadNoField) {
  dispatch("USR_RBER_ALL");
  dispatch("cdma_fer", {"1"});
  EXPECT_TRUE(display.rows.empty());
  EXPECT_TRUE(common.calls.empty());
}

TEST_F(Dispatcher, AStepWithTooFewFieldsIsAFailedResultAndTheRunGoesOn) {
  common.Sv_Pfc = 2;
  dispatch("LIMIT");
  dispatch("tx_probe");
  EXPECT_TRUE(common.calls.empty());
  EXPECT_EQ(chosenCount, 0);
  EXPECT_EQ(display.rowItems(), (vs{"LIMIT: missing parameter|FAIL", "TX_PROBE: missing parameter|FAIL"}));
  EXPECT_EQ(run.state.runResults, (vs{"LIMIT: missing parameter,,,,,FAIL", "TX_PROBE: missing parameter,,,,,FAIL"}));
  EXPECT_EQ(common.Sv_Pfc, 4);
  EXPECT_EQ(common.failureCodes, "");
  EXPECT_EQ(run.state.scriptRunning, 1);
}

TEST_F(Dispatcher, TechnologyRoutingForms) {
  product.technologies = {"COMMON", "GSM", "EDGE", "WCDMA", "TDSCDMA"};
  for (const char* technology : {"GSM", "EDGE", "WCDMA", "TDSCDMA"}) product.interfaces[technology] = &common;
  dispatch("TX_PROBE", {"5"});
  EXPECT_EQ(lastChosen, "GSM");
  dispatch("IMSI_PROBE");  // first supported: GPRS is missing, so GSM
  EXPECT_EQ(lastChosen, "GSM");
  EXPECT_EQ(chosenCount, 2);
  EXPECT_EQ(product.selected, "GSM");

  // A "current" word before any type step has set the technology is not supported.
  op.expect({"okcancel", "The command ACLR_PROBE isn't supported by T610!", 1});
  dispatch("ACLR_PROBE");
  EXPECT_EQ(chosenCount, 2);
  run.state.currentTechnology = "TDSCDMA";
  dispatch("ACLR_PROBE");
  EXPECT_EQ(lastChosen, "TDSCDMA");
  EXPECT_EQ(chosenCount, 3);
}

TEST_F(Dispatcher, OkInTheNotSupportedBoxLetsTheRunGoOn) {
  op.expect({"okcancel", "The command TETRA_PROBE isn't supported by T610!", 1});
  dispatch("tetra_probe");
  EXPECT_EQ(run.state.scriptRunning, 1);
  EXPECT_EQ(run.state.userBreakRequested, 0);
  EXPECT_TRUE(display.rows.empty());
  EXPECT_EQ(common.Sv_Pfc, 0);
  EXPECT_EQ(pumps, 1);
}

TEST_F(Dispatcher, CancelInTheNotSupportedBoxEndsTheRunAsFailed) {
  product.name = "T680";
  common.failureCodes = "9-0,";
  op.expect({"okcancel", "The command TETRA_PROBE isn't supported by External Device!", 0});
  dispatch("TETRA_PROBE");
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(run.state.userBreakRequested, 1);
  EXPECT_EQ(display.rowItems(), vs{"TETRA_PROBE not supported|FAIL"});
  EXPECT_EQ(common.Sv_Pfc, 1);
  EXPECT_EQ(common.failureCodes, "9-0,");
  EXPECT_EQ(pumps, 1);  // the result row's own; the run is over, so the step ends without pumping
}

TEST_F(Dispatcher, AUserBreakMarksTheRunStateStopped) {
  run.state.userBreakRequested = 1;
  dispatch("WAIT", {"10"});
  EXPECT_EQ(run.state.scriptRunState, 3);
}

TEST_F(Dispatcher, T790WordsGoToTheT790Dispatcher) {
  vs seen;
  run.t790Dispatcher = [&](const std::string& word, vs* fields, vs* results) {
    seen.push_back(word + "|" + (*fields)[0]);
    results->push_back("T790 line");
  };
  dispatch("t790_anything", {"1"});
  EXPECT_EQ(seen, vs{"T790_ANYTHING|1"});
  EXPECT_EQ(run.state.runResults, vs{"T790 line"});
  EXPECT_TRUE(display.rowItems().empty());
  EXPECT_EQ(pumps, 1);
}

// A routed word without a handler fails its step with a row naming it: a T790 word while no T790
// dispatcher is installed, and a table entry without a handler, which a later entry of the same
// word does not replace.
TEST_F(Dispatcher, ARoutedWordWithoutAHandlerFailsItsStep) {
  static int probes = 0;
  static const std::vector<StepEntry> unhandled = {{"BLANK_PROBE", 0, nullptr}};
  static const std::vector<StepEntry> later = {{"BLANK_PROBE", 0, [](StepCall&) { ++probes; }}};
  run.stepTables().add(unhandled);
  run.stepTables().add(later);
  EXPECT_FALSE(run.hasStepHandler("BLANK_PROBE"));
  dispatch("t790_connect", {"x"});  // no T790 dispatcher installed
  dispatch("BLANK_PROBE");
  EXPECT_EQ(display.rowItems(), (vs{"T790_CONNECT has no handler|FAIL", "BLANK_PROBE has no handler|FAIL"}));
  EXPECT_EQ(probes, 0);
  EXPECT_EQ(common.Sv_Pfc, 2);
  EXPECT_EQ(common.failureCodes, "9-0,");
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// The A-GPS words ask the product for CDMA before anything else: without it, the not-supported box
// and nothing of the step (no proxy, no row).
TEST_F(Dispatcher, AgpsWordsNeedAProductWithCdma) {
  runconfig::agpsTestEnabled(common) = 1;
  for (const char* word : {"AGPS_START", "AGPS_ESTABLISH_SESSION", "AGPS_LIMIT_CHECK", "AGPS_STOP"}) {
    // The start reads the GPS simulator settings first, which this station does not have.
    if (std::string(word) == "AGPS_START") op.expectMessage("Transport of T610 isn't TCPIP!");
    op.expect({"okcancel", std::string("The command ") + word + " isn't supported by T610!", 1});
    dispatch(word, {"1", "2"});
  }
  EXPECT_TRUE(display.rows.empty());
  EXPECT_EQ(common.Sv_Pfc, 0);
  EXPECT_EQ(run.agps().agpsProxyState, 1);
}

}  // namespace
}  // namespace enginetest
