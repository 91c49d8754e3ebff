// The demonstration station run from the main window: the T610 plug-in and the TCP transport loaded
// through ModHub from the station's program folder, the simulated test set behind the transport,
// the technician answering the prompts from a script.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "RunController.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "scpisim.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/tempdir.h"

namespace {

using uitest::Station;

// The print program's relative paths count from the current folder, the program folder of a station.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// The demonstration station with the modules staged and the simulated test set behind its TCP
// transport; the technician answers the prompt and the picture of DEMO.RBT.
class DemoStation : public ::testing::Test {
 protected:
  DemoStation() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    station.runOperator = [this](CMenueDlg&) {
      auto op = std::make_unique<enginetest::ScriptedOperator>();
      op->expectDecision("Place the phone in the test fixture", 1);
      op->expect({"picture", "DEMO.BMP"});
      technician = op.get();
      return op;
    };
  }
  std::unique_ptr<CMenueDlg> window() {
    FrameParts parts = station.parts();
    parts.registry = modHubRegistryFactory();
    auto w = std::make_unique<CMenueDlg>(std::move(parts));
    w->OnInitDialog();
    return w;
  }

  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  Station station;
  CurrentFolder current{station.folder()};
  enginetest::ScriptedOperator* technician = nullptr;
};

TEST_F(DemoStation, TheDemonstrationPhoneRunsToPassWithItsResultFile) {
  auto w = window();
  CMenueDlg& window = *w;

  CRunTestScript* panel = mainRunPanel;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->groupCombo()->currentText(), QStringLiteral("DEMO"));
  EXPECT_EQ(panel->subgroupCombo()->currentText(), QStringLiteral("DEMO PHONE"));
  EXPECT_EQ(panel->scriptCombo()->currentText(), QStringLiteral("DEMO.RBT"));
  ASSERT_TRUE(panel->runButton()->isEnabled());

  QTest::mouseClick(panel->runButton(), Qt::LeftButton);

  ASSERT_NE(technician, nullptr);
  technician->verify();
  ASSERT_EQ(technician->shown.size(), 2u);
  EXPECT_EQ(technician->shown[1].kind, "picture");
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  EXPECT_EQ(window.runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
  EXPECT_EQ(panel->GetRunButtonText(), QStringLiteral("Run Test Script"));
  EXPECT_EQ(window.run().state.scriptRunning, 0);

  // The steps reached the test set, and the phone's result file holds them with the verdict.
  std::vector<std::string> commands = set.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), ":SYST:BEEP,1"), commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), ":MEAS:PSUP:ACUR?"), commands.end());
  std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
  EXPECT_NE(result.find("FIXTEXT,Demonstration station\r\n"), std::string::npos) << result;
  EXPECT_NE(result.find("PS_CURRENT,"), std::string::npos) << result;
  EXPECT_NE(result.find("Result: PASS (0 failed)"), std::string::npos) << result;
}

// The picture of the main window for the README, after the demonstration phone's run: made when
// TALVIR_SCREENSHOT names the PNG file to write (scripts/screenshot); skipped otherwise.
TEST_F(DemoStation, Screenshot) {
  const QString target = qEnvironmentVariable("TALVIR_SCREENSHOT");
  if (target.isEmpty()) GTEST_SKIP() << "TALVIR_SCREENSHOT names the picture to write";
  auto window = this->window();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  const QImage picture = window->grab().toImage();
  ASSERT_TRUE(picture.save(target, "PNG")) << target.toStdString();
  EXPECT_EQ(QImage(target).size(), window->size());
}

}  // namespace
