// The A-GPS station: the T610 plug-in against the simulated test set, and the GPS interface proxy
// (libgpsproxy.so) against the simulated GPS simulator, the simulated data pipe and the simulated
// phone, with the assistance generators' scenario in the program folder.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "filehelpers.h"
#include "agpspeers.h"
#include "platform/fs/programfolder.h"
#include "scenariofixture.h"
#include "station_run.h"
#include "tests/support/envscope.h"

namespace enginetest {

// A peer's first answer held on the peer's thread until the window's pump has come to it: the
// technician's Stop lands while the step waits for that answer. A Stop that never comes lets the
// answer go after ten seconds (and the test fails on its checks).
struct HeldAnswer {
  std::mutex lock;
  std::condition_variable changed;
  bool reached = false, released = false;
  // On the peer's thread: the first call since reset() waits to be released.
  void holdFirst() {
    std::unique_lock<std::mutex> guard(lock);
    if (reached) return;
    reached = true;
    changed.wait_for(guard, std::chrono::seconds(10), [&] { return released; });
  }
  // Whether the peer holds its answer now (or has held it).
  bool isReached() {
    std::lock_guard<std::mutex> guard(lock);
    return reached;
  }
  // On the window's thread: lets a reached hold go; false while none is reached.
  bool releaseIfReached() {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (!reached) return false;
      released = true;
    }
    changed.notify_all();
    return true;
  }
  void reset() {
    std::lock_guard<std::mutex> guard(lock);
    reached = released = false;
  }
};

class AgpsStationRun : public StationRun {
 protected:
  AgpsStationRun() {
    // The proxy's program folder one level down, so that its debug log and the stack's reports
    // (beside the program folder) stay in the test's folder; the station's files stay reachable.
    const std::filesystem::path app = dir.path() / "app";
    std::filesystem::create_directories(app);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename() != "app")
        std::filesystem::create_symlink(entry.path(), app / entry.path().filename());
    platform::setProgramFolder(app);
    fixture.write(app / "Scenarios" / "CS0036_2_2_X_X_MS");
    // The test set (and its data pipe) and the GPS simulator, as the station's settings give them:
    // the data pipe's port is the simulator's entry, the simulator's own port comes from the
    // environment.
    dir.write("Config/Settings.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
              "    <Device_1_Product>T610</Device_1_Product>\n    <Device_1_Transport>TCP</Device_1_Transport>\n"
              "    <Device_1_Settings>\"TCPIP:addr=127.0.0.1,port=49200\"</Device_1_Settings>\n"
              "    <DefaultDevice>Device_1</DefaultDevice>\n    <DefaultProduct>T610</DefaultProduct>\n"
              "    <DefaultTransport>TCP</DefaultTransport>\n  </Devices>\n  <Add_Ext_Device>\n"
              "    <Vexor_1000_Settings>\"TCPIP:addr=127.0.0.1,port=" +
                  std::to_string(peers.pipe.port()) +
                  "\"</Vexor_1000_Settings>\n"
                  "  </Add_Ext_Device>\n  <GUIConfig></GUIConfig>\n</Settings>\n");
    dir.write("Data/Init/updatesetting.ini", "[AGPSLogging]\r\nLoggingMethod=1\r\n");
    writeLimits({"CDMA AGPS 2D Error=0,5,m"});
    vs config = basicConfig();
    config.push_back("AGPS Test&=Enabled");
    writeConfig(dir, config);
    peers.phone.setMeasurement(17, 47, 0);
  }
  ~AgpsStationRun() override { platform::setProgramFolder(dir.path()); }

  vs agpsRows() const {
    vs out;
    for (const auto& r : display.rows) {
      const std::string line = r[0] + "," + r[1] + "," + r[2] + "," + r[3] + "," + r[4] + "," + r[5];
      if (line.find("AGPS") != std::string::npos || line.rfind("Latitude", 0) == 0 || line.rfind("Longitude", 0) == 0 ||
          line.rfind("2D Error", 0) == 0)
        out.push_back(line);
    }
    return out;
  }
  static std::string hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
      std::snprintf(b, sizeof b, "%02x ", c);
      out += b;
    }
    if (!out.empty()) out.pop_back();
    return out;
  }
  std::string debugLog() const { return testsupport::readFile(dir.path() / "DebugLogs" / "GpsProxyDebug.txt"); }
  vs simulatorLines() const { return peers.simulator.commands(); }

  agpsfixture::ScenarioFixture fixture;
  sim::AgpsPeers peers{fixture};
  testsupport::EnvScope vexorPort{"TALVIR_VEXOR_PORT", std::to_string(peers.simulatorPort())};
  // Presses Stop in the first pump of the window's thread after the hold is reached, once per
  // run (stopped_ says whether it came); atStop runs just before the Stop.
  // The Stop comes in the first pump once the peer holds its answer, and the answer is let go once
  // the proxy has ended the stopped call (or two seconds after the Stop, so that a call the Stop
  // does not end cannot hold the test): the answer never beats the Stop to the proxy.
  void stopAtTheHold(const std::shared_ptr<HeldAnswer>& hold, bool& stopped, std::function<void()> atStop = {}) {
    const std::thread::id window = std::this_thread::get_id();
    auto stoppedAt = std::make_shared<std::chrono::steady_clock::time_point>();
    setMessagePumpHook([this, hold, &stopped, window, atStop, stoppedAt] {
      if (std::this_thread::get_id() != window) return false;
      if (stopped) {
        if (debugLog().find("The client ended the call.") != std::string::npos ||
            std::chrono::steady_clock::now() - *stoppedAt > std::chrono::seconds(2))
          hold->releaseIfReached();
        return false;
      }
      if (!hold->isReached()) return false;
      stopped = true;
      *stoppedAt = std::chrono::steady_clock::now();
      if (atStop) atStop();
      run.requestUserBreak();
      return false;
    });
  }
};

}  // namespace enginetest
