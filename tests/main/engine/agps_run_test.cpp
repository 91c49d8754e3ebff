// Whole runs of A-GPS scripts: the T610 plug-in against the simulated test set, the simulated GPS
// interface proxy created through the class table and called on the steps' worker thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "AgpsSteps.h"
#include "CommonTechnology.h"
#include "filehelpers.h"
#include "ProductModule.h"
#include "gpsproxysim.h"
#include "station_run.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

class AgpsRun : public StationRun {
 protected:
  AgpsRun() {
    // The test set over TCP in slot 1 and the GPS simulator's address: the session's addresses.
    enginetest::writeGpsSessionSettings(dir);
    dir.write("Data/Init/updatesetting.ini", "[AGPSLogging]\r\nLoggingMethod=3\r\n");
    writeLimits({"CDMA AGPS 2D Error=0,50,m"});
    configure({"AGPS Test&=Enabled"});
    proxy.sessions = {{com::VARIANT_TRUE, 37, -122, 37, -122, 42}};
  }
  void configure(const vs& more) {
    vs lines = basicConfig();
    lines.insert(lines.end(), more.begin(), more.end());
    writeConfig(dir, lines);
  }
  // The rows shown, each as its six fields joined with commas.
  vs rowLines() const {
    vs out;
    for (const auto& r : display.rows)
      out.push_back(r[0] + "," + r[1] + "," + r[2] + "," + r[3] + "," + r[4] + "," + r[5]);
    return out;
  }
  vs agpsRows() const {
    vs out;
    for (const std::string& line : rowLines())
      if (line.find("AGPS") != std::string::npos || line.find("Latitude") == 0 || line.find("Longitude") == 0 ||
          line.find("2D Error") == 0)
        out.push_back(line);
    return out;
  }
  bool resultHeld(const std::string& line) const {
    const vs& results = run.state.runResults;
    return std::find(results.begin(), results.end(), line) != results.end();
  }
  size_t sleepsOf(int ms) const {
    return static_cast<size_t>(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), ms));
  }
  // The module's failure count of the last run.
  int moduleFailCount() {
    run.currentProduct->selectTechnology("COMMON");
    return static_cast<CommonTechnology*>(run.currentProduct->getModuleReference())->Sv_Pfc;
  }
  long callsOf(const std::string& member) const {
    const vs members = proxy.members();
    return std::count(members.begin(), members.end(), member);
  }
  // The log's A-GPS lines without their elapsed-time prefix.
  vs agpsLog() const {
    vs out;
    for (const std::string& m : log.messages("Menue")) {
      const size_t bar = m.find("|AGPS");
      if (bar != std::string::npos) out.push_back(m.substr(bar));
    }
    return out;
  }
  bool logged(const std::string& text) const {
    for (const std::string& m : log.messages("Menue"))
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  sim::GpsProxySim proxy;
  testsupport::LogCapture log;
};

TEST_F(AgpsRun, StartSessionLimitCheckAndStopJudgeThePhonesPosition) {
  runScript({"AGPS_START", "AGPS_ESTABLISH_SESSION,3,500", "AGPS_LIMIT_CHECK", "AGPS_STOP"});

  EXPECT_EQ(proxy.members(), (vs{"create", "InitailiseAGPSSystem", "EstablishAGPSSession", "DeInitailiseAGPSSystem"}));
  const auto calls = proxy.calls();
  // The simulator address, the data pipe's address and port, the cable loss of the run start and
  // the debug level; every call made on one worker thread, not the run's.
  EXPECT_EQ(calls[1].arguments, (vs{"192.168.0.30", "192.168.0.20", "5025", "40", "3"}));
  for (const auto& call : calls) {
    EXPECT_NE(call.thread, std::this_thread::get_id()) << call.member;
    EXPECT_EQ(call.thread, calls[0].thread) << call.member;
  }
  const vs position = {"AGPS Position,,,,,", "Latitude (37 deg),,,37,deg,", "Longitude (-122 deg),,,-122,deg,",
                       "2D Error,0.0,50.0,0.0,m,PASS"};
  vs expected = {"AGPS-System started,,,4,,PASS", "Establish AGPS connection,,,,,PASS"};
  expected.insert(expected.end(), position.begin(), position.end());
  expected.insert(expected.end(), position.begin(), position.end());  // AGPS_LIMIT_CHECK
  expected.push_back("AGPS-System stopped,,,,,PASS");
  EXPECT_EQ(agpsRows(), expected);
  EXPECT_TRUE(resultHeld("AGPS_POSITION,PASS"));
  EXPECT_FALSE(resultHeld("AGPS_POSITION,FAIL"));
  EXPECT_EQ(sleepsOf(500), 0u);
  EXPECT_EQ(sleepsOf(1500), 2u);
  EXPECT_EQ(agpsLog(), (vs{"|AGPS Start", "|AGPS Start passed", "|AGPS Establish", "|AGPS Establish passed",
                           "|AGPS LIMIT CHECK", "|AGPS LIMIT CHECK", "|AGPS Stop", "|AGPS Stop passed"}));
  EXPECT_TRUE(logged(" NAV_IP: 192.168.0.30"));
  EXPECT_TRUE(logged(" Data_Pipe_Port: 5025"));
  EXPECT_TRUE(logged(" Cable Loss: 40"));
  EXPECT_TRUE(logged(" Calc-Latitude: 37 , Calc-Longitude: -122"));
  EXPECT_TRUE(logged(" CN-Ratio: 42"));
  EXPECT_EQ(proxy.liveObjects(), 0);
  EXPECT_EQ(moduleFailCount(), 0);
}

TEST_F(AgpsRun, ASessionThatNeverSucceedsFailsAfterEveryAttemptAndItsWait) {
  proxy.sessions = {{com::VARIANT_FALSE, 1, 2, 3, 4, 0}};
  runScript({"AGPS_START", "AGPS_ESTABLISH_SESSION,3,500"});
  EXPECT_EQ(callsOf("EstablishAGPSSession"), 3);
  EXPECT_EQ(sleepsOf(500), 3u);
  EXPECT_EQ(sleepsOf(1500), 0u);
  EXPECT_EQ(agpsRows(), (vs{"AGPS-System started,,,4,,PASS", "Establish AGPS connection,,,,,FAIL"}));
  EXPECT_TRUE(resultHeld("AGPS_POSITION,FAIL"));
  EXPECT_EQ(moduleFailCount(), 1);
  EXPECT_TRUE(logged("|AGPS Establish failed"));
  // The proxy outlives the run until a stop.
  EXPECT_EQ(proxy.liveObjects(), 1);
  EXPECT_EQ(run.state.agpsStartStatus, 4);

  // Without arguments: one call and a wait of 0.
  Waits::sleeps.clear();
  runScript({"AGPS_ESTABLISH_SESSION", "AGPS_STOP"});
  EXPECT_EQ(callsOf("EstablishAGPSSession"), 4);
  EXPECT_EQ(sleepsOf(0), 1u);
  EXPECT_EQ(proxy.liveObjects(), 0);
  EXPECT_EQ(run.state.agpsStartStatus, 0);
}

// The technician's Stop while a proxy call holds (a session that takes its whole time, a start
// whose simulator never answers), with each stop-on-fail mode: the call ends at once, the proxy
// told, no further attempt starts, and the run ends; with stop-on-fail the break's AGPS_STOP
// de-initialises the proxy once the stopped call has returned. The window is pumped while the call
// holds.
TEST_F(AgpsRun, AStopEndsTheProxyCallUnderWayAndStartsNoOther) {
  struct Case {
    const char* mode;
    const char* member;
    vs members;
  };
  const Case cases[] = {
      {"",
       "EstablishAGPSSession",
       {"create", "InitailiseAGPSSystem", "EstablishAGPSSession", "ended EstablishAGPSSession"}},
      {"After 1st Fail",
       "EstablishAGPSSession",
       {"create", "InitailiseAGPSSystem", "EstablishAGPSSession", "ended EstablishAGPSSession",
        "DeInitailiseAGPSSystem"}},
      {"", "InitailiseAGPSSystem", {"create", "InitailiseAGPSSystem", "ended InitailiseAGPSSystem"}},
      {"After 1st Fail",
       "InitailiseAGPSSystem",
       {"create", "InitailiseAGPSSystem", "ended InitailiseAGPSSystem", "DeInitailiseAGPSSystem"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + c.mode);
    proxy.sessions = {{com::VARIANT_FALSE, 1, 2, 3, 4, 0}};
    proxy.holdingMember = c.member;
    const size_t before = proxy.members().size();
    display.rows.clear();
    configure({"AGPS Test&=Enabled", std::string("Stop Test After Fail&=") + c.mode});
    Waits::sleeps.clear();
    int pumpsWhileHeld = 0;
    std::chrono::steady_clock::time_point stoppedAt{};
    setMessagePumpHook([&] {
      if (!proxy.holding() || stoppedAt != std::chrono::steady_clock::time_point{}) return false;
      if (++pumpsWhileHeld < 3) return false;
      stoppedAt = std::chrono::steady_clock::now();
      run.requestUserBreak();
      return false;
    });
    runScript({"AGPS_START", "AGPS_ESTABLISH_SESSION,3,500", "FIXTEXT,after"});
    const auto afterTheStop = std::chrono::steady_clock::now() - stoppedAt;
    setMessagePumpHook(nullptr);

    ASSERT_NE(stoppedAt, std::chrono::steady_clock::time_point{}) << "the window was not pumped while the call held";
    EXPECT_LT(afterTheStop, std::chrono::seconds(1));
    const vs members = proxy.members();
    EXPECT_EQ(vs(members.begin() + static_cast<std::ptrdiff_t>(before), members.end()), c.members);
    EXPECT_EQ(sleepsOf(500), 0u) << "a wait between attempts was sat out";
    EXPECT_EQ(rowsStartingWith("after"), vs{}) << "the run went on";
    EXPECT_EQ(rowsStartingWith(">> USER BREAK <<"), vs{">> USER BREAK <<,,,,,FAIL"});
    EXPECT_FALSE(run.state.runInProgress);
    EXPECT_EQ(run.agps().agpsProxyState, std::string(c.mode).empty() ? 0 : 1);
    proxy.holdingMember.clear();
    runScript({"AGPS_STOP"});
  }
}

// Without the GPS simulator's settings the start says why and takes the step's addresses; the debug
// level is clamped to 16 bits.
TEST_F(AgpsRun, WithoutSimulatorSettingsTheStepsAddressesServe) {
  writeDeviceSettings(dir, "T610", "TCP");
  dir.write("Data/Init/updatesetting.ini", "[AGPSLogging]\r\nLoggingMethod=70000\r\n");
  op.expectMessage("Transport of T610 isn't TCPIP!");
  runScript({"AGPS_START,10.0.0.1,10.0.0.2,4001.7", "AGPS_STOP"});
  const auto calls = proxy.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1].arguments, (vs{"10.0.0.1", "10.0.0.2", "4001", "40", "32767"}));
}

TEST_F(AgpsRun, AStartThatDoesNotReachStatusFourFails) {
  proxy.startStatus = 1;
  runScript({"AGPS_START"});
  EXPECT_EQ(agpsRows(), vs{"AGPS-System,,,1,,FAIL"});
  EXPECT_TRUE(resultHeld("AGPS_POSITION,FAIL"));
  EXPECT_EQ(moduleFailCount(), 1);
  EXPECT_TRUE(logged("|AGPS Start failed"));
}

TEST_F(AgpsRun, WithoutAProxyClassTheStartFailsWithTheStatusLastStored) {
  com::UnregisterClass(agps::CLSID_GpsProxyMain);
  runScript({"AGPS_START", "AGPS_STOP"});
  EXPECT_EQ(agpsRows(), vs{"AGPS-System,,,0,,FAIL"});
  EXPECT_EQ(run.agps().agpsProxyState, com::REGDB_E_CLASSNOTREG);
  // No proxy: the stop only logs.
  EXPECT_EQ(agpsLog(), (vs{"|AGPS Start", "|AGPS Start failed", "|AGPS Stop"}));
}

TEST_F(AgpsRun, StopBeforeAnyStartOrTwiceOnlyLogs) {
  runScript({"AGPS_STOP", "AGPS_START", "AGPS_STOP", "AGPS_STOP"});
  EXPECT_EQ(proxy.members(), (vs{"create", "InitailiseAGPSSystem", "DeInitailiseAGPSSystem"}));
  EXPECT_EQ(agpsRows(), (vs{"AGPS-System started,,,4,,PASS", "AGPS-System stopped,,,,,PASS"}));
  EXPECT_EQ(agpsLog(),
            (vs{"|AGPS Stop", "|AGPS Start", "|AGPS Start passed", "|AGPS Stop", "|AGPS Stop passed", "|AGPS Stop"}));
}

TEST_F(AgpsRun, LimitCheckWithoutTheAgpsTestDoesNothing) {
  configure({});
  runScript({"AGPS_LIMIT_CHECK"});
  EXPECT_TRUE(agpsRows().empty());
  EXPECT_TRUE(agpsLog().empty());
  EXPECT_EQ(sleepsOf(1500), 0u);
}

// A failing proxy call, and a session without a proxy, end the run through its exception exit;
// the log names the cause first.
TEST_F(AgpsRun, FailingProxyCallsEndTheRunAsAnUnknownException) {
  runScript({"AGPS_ESTABLISH_SESSION", "USER_COMMENT"});
  EXPECT_TRUE(logged("No GPS proxy"));
  EXPECT_EQ(log.messages("Menue").back(), "Unknown exception.");
  EXPECT_TRUE(proxy.members().empty());
  EXPECT_EQ(run.state.runInProgress, false);

  log.clear();
  proxy.failingMember = "InitailiseAGPSSystem";
  runScript({"AGPS_START", "AGPS_ESTABLISH_SESSION"});
  EXPECT_TRUE(logged("The GPS simulator does not answer (0x80004005)"));
  EXPECT_EQ(log.messages("Menue").back(), "Unknown exception.");
  EXPECT_EQ(callsOf("EstablishAGPSSession"), 0);

  // A failing stop still releases the proxy.
  log.clear();
  proxy.failingMember = "DeInitailiseAGPSSystem";
  runScript({"AGPS_STOP"});
  EXPECT_TRUE(logged("DeInitailiseAGPSSystem failed: The GPS simulator does not answer"));
  EXPECT_EQ(log.messages("Menue").back(), "Unknown exception.");
  EXPECT_EQ(proxy.liveObjects(), 0);
  EXPECT_EQ(run.agps().agpsProxyState, 1);
}

TEST_F(AgpsRun, AFailLineWithStopOnFailStopsTheProxy) {
  configure({"AGPS Test&=Enabled", "Stop Test After Fail&=After 1st Fail"});
  proxy.sessions = {{com::VARIANT_TRUE, 38, -122, 37, -122, 42}};  // a degree off: outside 50 m
  runScript({"AGPS_START", "AGPS_ESTABLISH_SESSION", "USER_COMMENT"});
  EXPECT_EQ(proxy.members().back(), "DeInitailiseAGPSSystem");
  EXPECT_EQ(proxy.liveObjects(), 0);
  const vs rows = agpsRows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[rows.size() - 2].substr(0, 14), "2D Error,0.0,5");
  EXPECT_EQ(rows[rows.size() - 2].substr(rows[rows.size() - 2].size() - 4), "FAIL");
}

// A GPS generator port that is no port number (none an integer holds, a negative one, none at all)
// makes the generator settings unusable: a box names the setting and the step's own fields serve.
TEST_F(AgpsRun, AGeneratorPortThatIsNoPortNumberLeavesTheAddressesToTheStepsFields) {
  for (const char* port : {"4294967297", "99999999999999999999", "1e400", "-1", ""}) {
    SCOPED_TRACE(std::string("port \"") + port + "\"");
    writeGpsSessionSettings(dir, port);
    log.clear();
    op.expectMessage(std::string("The port \"") + port + "\" of Vexor_1000_Settings in Config\\Settings.xml");
    runScript({"AGPS_START,10.0.0.1,10.0.0.2,7000", "AGPS_STOP"});
    const auto calls = proxy.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].member, "InitailiseAGPSSystem");
    EXPECT_EQ(calls[calls.size() - 2].arguments, (vs{"10.0.0.1", "10.0.0.2", "7000", "40", "3"}));
    EXPECT_TRUE(logged(" Data_Pipe_Port: 7000"));
  }
}

TEST(AgpsPosition, TwoDimensionalErrorTable) {
  struct Case {
    double trueLat, trueLon, calcLat, calcLon, metres;
  };
  const double oneDegree = 2 * 6371.1 * 1000 * std::asin(std::sin(0.5 * 3.14159265 / 180));
  const Case cases[] = {
      {37, -122, 37, -122, 0.0},
      {37, -122, 38, -122, oneDegree},
      {-10, 20, -11, 20, oneDegree},
      {0, 0, 0, 1, oneDegree},  // along the equator
      {0, 179.5, 0, -179.5, 2 * 6371.1 * 1000 * std::asin(std::sin(179.5 * 3.14159265 / 180))},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(AgpsPositionError(c.trueLat, c.trueLon, c.calcLat, c.calcLon), c.metres, 1e-6)
        << c.trueLat << "," << c.trueLon;
  EXPECT_NEAR(oneDegree, 111196.0, 1.0);
  // A value on a limit passes.
  EXPECT_EQ(CheckLimit(oneDegree, 0.0, oneDegree, "<>"), "PASS");
  EXPECT_EQ(CheckLimit(0.0, 0.0, 50.0, "<>"), "PASS");
  EXPECT_EQ(CheckLimit(50.001, 0.0, 50.0, "<>"), "FAIL");
}

}  // namespace
}  // namespace enginetest
