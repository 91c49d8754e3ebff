// The demonstration station run from the main window: the T610 plug-in and the TCP transport loaded
// through ModHub from the station's program folder, the simulated test set behind the transport,
// the technician answering the prompts from a script.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ConnectionController.h"
#include "DeviceSettings.h"
#include "PhoneCatalogue.h"
#include "ReportSummary.h"
#include "RunController.h"
#include "TypedRows.h"
#include "basicinterpreter.h"
#include "config/tabconfig.h"
#include "config/tabconfigmain.h"
#include "connection/talvirconnectiondlg.h"
#include "connection/talvirconnectionnew.h"
#include "controls/editlistitem.h"
#include "controls/sortlistctrl.h"
#include "demostation.h"
#include "editor/edittestscript.h"
#include "editor/scriptwizarddlg.h"
#include "frame/framedisplay.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/runtimewindows.h"
#include "frame/tabctrl.h"
#include "frame/tabpages.h"
#include "frame/tabrunning.h"
#include "modeleditor/tabmodeleditor.h"
#include "reports/editcomment.h"
#include "reports/failurecodesdlg.h"
#include "reports/htmlexportdlg.h"
#include "reports/printoutdlg.h"
#include "reports/resultformattxt.h"
#include "reports/tabreports.h"
#include "run/picturedialogs.h"
#include "scpisim.h"
#include "scrambler.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/station/no_t790_session.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/logcapture.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"
#include "x2t/newx2tfile.h"
#include "x2t/tech2test.h"

namespace {

using uitest::Station;

using uitest::CurrentFolder;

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
  std::unique_ptr<CMenueDlg> window() { return station.moduleWindow(); }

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

// "&Check Connection" asks the simulated test set who it is through the loaded plug-in and shows
// the answer; "&Calibration Check" edits the update settings' calibration keys.
TEST_F(DemoStation, CheckConnectionAndCalibrationCheckFromTheMenu) {
  station.runOperator = [this](CMenueDlg&) {
    auto op = std::make_unique<enginetest::ScriptedOperator>();
    op->expectMessage("Successfully connected to:");
    technician = op.get();
    return op;
  };
  FrameParts parts = station.parts();
  parts.registry = modHubRegistryFactory();
  FrameParts real = FrameParts::thisBuild();
  parts.engine = std::move(real.engine);
  parts.dialogs = std::move(real.dialogs);
  auto window = std::make_unique<CMenueDlg>(std::move(parts));
  window->OnInitDialog();

  set.clearCommands();
  window->OnCommand(CommandId::CheckConnection);
  ASSERT_NE(technician, nullptr);
  technician->verify();
  ASSERT_EQ(technician->shown.size(), 1u);
  EXPECT_NE(technician->shown[0].text.find("T610"), std::string::npos) << technician->shown[0].text;
  const std::vector<std::string> commands = set.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "*IDN?"), commands.end());

  uitest::whenModal([](QWidget* dialog) {
    dialog->findChild<QCheckBox*>(QStringLiteral("1282"))->setChecked(true);
    auto* period = dialog->findChild<QLineEdit*>(QStringLiteral("2147"));
    period->setText(QStringLiteral("180"));
    runtest::press(dialog, 1);
  });
  window->OnCommand(CommandId::CalibrationCheck);
  EXPECT_EQ(station.updateSetting("Section2", "CalibrationCheck"), "1");
  EXPECT_EQ(station.updateSetting("Section2", "Calibration_Period"), "180");
  EXPECT_TRUE(station.boxes.boxes.empty());
}

#if defined(MT660_PLUGIN) && defined(USBLINK_PLUGIN)
// A station whose transports' settings file was lost: the window's registry loads no modules (told
// at the start), and "&Check Connection" tells a T660 station that its device is not connected and
// why, never the external device's success; the external device's station keeps its text.
TEST(CheckConnectionWithoutATransport, TellsAStationOfATestSetThatItIsNotConnected) {
  const struct {
    demo::Setup setup;
    std::string told;
    RunOperator::Icon icon;
  } cases[] = {
      {{"T660", demo::Link::Serial, 0},
       "Not connected: the station's device T660 (DefaultProduct of {S}) is not loaded: Talvir3 has loaded no modules "
       "(" +
           GetEngineErrorText(10003) + ").",
       RunOperator::Icon::Error},
      {{"T680", demo::Link::None, 0},
       "Successfully connected to:\n\nDevice Type:     External",
       RunOperator::Icon::Information},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup.model);
    Station station;
    station.stageModules({MT660_PLUGIN}, {USBLINK_PLUGIN});
    demo::writeStation(station.folder(), c.setup);
    std::filesystem::remove(station.folder() / "transports/transportsSettings.xml");
    CurrentFolder current{station.folder()};
    enginetest::ScriptedOperator* technician = nullptr;
    station.runOperator = [&](CMenueDlg&) {
      auto op = std::make_unique<enginetest::ScriptedOperator>();
      op->expectMessage(GetEngineErrorText(10003));
      op->expectMessage("");
      technician = op.get();
      return op;
    };
    FrameParts parts = station.parts();
    parts.registry = modHubRegistryFactory();
    FrameParts real = FrameParts::thisBuild();
    parts.engine = std::move(real.engine);
    parts.dialogs = std::move(real.dialogs);
    auto window = std::make_unique<CMenueDlg>(std::move(parts));
    window->OnInitDialog();
    window->OnCommand(CommandId::CheckConnection);
    ASSERT_NE(technician, nullptr);
    technician->verify();
    ASSERT_EQ(technician->shown.size(), 2u);
    std::string told = c.told;
    if (const size_t at = told.find("{S}"); at != std::string::npos) told.replace(at, 3, DeviceSettingsPath());
    EXPECT_EQ(technician->shown[1].text, told);
    EXPECT_EQ(technician->icons.back(), c.icon);
  }
}
#endif

// CDMA_PHONEPOPUP_OPEN shows the modeless "Phone Under Test" window without its Continue button
// while the run goes on; a second OPEN keeps it, and the run's end closes it.
TEST_F(DemoStation, PhoneUnderTestWindowStaysOpenDuringTheRun) {
  station.write("Data/Scripts/DEMO.RBT",
                "FIXTEXT,Demonstration station\nCDMA_PHONEPOPUP_OPEN\nCDMA_PHONEPOPUP_OPEN\n"
                "MESSAGE,Place the phone in the test fixture and press CONTINUE.\nTIME_STAMP,Test finished\n");
  station.write("Data/CPL_DB/MPCUSER.DAT", "[DEMO PHONE]\nPosition=1A\n");
  std::unique_ptr<CMenueDlg> w;
  int windows = -1;
  bool visible = false, modal = true, continueShown = true;
  QString id, caption, couplerPicture;
  station.runOperator = [&](CMenueDlg&) {
    auto op = std::make_unique<enginetest::ScriptedOperator>();
    enginetest::ScriptedOperator::Expectation prompt("decision", "Place the phone in the test fixture", 1);
    prompt.action = [&] {
      const QList<CBmpUserInstDlg*> open = w->findChildren<CBmpUserInstDlg*>();
      windows = static_cast<int>(open.size());
      if (open.isEmpty()) return;
      CBmpUserInstDlg* dialog = open.front();
      visible = dialog->isVisible();
      modal = dialog->isModal();
      continueShown = !dialog->findChild<QPushButton*>(QStringLiteral("1"))->isHidden();
      id = dialog->objectName();
      caption = dialog->findChild<QGroupBox*>(QStringLiteral("2146"))->title();
      couplerPicture = dialog->m_request.secondPicture;
    };
    op->expect(prompt);
    technician = op.get();
    return op;
  };
  w = window();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);

  ASSERT_NE(technician, nullptr);
  technician->verify();
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(modal);
  EXPECT_FALSE(continueShown);
  EXPECT_EQ(id, QStringLiteral("264"));
  EXPECT_EQ(caption, QStringLiteral("DEMO DEMO PHONE"));
  // The demonstration station names no coupler: the picture folder stands for the position.
  EXPECT_EQ(couplerPicture, QStringLiteral(".\\Data\\CPL_DB\\Pictures\\"));
  EXPECT_TRUE(w->findChildren<CBmpUserInstDlg*>().isEmpty());
  EXPECT_FALSE(w->runDisplay().phoneUnderTestWindowOpen());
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

// The summary file lies on a disk that is full, its last block with room for part of a row: the
// run's row cannot be written whole, so none of it stays (the file keeps its length) and the
// station is told. With space back the next run's row follows the earlier one, and a new window's
// Report Summary tab shows the two rows and no broken one.
TEST_F(DemoStation, ARowTheFullDiskTakesOnlyPartOfIsTakenBackAndTheTabShowsNoBrokenRow) {
  if (!testsupport::inMountNamespace()) return;
  reportsummary::setClock(&pinnedTime);
  std::string config;
  std::istringstream lines(descrambleTextLines(station.read("Data/Init/config.ini"), kDefaultDataFileKey));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Report Summary Path%=", 0) == 0) line = "Report Summary Path%=.\\Summary\\";
    config += descrambleText(line, kDefaultDataFileKey) + "\r\n";
  }
  station.write("Data/Init/config.ini", config);
  std::filesystem::create_directories(station.folder() / "Summary");
  testsupport::SmallDisk disk(station.folder() / "Summary", 64 * 1024);
  // An earlier row, as long as leaves 56 bytes in the file's last block: part of the next row.
  const std::string header =
      "Date, TestScript, Serial Number,Phone Manufacturer, Phone Model, Group, Subgroup, Result, Failure Codes, "
      "Comment\r\n";
  std::string earlier = "12/17/26 09:05:30,DEMO.RBT,,,,DEMO,DEMO PHONE,PASS,,,Results\\earlier.txt\r\n";
  earlier.insert(earlier.find(",Results"), 4096 - 56 - header.size() - earlier.size(), 'c');
  station.write("Summary/report summary.csv", header + earlier);
  const std::string row = "12/17/26 09:05:30,DEMO.RBT,,,,DEMO,DEMO PHONE,PASS,,,Results\\xxxxxxxxxxxxxxx.txt\r\n";
  disk.fill();
  {
    auto w = window();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    technician->verify();
  }
  EXPECT_EQ(station.read("Summary/report summary.csv"), header + earlier);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, QString::fromLatin1(reportsummary::kCantSaveText));

  disk.free();
  {
    auto w = window();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    technician->verify();
  }
  EXPECT_EQ(station.read("Summary/report summary.csv"), header + earlier + row);
  EXPECT_EQ(station.boxes.boxes.size(), 1u);
  // A window that runs nothing.
  station.runOperator = nullptr;
  auto w = window();
  auto* tab = dynamic_cast<CTabReports*>(w->tabPage(tabpage::kReports));
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->list()->GetItemCount(), 2);
  EXPECT_EQ(tab->list()->GetItemText(0, reportcolumn::kPath), QStringLiteral("Results\\earlier.txt"));
  EXPECT_EQ(tab->list()->GetItemText(1, reportcolumn::kPath), QStringLiteral("Results\\xxxxxxxxxxxxxxx.txt"));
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
  const std::string from = "Report Summary Path%=.\\Results\\";
  const size_t at = body.find(from);
  ASSERT_NE(at, std::string::npos) << body;
  body.replace(at, from.size(), "Report Summary Path%=.\\Other\\");
  ASSERT_TRUE(document.StoreSection(0, body));
  configuration->general()->LoadConfiguration(true);
  EXPECT_EQ(tab->list()->GetItemCount(), 0);
  reportsummary::setClock(nullptr);
}

// The type code of every [General] field of a plain configuration text, by name.
std::map<std::string, int> generalTypes(const std::string& text, std::map<std::string, std::string>* values = nullptr) {
  const size_t start = text.find("[General]");
  if (start == std::string::npos) return {};
  const size_t body = start + 9;
  const size_t end = text.find('[', body);
  std::vector<std::string> rows;
  std::vector<ShownField> shown;
  ReadSectionRows(text.substr(body, end == std::string::npos ? std::string::npos : end - body), rows, shown);
  std::map<std::string, int> types;
  for (const std::string& row : rows) {
    int type = 0;
    std::string name, list;
    if (!SplitRow(row, type, name, list)) continue;
    types[name] = type;
    if (values) (*values)[name] = list;
  }
  return types;
}

std::set<std::string> choices(const std::string& list) {
  std::set<std::string> all;
  std::string rest = list;
  for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1))
    all.insert(rest.substr(0, comma));
  all.insert(rest);
  return all;
}

// The station's settings serve the technician's dialogs: the run log names the station's T610,
// Define Interface shows it in its slot, the HTML settings are saved, the demonstration phone is in
// the model catalogue (the Model Editor offers it, an activation keeps it) and the configuration is
// typed as the default configuration types it.
TEST_F(DemoStation, TheStationsSettingsServeTheTechniciansDialogs) {
  // The station as a copy of the program folder: with the delivered model catalogue.
  station.write("Data/Init/phonesall.ini",
                testsupport::readFile(std::filesystem::path(STAGE_DIR) / "Data/Init/phonesall.ini"));
  demo::writeStation(station.folder(), server.port());
  testsupport::LogCapture log;
  auto w = window();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  technician->verify();
  const std::string connection = "Connection: T610 @ TCPIP:addr=127.0.0.1,port=" + std::to_string(server.port());
  bool named = false;
  for (const testsupport::LogRecord& record : log.records())
    named = named || record.message.find(connection) != std::string::npos;
  EXPECT_TRUE(named) << connection;

  ProgramConnection program;
  program.engine = w->run().registry();
  program.currentProduct = w->run().currentProduct;
  program.currentTransport = w->run().currentTransport;
  NoT790Session t790;
  CTalvirConnectionNew define(program, t790, {"T610"}, {"TCP"}, w.get());
  runtest::onModal([&](QWidget* shown) {
    CTalvirConnectionDlg* page = define.connectionPage();
    auto* product = page->findChild<QComboBox*>(QString::number(CTalvirConnectionDlg::kProduct[0]));
    auto* active = page->findChild<QRadioButton*>(QString::number(CTalvirConnectionDlg::kActive[0]));
    auto* information = page->findChild<QLineEdit*>(QString::number(CTalvirConnectionDlg::kInformation[0]));
    ASSERT_TRUE(product && active && information);
    EXPECT_EQ(product->currentText(), QStringLiteral("T610"));
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(information->text().toStdString(), "\"TCPIP:addr=127.0.0.1,port=" + std::to_string(server.port()) + "\"");
    runtest::press(shown, 2);
  });
  define.DoModal();

  CHtmlExport html(w.get());
  runtest::onModal([](QWidget* shown) {
    shown->findChild<QLineEdit*>(QStringLiteral("1022"))->setText(QStringLiteral(".\\logo.bmp"));
    runtest::press(shown, 1125);
  });
  html.DoModal();
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("Settings are saved correctly"));
  EXPECT_EQ(DeviceSettings().Get(devicesettings::kPicturePath), ".\\logo.bmp");

  CTabModelEditor models(nullptr);
  auto* groups = models.findChild<QComboBox*>(QString::number(CTabModelEditor::kGroup));
  ASSERT_NE(groups, nullptr);
  groups->setCurrentIndex(groups->findText(QStringLiteral("DEMO")));
  emit groups->activated(groups->currentIndex());
  EXPECT_EQ(models.findChild<QComboBox*>(QString::number(CTabModelEditor::kSubgroup))->currentText(),
            QStringLiteral("DEMO PHONE"));
  ASSERT_TRUE(phonecatalogue::RefreshDisplayedCatalogue(phonecatalogue::StationFiles()));
  const std::string displayed = descrambleTextLines(station.read("Data/Init/phones.ini"), kDefaultDataFileKey);
  EXPECT_NE(displayed.find("[DEMO]\n(DEMO PHONE)\nPIC=DEMO.BMP\nTST=DEMO.RBT\n"), std::string::npos) << displayed;

  std::map<std::string, std::string> values, defaults;
  const auto types =
      generalTypes(descrambleTextLines(station.read("Data/Init/config.ini"), kDefaultDataFileKey), &values);
  const auto defaultTypes =
      generalTypes(testsupport::readFile(std::filesystem::path(DIST_DIR) / "Data/Init/config.def"), &defaults);
  ASSERT_FALSE(types.empty());
  for (const auto& [name, type] : types) EXPECT_EQ(type, defaultTypes.at(name)) << name;
  EXPECT_EQ(types.at("Report Summary Storage"), typedrows::kChoice);
  const std::string storage = values.at("Report Summary Storage");
  EXPECT_EQ(storage.substr(0, storage.find(',')), "Fixed csv file");
  EXPECT_EQ(choices(storage), choices(defaults.at("Report Summary Storage")));
  EXPECT_EQ(static_cast<size_t>(std::count(storage.begin(), storage.end(), ',')) + 1, choices(storage).size());
}

// The demonstration station as scripts/run starts it (talvir-demo on a staged program folder, here
// with a stand-in Talvir3 that notes its start): a second start keeps the technician's edit and
// refreshes the program's own files; --fresh starts afresh.
TEST(DemoStationStart, ASecondStartKeepsTheStationsDataAndFreshStartsAfresh) {
  namespace fs = std::filesystem;
  testsupport::TempDir root;
  const fs::path stage = root.path() / "stage", station = root.path() / "demo";
  root.write("stage/Talvir3", "#!/bin/sh\necho started >> \"$(dirname \"$0\")/starts.txt\"\n");
  fs::permissions(stage / "Talvir3", fs::perms::owner_all);
  root.write("stage/libtalvir_program.so", "first build");
  root.write("stage/Config/Settings.xml", testsupport::readFile(fs::path(DIST_DIR) / "Config/Settings.xml"));
  root.write("stage/transports/transportsSettings.xml",
             testsupport::readFile(fs::path(DIST_DIR) / "transports/transportsSettings.xml"));
  fs::create_directories(stage / "Data/Init");
  fs::copy_file(fs::path(STAGE_DIR) / "Data/Init/phonesall.ini", stage / "Data/Init/phonesall.ini");

  // Each start: its exit status and the simulator's port as talvir-demo reports it.
  auto start = [&](const QStringList& extra) {
    QProcess demo;
    demo.start(QStringLiteral(TALVIR_DEMO),
               QStringList{QStringLiteral("--stage"), QString::fromStdString(stage.string()),
                           QStringLiteral("--station"), QString::fromStdString(station.string())} +
                   extra);
    EXPECT_TRUE(demo.waitForFinished(60000));
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    std::smatch port;
    const std::string out = demo.readAllStandardOutput().toStdString();
    EXPECT_TRUE(std::regex_search(out, port, std::regex("127\\.0\\.0\\.1:([0-9]+)"))) << out;
    return port.size() > 1 ? port[1].str() : std::string();
  };
  auto read = [&](const char* relative) { return testsupport::readFile(station / relative); };
  auto pointsAt = [&](const std::string& port) {
    EXPECT_NE(read("transports/transportsSettings.xml").find("value=\"" + port + "\""), std::string::npos);
    EXPECT_EQ(DeviceSettings((station / "Config/Settings.xml").string()).GetSlotSettings(0),
              "\"TCPIP:addr=127.0.0.1,port=" + port + "\"");
  };

  pointsAt(start({}));
  const std::string script = read("Data/Scripts/DEMO.RBT");
  EXPECT_NE(descrambleTextLines(read("Data/Init/phonesall.ini"), kDefaultDataFileKey).find("[DEMO]\n(DEMO PHONE)\n"),
            std::string::npos);
  // The technician edits the script; the program is built anew.
  root.write("demo/Data/Scripts/DEMO.RBT", script + "TIME_STAMP,Edited at the station\n");
  root.write("stage/libtalvir_program.so", "second build");
  root.write("stage/Config/Template.txt", "sample");

  pointsAt(start({}));
  EXPECT_EQ(read("Data/Scripts/DEMO.RBT"), script + "TIME_STAMP,Edited at the station\n");
  EXPECT_EQ(read("libtalvir_program.so"), "second build");
  EXPECT_EQ(read("Config/Template.txt"), "sample");
  EXPECT_EQ(read("starts.txt"), "started\nstarted\n");

  pointsAt(start({QStringLiteral("--fresh")}));
  EXPECT_EQ(read("Data/Scripts/DEMO.RBT"), script);
  EXPECT_EQ(read("starts.txt"), "started\n");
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

// Geometry faults a look at the pages shows at once: a button too narrow for its text, a drop-down
// list given the height of its open list (it then covers the controls below), the first column of
// a list sized before the list had a width.
TEST_F(DemoStation, TabPagesShowWholeButtonsAndOneLineDropDowns) {
  reportsummary::setClock(&pinnedTime);
  auto w = window();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);  // the summary list gets its row
  technician->verify();
  reportsummary::setClock(nullptr);
  CTabCtrlSSL* tabs = w->tabControl();
  for (int i = 0; i < tabs->count(); ++i) {
    QWidget* page = w->tabPage(i);
    ASSERT_NE(page, nullptr);
    SCOPED_TRACE(tabs->tabText(i).toStdString());
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
      if (button->isHidden() || button->text().isEmpty()) continue;
      EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
          << button->text().toStdString();
    }
    for (QComboBox* combo : page->findChildren<QComboBox*>())
      EXPECT_LE(combo->height(), 2 * combo->sizeHint().height()) << combo->objectName().toStdString();
    for (QTreeWidget* tree : page->findChildren<QTreeWidget*>()) {
      if (tree->topLevelItemCount() > 0) {
        EXPECT_GE(tree->columnWidth(0), tree->contentsRect().width() / 4) << tree->objectName().toStdString();
      }
    }
    if (auto* reports = dynamic_cast<CTabReports*>(page)) {
      EXPECT_GE(reports->list()->columnWidth(0), reports->list()->contentsRect().width() / 10);
    }
  }
}

// Each page is reached as the technician reaches it, through its tab (a page is made as it is
// switched to): every control on it paints, none keeps the switch's pause on its updates.
TEST_F(DemoStation, EveryControlOfATabPagePaintsOnceThePageIsShown) {
  auto w = window();
  w->show();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  technician->verify();
  CTabCtrlSSL* tabs = w->tabControl();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      QCoreApplication::processEvents();
      QWidget* page = w->tabPage(i);
      ASSERT_NE(page, nullptr);
      SCOPED_TRACE(tabs->tabText(i).toStdString());
      EXPECT_TRUE(page->isVisible());
      std::vector<std::string> paused;
      for (QWidget* control : page->findChildren<QWidget*>())
        if (!control->updatesEnabled())
          paused.push_back(std::string(control->metaObject()->className()) + " " + control->objectName().toStdString());
      EXPECT_EQ(paused, std::vector<std::string>{});
    }
  }
}

// Pictures of the demonstration station's tab pages and of the dialogs behind them, for looking
// at by eye (texts cut off, controls on top of each other, empty pages): made when TALVIR_GALLERY
// names an existing folder to write them into; skipped otherwise.
TEST_F(DemoStation, Gallery) {
  const QString folder = qEnvironmentVariable("TALVIR_GALLERY");
  if (folder.isEmpty()) GTEST_SKIP() << "TALVIR_GALLERY names the folder for the pictures";
  auto shoot = [&](QWidget* widget, const char* name) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->grab().toImage().save(folder + "/" + QLatin1String(name) + ".png", "PNG")) << name;
  };
  // A modal dialog is pictured while it is open, then closed with Escape.
  auto shootModal = [&](const char* name, const std::function<void()>& open) {
    runtest::onModal([&, name](QWidget* dialog) {
      shoot(dialog, name);
      runtest::press(dialog, 0);
    });
    open();
  };
  reportsummary::setClock(&pinnedTime);
  auto w = window();
  w->resize(w->sizeHint().expandedTo(w->size()));
  w->show();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  technician->verify();
  CTabCtrlSSL* tabs = w->tabControl();
  const char* names[] = {"tab_configuration", "tab_running",    "tab_reports",     "tab_cpl",
                         "tab_modeleditor",   "tab_testeditor", "tab_limiteditor", "tab_x2teditor"};
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    shoot(w.get(), names[i]);
  }
  if (auto* configuration = dynamic_cast<CTabConfigMain*>(w->tabPage(tabpage::kConfiguration))) {
    tabs->setCurrentIndex(tabpage::kConfiguration);
    configuration->findChild<QTabWidget*>()->setCurrentIndex(1);
    shoot(w.get(), "tab_configuration_testchannels");
  }

  // The delivered failure-code descriptions, as a program folder has them.
  station.write("Data/Init/FailureCodes.ini", testsupport::readFile(std::filesystem::path(UI_FIXTURES) /
                                                                    "../../../../dist/Data/Init/FailureCodes.ini"));
  shootModal("dlg_failurecodes", [&] {
    CFailureCodes dialog(w.get());
    dialog.m_strFailureCodes = QStringLiteral("9-0;4-1;0");
    dialog.DoModal();
  });
  shootModal("dlg_htmlexport", [&] { CHtmlExport(w.get()).DoModal(); });
  shootModal("dlg_resultformattxt", [&] { CResultFormatTxt(w.get()).DoModal(); });
  shootModal("dlg_printout", [&] {
    CPrintOut dialog(w.get());
    dialog.items = QStringLiteral("TX-Power,Frequency Error,Phase Error,Modulation,Spectrum,Switching");
    dialog.mask = 5;
    dialog.DoModal();
  });
  shootModal("dlg_editcomment", [&] { CEditComment(w.get()).DoModal(); });
  shootModal("dlg_edittestscript", [&] {
    CEditTestScript dialog(w.get());
    dialog.m_strTitle = QStringLiteral("GSM_TYPE");
    dialog.m_strDescription = QStringLiteral("Selects the GSM band of the test set's cell.");
    dialog.m_strValueLabel = QStringLiteral("Band:");
    dialog.m_nMode = 3;
    dialog.m_strChoices = QStringLiteral("900,1800,1900,850");
    dialog.m_strCurrentChoice = QStringLiteral("900");
    dialog.DoModal();
  });
  shootModal("dlg_editlistitem", [&] {
    CEditListItem dialog(w.get());
    dialog.m_request.caption = "Report Summary Storage";
    dialog.m_request.mode = 0;
    dialog.m_request.value = 4;
    dialog.m_request.range = {1, 7};
    dialog.m_strLabel = QStringLiteral("Storage code:");
    dialog.DoModal();
  });
  shootModal("dlg_tech2test", [&] {
    CTech2Test dialog(w.get());
    dialog.m_strScope = QStringLiteral("GSM900,GSM1800,WCDMA2100");
    dialog.m_strSystems = QStringLiteral("GSM900+GSM1800");
    dialog.DoModal();
  });
  shootModal("dlg_newx2tfile", [&] {
    CNewX2TFile dialog(w.get());
    dialog.m_nKind = 3;
    dialog.DoModal();
  });
  shootModal("dlg_scriptwizard", [&] { CScriptWizard(w.get()).DoModal(); });
  auto openConnection = [&] {
    ProgramConnection program;
    program.engine = w->run().registry();
    program.currentProduct = w->run().currentProduct;
    program.currentTransport = w->run().currentTransport;
    NoT790Session t790;
    CTalvirConnectionNew(program, t790, {"T610"}, {"TCP"}, w.get()).DoModal();
  };
  shootModal("dlg_connection", openConnection);
  // The connection dialog's second page, the additional external devices.
  runtest::onModal([&](QWidget* dialog) {
    if (auto* tabs = dialog->findChild<QTabWidget*>()) tabs->setCurrentIndex(1);
    shoot(dialog, "dlg_connection_additional");
    runtest::press(dialog, 0);
  });
  openConnection();
  // The progress window with the coupling-database update's long text.
  w->ShowProgressDialog(QStringLiteral("Downloading and copying database to the flash drive."), false, false);
  shoot(w->progressWindow(), "dlg_progress");
  w->CloseProgressDialog();
  reportsummary::setClock(nullptr);
}

}  // namespace
