// The main window with the external device (T680) as the station's device: its plug-in loaded
// through ModHub, no transport selected; the technician runs a script of steps that need no test
// set.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <memory>

#include "ConnectionController.h"
#include "DeviceSettings.h"
#include "connection/talvirconnectionnew.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/station/no_t790_session.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

#ifdef MT680_PLUGIN
namespace {

using uitest::CurrentFolder;

TEST(MainWindowT680, AScriptRunsOnTheExternalDevice) {
  uitest::Station station;
  CurrentFolder current{station.folder()};
  station.stageModules({MT680_PLUGIN}, {TCPLINK_PLUGIN});
  // The demonstration station's files with the external device chosen and a script of its own.
  demo::writeStation(station.folder(), 1);
  DeviceSettings((station.folder() / "Config/Settings.xml").string()).SelectExternalDevice();
  station.write("Data/Scripts/DEMO.RBT",
                "REM External device\r\nFIXTEXT,External device\r\nCHECK_VERSION,1.0\r\nBATTERY_TEST\r\n"
                "TIME_STAMP,Test finished\r\nFIXTEXT,After\r\n");
  enginetest::ScriptedOperator* technician = nullptr;
  station.runOperator = [&](CMenueDlg&) {
    auto op = std::make_unique<enginetest::ScriptedOperator>();
    op->expectDecision("Check version command isn't supported by external devices.", 1);
    technician = op.get();
    return op;
  };
  auto window = station.moduleWindow();
  ASSERT_NE(window->run().currentProduct, nullptr);
  EXPECT_EQ(window->run().currentProduct->getModuleName(), "T680");
  EXPECT_EQ(mainRunPanel->GetRunButtonTip(), QStringLiteral("External Device"));
  ASSERT_TRUE(mainRunPanel->runButton()->isEnabled());

  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);

  ASSERT_NE(technician, nullptr);
  technician->verify();
  EXPECT_EQ(window->run().state.scriptRunning, 0);
  // The refused battery test counts no failure.
  EXPECT_EQ(window->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
  // No phone identity: the demonstration print program names the result file "unidentified".
  const std::string result = station.read("Results/unidentified.txt");
  EXPECT_NE(result.find("FIXTEXT,External device"), std::string::npos) << result;
  // The refused battery test's row is shown with its verdict.
  CTabRunning* running = window->runningTab();
  int batteryRows = 0;
  for (int row = 0; row < running->GetResultCount(); ++row) {
    if (running->GetResultItemText(row, 0) != QStringLiteral("Battery Test not implmented for T680")) continue;
    ++batteryRows;
    EXPECT_EQ(running->GetResultItemText(row, 5), QStringLiteral("FAIL"));
  }
  EXPECT_EQ(batteryRows, 1);
  // "Test finished" ends the run: the step after it does not run.
  EXPECT_EQ(result.find("FIXTEXT,After"), std::string::npos) << result;
}

// The T680 demonstration station as scripts/run makes it: Define Interface's OK takes the external
// device at once, its accessory ticked as a technician does.
TEST(MainWindowT680, TheDemonstrationStationsDefineInterfaceTakesOk) {
  uitest::Station station;
  CurrentFolder current{station.folder()};
  station.stageModules({MT680_PLUGIN}, {TCPLINK_PLUGIN});
  demo::writeStation(station.folder(), demo::Setup{"T680", demo::Link::None, 0});
  auto window = station.moduleWindow();
  ASSERT_NE(window->run().currentProduct, nullptr);
  EXPECT_EQ(window->run().currentProduct->getModuleName(), "T680");

  ProgramConnection program;
  program.engine = window->run().registry();
  program.currentProduct = window->run().currentProduct;
  program.currentTransport = window->run().currentTransport;
  NoT790Session t790;
  CTalvirConnectionNew define(program, t790, {"T680"}, {"TCP"}, window.get());
  runtest::onModal([](QWidget* shown) {
    runtest::press(shown, 1);
    if (shown->isVisible()) runtest::press(shown, 2);  // refused: the dialog stayed open
  });
  EXPECT_EQ(define.DoModal(), win::IDOK);
  for (const auto& box : station.boxes.boxes)
    EXPECT_FALSE(box.text.startsWith(QStringLiteral("Please select an external device"))) << box.text.toStdString();
  EXPECT_EQ(DeviceSettings((station.folder() / "Config/Settings.xml").string()).Get("DefaultDevice"), "Device_8");
}

}  // namespace
#endif
