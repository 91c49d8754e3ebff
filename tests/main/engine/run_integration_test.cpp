// Whole runs as the station makes them: the T610 plug-in and the TCP transport loaded through
// ModHub from a staged program folder, the simulated test set behind the transport, and the
// print program writing the phone's result file at the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "station_run.h"

namespace enginetest {
namespace {

TEST_F(StationRun, ACommonScriptAgainstTheTestSet) {
  runScript({"SCPI_CMD,:SYST:BEEP,1", "SCPI_QUERY,:CONFigure:CSYStem?,System,\"GSM\",", "POW_MEAS,AVG", "FIXTEXT,Hello",
             "TIME_STAMP,Test finished", "WAIT,100"});
  ASSERT_NE(run.currentProduct, nullptr);
  const vs audioDefaults = {":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF", ":AFANalyser:INPut AF",
                            ":AFGenerator:OUTPut AF"};
  vs expected = {"*IDN?", "*OPT?"};                                             // the option check at the run start
  expected.insert(expected.end(), audioDefaults.begin(), audioDefaults.end());  // InitProgram
  expected.insert(expected.end(), {":FORM:RES 2", "SYSTem:ERRor:COUNt?"});
  expected.insert(expected.end(), {":SYST:BEEP,1", ":CONFigure:CSYStem?", ":MEAS:PSUP:ACUR?"});  // the steps
  expected.push_back("*RST;*OPC?");  // GET_LOC without a preloaded network resets the test set
  expected.insert(expected.end(), audioDefaults.begin(), audioDefaults.end());
  EXPECT_EQ(set.commands(), expected);
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "System|PASS", "DC average current|PASS", "Hello|",
                                    "Print-out|PASS", "Test finished|"}));
  EXPECT_EQ(display.rows[2], (std::array<std::string, 6>{"DC average current", "-100", "4000", "250.5", "mA", "PASS"}));
  EXPECT_EQ(resultFile(),
            "TEST REPORT xxxxxxxxxxxxxxx\r\nSCPI_QUERY,System,(\"GSM\"),\"GSM\"\r\nPS_CURRENT,0,0,0,00.00,AVG,250.5\r\n"
            "FIXTEXT,Hello\r\nTIME,0,0,0,0.0,Test finished,00:00:00.000,hh:mm:ss\r\nResult: PASS (0 failed) \r\n");
  EXPECT_EQ(display.result, "PASS");
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.reportRows[0][3], "Results\\xxxxxxxxxxxxxxx.txt");
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(run.currentCommon, nullptr);
}

TEST_F(StationRun, AMissingScriptGivesOneFailedRow) {
  op.expect({"decision", "Script file does not exist", 1});
  display.selection = (dir.path() / "Data/Scripts/NONE.RBT").string() + ",Maker,X100,";
  run.OnRunTestScript();
  EXPECT_EQ(display.rowItems(), (vs{"No Script File|FAIL", "Script: SCRIPT.RBT|", "Print-out|FAIL", "Test finished|"}));
  EXPECT_EQ(resultFile(), "TEST REPORT xxxxxxxxxxxxxxx\r\nResult: FAIL (1 failed) 9-0,\r\n");
}

TEST_F(StationRun, AUserStopMidRunEndsCleanly) {
  int seen = 0;
  Waits::onSleep = [&] {
    if (++seen == 1) run.requestUserBreak();  // the Stop button while the module waits
  };
  runScript({"FIXTEXT,Before", "WAIT,5000", "FIXTEXT,After"});
  vs commands = set.commands();
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands.back(), ":AFGenerator:OUTPut AF");
  EXPECT_EQ(commands[commands.size() - 5], "*RST;*OPC?");                    // the Stop resets the test set
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "*RST;*OPC?"), 1);  // and no GET_LOC follows
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "Before|", ">> USER BREAK <<|FAIL", "Print-out|FAIL"}));
  EXPECT_EQ(resultFile(),
            "TEST REPORT xxxxxxxxxxxxxxx\r\nFIXTEXT,Before\r\nUSER_BREAK\r\n"
            "TIME,0,0,0,5.0,Test finished,00:00:05.000,hh:mm:ss\r\nResult: FAIL (1 failed) 4-0,\r\n");
  EXPECT_EQ(display.callsOf("result"), (vs{"result|FAIL (1)", "result|USER BREAK", "result|FAIL (2)", "result|FAIL"}));
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(run.state.userBreakRequested, 0);
  EXPECT_EQ(run.currentCommon, nullptr);
}

}  // namespace
}  // namespace enginetest
