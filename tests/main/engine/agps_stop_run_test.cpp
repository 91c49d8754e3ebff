// The technician's Stop while AGPS_START waits for the GPS interface proxy to start the A-GPS
// system, with each stop-on-fail mode: the Stop ends the start, and the break's failed row asks for
// AGPS_STOP while the start is still in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "AgpsSteps.h"
#include "agps_station.h"
#include "namesim.h"
#include "tests/support/logcapture.h"
#include "tests/support/netnamespace.h"

namespace enginetest {
namespace {

class AgpsStartStopped : public AgpsStationRun, public ::testing::WithParamInterface<const char*> {
 protected:
  AgpsStartStopped() {
    vs config = basicConfig();
    config.push_back("AGPS Test&=Enabled");
    config.push_back(std::string("Stop Test After Fail&=") + GetParam());
    writeConfig(dir, config);
  }
  ~AgpsStartStopped() override {
    peers.simulator.setObserver(nullptr);
    setMessagePumpHook(nullptr);
  }
};

// The start ends at the Stop, before it has switched the simulator's scenario on (the simulator let
// go as it was), and the stop comes due once the start has returned: the system is de-initialised
// once, the proxy released, and the test set reset once after the Stop; the run goes no further.
TEST_P(AgpsStartStopped, TheStartEndsAndTheSystemIsStoppedOnceTheStartHasReturned) {
  // The GPS simulator holds its first answer of the start until the Stop has come. A Stop that
  // never comes fails the test after ten seconds.
  auto hold = std::make_shared<HeldAnswer>();
  peers.simulator.setObserver([hold](const std::string& line) {
    if (line == "GPS:SIM:TRUN?") hold->holdFirst();
  });
  bool stopped = false;
  size_t sentBeforeTheStop = 0;
  stopAtTheHold(hold, stopped, [&] { sentBeforeTheStop = set.commands().size(); });
  testsupport::LogCapture log;

  runScript({"AGPS_START", "FIXTEXT,after"});

  ASSERT_TRUE(stopped) << debugLog();
  EXPECT_EQ(run.agps().agpsProxyState, 1);
  EXPECT_EQ(run.state.agpsStartStatus, 0);
  EXPECT_EQ(peers.simulator.stateOf("GPS:SIM:TRUN").value_or(""), "\"Stopped\"");
  const vs menue = log.messages("Menue");
  auto logged = [&](const std::string& text) {
    return std::count_if(menue.begin(), menue.end(), [&](const std::string& m) {
      return m.size() >= text.size() && m.compare(m.size() - text.size(), text.size(), text) == 0;
    });
  };
  EXPECT_EQ(logged("|AGPS Start failed"), 1);
  EXPECT_NE(debugLog().find("The client ended the call."), std::string::npos);
  const vs lines = simulatorLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "GPS:SIM:TRUN"), 0) << "the scenario was switched";
  EXPECT_EQ(logged("|AGPS Stop"), 1) << "the stop asked for by the break's row";
  EXPECT_EQ(logged("|AGPS Stop passed"), 1);
  EXPECT_EQ(rowsStartingWith(">> USER BREAK <<"), vs{">> USER BREAK <<,,,,,FAIL"});
  EXPECT_TRUE(rowsStartingWith("after").empty());
  const vs sent = set.commands();
  EXPECT_EQ(vs(sent.begin() + static_cast<std::ptrdiff_t>(std::min(sentBeforeTheStop, sent.size())), sent.end()),
            (vs{"*RST;*OPC?", ":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF", ":AFANalyser:INPut AF",
                ":AFGenerator:OUTPut AF"}))
      << "one reset after the Stop";
  EXPECT_EQ(run.state.scriptRunning, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AgpsStartStopped,
                         ::testing::Values("After 1st Fail", "After 1st Fail w/o Bluetooth / WiFi"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "AfterFirstFail" : "AfterFirstFailButBluetoothOrWifi");
                         });

// The GPS simulator named by a host name in the station's settings, and a name server that takes the
// query and never answers: the technician's Stop in the proxy's lookup of the simulator ends the
// start within a second with the run's records (the resolver alone holds it 10 s), and the next run,
// with the simulator named by its address again, starts and stops the system.
TEST_F(AgpsStationRun, AStopInTheLookupOfTheSimulatorsNameEndsTheStartWithinASecond) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(-1);
  const std::string settings = testsupport::readFile(dir.path() / "Config" / "Settings.xml");
  const std::string byAddress = "<Vexor_1000_Settings>\"TCPIP:addr=127.0.0.1";
  std::string byName = settings;
  byName.replace(byName.find(byAddress), byAddress.size(), "<Vexor_1000_Settings>\"TCPIP:addr=gps.station.test");
  dir.write("Config/Settings.xml", byName);

  using Clock = std::chrono::steady_clock;
  Clock::time_point stoppedAt{};
  const std::thread::id window = std::this_thread::get_id();
  setMessagePumpHook([&] {
    if (std::this_thread::get_id() != window || stoppedAt != Clock::time_point{} || names.holding() == 0) return false;
    stoppedAt = Clock::now();
    run.requestUserBreak();
    return false;
  });
  runScript({"AGPS_START", "FIXTEXT,after"});
  const Clock::time_point ended = Clock::now();
  setMessagePumpHook(nullptr);

  ASSERT_NE(stoppedAt, Clock::time_point{}) << "the proxy did not look the simulator up";
  EXPECT_LT(ended - stoppedAt, std::chrono::milliseconds(1000)) << "the lookup went on after the Stop";
  EXPECT_EQ(rowsStartingWith(">> USER BREAK <<"), vs{">> USER BREAK <<,,,,,FAIL"});
  EXPECT_TRUE(rowsStartingWith("after").empty());
  EXPECT_EQ(peers.simulatorServer.connections(), 0);
  EXPECT_EQ(run.state.scriptRunning, 0);

  dir.write("Config/Settings.xml", settings);
  display.rows.clear();
  runScript({"AGPS_START", "AGPS_STOP"});
  EXPECT_EQ(agpsRows(), (vs{"AGPS-System started,,,4,,PASS", "AGPS-System stopped,,,,,PASS"})) << debugLog();
}

}  // namespace
}  // namespace enginetest
