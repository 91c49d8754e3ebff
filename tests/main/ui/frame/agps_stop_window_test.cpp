// The demonstration station (the T610 over TCP) with the GPS interface proxy and its simulated
// peers (the GPS simulator, the test set's data pipe and the phone): the station's settings name the
// GPS simulator by a host name, and the test's name server (in a network namespace of the test's
// own) takes the query and never answers. Stop, clicked on the run panel while the proxy looks the
// simulator up in AGPS_START, ends the run within a second of the Yes (the resolver alone holds the
// lookup 10 s), with the run's records and the test set's reset, the window pumped all along; the
// next run, the simulator given by its address, starts and stops the A-GPS system and passes.
#include <gtest/gtest.h>

// Built where the proxy is (tests/main/ui/CMakeLists.txt).
#ifdef TALVIR_REAL_GPS_PROXY
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "agpspeers.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "gpsproxy.h"
#include "namesim.h"
#include "scenariofixture.h"
#include "scpisim.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/envscope.h"
#include "tests/support/netnamespace.h"
#include "tests/support/waitscale.h"

namespace agpsstopwindow {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using vs = std::vector<std::string>;

constexpr const char* kSimulatorName = "gps.station.test";

class AgpsStopWindow : public ::testing::Test {
 protected:
  AgpsStopWindow() {
    // The proxy's class as the program has it (a test of the simulated proxy before this one takes
    // it out of the class table when it ends).
    gpsproxy::DllRegisterServer();
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    settings = station.read("Config/Settings.xml");
    // No proxy debug log: the proxy writes it beside the program folder.
    station.setUpdateSetting("AGPSLogging", "LoggingMethod", "0");
  }
  // The GPS simulator's entry of the station's settings: its address (a name or digits) and, as
  // the proxy takes it, the data pipe's port.
  void nameTheSimulator(const std::string& address) const {
    const std::regex entry("<Vexor_1000_Settings */>|<Vexor_1000_Settings>[^<]*</Vexor_1000_Settings>");
    const std::string named = std::regex_replace(settings, entry,
                                                 "<Vexor_1000_Settings>\"TCPIP:addr=" + address + ",port=" +
                                                     std::to_string(peers.pipe.port()) + "\"</Vexor_1000_Settings>");
    ASSERT_NE(named, settings) << "the station's settings have no GPS simulator entry";
    station.write("Config/Settings.xml", named);
  }

  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  agpsfixture::ScenarioFixture fixture;
  sim::AgpsPeers peers{fixture};
  testsupport::EnvScope simulatorPort{"TALVIR_VEXOR_PORT", std::to_string(peers.simulatorPort())};
  uitest::Station station;
  uitest::CurrentFolder current{station.folder()};
  testsupport::WaitScaleScope scale{testsupport::kStationWaitScale};
  std::string settings;
};

TEST_F(AgpsStopWindow, AStopInTheLookupOfTheSimulatorsNameEndsTheRunWithinASecondAndTheNextRunPasses) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(-1);
  nameTheSimulator(kSimulatorName);
  station.write("Data/Scripts/DEMO.RBT", uitest::scriptText({"FIXTEXT,Before", "AGPS_START", "FIXTEXT,Never run"}));
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();

  // Stop is clicked at the fifth pump of the window while the name server holds the proxy's query;
  // the gaps between pumps are measured from the run's click to its end.
  int pumps = 0, pumpsInTheLookup = 0;
  bool clicked = false;
  size_t sentAtTheClick = 0;
  Clock::time_point clickedAt{}, lastPump{};
  Clock::duration longestGap{};
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (pumps++ > 0) longestGap = std::max(longestGap, now - lastPump);
    lastPump = now;
    if (clicked || names.holding() == 0 || !w->run().state.scriptRunning || ++pumpsInTheLookup < 5) return;
    clicked = true;
    clickedAt = now;
    sentAtTheClick = set.commands().size();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  });
  timer.start();
  const Clock::time_point started = Clock::now();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point runOver = Clock::now();
  timer.stop();
  QCoreApplication::processEvents();

  EXPECT_GE(names.queries(), 1) << "the proxy did not look the simulator up";
  ASSERT_TRUE(clicked) << "the window was not pumped in the proxy's lookup (the run took "
                       << std::chrono::duration_cast<milliseconds>(runOver - started).count() << " ms)";
  EXPECT_LT(runOver - clickedAt, milliseconds(1000)) << "the lookup went on after the Stop";
  EXPECT_LT(longestGap, milliseconds(500)) << "the window was held";
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  EXPECT_FALSE(w->run().state.runInProgress);
  EXPECT_EQ(peers.simulatorServer.connections(), 0) << "the simulator was reached";
  // The records of the stopped run.
  const vs rows = uitest::resultItems(*w);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ">> USER BREAK <<"), 1) << ::testing::PrintToString(rows);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Never run"), 0) << ::testing::PrintToString(rows);
  const std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
  EXPECT_NE(result.find("USER_BREAK\r\n"), std::string::npos) << result;
  EXPECT_NE(result.find("Result: FAIL"), std::string::npos) << result;
  const std::string summary = station.read("Results/report summary.csv");
  EXPECT_NE(summary.find(",DEMO,DEMO PHONE,FAIL,"), std::string::npos) << summary;
  // The T610's reset after the click, in order.
  const vs commands = set.commands();
  const vs after(commands.begin() + static_cast<std::ptrdiff_t>(std::min(sentAtTheClick, commands.size())),
                 commands.end());
  EXPECT_EQ(after, (vs{"*RST;*OPC?", ":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF", ":AFANalyser:INPut AF",
                       ":AFGenerator:OUTPut AF"}))
      << "one reset after the Stop";

  // The next run, clicked on the same window, the simulator given by its address.
  nameTheSimulator("127.0.0.1");
  std::filesystem::remove(station.folder() / "Results/xxxxxxxxxxxxxxx.txt");
  station.write("Data/Scripts/DEMO.RBT",
                uitest::scriptText({"FIXTEXT,Next", "AGPS_START", "AGPS_STOP", "TIME_STAMP,Test finished"}));
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  const std::string next = station.read("Results/xxxxxxxxxxxxxxx.txt");
  EXPECT_NE(next.find("Result: PASS (0 failed)"), std::string::npos) << next;
  const vs nextRows = uitest::resultItems(*w);
  EXPECT_EQ(std::count(nextRows.begin(), nextRows.end(), "AGPS-System started"), 1)
      << ::testing::PrintToString(nextRows);
  EXPECT_EQ(std::count(nextRows.begin(), nextRows.end(), "AGPS-System stopped"), 1)
      << ::testing::PrintToString(nextRows);
  EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes.front().text.toStdString();
}

}  // namespace agpsstopwindow
#endif
