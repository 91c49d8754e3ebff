// The run's start and end at the station against the simulated test set: the calibration check
// (the date query, a test set that does not answer it, Stop during its wait), a test set that
// accepts the connection and never answers, and what the run's end and Stop give back (the shield
// box, the transport after a failed step).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "filehelpers.h"
#include "linedevice.h"
#include "platform/serial/serial.h"
#include "platform/waits/waits.h"
#include "station_run.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

class CalibrationCheckRun : public StationRun {
 protected:
  CalibrationCheckRun() {
    dir.write("Data/Init/updatesetting.ini",
              "[Section2]\r\nCalibrationCheck=1\r\nCalibration_Period=36500\r\nAlert_Date=90\r\n");
  }
  ~CalibrationCheckRun() override {
    platform::setWaitScale(1.0);
    setMessagePumpHook(nullptr);
  }
};

TEST_F(CalibrationCheckRun, TheSimulatedTestSetAnswersTheCalibrationDate) {
  runScript({"FIXTEXT,Calibrated"});
  EXPECT_EQ(sentCount("DEVI:SET:CALI:DATE?"), 1u);
  EXPECT_EQ(display.callsOf("calibration"), (vs{"calibration|CAL|65280"}));
  EXPECT_EQ(display.result, "PASS");
}

// A test set that never answers the date query: the window is pumped through the wait, and the
// check that could not be made fails the run with its reason in a row and the result file.
TEST_F(CalibrationCheckRun, AnUnansweredDateQueryFailsTheRunWithItsReason) {
  sim::Fault silent;
  silent.silent = true;
  set.setFault("DEVI:SET:CALI:DATE?", silent);
  platform::setWaitScale(0.002);  // ten unanswered reads of 14 ms
  int pumpsDuringTheWait = 0;
  setMessagePumpHook([&] {
    if (sentCount("DEVI:SET:CALI:DATE?") == 1 && display.callsOf("calibration").empty()) ++pumpsDuringTheWait;
    return false;
  });
  runScript({"FIXTEXT,Never run"});
  EXPECT_GT(pumpsDuringTheWait, 0);
  EXPECT_EQ(sentCount("FIXTEXT"), 0u);
  ASSERT_EQ(display.rowItems(), (vs{"Calibration Check|FAIL", "Print-out|FAIL", "Test finished|"}));
  EXPECT_EQ(display.rows[0],
            (std::array<std::string, 6>{"Calibration Check", "", "", "Device not responding", "", "FAIL"}));
  EXPECT_EQ(display.result, "FAIL");
  EXPECT_TRUE(op.shown.empty());
  const std::string file = resultFile();
  EXPECT_NE(file.find("\r\nResult: FAIL (1 failed) 9-0,\r\n"), std::string::npos) << file;
}

// Stop, clicked while the date query waits, ends the wait: the run ends before the script's first
// step, without records, and the test set, which was only asked, gets nothing more.
TEST_F(CalibrationCheckRun, StopEndsTheWaitForTheDate) {
  sim::Fault silent;
  silent.silent = true;
  set.setFault("DEVI:SET:CALI:DATE?", silent);
  platform::setWaitScale(0.1);  // an unended wait would take 7 s
  bool stopped = false;
  setMessagePumpHook([&] {
    if (!stopped && sentCount("DEVI:SET:CALI:DATE?") == 1) {
      stopped = true;
      run.requestUserBreak();
    }
    return stopped;
  });
  const auto started = std::chrono::steady_clock::now();
  runScript({"FIXTEXT,Never run"});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(display.rowItems(), (vs{">> USER BREAK <<|FAIL"}));
  EXPECT_TRUE(display.reportRows.empty());
  EXPECT_EQ(resultFileText(), "");
  EXPECT_EQ(sentFrom("DEVI:SET:CALI:DATE?"), vs{"DEVI:SET:CALI:DATE?"});
  EXPECT_EQ(display.callsOf("steptext").back(), "steptext|Stopped before the first step: no records written");
  EXPECT_TRUE(op.shown.empty());
  EXPECT_EQ(run.state.scriptRunning, 0);
}

// A test set that takes the connection and then answers nothing the run asks of it.
class SilentTestSetRun : public StationRun {
 protected:
  ~SilentTestSetRun() override {
    platform::setWaitScale(1.0);
    setMessagePumpHook(nullptr);
  }
};

// The run's first exchange gets no answer: the window is pumped through the wait, and the run
// ends with its verdict, a row and a log record naming the test set and the reason, the result
// file and the report-summary row, and the connection closed.
TEST_F(SilentTestSetRun, TheRunFailsNamingTheTestSetAndLetsItGo) {
  silence("*IDN?");
  platform::setWaitScale(0.002);  // ten unanswered reads of 14 ms
  int pumpsDuringTheWait = 0;
  setMessagePumpHook([&] {
    if (sentCount("*IDN?") == 1 && display.rows.empty()) ++pumpsDuringTheWait;
    return false;
  });
  testsupport::LogCapture log;
  op.expect({"message", "Device not responding"});
  runScript({"FIXTEXT,Never run"});
  EXPECT_GT(pumpsDuringTheWait, 0);
  EXPECT_EQ(sentCount("FIXTEXT"), 0u);
  ASSERT_FALSE(display.rows.empty());
  EXPECT_EQ(display.rows[0], (std::array<std::string, 6>{"T610 (TCP)", "", "", "Device not responding", "", "FAIL"}));
  EXPECT_EQ(display.result, "FAIL");
  EXPECT_EQ(display.reportRows.size(), 1u);
  // The print-out judged the run (it had not been prepared: the module's run data are the start's).
  EXPECT_EQ(display.rowItems(), (vs{"T610 (TCP)|FAIL", "Print-out|FAIL", "Test finished|"}));
  const vs errors = log.messages("Menue", "ERROR");
  EXPECT_NE(std::find(errors.begin(), errors.end(), "T610 (TCP): Device not responding"), errors.end());
  EXPECT_TRUE(everyConnectionClosed());
  EXPECT_EQ(run.state.scriptRunning, 0);
}

// A test set that is switched off refuses the connection: the run fails once, naming the test set
// and the reason, with its report, and its end asks nothing more of the link (the refused
// reconnect of the run's end escaped the run and ended the program). A second run does the same.
TEST_F(SilentTestSetRun, ARefusedConnectionFailsTheRunAndItsEndAsksNoMore) {
  server.stop();
  testsupport::LogCapture log;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    display.rows.clear();
    op.expect({"message", "Connection refused. Check the destination port"});
    runScript({"FIXTEXT,Never run"});
    op.verify();
    EXPECT_EQ(display.rowItems(), (vs{"T610 (TCP)|FAIL", "Print-out|FAIL", "Test finished|"}));
    EXPECT_EQ(display.result, "FAIL");
    EXPECT_EQ(run.state.scriptRunning, 0);
  }
  EXPECT_EQ(display.reportRows.size(), 2u);
  const vs errors = log.messages("Menue", "ERROR");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "T610 (TCP): Connection refused. Check the destination port"), 2);
}

// A test set that answers nothing at all: the run waits out one exchange, not a second one for the
// reset at its end.
TEST_F(SilentTestSetRun, AWhollySilentTestSetCostsOneWait) {
  silence("*");
  platform::setWaitScale(0.002);
  op.expect({"message", "Device not responding"});
  runScript({"FIXTEXT,Never run"});
  op.verify();
  EXPECT_EQ(set.commands(), vs{"*IDN?"});
  EXPECT_EQ(display.rowItems(), (vs{"T610 (TCP)|FAIL", "Print-out|FAIL", "Test finished|"}));
  EXPECT_EQ(display.reportRows.size(), 1u);
  EXPECT_TRUE(everyConnectionClosed());
}

// The test set falls silent after the script: the reset at the run's end fails. The report already
// given stands (no second report, no row added), the failure is named in the log and a box, and
// the run ends and lets the connection go.
TEST_F(SilentTestSetRun, AResetThatFailsAtTheEndLeavesTheReportAsGiven) {
  platform::setWaitScale(0.002);
  sim::Fault last;
  last.times = 1;
  last.onReplySent = [this] { silence("*"); };
  set.setFault("*OPC?", last);
  testsupport::LogCapture log;
  op.expect({"message", "Device not responding"});
  runScript({"SCPI_ASK,*OPC?"});
  op.verify();
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "Print-out|PASS", "Test finished|"}));
  EXPECT_EQ(display.result, "PASS");
  EXPECT_EQ(display.reportRows.size(), 1u);
  const vs errors = log.messages("Menue", "ERROR");
  EXPECT_NE(std::find(errors.begin(), errors.end(), "T610 (TCP): Device not responding"), errors.end());
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_TRUE(everyConnectionClosed());
}

// Stop, clicked while the reset at the run's end waits for a slow test set, ends that wait: no box,
// no second reset, and the connection is let go. The run's records are written by then: it stays
// as they say.
TEST_F(SilentTestSetRun, StopDuringTheResetAtTheEndAsksForNoOther) {
  silence("*RST");
  bool stopped = false;
  setMessagePumpHook([&] {
    if (!stopped && sentCount("*RST;*OPC?") == 1) {
      stopped = true;
      run.requestUserBreak();
    }
    return stopped;
  });
  runScript({"FIXTEXT,Checked"});
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(op.shown.empty());
  EXPECT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.result, "PASS");
  EXPECT_EQ(sentCount("*RST;*OPC?"), 1u);
  EXPECT_TRUE(everyConnectionClosed());
  EXPECT_EQ(run.state.scriptRunning, 0);
  // The next run inherits no reset of its own from that Stop: its end resets once.
  set.clearFaults();
  setMessagePumpHook(nullptr);
  runScript({"FIXTEXT,Checked"});
  EXPECT_EQ(sentCount("*RST;*OPC?"), 2u);
  EXPECT_EQ(display.result, "PASS");
}

// Stop, clicked while a wait for the test set runs, ends that wait at once (the waits here would
// last 71 s), and the connection is closed. A Stop in the run's start ends it before the script's
// first step: the test set was only asked and is not reset, and the run leaves no records. One in a
// step's wait ends that step as a stopped one: the reset follows the ended wait, and the run has its
// records (the print-out and the summary row) as after a Stop between two steps.
struct StoppedWait {
  const char* name;
  const char* silentQuery;
  vs script;
  vs rows;
  size_t reportRows;
  bool reset;
};

class StopDuringASilentWait : public SilentTestSetRun, public ::testing::WithParamInterface<StoppedWait> {};

TEST_P(StopDuringASilentWait, EndsTheWaitAndTheRun) {
  const StoppedWait& c = GetParam();
  silence(c.silentQuery);
  bool stopped = false;
  setMessagePumpHook([&] {
    if (!stopped && sentCount(c.silentQuery) == 1) {
      stopped = true;
      run.requestUserBreak();
    }
    return stopped;
  });
  runScript(c.script);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(display.rowItems(), c.rows);
  EXPECT_EQ(display.reportRows.size(), c.reportRows);
  EXPECT_TRUE(op.shown.empty());
  if (c.reset)
    EXPECT_TRUE(sentInOrder({c.silentQuery, "*RST;*OPC?"}));
  else
    EXPECT_EQ(sentFrom(c.silentQuery), vs{c.silentQuery});
  EXPECT_TRUE(everyConnectionClosed());
  EXPECT_EQ(run.state.scriptRunning, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, StopDuringASilentWait,
    ::testing::Values(StoppedWait{"RunStart", "*IDN?", {"FIXTEXT,Never run"}, {">> USER BREAK <<|FAIL"}, 0, false},
                      StoppedWait{"Step",
                                  "STATE?",
                                  {"SCPI_ASK,STATE?", "FIXTEXT,Never run"},
                                  {"Script: SCRIPT.RBT|", ">> USER BREAK <<|FAIL", "Print-out|FAIL"},
                                  1,
                                  true}),
    [](const ::testing::TestParamInfo<StoppedWait>& info) { return std::string(info.param.name); });

// A script's WAIT on the window's thread: the window is pumped through it, and Stop ends it.
class ScriptWaitRun : public StationRun {
 protected:
  ~ScriptWaitRun() override { setMessagePumpHook(nullptr); }
  // The time the run slept in the WAIT's slices.
  static int slicedMs() {
    int ms = 0;
    for (int sleep : Waits::sleeps) ms += sleep == runhooks::kScriptWaitSliceMs ? sleep : 0;
    return ms;
  }
};

TEST_F(ScriptWaitRun, TheWindowIsPumpedThroughTheWait) {
  int pumps = 0;
  setMessagePumpHook([&] {
    ++pumps;
    return false;
  });
  runScript({"WAIT,200", "FIXTEXT,After"});
  EXPECT_EQ(slicedMs(), 200);
  EXPECT_GE(pumps, 4);
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "After|", "Print-out|PASS", "Test finished|"}));
}

// Stop during a wait of ten minutes ends it at once; the step after it does not run.
TEST_F(ScriptWaitRun, StopEndsTheWait) {
  bool stopped = false;
  setMessagePumpHook([&] {
    if (!stopped && !Waits::sleeps.empty() && Waits::sleeps.back() == runhooks::kScriptWaitSliceMs) {
      stopped = true;
      run.requestUserBreak();
    }
    return stopped;
  });
  runScript({"WAIT,600000", "FIXTEXT,After"});
  ASSERT_TRUE(stopped);
  EXPECT_EQ(slicedMs(), runhooks::kScriptWaitSliceMs);
  // The stopped run is still reported.
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", ">> USER BREAK <<|FAIL", "Print-out|FAIL"}));
  EXPECT_EQ(run.state.scriptRunning, 0);
}

constexpr int kBoxCom = 3;

// A station with the RF shield box on a pseudo-terminal.
class ShieldBoxRun : public StationRun {
 protected:
  ShieldBoxRun() {
    platform::serial::setComDevice(kBoxCom, box.path());
    writeDeviceSettings(dir, "T610", "TCP",
                        "  <Add_Ext_Device><DC733_RF_Shield_activ>1</DC733_RF_Shield_activ><DC733_RF_Shield_Settings>" +
                            std::to_string(kBoxCom) + "</DC733_RF_Shield_Settings></Add_Ext_Device>\n");
  }
  ~ShieldBoxRun() override { platform::serial::setComDevice(kBoxCom, ""); }
  // The lines the box received, once it has received count of them (or after a generous bound).
  vs linesOnceReceived(size_t count) {
    for (int i = 0; i < 500 && box.lines().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return box.lines();
  }
  sim::LineDevice box{[](const std::string&) { return vs{}; }};
};

// Stop unlocks the box at once, while the stopped step is still unwinding.
TEST_F(ShieldBoxRun, StopUnlocksTheBoxAtOnce) {
  vs atTheStop;
  ScriptedOperator::Expectation prompt("decision", "Close the lid", 1);
  prompt.action = [&] {
    run.requestUserBreak();
    atTheStop = linesOnceReceived(1);
  };
  op.expect(prompt);
  runScript({"MESSAGE,Close the lid and press CONTINUE.", "FIXTEXT,Never run"});
  EXPECT_EQ(atTheStop, vs{"LOCK:REL"});
}

}  // namespace
}  // namespace enginetest
