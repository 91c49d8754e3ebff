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
#include "tests/support/logcapture.h"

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

}  // namespace
}  // namespace enginetest
