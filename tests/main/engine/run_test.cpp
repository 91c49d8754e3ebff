// Whole runs through the run start: the checks before the run, the read and run passes with their
// stop and repeat rules, the run end, and every way a run ends early.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "BasicException.h"
#include "RunDataNames.h"
#include "basicinterpreter.h"
#include "engine_fixture.h"
#include "platform/profile/profile.h"
#include "scrambler.h"
#include "tests/support/envscope.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

// Compares just the first 26 characters, which end at "Test finish", so whatever follows does not
// matter. A line shorter than that compares unequal and does not throw.
bool isTimeLine(const std::string& line) { return line.compare(0, 26, "TIME,0,0,0,0.0,Test finish") == 0; }
// Each match adds 1, since a bool converts to 0 or 1. The tests use the count to tell a pass that
// ended once from one that was stamped twice.
int timeLines(const vs& lines) {
  int n = 0;
  for (const auto& l : lines) n += isTimeLine(l);
  return n;
}

// Scripts run through the engine fixture with two records beside them: the module operations, in
// order, and a snapshot of the result lines at each report. A test steers a run from inside a step
// through common.onCall, which sees each call as its name and arguments joined by "|".
class Runs : public EngineTest {
 protected:
  Runs() {
    // Stores a copy at the moment of the report, so a later pass that clears or refills runResults
    // cannot change it. The size of passes is therefore the number of reports given.
    display.onReportRow = [this] { passes.push_back(run.state.runResults); };
  }
  // The operations of the steps (without the run's own calls around them).
  vs steps() const {
    // svReset is not in this list, so a reset after a Stop shows up among the steps and the tests
    // can check its place.
    return operations(
        {"COMMON_CalibrationAsk", "disconnectTransport", "svCheckOption", "InitProgram", "COMMON_getLocal"});
  }
  std::vector<vs> passes;  // the result lines each report saw
};

// Five table lines give three operations: the line with an empty name and USER_COMMENT call
// nothing in the module, yet both count in the progress up to 5/5. The blanks around LIMIT do not
// keep it from being recognised.
TEST_F(Runs, APlainScriptRunsEachStepOnce) {
  runScript({"WAIT,10", ",a comment", "  LIMIT  ,std.lim", "USER_COMMENT", "FIXTEXT,Hello"});
  EXPECT_EQ(steps(), (vs{"COMMON_wait|10", "COMMON_limit|std.lim", "COMMON_fixText|Hello"}));
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "Hello|", "Test finished|"}));
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0], vs{"FIXTEXT,Hello"});  // no time line when the table runs out
  EXPECT_EQ(
      display.callsOf("completetext"),
      (vs{"completetext|", "completetext|1/5 TestSteps", "completetext|2/5 TestSteps", "completetext|3/5 TestSteps",
          "completetext|4/5 TestSteps", "completetext|5/5 TestSteps", "completetext|", "completetext|Finished"}));
  // A finished run must leave nothing tied to the module: the run flag, the current module, the
  // event head and the script-active mark are all back at rest, or the next run would start from
  // stale state.
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(run.currentCommon, nullptr);
  EXPECT_EQ(common.SENDRESULTEVENT_head, nullptr);
  EXPECT_FALSE(rundatanames::scriptActive(common));
  EXPECT_EQ(display.calls.back(), "completetext|Finished");
}

// Both ways of ending are tried. END reaches the module as no operation, while the time stamp is
// itself a step; either way WAIT,2 is not reached and the report holds a single time line.
TEST_F(Runs, EndAndTestFinishedStopARunWithoutRepeat) {
  runScript({"WAIT,1", "END", "WAIT,2"});
  EXPECT_EQ(steps(), vs{"COMMON_wait|1"});
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(timeLines(passes[0]), 1);

  // The second run appends to the same records, so they are emptied to let the checks below see
  // that run alone.
  common.calls.clear();
  passes.clear();
  runScript({"TIME_STAMP,Test finished", "WAIT,2"});
  EXPECT_EQ(steps(), vs{"COMMON_timeStamp|Test finished"});
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(timeLines(passes[0]), 1);
}

TEST_F(Runs, RepeatLastRunsPassAfterPassWithAReportEach) {
  int waits = 0;
  // Clearing the run flag inside the third WAIT,1 breaks off pass three after its first step,
  // which is the way out of a script that would otherwise repeat without end. The expected steps
  // are thus two full passes of two operations plus one.
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_wait|1" && ++waits == 3) run.state.scriptRunning = 0;
  };
  runScript({"WAIT,1", "FIXTEXT,x,y", "Repeat"});
  EXPECT_EQ(steps(), (vs{"COMMON_wait|1", "COMMON_fixText|x", "COMMON_wait|1", "COMMON_fixText|x", "COMMON_wait|1"}));
  ASSERT_EQ(passes.size(), 3u);
  // The second element is compared with itself, so this checks the first line and that there are
  // exactly two; the next line checks what the second one is.
  EXPECT_EQ(passes[0], (vs{"FIXTEXT,x", passes[0][1]}));
  EXPECT_TRUE(isTimeLine(passes[0][1]));
  EXPECT_EQ(timeLines(passes[1]), 1);
  EXPECT_TRUE(passes[2].empty());  // the stopped pass: nothing after its first step
  // Three passes have two wraps between them, and the results are cleared once at each wrap.
  EXPECT_EQ(display.callsOf("clearresults").size(), 2u);
  // The progress starts again at step 1 after each wrap.
  vs texts = display.callsOf("completetext");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "completetext|1/3 TestSteps"), 3);
  EXPECT_TRUE(common.stopFlag);  // a broken-off run is reported with the stop flag set
}

TEST_F(Runs, RepeatInTheMiddleRunsTheWholeTableFromTheFirstWrapOn) {
  int waits = 0;
  // Counts WAIT,1 alone, so the third hit is the first step of the third pass. The steps are then
  // 1, 2, 1, 2, 1: WAIT,2 after the Repeat line runs in both full passes.
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_wait|1" && ++waits == 3) run.state.scriptRunning = 0;
  };
  runScript({"WAIT,1", "Repeat", "WAIT,2"});
  EXPECT_EQ(steps(), (vs{"COMMON_wait|1", "COMMON_wait|2", "COMMON_wait|1", "COMMON_wait|2", "COMMON_wait|1"}));
  EXPECT_EQ(passes.size(), 3u);  // two passes and the run's own report
}

// Here stopFlag ends a pass and scriptRunning ends the run. Nothing in the test takes stopFlag
// back, so WAIT,2 running again in pass three shows that the run clears it between passes.
TEST_F(Runs, AStopInsideARepeatingPassEndsThatPassOnly) {
  int waits = 0;
  common.onCall = [&](const std::string& call) {
    if (call != "COMMON_wait|1") return;
    ++waits;
    if (waits == 2) common.stopFlag = true;  // e.g. a stop after a failed result
    if (waits == 4) run.state.scriptRunning = 0;
  };
  runScript({"WAIT,1", "WAIT,2", "Repeat"});
  // By pass: 1 and 2; 1, stopped by the flag; 1 and 2 again; 1, where the run flag is cleared.
  // That makes six steps and four reports.
  EXPECT_EQ(steps(),
            (vs{"COMMON_wait|1", "COMMON_wait|2", "COMMON_wait|1", "COMMON_wait|1", "COMMON_wait|2", "COMMON_wait|1"}));
  ASSERT_EQ(passes.size(), 4u);
  EXPECT_EQ(timeLines(passes[0]), 1);
  EXPECT_EQ(timeLines(passes[1]), 2);  // the stopped pass: at once, and after its last step
  EXPECT_EQ(timeLines(passes[2]), 1);
}

// The same flag as in the test above, but raised in the first pass, before the Repeat line has
// been reached. The run is not yet a repeating one, so it ends with one report.
TEST_F(Runs, BeforeTheRepeatStepAStopEndsTheRun) {
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_wait|1") common.stopFlag = true;
  };
  runScript({"WAIT,1", "WAIT,2", "Repeat"});
  EXPECT_EQ(steps(), vs{"COMMON_wait|1"});
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(timeLines(passes[0]), 1);
}

// With Repeat as the first line the run is already repeating when the stamp comes, so WAIT,2 still
// follows it. The second stamp clears the run flag, and the steps end there.
TEST_F(Runs, TestFinishedDoesNotEndARepeatingRun) {
  int stamps = 0;
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_timeStamp|Test finished" && ++stamps == 2) run.state.scriptRunning = 0;
  };
  runScript({"Repeat", "TIME_STAMP,Test finished", "WAIT,2"});
  EXPECT_EQ(steps(), (vs{"COMMON_timeStamp|Test finished", "COMMON_wait|2", "COMMON_timeStamp|Test finished"}));
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(timeLines(passes[0]), 1);
}

TEST_F(Runs, AMissingScriptGivesOneFailedRow) {
  selectScript((dir.path() / "Data/Scripts/NONE.RBT").string());
  connect();
  op.expect({"decision", "Script file does not exist ...\npress 'CONTINUE'", 1});
  // An earlier failure code is put in place to show that the run appends its "9-0," and does not
  // overwrite the list.
  common.failureCodes = "4-0,";
  run.OnRunTestScript();
  EXPECT_EQ(display.rowItems(), (vs{"No Script File|FAIL", "Script: SCRIPT.RBT|", "Test finished|"}));
  EXPECT_EQ(common.Sv_Pfc, 1);
  EXPECT_EQ(common.failureCodes, "4-0,9-0,");
  EXPECT_EQ(passes.size(), 1u);
  // A second run keeps one "9-0".
  op.expect({"decision", "Script file does not exist", 1});
  run.OnRunTestScript();
  EXPECT_EQ(common.failureCodes, "4-0,9-0,");
}

// The order matters: options and initialisation come before the first step, and COMMON_getLocal
// comes before disconnectTransport, while there is still a connection to use.
TEST_F(Runs, WithATransportTheRunChecksOptionsInitialisesAndEndsWithGetLoc) {
  writeDeviceSettings(dir, "T610", "TCP");
  runScript({"WAIT,1", "FIXTEXT,a,b"});
  EXPECT_EQ(operations({"COMMON_CalibrationAsk"}),
            (vs{"svCheckOption", "InitProgram", "COMMON_wait|1", "COMMON_fixText|a", "COMMON_getLocal|1",
                "disconnectTransport"}));
  EXPECT_EQ(product.transportSelections, vs{"TCP"});
  EXPECT_EQ(display.rowItems().back(), "Test finished|");
}

TEST_F(Runs, ClearedRunFlagMakesBothPassesDoNothing) {
  // The module is set by hand so that the cleared run flag is the one thing holding the passes
  // back. The read pass names a file that does not exist, and the empty display record shows that
  // it returned before reporting that.
  run.currentCommon = &common;
  run.runScriptFile("READSCRIPT,x,missing.rbt", RunController::kReadScript);
  run.runScriptFile("RUNSCRIPT", RunController::kRunScript);
  EXPECT_TRUE(display.calls.empty());
  EXPECT_FALSE(rundatanames::scriptActive(common));
}

TEST_F(Runs, AModuleExceptionEndsTheRunWithItsBox) {
  testsupport::LogCapture log;
  common.onCall = [&](const std::string& call) {
    if (call != "COMMON_wait|1") return;
    // Thrown as a pointer, so only a handler for a pointer type catches it. The code and the text
    // part ways here: the box shows the engine's text for 10101, the log gets "WAIT failed".
    auto* e = new ProductModuleException;
    e->code = 10101;
    e->text = "WAIT failed";
    throw e;
  };
  op.expectMessage(GetEngineErrorText(10101));
  runScript({"WAIT,1", "WAIT,2"});
  EXPECT_EQ(steps(), vs{"COMMON_wait|1"});
  EXPECT_EQ(op.icons.back(), RunOperator::Icon::Error);
  EXPECT_EQ(log.messages("Menue", "ERROR"), vs{"WAIT failed"});
  // A run ended by an exception gives no report, unlike one ended by a user break, but it must
  // clean up in the same way.
  EXPECT_TRUE(passes.empty());
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(run.currentCommon, nullptr);
  EXPECT_EQ(common.SENDRESULTEVENT_head, nullptr);
  EXPECT_EQ(display.callsOf("runstate"), vs{"runstate|Run Test Script|0"});
}

TEST_F(Runs, AUserBreakMidRunEndsCleanlyWithItsReport) {
  writeDeviceSettings(dir, "T610", "TCP");
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_wait|1") run.requestUserBreak();
  };
  runScript({"WAIT,1", "WAIT,2"});
  // After a break the module is reset and COMMON_getLocal is not called, as the last check of this
  // test confirms; WAIT,2 never starts.
  EXPECT_EQ(steps(), (vs{"COMMON_wait|1", "svReset"}));
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", ">> USER BREAK <<|FAIL"}));
  EXPECT_EQ(display.result, "USER BREAK");
  EXPECT_EQ(common.failureCodes, "4-0,");
  EXPECT_EQ(common.userbreak, 1);
  ASSERT_EQ(passes.size(), 1u);
  ASSERT_EQ(passes[0].size(), 2u);
  EXPECT_EQ(passes[0][0], "USER_BREAK");
  EXPECT_TRUE(isTimeLine(passes[0][1]));
  EXPECT_TRUE(common.stopFlag);
  // The request must be used up by the run it stopped, or the next run would begin with a Stop
  // already pending.
  EXPECT_EQ(run.state.userBreakRequested, 0);
  EXPECT_EQ(common.SENDRESULTEVENT_head, nullptr);
  EXPECT_TRUE(common.callsOf("COMMON_getLocal").empty());
}

// A step whose wait the Stop ended gives up with its device's error: it ends as a stopped step,
// without a box, and the run has the records a Stop between two steps gives it.
TEST_F(Runs, AStepThatFailsAfterAUserBreakEndsAsAStoppedStep) {
  common.onCall = [&](const std::string& call) {
    if (call != "COMMON_wait|1") return;
    // The request has to come before the throw: it is what makes the exception that of a stopped
    // step. Without it the run ends as in the next test, with a box and no report.
    run.requestUserBreak();
    auto* e = new TransportException;
    e->code = 10060;
    throw e;
  };
  runScript({"WAIT,1", "WAIT,2"});
  EXPECT_TRUE(op.shown.empty());
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(run.state.userBreakRequested, 0);
  EXPECT_EQ(run.currentCommon, nullptr);
  // The run panel's button ends the Stop's reset while it lasts.
  EXPECT_EQ(display.callsOf("runstate"),
            (vs{"runstate|Stop Test Set Reset|1", "runstate|Run Test Script|0", "runstate|Run Test Script|0"}));
  EXPECT_EQ(steps(), (vs{"COMMON_wait|1", "svReset"}));
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", ">> USER BREAK <<|FAIL"}));
  EXPECT_EQ(common.failureCodes, "4-0,");
  ASSERT_EQ(passes.size(), 1u);
  ASSERT_EQ(passes[0].size(), 2u);
  EXPECT_EQ(passes[0][0], "USER_BREAK");
  EXPECT_TRUE(isTimeLine(passes[0][1]));
}

// A step that fails without a Stop still ends the run as its failure does: the Stop's handling
// takes only the exceptions of stopped steps.
TEST_F(Runs, AStepThatFailsWithoutAStopIsNoStoppedStep) {
  common.onCall = [&](const std::string& call) {
    if (call != "COMMON_wait|1") return;
    auto* e = new ProductModuleException;
    e->code = 10101;
    throw e;
  };
  op.expect({"message", "Unknown error"});
  runScript({"WAIT,1", "WAIT,2"});
  op.verify();
  EXPECT_TRUE(passes.empty());
  // The empty check comes first because back() on an empty vector is undefined.
  EXPECT_TRUE(display.rowItems().empty() || display.rowItems().back() != ">> USER BREAK <<|FAIL");
}

TEST_F(Runs, StopAtTheFailLockPromptEndsTheRun) {
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Lock Run Test Script Button&=Percent DUT failures",
                    "Percent DUT failures to Lock Run Test Script=50", "Password$=" + ScrambleLockPassword("pw")});
  // Four runs, all failed, at 100 percent: above the 50 set in the configuration, so the run start
  // must ask for the password.
  dir.write("Data/Init/faillock.ini", "4,4,3,100.00,0,");
  ScriptedOperator::Expectation prompt{"password", "Percent failures exceeded"};
  prompt.action = [&] { run.requestUserBreak(); };
  op.expect(prompt);
  runScript({"WAIT,1"});
  EXPECT_TRUE(common.callsOf("COMMON_wait").empty());
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(common.SENDRESULTEVENT_head, nullptr);
  // The locked station refused the run: no records, and the lock does not count it.
  EXPECT_TRUE(passes.empty());
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Init/faillock.ini"), "4,4,3,100.00,0,");
}

// T999 has no module, so the run is refused with a box before any module call, and the run button
// is given back.
TEST_F(Runs, NoProductNoRun) {
  writeDeviceSettings(dir, "T999", "TCP");
  connect();
  op.expectMessage("Please Select a Product");
  run.OnRunTestScript();
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_TRUE(common.calls.empty());
  EXPECT_EQ(display.callsOf("runstate"), vs{"runstate|Run Test Script|0"});
}

TEST_F(Runs, AnEmptyResultFolderRefusesTheRun) {
  // A folder made up of nothing but separators and blanks counts as empty too.
  for (const char* folder : {"", "\\", " / "}) {
    writeConfig(dir, {std::string("Result Folder Path$=") + folder});
    op.expectMessage("Result Folder Path");
    runScript({"WAIT,1"});
    EXPECT_TRUE(common.callsOf("COMMON_wait").empty()) << folder;
    EXPECT_EQ(run.state.scriptRunning, 0);
    EXPECT_EQ(recordsPerSlot(common), std::vector<int>(33, 0)) << folder;
  }
  // D: stands for a folder of this test's own, where the run makes the result folder.
  const testsupport::EnvScope driveD("TALVIR_DRIVE_D", (dir.path() / "D").string());
  writeConfig(dir, {"Result Folder Path$=D:\\Results"});
  runScript({"WAIT,1"});
  // A missing trailing backslash is added, so file names can be appended directly. Below, the
  // leading ".\" is replaced by the program's folder and a slash, and the rest stays as written.
  EXPECT_EQ(common.sv_hardDriveResultsPath, "D:\\Results\\");
  writeConfig(dir, {"Result Folder Path$=.\\Res\\"});
  runScript({"WAIT,1"});
  EXPECT_EQ(common.sv_hardDriveResultsPath, dir.path().string() + "/Res\\");
}

// The flag is raised by InitProgram, after the transport is up but before the first step. The run
// must still disconnect once, and it leaves neither a box nor records.
TEST_F(Runs, AStopDuringThePreparationEndsTheRunWithoutItsSteps) {
  writeDeviceSettings(dir, "T610", "TCP");
  common.onCall = [&](const std::string& call) {
    if (call == "InitProgram") common.stopFlag = true;
  };
  runScript({"WAIT,1"});
  EXPECT_TRUE(common.callsOf("COMMON_wait").empty());
  EXPECT_TRUE(op.shown.empty());
  EXPECT_EQ(common.callsOf("disconnectTransport").size(), 1u);
  EXPECT_EQ(recordsPerSlot(common), std::vector<int>(33, 0));
  EXPECT_EQ(run.state.scriptRunning, 0);
}

TEST_F(Runs, CouplerCheck) {
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupler&=C714 + C731 RF Shield (XY Shuttle),x,y"});
  // The check works on a short form of the configured name: "C714 + C731 RF Shield (XY Shuttle)"
  // becomes C714SBC731XY, without the values after the comma.
  op.expectMessage("The coupler (C714SBC731XY) isn't supported by T610.\n\nPlease, change it in the Config Tab.");
  runScript({"WAIT,1"});
  // The refusal comes with the transport already selected, so the test set is reset and released
  // although no step ran.
  EXPECT_EQ(operations({"COMMON_CalibrationAsk"}), (vs{"svReset", "disconnectTransport"}));
  EXPECT_EQ(recordsPerSlot(common), std::vector<int>(33, 0));

  FakeCommon tetraCommon;
  FakeProduct tetra{"T670", tetraCommon};
  modules.products["T670"] = &tetra;
  writeDeviceSettings(dir, "T670", "TCP");
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupler&=C716 Antenna Coupler (XY Shuttle)"});
  connect();
  op.expectMessage("The coupler (C716XY) isn't supported by T670.");
  runScript({"WAIT,1"});
  EXPECT_TRUE(tetraCommon.callsOf("COMMON_wait").empty());
  EXPECT_EQ(tetraCommon.callsOf("svReset").size(), 1u);
}

// A calibration date so many days before today.
SYSTEMTIME daysAgo(int days) {
  std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
  // Copied at once, because localtime returns a pointer to storage that its next call may
  // overwrite.
  std::tm local = *std::localtime(&t);
  SYSTEMTIME s;
  // tm_year counts from 1900 and tm_mon from 0, while SYSTEMTIME holds the full year and months
  // from 1: March is 2 in the one and 3 in the other.
  s.wYear = static_cast<uint16_t>(local.tm_year + 1900);
  s.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  s.wDay = static_cast<uint16_t>(local.tm_mday);
  return s;
}

TEST_F(Runs, CalibrationIndicator) {
  platform::writeProfileString("Section2", "CalibrationCheck", "1",
                               (dir.path() / "Data/Init/updatesetting.ini").string());
  // The cases fit a period of 365 days: at 300 days 65 are left and the warning shows them, at 366
  // the period is over, and at 200 the remaining 165 are too many for a warning.
  const std::pair<int, const char*> cases[] = {
      {300, "calibration|DUE 65|16776960"}, {366, "calibration|UNCAL|16711680"}, {200, "calibration|CAL|65280"}};
  for (const auto& [days, shown] : cases) {
    common.calibration = daysAgo(days);
    display.calls.clear();
    runScript({"WAIT,1"});
    EXPECT_EQ(display.callsOf("calibration"), vs{shown}) << days;
  }
  // A date with nothing filled in must clear the indicator and not count as a very old
  // calibration.
  common.calibration = SYSTEMTIME();
  display.calls.clear();
  runScript({"WAIT,1"});
  EXPECT_EQ(display.callsOf("calibration"), vs{"calibration||0"});
}

TEST_F(Runs, FailLockCountsFailedRunsAndAsksForThePassword) {
  std::string stored = ScrambleLockPassword("open sesame");
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Lock Run Test Script Button&=n consecutive DUT failures,No",
                    "consecutive DUT failures to Lock Run Test Script=3", "Password$=" + stored});
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_wait|fail") ++common.Sv_Pfc;
  };
  auto counters = [&] { return testsupport::readFile(dir.path() / "Data/Init/faillock.ini"); };
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    runScript({"WAIT,fail"});
    seen.push_back(counters());
  }
  // The fields move as runs, failed runs, failures that directly follow another failure, and the
  // failed percentage. The third lags by one, so it reaches the limit of 3 after the fourth
  // failure, and the fifth start is the first to ask for the password.
  EXPECT_EQ(seen, (vs{"1,1,0,100.00,0,", "2,2,1,100.00,0,", "3,3,2,100.00,0,", "4,4,3,100.00,0,"}));

  // A wrong password and Cancel each bring the prompt back; only the right password, stored in
  // scrambled form, lets the run go on.
  op.expect({"password", "Number of consecutive failures exceeded", 0, "wrong"});
  op.expect({"password", "Number of consecutive failures exceeded", 0, "x", RunOperator::Input::Button::Cancel});
  op.expect({"password", "Number of consecutive failures exceeded", 0, "open sesame"});
  common.calls.clear();
  std::string atStep;
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_wait|pass") atStep = counters();
  };
  runScript({"WAIT,pass"});
  // The password clears the counters before the first step and sets the last field to 1. The
  // passed run is then counted at its end, so the first field goes from 0 to 1.
  EXPECT_EQ(atStep, "0,0,0,0.00,1,");
  EXPECT_EQ(counters(), "1,0,0,0.00,1,");
}

// The lock is configured but has no password that could open it, so it stays off and does not even
// create its counter file.
TEST_F(Runs, WithoutAnAdminPasswordTheFailLockIsOff) {
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Lock Run Test Script Button&=Percent DUT failures"});
  runScript({"WAIT,1"});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Data/Init/faillock.ini"));
}

// With the lower-case ending the file runs as a plain script, whose "-7,TAC2TEST" line calls
// nothing. With the upper-case one the run asks for an IMEI first, and Cancel there ends it before
// any step.
TEST_F(Runs, OnlyAnUpperCaseX2tNameIsASelectionFile) {
  selectScript(writeScript(dir, "LIST.x2t", {"-7,TAC2TEST", "WAIT,1"}));
  connect();
  run.OnRunTestScript();
  EXPECT_EQ(steps(), vs{"COMMON_wait|1"});
  common.calls.clear();
  selectScript(writeScript(dir, "LIST.X2T", {"-7,TAC2TEST", "WAIT,1"}));
  op.expectInput("Please, enter IMEI: ", "", RunOperator::Input::Button::Cancel);
  run.OnRunTestScript();
  EXPECT_TRUE(steps().empty());
  EXPECT_EQ(common.x2tRun, 1);
}

TEST_F(Runs, AFailedRunShowsTheFailPopUpOnce) {
  // The pop-up needs both this flag and a failed run; the hook below supplies the failure by
  // raising Sv_Pfc during the step.
  common.runFlags[CommonTechnology::kEvdoFailPopup] = true;
  common.evdoStatusText = "Phone failed";
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_wait|fail") ++common.Sv_Pfc;
  };
  runScript({"WAIT,fail"});
  EXPECT_EQ(common.callsOf("COMMON_message"), vs{"COMMON_message|Phone failed"});
}

}  // namespace
}  // namespace enginetest
