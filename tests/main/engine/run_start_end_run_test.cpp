// The run's start and end at the station against the simulated test set: the calibration check
// (the date query, a test set that does not answer it, Stop during its wait), and what the run's end
// and Stop give back (the shield box, the transport after a failed step).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "filehelpers.h"
#include "linedevice.h"
#include "platform/serial/serial.h"
#include "platform/waits/waits.h"
#include "station_run.h"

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

// Stop, clicked while the date query waits, ends the wait: the run ends as a stop before the
// script does.
TEST_F(CalibrationCheckRun, StopEndsTheWaitForTheDate) {
  sim::Fault silent;
  silent.silent = true;
  set.setFault("DEVI:SET:CALI:DATE?", silent);
  platform::setWaitScale(0.1);  // an unended wait would take 7 s
  bool stopped = false;
  setMessagePumpHook([&] {
    if (!stopped && run.state.scriptRunning != 0) {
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
  EXPECT_TRUE(op.shown.empty());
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
