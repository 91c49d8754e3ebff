// The access point's restart wait of a WIFI_TEST step, shown in the main window's progress window.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QString>

#include "AccessPoint.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "RunHooks.h"
#include "accesspointsim.h"
#include "frame/runtimewindows.h"
#include "platform/waits/waits.h"
#include "tests/main/engine/engine_fakes.h"
#include "tests/main/ui/frame/station.h"

namespace apwindowtest {

// What the progress window showed at each step of the wait.
struct WaitRecord {
  static inline CMenueDlg* window = nullptr;
  static inline std::vector<std::string> seen;
  static void sleep(int ms) {
    CDlgProgress* progress = window != nullptr ? window->progressWindow() : nullptr;
    if (progress == nullptr) {
      seen.push_back("no window " + std::to_string(ms));
      return;
    }
    seen.push_back(progress->windowTitle().toStdString() + "|" + std::to_string(progress->GetRangeUpper()) + "|" +
                   std::to_string(progress->GetPos()) + "|" + (progress->IsClosable() ? "closable" : "fixed") + "|" +
                   (progress->isVisible() ? "shown" : "hidden") + "|" + std::to_string(ms));
    // With TALVIR_GALLERY naming a folder, one picture of the window halfway through, for the eye.
    const QString gallery = qEnvironmentVariable("TALVIR_GALLERY");
    if (!gallery.isEmpty() && progress->GetPos() == 13)
      progress->grab().save(gallery + QStringLiteral("/accesspoint_progress.png"));
  }
};

TEST(AccessPointWindow, TheRestartWaitOfAWifiStepIsShownInTheProgressWindow) {
  sim::AccessPointSim ap("TP-LINK Wireless Lite N Access Point WA701N", "Tk8xcUw3ZXpQbWR4S2Ywc1lBdWpHcnZoTg==");
  uitest::Station station;
  // No adapter and no health kit: the step fails after the access point's set-up and switches
  // it back without a wait.
  station.write("Config/Settings.xml",
                "<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultProduct>T610</DefaultProduct>"
                "<DefaultTransport>none</DefaultTransport></Devices><Add_Ext_Device>"
                "<DC743_WiFi_activ>0</DC743_WiFi_activ><DC745_WiFi_activ>0</DC745_WiFi_activ>"
                "<AccessPoint_Address>127.0.0.1</AccessPoint_Address><AccessPoint_Port>" +
                    std::to_string(ap.port()) + "</AccessPoint_Port></Add_Ext_Device></Settings>\n");
  auto window = station.window();
  enginetest::FakeCommon common;
  enginetest::FakeProduct product("T610", common);
  RunController& run = window->run();
  run.currentProduct = &product;
  run.currentCommon = &common;
  run.state.scriptRunning = 1;
  runconfig::wifiConnectivityTestEnabled(common) = 1;
  WaitRecord::window = window.get();
  WaitRecord::seen.clear();
  runhooks::setSleeper(&WaitRecord::sleep);
  platform::setWaitScale(0.01);

  std::vector<std::string> fields;
  run.dispatchScriptCommand("WIFI_TEST", &fields);

  runhooks::setSleeper(nullptr);
  platform::setWaitScale(1.0);
  WaitRecord::window = nullptr;
  // Probe, network page and reboot for the test set-up, and again to switch back (no wait then).
  EXPECT_EQ(ap.requests().size(), 6u);
  std::vector<std::string> expected;
  for (int position = 0; position < 27; ++position)
    expected.push_back("T55X Talvir - initializing WiFi|27|" + std::to_string(position) + "|fixed|shown|555");
  // The window's close keeps the full bar up for 300 ms (a pumped pause, scaled here), by then no
  // longer the main window's progress window.
  expected.push_back("no window 3");
  EXPECT_EQ(WaitRecord::seen, expected);
  EXPECT_EQ(window->progressWindow(), nullptr);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("No WiFi hardware defined!"));
}

// A window that is gone leaves no progress window behind for the engine.
TEST(AccessPointWindow, AClosedMainWindowNoLongerShowsTheWait) {
  {
    uitest::Station station;
    auto window = station.window();
  }
  WaitRecord::window = nullptr;
  WaitRecord::seen.clear();
  runhooks::setSleeper(&WaitRecord::sleep);
  AccessPointControl(AccessPointSettings()).restartWait(54);
  runhooks::setSleeper(nullptr);
  EXPECT_EQ(WaitRecord::seen, std::vector<std::string>(27, "no window 2"));
}

}  // namespace apwindowtest
