// Whole A-GPS runs through the engine: the T610 plug-in against the simulated test set, and the GPS
// interface proxy (libgpsproxy.so) against the simulated GPS simulator, the simulated data pipe and
// the simulated phone, with the assistance generators' scenario in the program folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "AgpsSteps.h"
#include "accesspointsim.h"
#include "agps_station.h"
#include "filehelpers.h"
#include "tests/support/envscope.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

TEST_F(AgpsStationRun, APositionTestRunsTheWholeChainAndPassesWithinFiveMetres) {
  // The phone's coupling record for the coupler in use names its A-GPS cable loss; the CDMA user
  // coupling reads it before the position test.
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "AGPS Test&=Enabled",
                    "Coupler&=C716 Antenna Coupler (Standard Shuttle)"});
  dir.write("Data/CPL_DB/MPCUSER.DAT",
            "{Maker}\r\n[X100]\r\n(C716)\r\nPOSITION=1\r\nAGPS=2.5\r\nRXUS800=1.0,1.0,1.0\r\n"
            "TXUS800=1.0,1.0,1.0\r\n");
  runScript({"COUPLING_LOSS,AUTO", "AGPS_START", "AGPS_ESTABLISH_SESSION", "AGPS_STOP"});

  const vs rows = agpsRows();
  ASSERT_EQ(rows.size(), 7u) << debugLog();
  EXPECT_EQ(rows[0], "AGPS-System started,,,4,,PASS");
  EXPECT_EQ(rows[1], "Establish AGPS connection,,,,,PASS");
  EXPECT_EQ(rows[2], "AGPS Position,,,,,");
  EXPECT_EQ(rows[3].rfind("Latitude (37 deg),,,", 0), 0u) << rows[3];
  EXPECT_EQ(rows[4].rfind("Longitude (-122 deg),,,", 0), 0u) << rows[4];
  EXPECT_EQ(rows[5].rfind("2D Error,0.0,5.0,", 0), 0u) << rows[5];
  EXPECT_EQ(rows[5].substr(rows[5].size() - 7), ",m,PASS") << rows[5];
  EXPECT_EQ(rows[6], "AGPS-System stopped,,,,,PASS");
  EXPECT_EQ(run.state.agpsMobileCNo, 47);

  // The simulator: the level from the phone's A-GPS cable loss (2.5 dB - 130), the run state
  // queried, switched on, polled, and off at the stop.
  const vs lines = simulatorLines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "GPS:SIM:RF:LEV -127.5");
  EXPECT_EQ(lines[1], "GPS:SIM:TRUN?");
  EXPECT_EQ(lines[2], "GPS:SIM:TRUN");
  EXPECT_EQ(lines[3], "GPS:SIM:TRUN?");
  EXPECT_EQ(lines[lines.size() - 2], "GPS:SIM:TRUN");
  EXPECT_EQ(lines.back(), "GPS:SIM:TRUN?");
  EXPECT_EQ(peers.simulator.stateOf("GPS:SIM:TRUN").value_or(""), "\"Stopped\"");

  // The data pipe: sync, time request, then the first data burst.
  EXPECT_EQ(hex(peers.pipe.received().substr(0, 34)),
            "03 01 02 02 01 03 1a 00 00 00 00 01 00 00 00 05 00 00 00 01 00 00 00 0a 80 00 20 02 00 05 03 60 02 18");
  EXPECT_NE(debugLog().find("InitailiseAGPSSystem Function Result: 4\r\n"), std::string::npos);

  // One trace of the stack's report in the user reports beside the program folder.
  int traces = 0;
  if (std::filesystem::exists(dir.path() / "UserReports"))
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / "UserReports"))
      if (entry.is_regular_file()) ++traces;
  EXPECT_EQ(traces, 1);

  // The same run again in the same program starts afresh.
  display.rows.clear();
  runScript({"AGPS_START", "AGPS_ESTABLISH_SESSION", "AGPS_STOP"});
  const vs again = agpsRows();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front(), "AGPS-System started,,,4,,PASS") << debugLog();
  EXPECT_EQ(again.back(), "AGPS-System stopped,,,,,PASS");
}

TEST_F(AgpsStationRun, AClosedDataPipeFailsTheSessionAndTheStopReleasesEverything) {
  peers.pipe.closeAfterBursts = 1;
  runScript({"AGPS_START", "AGPS_ESTABLISH_SESSION", "AGPS_STOP"});
  const vs rows = agpsRows();
  ASSERT_GE(rows.size(), 3u) << debugLog();
  EXPECT_EQ(rows[0], "AGPS-System started,,,4,,PASS");
  EXPECT_EQ(rows[1], "Establish AGPS connection,,,,,FAIL");
  // No coupling record read: the run's A-GPS cable loss of 40 dB.
  ASSERT_FALSE(simulatorLines().empty());
  EXPECT_EQ(simulatorLines()[0], "GPS:SIM:RF:LEV -90");
  EXPECT_EQ(rows.back(), "AGPS-System stopped,,,,,PASS");
  EXPECT_EQ(peers.simulator.stateOf("GPS:SIM:TRUN").value_or(""), "\"Stopped\"");
  EXPECT_EQ(peers.simulatorServer.connections(), 1);
  EXPECT_TRUE(peers.pipe.waitHandled(~0ull));
}

// The phone's failure and its whole fix after it, in one read of the data pipe: the session step
// fails, as it does when they come apart.
TEST_F(AgpsStationRun, APhonesFailureInTheSameReadAsItsFixFailsTheSession) {
  const struct Case {
    const char* what;
    std::string ahead;
    const char* error;
  } cases[] = {
      {"a REJECT", phonesim::rejectPddm(), "IS801 Error: Mobile Station sent a Reject Order"},
      {"a part too short", phonesim::shortPseudorangePartPddm(), "IS801 Error: Invalid Message Contents"},
  };
  const auto phone = peers.pipe.phone;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool joined = false;
    peers.pipe.phone = [&](const std::string& pddm) {
      const std::string answer = phone(pddm);
      if (joined || !phonesim::carriesPseudorange(answer)) return answer;
      joined = true;
      return c.ahead + "," + answer;
    };
    display.rows.clear();
    runScript({"AGPS_START", "AGPS_ESTABLISH_SESSION", "AGPS_STOP"});
    EXPECT_TRUE(joined);
    const vs rows = agpsRows();
    ASSERT_EQ(rows.size(), 3u) << debugLog();
    EXPECT_EQ(rows[0], "AGPS-System started,,,4,,PASS");
    EXPECT_EQ(rows[1], "Establish AGPS connection,,,,,FAIL");
    EXPECT_EQ(rows[2], "AGPS-System stopped,,,,,PASS");
    EXPECT_NE(debugLog().find(c.error), std::string::npos);
  }
  peers.pipe.phone = phone;
}

TEST_F(AgpsStationRun, ADataPipeThatNeverAcknowledgesTheSyncFailsTheStart) {
  peers.pipe.syncFault = sim::DataPipeSim::SyncFault::Silent;
  runScript({"AGPS_START", "AGPS_ESTABLISH_SESSION", "AGPS_STOP"});
  const vs rows = agpsRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "AGPS-System,,,1,,FAIL");
  EXPECT_NE(debugLog().find("Sync message not received"), std::string::npos);
}

// The technician's Stop while the session waits for the phone, with stop-on-fail: the break's
// failed row stops the A-GPS system from inside the waiting step. The proxy ends the session at the
// Stop, the system is stopped once, no further attempt starts, and the run ends.
TEST_F(AgpsStationRun, AStopDuringTheSessionWithStopOnFailStopsTheSystemAndEndsTheRun) {
  vs config = basicConfig();
  config.push_back("AGPS Test&=Enabled");
  config.push_back("Stop Test After Fail&=After 1st Fail");
  writeConfig(dir, config);
  // The phone holds its first answer of a run until the Stop has come (and the session has ended
  // without it). A Stop that never comes fails the test after ten seconds.
  auto hold = std::make_shared<HeldAnswer>();
  auto phone = peers.pipe.phone;
  peers.pipe.phone = [hold, phone](const std::string& pddm) {
    hold->holdFirst();
    return phone(pddm);
  };
  // The window's messages, pumped while the step waits: the Stop button, once the phone is reached.
  bool stopped = false;
  stopAtTheHold(hold, stopped);
  testsupport::LogCapture log;

  for (const char* step : {"AGPS_ESTABLISH_SESSION,3,500", "AGPS_ESTABLISH_SESSION"}) {
    SCOPED_TRACE(step);
    hold->reset();
    stopped = false;
    display.rows.clear();
    log.clear();
    Waits::sleeps.clear();
    runScript({"AGPS_START", step, "FIXTEXT,after"});

    ASSERT_TRUE(stopped) << debugLog();
    const vs rows = agpsRows();
    ASSERT_EQ(rows.size(), 2u) << debugLog();
    EXPECT_EQ(rows[0], "AGPS-System started,,,4,,PASS");
    EXPECT_EQ(rows[1], "AGPS-System stopped,,,,,PASS") << "the stop made inside the waiting step";
    EXPECT_EQ(rowsStartingWith(">> USER BREAK <<"), vs{">> USER BREAK <<,,,,,FAIL"});
    EXPECT_EQ(run.agps().agpsProxyState, 1);
    EXPECT_EQ(run.state.agpsStartStatus, 0);
    EXPECT_EQ(peers.simulator.stateOf("GPS:SIM:TRUN").value_or(""), "\"Stopped\"");

    const vs menue = log.messages("Menue");
    const auto establishes = std::count_if(menue.begin(), menue.end(), [](const std::string& m) {
      return m.find("|AGPS Establish") != std::string::npos && m.find("|AGPS Establish ") == std::string::npos;
    });
    EXPECT_EQ(establishes, 1);
    // The stopped attempt ends the step as a failed session (its line no longer shown: the run
    // stopped); no attempt follows it, and no wait after it passes any time.
    EXPECT_TRUE(std::any_of(menue.begin(), menue.end(), [](const std::string& m) {
      return m.find("|AGPS Establish failed") != std::string::npos;
    }));
    EXPECT_FALSE(std::any_of(menue.begin(), menue.end(),
                             [](const std::string& m) { return m.find("No GPS proxy") != std::string::npos; }));
    EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 500), 0) << "the wait was sat out";
    EXPECT_NE(debugLog().find("The client ended the call."), std::string::npos);
    EXPECT_TRUE(rowsStartingWith("after").empty()) << "the run went no further";
    EXPECT_FALSE(run.state.runInProgress);
    EXPECT_EQ(run.state.scriptRunning, 0);
    vs runStates;
    for (const std::string& call : display.calls)
      if (call.rfind("runstate|", 0) == 0) runStates.push_back(call);
    ASSERT_FALSE(runStates.empty());
    EXPECT_EQ(runStates.back(), "runstate|Run Test Script|0") << "the run's end routine ran";
  }
  setMessagePumpHook(nullptr);
}

// A GPS simulator that never takes the connection holds the start in its connect, up to the
// system's time-out of about two minutes. The window is pumped meanwhile, and a Stop ends the start
// at once: the connect given up, the start failed, the run ended. Without a stop-on-fail mode the
// proxy stays for a later AGPS_STOP.
TEST_F(AgpsStationRun, AStopEndsAStartWhoseSimulatorNeverTakesTheConnection) {
  sim::UnansweredPort silent;
  testsupport::EnvScope silentPort{"TALVIR_VEXOR_PORT", std::to_string(silent.port())};
  int pumps = 0;
  std::chrono::steady_clock::time_point stoppedAt{};
  setMessagePumpHook([&] {
    // A second into the start: the data pipe is connected and the simulator's connect waits.
    if (++pumps != 20) return false;
    stoppedAt = std::chrono::steady_clock::now();
    run.requestUserBreak();
    return false;
  });
  runScript({"AGPS_START", "FIXTEXT,after"});
  const auto afterTheStop = std::chrono::steady_clock::now() - stoppedAt;
  setMessagePumpHook(nullptr);

  ASSERT_NE(stoppedAt, std::chrono::steady_clock::time_point{}) << "the window was not pumped in the start";
  EXPECT_LT(afterTheStop, std::chrono::seconds(1));
  const std::string proxyLog = debugLog();
  EXPECT_EQ(proxyLog.find("Open Connection at GPS Simulator."), std::string::npos) << proxyLog;
  EXPECT_NE(proxyLog.find("Unable to Open Socket Connection to remote machine"), std::string::npos) << proxyLog;
  EXPECT_EQ(rowsStartingWith(">> USER BREAK <<"), vs{">> USER BREAK <<,,,,,FAIL"});
  EXPECT_TRUE(rowsStartingWith("after").empty());
  EXPECT_FALSE(run.state.runInProgress);
  EXPECT_EQ(run.agps().agpsProxyState, 0);
  runScript({"AGPS_STOP"});
  EXPECT_EQ(run.agps().agpsProxyState, 1);
}

}  // namespace
}  // namespace enginetest
