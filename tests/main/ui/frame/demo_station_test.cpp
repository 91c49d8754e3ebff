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

#include "ReportSummary.h"
#include "RunController.h"
#include "config/tabconfig.h"
#include "config/tabconfigmain.h"
#include "controls/sortlistctrl.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/runpanel.h"
#include "frame/tabpages.h"
#include "frame/tabrunning.h"
#include "reports/tabreports.h"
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

SYSTEMTIME pinnedTime() {
  SYSTEMTIME t;
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 17;
  t.wHour = 9;
  t.wMinute = 5;
  t.wSecond = 30;
  return t;
}

// The station stores its summary in a fixed csv file under .\Results: every run adds a row to the
// Report Summary tab and a line to the file, which a new window loads again.
TEST_F(DemoStation, RunsFillTheReportSummaryTabAndFile) {
  reportsummary::setClock(&pinnedTime);
  const std::string header =
      "Date, TestScript, Serial Number,Phone Manufacturer, Phone Model, Group, Subgroup, Result, Failure Codes, "
      "Comment\r\n";
  {
    auto w = window();
    auto* tab = dynamic_cast<CTabReports*>(w->tabPage(tabpage::kReports));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->list()->GetItemCount(), 0);
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    technician->verify();
    ASSERT_EQ(tab->list()->GetItemCount(), 1);
  }
  // The demonstration's print program names no serial number and the phone list no phone text.
  const std::string row = "12/17/26 09:05:30,DEMO.RBT,,,,DEMO,DEMO PHONE,PASS,,,Results\\xxxxxxxxxxxxxxx.txt\r\n";
  EXPECT_EQ(station.read("Results/report summary.csv"), header + row);

  // A new window loads the row; its run appends a second one.
  auto w = window();
  auto* tab = dynamic_cast<CTabReports*>(w->tabPage(tabpage::kReports));
  ASSERT_EQ(tab->list()->GetItemCount(), 1);
  EXPECT_EQ(tab->list()->GetItemText(0, reportcolumn::kResult), QStringLiteral("PASS"));
  EXPECT_EQ(tab->list()->GetItemText(0, reportcolumn::kComment), QString());
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  technician->verify();
  EXPECT_EQ(tab->list()->GetItemCount(), 2);
  EXPECT_EQ(station.read("Results/report summary.csv"), header + row + row);
  EXPECT_TRUE(station.boxes.boxes.empty());
  reportsummary::setClock(nullptr);
}

// A report-summary folder changed on the General page reloads the Report Summary from there.
TEST_F(DemoStation, AChangedReportSummaryFolderReloadsTheTab) {
  reportsummary::setClock(&pinnedTime);
  auto w = window();
  auto* tab = dynamic_cast<CTabReports*>(w->tabPage(tabpage::kReports));
  auto* configuration = dynamic_cast<CTabConfigMain*>(w->tabPage(tabpage::kConfiguration));
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(configuration, nullptr);
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  technician->verify();
  ASSERT_EQ(tab->list()->GetItemCount(), 1);

  ConfigIniDocument& document = configuration->document();
  std::string body = document.sections().bodies.at(0);
  const std::string from = "Report Summary Path$=.\\Results\\";
  const size_t at = body.find(from);
  ASSERT_NE(at, std::string::npos) << body;
  body.replace(at, from.size(), "Report Summary Path$=.\\Other\\");
  ASSERT_TRUE(document.StoreSection(0, body));
  configuration->general()->LoadConfiguration(true);
  EXPECT_EQ(tab->list()->GetItemCount(), 0);
  reportsummary::setClock(nullptr);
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
