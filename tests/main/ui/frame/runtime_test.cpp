// The main window's run-time windows and services.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QProgressBar>
#include <QTest>

#include "CouplingMeasurement.h"
#include "DeviceSettings.h"
#include "RunController.h"
#include "common/resources.h"
#include "frame/compactdlg.h"
#include "frame/frameglobals.h"
#include "frame/runtimewindows.h"
#include "frame/tabctrl.h"
#include "platform/registry/registry.h"
#include "tests/main/ui/frame/station.h"

using uitest::Station;

TEST(RunTimeWindows, ASecondInformationScreenKeepsTheFirstText) {
  Station station;
  auto window = station.window();
  window->ShowInfoScreen(QStringLiteral("Insert the phone"));
  CInfoScreen* first = window->infoScreen();
  ASSERT_NE(first, nullptr);
  // A window of its own that the main window owns (kept above it).
  EXPECT_EQ(first->parentWidget(), window.get());
  EXPECT_TRUE(first->isWindow());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Information"));
  window->ShowInfoScreen(QStringLiteral("Remove the phone"));
  EXPECT_EQ(window->infoScreen(), first);
  EXPECT_EQ(first->GetText(), QStringLiteral("Insert the phone"));
  window->CloseInfoScreen();
  EXPECT_EQ(window->infoScreen(), nullptr);
  window->CloseInfoScreen();
  window->ShowInfoScreen(QStringLiteral("Remove the phone"));
  EXPECT_EQ(window->infoScreen()->GetText(), QStringLiteral("Remove the phone"));
}

TEST(RunTimeWindows, ProgressWindowAnimatesUntilClosed) {
  Station station;
  auto window = station.window();
  window->ShowProgressDialog(QStringLiteral("Synchronize..."), true, false);
  CDlgProgress* progress = window->progressWindow();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->windowTitle(), QStringLiteral("T55X Talvir - Synchronize..."));
  EXPECT_FALSE(progress->IsClosable());
  EXPECT_EQ(progress->GetRangeUpper(), 10);
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kProgressTimer), 500);
  std::vector<int> positions;
  for (int tick = 0; tick < 21; ++tick) {
    window->OnTimer(CMenueDlg::kProgressTimer);
    positions.push_back(progress->GetPos());
  }
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2};
  EXPECT_EQ(positions, expected);

  // A second request changes nothing.
  window->ShowProgressDialog(QStringLiteral("Other"), false, true);
  EXPECT_EQ(window->progressWindow(), progress);
  EXPECT_EQ(progress->windowTitle(), QStringLiteral("T55X Talvir - Synchronize..."));
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kProgressTimer), 500);
  // Not closable: the close command is refused and the continue flag stays.
  progress->close();
  EXPECT_TRUE(progress->m_bContinue);

  // The second request's close leaves the window to the first, whose close ends it.
  window->CloseProgressDialog();
  EXPECT_EQ(window->progressWindow(), progress);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kProgressTimer), 500);
  window->CloseProgressDialog();
  EXPECT_EQ(window->progressWindow(), nullptr);
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kProgressTimer), -1);
  window->OnTimer(CMenueDlg::kProgressTimer);  // no window: nothing to animate

  window->ShowProgressDialog(QStringLiteral("Import"), false, true);
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kProgressTimer), -1);
  window->progressWindow()->close();
  EXPECT_FALSE(window->progressWindow()->m_bContinue);
  window->CloseProgressDialog();
}

TEST(RunTimeWindows, FailureCodes) {
  Station station;
  auto window = station.window();
  const std::pair<const char*, const char*> kept[] = {
      {"3-1;5-2;", "3-1;5-2"}, {"3-1", ""}, {"3-1;", "3-1"}, {"", ""}, {";", ""}};
  for (const auto& [text, codes] : kept) {
    window->SetFailureCodes(QLatin1String(text));
    EXPECT_EQ(window->failureCodes(), QLatin1String(codes)) << text;
  }
  window->ShowFailureCodes(QString());
  window->ShowFailureCodes(QStringLiteral("0-0"));
  window->ShowFailureCodes(QStringLiteral("3-1,0-0,"));
  EXPECT_TRUE(station.log.calls.empty());
  window->ShowFailureCodes(QStringLiteral("3-1,5-2,"));
  EXPECT_EQ(station.log.calls, std::vector<std::string>{"dialogs.failureCodes 3-1,5-2,"});
}

TEST(RunTimeWindows, ErrorBoxOfTheInterpreter) {
  Station station;
  auto window = station.window();
  station.boxes.answers = {win::IDOK};
  EXPECT_EQ(window->ShowErrorBox(QStringLiteral("Error 12 in line 40 ")), win::IDOK);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].caption, QStringLiteral("Error"));
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("Error 12 in line 40 "));
  EXPECT_EQ(station.boxes.boxes[0].style, win::MB_ICONINFORMATION | win::MB_OK);
}

// The window's user break is the run controller's: one row, one "USER_BREAK" line and one more
// failure per break, the code "4-0," once; the frame releases the tab strip. The break calls no
// T790: its detach and cell delete are held, and go out once when the held work is sent.
TEST(RunTimeWindows, UserBreakGoesThroughTheRunController) {
  for (bool t790 : {false, true}) {
    Station station;
    uitest::FakeRunningPage* running = nullptr;
    station.usePage(tabpage::kRunning, running);
    uitest::RecordingTechnology technology;
    technology.failureCodes = "3-1,";
    auto window = station.window();
    window->OnInitDialog();
    window->run().currentCommon = &technology;
    window->run().state.t790Initialised = t790;
    int detached = 0;
    window->run().couplingMeasurement().t790.detachAndDeleteCell = [&] { ++detached; };
    window->tabControl()->SetSwitchingBlocked(true);
    window->OnUserBreak();
    window->OnUserBreak();
    EXPECT_EQ(detached, 0);
    EXPECT_FALSE(window->tabControl()->IsSwitchingBlocked());
    EXPECT_EQ(technology.userbreak, 1);
    EXPECT_TRUE(technology.stopFlag);
    EXPECT_EQ(technology.failureCodes, "3-1,4-0,");
    EXPECT_EQ(technology.Sv_Pfc, 2);
    ASSERT_EQ(running->rows.size(), 2u);
    for (const auto& row : running->rows) {
      const std::array<QString, 6> expected = {
          QStringLiteral(">> USER BREAK <<"), QString(), QString(), QString(), QString(), QStringLiteral("FAIL")};
      EXPECT_EQ(row, expected);
    }
    EXPECT_EQ(window->run().state.runResults, std::vector<std::string>(2, "USER_BREAK"));
    EXPECT_EQ(station.log.count("t790.detach"), 0);
    window->run().sendHeldBreakWork();
    window->run().sendHeldBreakWork();
    EXPECT_EQ(detached, t790 ? 1 : 0);
  }
}

TEST(RunTimeWindows, UserBreakWithoutAModuleRecordsNothing) {
  Station station;
  uitest::FakeRunningPage* running = nullptr;
  station.usePage(tabpage::kRunning, running);
  auto window = station.window();
  window->OnInitDialog();
  window->OnUserBreak();
  EXPECT_TRUE(running->rows.empty());
  EXPECT_TRUE(window->run().state.runResults.empty());
}

TEST(RunTimeWindows, CompactViewRoundTrip) {
  Station station;
  uitest::FakeRunningPage* running = nullptr;
  station.usePage(tabpage::kRunning, running);
  station.runPanels = [&](QWidget* parent) { return new uitest::ListedRunPanel(parent, station.log); };
  auto window = station.window();
  window->OnInitDialog();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(mainRunPanel->parentWidget(), running);
  running->setStepProgress({0, 40, 12});
  running->setCompleteProgress({0, 7, 3});
  running->setPhoneInfo(QStringLiteral("Handset A1"));
  const QPixmap phone = bitmapResource(resource::kBitmapLogo);
  running->setPhonePicture(phone);
  mainRunPanel->SetGroupIndex(2);
  mainRunPanel->SetSubgroupIndex(1);
  mainRunPanel->SetScriptIndex(1);
  mainRunPanel->SetRunButtonText(QStringLiteral("Stop Test Script"));
  mainRunPanel->SetRunning(true);
  station.log.calls.clear();

  window->OnCommand(CommandId::Compact);
  CCompactDlg* compact = window->compactWindow();
  ASSERT_NE(compact, nullptr);
  EXPECT_TRUE(window->isMinimized());
  ASSERT_NE(compactRunPanel, nullptr);
  EXPECT_FALSE(compactRunPanel->isWindow());
  EXPECT_TRUE(compactRunPanel->isVisible());
  EXPECT_EQ(compactRunPanel->pos(), QPoint(0, 0));
  EXPECT_EQ(compactRunPanel->GetGroupIndex(), 2);
  EXPECT_EQ(compactRunPanel->GetSubgroupIndex(), 1);
  EXPECT_EQ(compactRunPanel->GetScriptIndex(), 1);
  EXPECT_EQ(compactRunPanel->GetRunButtonText(), QStringLiteral("Stop Test Script"));
  EXPECT_TRUE(compactRunPanel->IsRunning());
  const std::vector<std::string> handlers = {"panel.group", "panel.subgroup", "panel.script"};
  EXPECT_EQ(station.log.calls, handlers);
  EXPECT_EQ(compact->stepProgress().maximum, 40);
  EXPECT_EQ(compact->stepProgress().position, 12);
  EXPECT_EQ(compact->completeProgress().position, 3);
  EXPECT_EQ(compact->phoneInfo(), QStringLiteral("Handset A1"));
  EXPECT_EQ(compact->phonePicture().toImage(), phone.toImage());
  // The run panel's tool tip names the fixture's default device.
  EXPECT_EQ(compactRunPanel->GetRunButtonTip(), QStringLiteral("T610 @ TCPIP:addr=192.168.0.10,port=5025"));

  // A second request while the compact window is open opens no second one.
  window->EnterCompactView();
  EXPECT_EQ(window->compactWindow(), compact);

  // The technician works in the compact window, then maximises it.
  compactRunPanel->SetGroupIndex(0);
  compactRunPanel->SetSubgroupIndex(0);
  compactRunPanel->SetScriptIndex(1);
  compactRunPanel->SetRunning(false);
  compact->setStepProgress({0, 40, 40});
  compact->setPhoneInfo(QStringLiteral("Handset B2"));
  compact->move(120, 130);
  station.log.calls.clear();
  window->tabControl()->SetActiveSSLPage(tabpage::kLimitEditor);
  compact->OnSysCommand(CMenueDlg::SC_MAXIMIZE);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->compactWindow(), nullptr);
  EXPECT_EQ(compactRunPanel, nullptr);
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(window->tabControl()->currentIndex(), tabpage::kRunning);
  EXPECT_EQ(mainRunPanel->GetGroupIndex(), 0);
  EXPECT_EQ(mainRunPanel->GetSubgroupIndex(), 0);
  EXPECT_EQ(mainRunPanel->GetScriptIndex(), 1);
  EXPECT_FALSE(mainRunPanel->IsRunning());
  EXPECT_EQ(mainRunPanel->GetRunButtonText(), QStringLiteral("Stop Test Script"));
  EXPECT_EQ(station.log.calls, handlers);
  EXPECT_EQ(running->stepProgress().position, 40);
  EXPECT_EQ(running->phoneInfo(), QStringLiteral("Handset B2"));
  EXPECT_EQ(window->m_nCompactLeft, 120);
  EXPECT_EQ(window->m_nCompactTop, 130);

  // Opened again, the compact window comes back at the recorded place.
  window->EnterCompactView();
  EXPECT_EQ(window->compactWindow()->pos(), QPoint(120, 130));
}

TEST(RunTimeWindows, MinimisingWithAndWithoutTheCompactView) {
  Station station;
  auto window = station.window();
  window->OnInitDialog();
  // From the title bar, without "Use Compact View": a plain minimise.
  window->setWindowState(Qt::WindowMinimized);
  EXPECT_EQ(window->compactWindow(), nullptr);
  window->setWindowState(Qt::WindowNoState);

  window->OnCommand(CommandId::UseCompactView);
  EXPECT_TRUE(window->m_bUseCompactView);
  EXPECT_TRUE(window->commandAction(CommandId::UseCompactView)->isChecked());
  EXPECT_EQ(station.updateSetting("Talvir_Settings", "UseCompactview"), "1");
  // "Minimized" always minimises plainly.
  window->OnCommand(CommandId::Minimized);
  EXPECT_TRUE(window->isMinimized());
  EXPECT_EQ(window->compactWindow(), nullptr);
  window->OnSysCommand(CMenueDlg::SC_RESTORE, 0);
  EXPECT_FALSE(window->isMinimized());
  // From the title bar: the compact window instead.
  window->setWindowState(Qt::WindowMinimized);
  ASSERT_NE(window->compactWindow(), nullptr);
  // Restoring the main window leaves the compact view.
  window->setWindowState(Qt::WindowNoState);
  EXPECT_EQ(window->compactWindow(), nullptr);
  EXPECT_FALSE(window->isMinimized());
}

TEST(RunTimeWindows, DeviceSettingsRefresh) {
  struct Case {
    const char* device;
    const char* product;
    const char* settings;
    const char* tip;  // null: the tip stays as the start-up set it
    bool ferrimoUpdate;
    std::pair<bool, bool> channelScan;
  };
  const Case cases[] = {
      {"Device_8", "T610", "\"TCPIP:addr=1.2.3.4,port=5025\"", "External Device", false, {false, false}},
      {"Device_2",
       "T630",
       "\"TCPIP:addr=10.0.0.7,port=5025\"",
       "T630 @ TCPIP:addr=10.0.0.7,port=5025",
       true,
       {false, false}},
      {"Device_3", "T660", "\"GPIB:ADDRESS=14,TERM=LF\"", "T660 @ GPIB:ADDRESS=14,TERM=LF", false, {true, false}},
      {"Device_4", "T650", "", nullptr, false, {true, true}},
  };
  for (const Case& c : cases) {
    Station station;
    uitest::FakeConfigurationPage* configuration = nullptr;
    station.usePage(tabpage::kConfiguration, configuration);
    auto window = station.window();
    window->OnInitDialog();
    DeviceSettings settings;
    settings.Set(devicesettings::kDefaultDevice, c.device);
    const std::string slot = c.device;
    settings.Set(slot + "_Product", c.product);
    settings.Set(slot + "_Settings", c.settings);
    window->RefreshDeviceSettings();
    EXPECT_EQ(mainRunPanel->GetRunButtonTip(),
              QLatin1String(c.tip ? c.tip : "T610 @ TCPIP:addr=192.168.0.10,port=5025"))
        << c.device;
    const QList<QAction*> items = window->updateMenu()->actions();
    QAction* ferrimo = window->commandAction(CommandId::FerrimoCplUpdate);
    EXPECT_EQ(items.contains(ferrimo), c.ferrimoUpdate) << c.device;
    if (c.ferrimoUpdate) {
      EXPECT_EQ(items.indexOf(ferrimo), 1);
      EXPECT_EQ(ferrimo->text(), QStringLiteral("Check for T635 C&PL Update"));
      // A second refresh does not add it twice.
      window->RefreshDeviceSettings();
      EXPECT_EQ(window->updateMenu()->actions().count(ferrimo), 1);
    }
    // The Configuration page, made after the refresh, takes the scan's state when it is made; once
    // made, every refresh reaches it.
    const std::vector<std::pair<bool, bool>> scan = {c.channelScan};
    EXPECT_EQ(configuration, nullptr);
    ASSERT_NE(window->tabPage(tabpage::kConfiguration), nullptr);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->channelScan, scan) << c.device;
    configuration->channelScan.clear();
    window->RefreshDeviceSettings();
    EXPECT_EQ(configuration->channelScan, scan) << c.device;
  }
}

TEST(RunTimeWindows, RefreshWithoutASettingsFileChangesNothing) {
  Station station;
  auto window = station.window();
  window->OnInitDialog();
  mainRunPanel->SetRunButtonTip(QStringLiteral("before"));
  std::filesystem::remove(station.folder() / "Config/Settings.xml");
  window->RefreshDeviceSettings();
  EXPECT_EQ(mainRunPanel->GetRunButtonTip(), QStringLiteral("before"));
}

TEST(RunTimeWindows, PeriodicSynchronisationWaitsForTheEndOfATest) {
  struct Case {
    const char* method;
    const char* call;
  };
  for (const Case& c : {Case{"0", "sync.write"}, Case{"1", "sync.readChanges"}, Case{nullptr, "sync.write"}}) {
    Station station;
    if (c.method)
      station.setUpdateSetting("SyncSettings", "UpdateMethod", c.method);
    else
      station.write("Data/Init/updatesetting.ini", "");
    station.setUpdateSetting("SyncSettings", "TimeCycle", "1");
    auto window = station.window();
    window->OnInitDialog();
    station.log.calls.clear();
    QWidget* waiting = window->findChild<QWidget*>(QStringLiteral("1258"));
    window->run().state.runInProgress = true;
    window->OnTimer(CMenueDlg::kSyncTimer);
    EXPECT_TRUE(station.log.calls.empty());
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(window->timerPeriod(CMenueDlg::kSyncTimer), 30000);
    window->run().state.runInProgress = false;
    window->OnTimer(CMenueDlg::kSyncTimer);
    EXPECT_EQ(station.log.calls, std::vector<std::string>{c.call});
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_EQ(window->timerPeriod(CMenueDlg::kSyncTimer), 43200000);
  }
}

TEST(RunTimeWindows, PeriodicUpdateCheckUsesTheUpdateMethod) {
  Station station;
  station.setUpdateSetting("Section1", "UpdateMethod", "1");
  auto window = station.window();
  window->OnTimer(CMenueDlg::kUpdateCheckTimer);
  EXPECT_EQ(station.log.calls, std::vector<std::string>{"update.check 1"});
}

TEST(RunTimeWindows, TestSetResetAfterABrokenProgramOverTcp) {
  Station station;
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  platform::regSetDword("Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS", "ConnectionActive", 1);
  platform::regSetString("Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS", "VIF2",
                         "\"tcpip:addr=127.0.0.1,port=" + std::to_string(port) + "&\"");
  auto window = station.window();
  window->ResetTestSetBeforeProgram();
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  char buffer[16] = {};
  ssize_t got = recv(peer, buffer, sizeof buffer, 0);
  // "*RST", followed by nothing but the port's line end.
  const std::string received(buffer, got > 0 ? static_cast<size_t>(got) : 0);
  EXPECT_EQ(received.substr(0, 4), "*RST");
  EXPECT_EQ(received.find_first_not_of("\r\n", 4), std::string::npos) << received;
  close(peer);
  close(listener);
  EXPECT_TRUE(station.boxes.boxes.empty());

  // No interface entry: nothing is opened, no box.
  platform::regDeleteKey("Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS");
  window->ResetTestSetBeforeProgram();
  EXPECT_TRUE(station.boxes.boxes.empty());
}

TEST(RunTimeWindows, ConnectionFlagsFollowTheSettings) {
  Station station;
  auto window = station.window();
  window->run().ReadConnectionFlags();
  EXPECT_TRUE(window->run().state.defaultTransportSet);
  DeviceSettings().Set(devicesettings::kDefaultTransport, "none");
  window->run().ReadConnectionFlags();
  EXPECT_FALSE(window->run().state.defaultTransportSet);
}
