// The coupling-factor wizard as a technician uses it from the CPL tab of the main window: the T610
// plug-in and the TCP transport loaded through ModHub, the simulated test set behind the transport,
// every CONTINUE and question of the measurement answered by the technician.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "CouplingRecordWriter.h"
#include "DeviceSettings.h"
#include "PrintProgramHost.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "common/boxservice.h"
#include "controls/reportctrl.h"
#include "controls/tooltiplistctrl.h"
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"
#include "coupling/tabcalculatecpl.h"
#include "demostation.h"
#include "frame/menuedlg.h"
#include "frame/tabctrl.h"
#include "frame/tabrunning.h"
#include "linedevice.h"
#include "platform/serial/serial.h"
#include "scpisim.h"
#include "tests/main/ui/coupling/cplstation.h"
#include "tests/main/ui/coupling/stationtechnician.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

namespace cplstationtest {

using runtest::onModal;
using runtest::press;

using cplstation::StationClock;
using cplstation::Technician;

using cplstation::CplStation;
using cplstation::RecordingWriter;

TEST_F(CplStation, ModeOneFindsThePositionMeasuresBothBandsAveragesAndSaves) {
  CTabCalculateCPL* page = openTab();
  ASSERT_NE(page, nullptr);
  std::vector<int> averages;
  onModal([&](QWidget* dialog) {
    walkToTheMeasurement(dialog);
    CCouplingWizard* wizard = CCouplingWizard::openWizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->model().step, 8) << (technician ? technician->texts.size() : 0);
    averages.push_back(wizard->averagingRunCount());
    press(CCouplingWizard::pages().child7, CCouplingWizardChild7::kContinue);
    EXPECT_EQ(wizard->model().step, 8);
    averages.push_back(wizard->averagingRunCount());
    press(dialog, CCouplingWizard::kSaveValues);
  });
  page->findChild<QPushButton*>(QString::number(CTabCalculateCPL::kCalculateNewValues))->click();

  EXPECT_EQ(averages, (std::vector<int>{1, 2}));
  ASSERT_EQ(writer.records.size(), 1u);
  const CouplingRecord& record = writer.records[0];
  EXPECT_EQ(record.modelName, "Phone S");
  EXPECT_EQ(record.bands, "GSM900,GSM1800");
  EXPECT_EQ(record.wizardMode, 1);
  EXPECT_EQ(record.couplerKind, 2);
  EXPECT_EQ(record.tac, "35432198");  // the simulated phone's IMEI
  // The finder's position heads the text; two equal runs average to themselves.
  const std::string values =
      "RXE900=5.0,5.0,5.0\nTXE900=1.5,1.5,1.5\nRX900=5.0,5.0,5.0\nTX900=1.5,1.5,1.5\nRX1800=5.0,5.0,5.0\n"
      "TX1800=-1.5,-1.5,-1.5\n";
  EXPECT_EQ(record.couplingText, "POSITION=1\n" + values);
  EXPECT_EQ(record.singleValueLines, std::vector<std::string>{"POSITION=1"});
  // The second run kept the phone where the first found it.
  EXPECT_TRUE(record.manualPosition);
  // The finder and both bands reached the test set; the technician was asked to place the phone.
  const std::vector<std::string> commands = set.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), ":CALL:GSM:BSOriginate"), commands.end());
  ASSERT_NE(technician, nullptr);
  EXPECT_EQ(technician->texts.front(), "decision:Starting Position Finder Test (GSM)");
  EXPECT_EQ(std::count(technician->texts.begin(), technician->texts.end(),
                       "decision:Please ensure the Shield Box is closed\n"),
            2);
  // Date, identity and the value lines per accepted run in the loss log.
  const std::string log = station.read("CPL_Loss_Log.Log");
  const size_t second = log.find("IMEI: ", log.find("IMEI: ") + 1);
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_NE(log.find("\nIMEI: "), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - values.size()), values);
  EXPECT_EQ(w->run().couplingWizard, nullptr);
}

// What the print program's GETAUTOCPLDATA and GETCDMAPARAMETER read of the open wizard: its bands,
// ",AUTO" while the position is found automatically, no CDMA parameters in mode 1; nothing once it
// has closed.
TEST_F(CplStation, ThePrintProgramReadsTheOpenWizard) {
  CTabCalculateCPL* page = openTab();
  ASSERT_NE(page, nullptr);
  PrintProgramHost host(w->run());
  std::vector<std::string> seen;
  onModal([&](QWidget* dialog) {
    auto* bands =
        CCouplingWizard::pages().child1->findChild<CToolTipListCtrl*>(QString::number(CCouplingWizardChild1::kBands));
    bands->SetCheck(1);
    press(dialog, CCouplingWizard::kNext);
    press(dialog, CCouplingWizard::kNext);
    seen.push_back(std::to_string(host.couplingMode()) + " " + host.couplingPageBands(1) + " " +
                   std::to_string(host.couplingSecondPageFlag()) + " [" + host.modelEditorSelectedBands() + "]");
    CCouplingWizard::pages().child2->findChild<QRadioButton*>(QString::number(CCouplingWizardChild2::kManual))->click();
    seen.push_back(std::to_string(host.couplingSecondPageFlag()));
    press(dialog, CCouplingWizard::kCancel);
  });
  page->findChild<QPushButton*>(QString::number(CTabCalculateCPL::kCalculateNewValues))->click();
  EXPECT_EQ(seen, (std::vector<std::string>{"1 GSM1800 0 []", "1"}));
  EXPECT_EQ(host.couplingMode(), 0);
  EXPECT_EQ(host.couplingPageBands(1), "");
}

// Cancel while the finder runs: the measurement notices the break, resets the instrument and closes
// the transport after it has returned; nothing is handed over or written.
TEST_F(CplStation, CancelDuringTheMeasurementResetsTheTestSetAndWritesNothing) {
  CTabCalculateCPL* page = openTab();
  ASSERT_NE(page, nullptr);
  int cancels = 0;
  technician->whileDeciding = [&](const std::string& text) {
    if (text.rfind("Position \n3", 0) != 0 || cancels++ > 0) return;
    ASSERT_NE(CCouplingWizard::openWizard(), nullptr);
    press(CCouplingWizard::openWizard(), CCouplingWizard::kCancel);
  };
  onModal([&](QWidget* dialog) { walkToTheMeasurement(dialog); });
  page->findChild<QPushButton*>(QString::number(CTabCalculateCPL::kCalculateNewValues))->click();

  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(writer.records.empty());
  EXPECT_EQ(page->wizard().CouplingWizardMode(), 0);
  EXPECT_EQ(w->run().couplingWizard, nullptr);
  EXPECT_EQ(w->run().currentCommon, nullptr);
  ASSERT_FALSE(set.commands().empty());
  // The instrument's reset ("*RST;*OPC?" and its audio settings) is the last the test set heard.
  const std::vector<std::string> commands = set.commands();
  const auto reset = std::find(commands.rbegin(), commands.rend(), "*RST;*OPC?");
  ASSERT_NE(reset, commands.rend());
  for (auto after = commands.rbegin(); after != reset; ++after) EXPECT_EQ(after->rfind(":AF", 0), 0u) << *after;
  // No band was measured after the break, and no run reached the loss log.
  for (const std::string& text : technician->texts) EXPECT_EQ(text.find("Starting CPL for GSM"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(station.folder() / "CPL_Loss_Log.Log"));
}

// The coupling station with the RF shield box (its lid lock) on a serial port: a pseudo-terminal
// whose box reports its lid locked. The wizard opens the box.
class CplShieldBoxStation : public CplStation {
 protected:
  static constexpr int kBoxCom = 6;
  CplShieldBoxStation() {
    platform::serial::setComDevice(kBoxCom, box.path());
    DeviceSettings settings((station.folder() / "Config/Settings.xml").string());
    settings.Set(devicesettings::kShieldActive, "1");
    settings.Set(devicesettings::kShieldSettings, std::to_string(kBoxCom));
  }
  ~CplShieldBoxStation() override { platform::serial::setComDevice(kBoxCom, ""); }
  // Whether the box has received the line (within a bound well past the pty's hand-over).
  bool boxReceived(const std::string& line) {
    return QTest::qWaitFor(
        [&] {
          const std::vector<std::string> lines = box.lines();
          return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        5000);
  }
  sim::LineDevice box{sim::shieldBox({"locked"})};
};

// Cancel while the measurement runs is the main window's user break of a coupling measurement:
// the box's lid is released at once and the tab strip freed, and no phone's run is reported broken
// off (no user-break row, result line or failure).
TEST_F(CplShieldBoxStation, CancelDuringTheMeasurementReleasesTheBoxAndReportsNoUserBreak) {
  CTabCalculateCPL* page = openTab();
  ASSERT_NE(page, nullptr);
  struct AtTheCancel {
    bool released = false;
    bool tabsBlocked = true;
    std::vector<std::string> rows, runResults;
    int failCount = -1;
  } seen;
  int cancels = 0;
  technician->whileDeciding = [&](const std::string& text) {
    if (text.rfind("Position \n3", 0) != 0 || cancels++ > 0) return;
    ASSERT_NE(CCouplingWizard::openWizard(), nullptr);
    ASSERT_NE(w->run().currentCommon, nullptr);
    const std::vector<std::string> before = box.lines();
    ASSERT_EQ(std::find(before.begin(), before.end(), "LOCK:REL"), before.end()) << "released before the Cancel";
    w->tabControl()->SetSwitchingBlocked(true);
    press(CCouplingWizard::openWizard(), CCouplingWizard::kCancel);
    seen.released = boxReceived("LOCK:REL");
    seen.tabsBlocked = w->tabControl()->IsSwitchingBlocked();
    CTabRunning* tab = w->runningTab();
    for (int row = 0; row < tab->GetResultCount(); ++row)
      seen.rows.push_back(tab->GetResultItemText(row, 0).toStdString());
    seen.runResults = w->run().state.runResults;
    seen.failCount = rundatanames::failCount(*w->run().currentCommon);
  };
  onModal([&](QWidget* dialog) { walkToTheMeasurement(dialog); });
  page->findChild<QPushButton*>(QString::number(CTabCalculateCPL::kCalculateNewValues))->click();

  ASSERT_EQ(cancels, 1);
  // The measurement's lid queries reached the box before the Cancel.
  const std::vector<std::string> lines = box.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LOCK:STATus?"), lines.end()) << ::testing::PrintToString(lines);
  EXPECT_TRUE(seen.released);
  EXPECT_FALSE(seen.tabsBlocked);
  EXPECT_EQ(std::count(seen.rows.begin(), seen.rows.end(), ">> USER BREAK <<"), 0)
      << ::testing::PrintToString(seen.rows);
  EXPECT_EQ(std::count(seen.runResults.begin(), seen.runResults.end(), "USER_BREAK"), 0)
      << ::testing::PrintToString(seen.runResults);
  EXPECT_EQ(seen.failCount, 0);
  EXPECT_TRUE(writer.records.empty());
  EXPECT_EQ(w->run().currentCommon, nullptr);
}

}  // namespace cplstationtest
