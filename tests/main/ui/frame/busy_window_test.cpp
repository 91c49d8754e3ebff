// The main window while "&Check Connection" waits for the simulated test set's identity (the
// demonstration station: the T610 plug-in over TCP, the answer held by the test). The window serves
// its events meanwhile, but every command that would start other work with the station is refused:
// nothing more reaches the test set, no run starts and no module registry is made. Once the answer
// has come, the check ends as it would have and each command works again. During a run that waits,
// the View and Help menus serve the technician while the menus that start work are greyed. When the
// rule ends, a control gets the state the window gave it meanwhile.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DeviceSettings.h"
#include "ModHub.h"
#include "RunController.h"
#include "RunHooks.h"
#include "config/tabconfigtestchannels.h"
#include "connection/talvirconnectiondlg.h"
#include "coupling/tabcalculatecpl.h"
#include "demostation.h"
#include "frame/commandtable.h"
#include "frame/dialogs.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/stationbusy.h"
#include "frame/tabpages.h"
#include "modeleditor/tabmodeleditor.h"
#include "platform/serial/serial.h"
#include "scpisim.h"
#include "tests/main/ui/frame/heldreply.h"
#include "tests/main/ui/frame/menubar.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/modeleditor/cdmacouplingstation.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/envscope.h"
#include "tests/support/waitscale.h"

namespace busywindow {

using uitest::chooseFromMenuBar;
using uitest::Station;

int countOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

void click(QWidget* control) {
  ASSERT_NE(control, nullptr);
  QTest::mouseClick(control, Qt::LeftButton);
}

class CheckConnectionWaits : public ::testing::Test {
 protected:
  CheckConnectionWaits() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    // The Model Editor's CDMA model A2 with its carriers ticked.
    cdmacplstation::writeModelData(station);
    // A run without prompts: it shows itself by the beep it sends.
    station.write("Data/Scripts/DEMO.RBT", "FIXTEXT,Busy station\nSCPI_CMD,:SYST:BEEP,1\n");
    FrameParts parts = station.moduleParts();
    parts.engine = std::move(FrameParts::thisBuild().engine);  // the check asks the test set
    window = std::make_unique<CMenueDlg>(std::move(parts));
    window->OnInitDialog();
    // The pages with commands of their own exist, the channel scan offered as for a T660, the Model
    // Editor on its Coupling Factors tab.
    window->tabPage(tabpage::kCpl);
    window->configurationPage()->EnableChannelScan(true, false);
    showCouplingFactors(cdmacplstation::showModel(*window));
    // A dialog a command opens is counted and closed at once, so that none can hold the test.
    QObject::connect(&closer, &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialogs.push_back(dialog->objectName().toStdString());
        dialog->done(QDialog::Rejected);
      }
    });
    closer.start(1);
  }

  // "&Check Connection" with its answer held; during runs once the wait is under way, before the
  // answer is released.
  void checkConnectionWhile(const std::function<void()>& during) {
    whileIdentityHeld([this] { window->commandAction(CommandId::CheckConnection)->trigger(); }, during);
  }
  // "Run Test Script" with the answer to the run's identification (its option check) held.
  void runWhile(const std::function<void()>& during) {
    whileIdentityHeld([] { click(mainRunPanel->runButton()); }, during);
  }
  void whileIdentityHeld(const std::function<void()>& start, const std::function<void()>& during) {
    uitest::HeldReply identity(set, "*IDN?");
    bool ran = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      if (ran || !identity.held()) return;
      ran = true;
      EXPECT_TRUE(runhooks::ReplyWait::underWay());
      during();
      identity.release();
    });
    probe.start();
    start();
    probe.stop();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(identity.expired());
  }

  static void showCouplingFactors(CTabModelEditor* editor) {
    ASSERT_NE(editor, nullptr);
    auto* tabs = editor->findChild<QTabBar*>(QString::number(CTabModelEditor::kTabs));
    for (int tab = 0; tab < tabs->count(); ++tab)
      if (tabs->tabData(tab).toInt() == CTabModelEditor::kCouplingPage) tabs->setCurrentIndex(tab);
    ASSERT_FALSE(editor->findChild<QPushButton*>(QString::number(CTabModelEditor::kCalculateNewValues))->isHidden());
  }

  bool connectedBoxShown() const {
    return std::any_of(station.boxes.boxes.begin(), station.boxes.boxes.end(), [](const auto& box) {
      return box.text.startsWith(QStringLiteral("Successfully connected to:")) && box.text.contains("T610");
    });
  }

  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  Station station;
  uitest::UiHooksScope hooks;
  testsupport::WaitScaleScope scale{0.05};
  // Collect Data's archive and the T790's log folder stay in the station's folder.
  testsupport::EnvScope desktop{"XDG_DESKTOP_DIR", (station.folder() / "desk").string()};
  testsupport::EnvScope driveC{"TALVIR_DRIVE_C", (station.folder() / "c").string()};
  std::unique_ptr<CMenueDlg> window;
  QTimer closer;
  std::vector<std::string> dialogs;
};

// What the station shows of the commands' work: the recording links' calls and boxes, the test
// set's commands and the dialogs that opened.
struct Seen {
  const Station& station;
  const sim::TestSet& set;
  const std::vector<std::string>& dialogs;
  int calls(const std::string& call) const { return station.log.count(call); }
  int sent(const std::string& command) const { return countOf(set.commands(), command); }
  int boxes(const QString& text) const {
    return static_cast<int>(std::count_if(station.boxes.boxes.begin(), station.boxes.boxes.end(),
                                          [&](const auto& box) { return box.text == text; }));
  }
  int boxesStartingWith(const QString& text) const {
    return static_cast<int>(std::count_if(station.boxes.boxes.begin(), station.boxes.boxes.end(),
                                          [&](const auto& box) { return box.text.startsWith(text); }));
  }
  int opened() const { return static_cast<int>(dialogs.size()); }
};

// One command of the window: how a technician gives it, and what it has done so far (a count that
// grows each time it does its work).
struct Command {
  const char* name;
  std::function<void(CMenueDlg&)> give;
  std::function<int(const Seen&)> done;
};

void PrintTo(const Command& command, std::ostream* os) { *os << command.name; }

void trigger(CMenueDlg& window, CommandId id) { window.commandAction(id)->trigger(); }
QWidget* control(QWidget* page, int id) { return page->findChild<QPushButton*>(QString::number(id)); }

const Command kCommands[] = {
    {"RunTestScript", [](CMenueDlg&) { click(mainRunPanel->runButton()); },
     [](const Seen& seen) { return seen.sent(":SYST:BEEP,1"); }},
    {"CheckConnection", [](CMenueDlg& w) { trigger(w, CommandId::CheckConnection); },
     [](const Seen& seen) { return seen.sent("*IDN?"); }},
    {"DefineInterface", [](CMenueDlg& w) { trigger(w, CommandId::DefineInterface); },
     [](const Seen& seen) { return seen.calls("dialogs.defineInterface"); }},
    {"CalculateNewValues",
     [](CMenueDlg& w) { click(control(w.tabPage(tabpage::kCpl), CTabCalculateCPL::kCalculateNewValues)); },
     [](const Seen& seen) { return seen.opened(); }},
    // Without a user phone the command ends with its box.
    {"AddValues", [](CMenueDlg& w) { click(control(w.tabPage(tabpage::kCpl), CTabCalculateCPL::kAddValues)); },
     [](const Seen& seen) {
       return seen.opened() + seen.boxes(QStringLiteral("No functionality if no user phone available!"));
     }},
    // Offered again as the window offers it for a T660 (the station's T610 has no scan): enabled
    // meanwhile, the rule disables it again.
    {"GsmChannelScan",
     [](CMenueDlg& w) {
       w.configurationPage()->EnableChannelScan(true, false);
       click(control(w.tabPage(tabpage::kConfiguration), CTabConfigTestChannels::kChannelScan));
     },
     [](const Seen& seen) { return seen.opened(); }},
    {"ModelEditorCalculateNewValues",
     [](CMenueDlg& w) { click(control(w.tabPage(tabpage::kModelEditor), CTabModelEditor::kCalculateNewValues)); },
     [](const Seen& seen) { return seen.opened(); }},
    // The model has no record in the user database: the command ends with its box.
    {"ModelEditorAddValues",
     [](CMenueDlg& w) { click(control(w.tabPage(tabpage::kModelEditor), CTabModelEditor::kAddValues)); },
     [](const Seen& seen) {
       return seen.opened() + seen.boxes(QStringLiteral("No functionality if no user phone available!"));
     }},
    {"ModelEditorAddValuesManually",
     [](CMenueDlg& w) { click(control(w.tabPage(tabpage::kModelEditor), CTabModelEditor::kAddValuesManually)); },
     [](const Seen& seen) { return seen.opened(); }},
    // With the T790 in use it fetches the T790's logs.
    {"CollectDataWithTheT790",
     [](CMenueDlg& w) {
       w.run().state.t790Initialised = true;
       trigger(w, CommandId::CollectData);
     },
     [](const Seen& seen) { return seen.boxesStartingWith(QStringLiteral("A zip file with debugging information")); }},
    {"CheckForUpdate", [](CMenueDlg& w) { trigger(w, CommandId::CheckForUpdate); },
     [](const Seen& seen) { return seen.calls("update.open"); }},
    {"UpdateButton",
     [](CMenueDlg& w) {
       QWidget* button = w.findChild<QWidget*>(QString::number(CMenueDlg::kUpdateButton));
       button->show();  // as after a check that found an update
       click(button);
     },
     [](const Seen& seen) { return seen.calls("update.open"); }},
    {"FerrimoCplUpdate", [](CMenueDlg& w) { trigger(w, CommandId::FerrimoCplUpdate); },
     [](const Seen& seen) { return seen.calls("update.ferrimo"); }},
    {"T790Settings", [](CMenueDlg& w) { w.OnCommand(CommandId::T790Settings); },
     [](const Seen& seen) { return seen.calls("t790.settings 32866"); }},
    {"T790SecondSettings", [](CMenueDlg& w) { w.OnCommand(CommandId::T790SecondSettings); },
     [](const Seen& seen) { return seen.calls("t790.settings 32869"); }},
};

class CommandDuringTheCheck : public CheckConnectionWaits, public ::testing::WithParamInterface<Command> {};

TEST_P(CommandDuringTheCheck, IsRefusedUntilTheAnswerHasCome) {
  const Command& command = GetParam();
  auto done = [&] { return command.done(Seen{station, set, dialogs}); };
  const int registries = station.registriesMade;
  int before = -1, during = -1, registriesDuring = -1, identitiesDuring = -1;
  checkConnectionWhile([&] {
    before = done();
    command.give(*window);
    QCoreApplication::processEvents();
    during = done();
    registriesDuring = station.registriesMade;
    identitiesDuring = countOf(set.commands(), "*IDN?");
  });
  EXPECT_EQ(during, before);
  EXPECT_EQ(registriesDuring, registries);
  EXPECT_EQ(identitiesDuring, 1);
  // The check was left alone and ended with the test set's identity.
  EXPECT_TRUE(connectedBoxShown());

  command.give(*window);
  QCoreApplication::processEvents();
  EXPECT_EQ(done(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(BusyWindow, CommandDuringTheCheck, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

// Closing the window during the check: the check's wait ends as a Stop would end it (no box of
// the cut check), the shut-down, which resets the test set, waits until the check has ended; then
// the window closes by itself.
TEST_F(CheckConnectionWaits, TheCloseWaitsForTheCheckToEnd) {
  bool openDuring = false;
  int resetsDuring = -1;
  checkConnectionWhile([&] {
    window->close();
    openDuring = window->isVisible();
    resetsDuring = countOf(set.commands(), "*RST;*OPC?");
  });
  EXPECT_TRUE(openDuring);
  EXPECT_EQ(resetsDuring, 0);
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
  EXPECT_EQ(countOf(set.commands(), "*RST;*OPC?"), 1);
}

// The menu bar's titles and whether each can be opened (its menu action enabled), in order.
std::vector<std::string> menuTitles(const CMenueDlg& window) {
  std::vector<std::string> titles;
  for (const QAction* title : window.findChild<QMenuBar*>()->actions())
    titles.push_back(title->text().toStdString() + (title->isEnabled() ? "" : " (greyed)"));
  return titles;
}

// Every item of a menu and its sub-menus is enabled.
bool allItemsEnabled(const QMenu* menu) {
  for (const QAction* item : menu->actions())
    if (!item->isEnabled() || (item->menu() != nullptr && !allItemsEnabled(item->menu()))) return false;
  return true;
}

// During a run, while it waits for the test set's identity: the run greys Program, Connection and
// Extras, which cannot be opened; View and Help can, and their commands work there (About opens,
// Show Logfile opens the log). Once the run has ended, every menu is back.
TEST_F(CheckConnectionWaits, ARunLeavesViewAndHelpToTheTechnician) {
  const std::vector<std::string> idle = {"&Program", "&Connection", "&View", "&Extras", "&Help"};
  ASSERT_EQ(menuTitles(*window), idle);
  std::vector<std::string> titlesDuring;
  bool viewAndHelpItemsEnabled = false, programOpened = true, aboutChosen = false, logChosen = false;
  int aboutOpened = -1;
  size_t documentsOpened = 0;
  runWhile([&] {
    EXPECT_TRUE(window->run().state.runInProgress);
    titlesDuring = menuTitles(*window);
    auto* bar = window->findChild<QMenuBar*>();
    viewAndHelpItemsEnabled = allItemsEnabled(bar->actions()[2]->menu()) && allItemsEnabled(bar->actions()[4]->menu());
    chooseFromMenuBar(*window, {QStringLiteral("&Program")});
    programOpened = QApplication::activePopupWidget() != nullptr;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    const size_t shownBefore = dialogs.size();
    aboutChosen = chooseFromMenuBar(*window, {QStringLiteral("&Help"), QStringLiteral("&About...")});
    aboutOpened = static_cast<int>(std::count(dialogs.begin() + static_cast<std::ptrdiff_t>(shownBefore), dialogs.end(),
                                              std::to_string(CAboutDlg::kDialogId)));
    logChosen = chooseFromMenuBar(
        *window, {QStringLiteral("&Help"), QStringLiteral("&Troubleshooting"), QStringLiteral("&Show Logfile")});
    documentsOpened = station.openedDocuments.size();
  });
  EXPECT_EQ(titlesDuring, (std::vector<std::string>{"&Program (greyed)", "&Connection (greyed)", "&View",
                                                    "&Extras (greyed)", "&Help"}));
  EXPECT_TRUE(viewAndHelpItemsEnabled);
  EXPECT_FALSE(programOpened);
  EXPECT_TRUE(aboutChosen);
  EXPECT_EQ(aboutOpened, 1);
  EXPECT_TRUE(logChosen);
  ASSERT_EQ(documentsOpened, 1u);
  EXPECT_TRUE(station.openedDocuments[0].endsWith(QStringLiteral("log.txt")))
      << station.openedDocuments[0].toStdString();
  // The run went on to its end.
  EXPECT_EQ(countOf(set.commands(), ":SYST:BEEP,1"), 1);
  EXPECT_FALSE(window->run().state.runInProgress);
  EXPECT_EQ(menuTitles(*window), idle);
}

#if defined(MT660_PLUGIN) && defined(USBLINK_PLUGIN)
// A T660 station (on its serial line) whose default device is moved to a T610 (over TCP) in Define
// Interface, its OK pressed. The command holds the busy rule while the OK identifies the T610; the
// window then withdraws the GSM Channel Scan, which the T610 has not, and it stays withdrawn once
// the rule has ended.
TEST(BusyRuleEnd, TheChannelScanTheWindowWithdrewMeanwhileStaysDisabled) {
  const demo::Setup t660{"T660", demo::Link::Serial, 0};
  sim::TestSet t660Set{demo::simulatorTable(t660)};
  sim::PtyDevice pty{t660Set};
  struct SerialLine {
    explicit SerialLine(const std::string& device) { platform::serial::setComDevice(demo::kSerialComPort, device); }
    ~SerialLine() { platform::serial::setComDevice(demo::kSerialComPort, ""); }
  } line{pty.path()};
  sim::TestSet t610Set{"T610"};
  sim::TcpServer t610Server{t610Set};
  {
    Station station;
    station.stageModules({MT660_PLUGIN, MT610_PLUGIN}, {USBLINK_PLUGIN, TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), t660);
    DeviceSettings(DeviceSettingsPath())
        .SetSlot(1, "T610", "TCP", demo::slotSettings({"T610", demo::Link::Tcp, t610Server.port()}));
    uitest::UiHooksScope hooks;
    testsupport::WaitScaleScope scale{0.05};
    ModHub modules;  // the connection dialog lists the products and transports it offers
    theEngine = &modules;
    FrameParts parts = station.moduleParts();
    FrameParts real = FrameParts::thisBuild();  // the connection dialog works on the build's T790 session
    parts.dialogs = std::move(real.dialogs);
    parts.t790 = std::move(real.t790);
    auto window = std::make_unique<CMenueDlg>(std::move(parts));
    window->OnInitDialog();
    ASSERT_NE(window->run().currentProduct, nullptr);
    ASSERT_EQ(window->run().currentProduct->getModuleName(), "T660");
    QWidget* scan = control(window->tabPage(tabpage::kConfiguration), CTabConfigTestChannels::kChannelScan);
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->isEnabled());

    uitest::HeldReply identity(t610Set, "*IDN?");
    bool heldDuringTheOk = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      if (!identity.held()) return;
      heldDuringTheOk = !scan->isEnabled();
      identity.release();
    });
    runtest::onModal([&](QWidget* dialog) {
      dialog->findChild<QRadioButton*>(QString::number(CTalvirConnectionDlg::kActive[1]))->click();
      probe.start();
      runtest::press(dialog, win::IDOK);
    });
    window->commandAction(CommandId::DefineInterface)->trigger();
    probe.stop();

    EXPECT_TRUE(heldDuringTheOk);
    EXPECT_FALSE(identity.expired());
    EXPECT_EQ(DeviceSettings(DeviceSettingsPath()).Get(devicesettings::kDefaultDevice), "Device_1");
    ASSERT_NE(window->run().currentProduct, nullptr);
    EXPECT_EQ(window->run().currentProduct->getModuleName(), "T610");
    EXPECT_FALSE(window->stationBusy().busy());
    EXPECT_FALSE(scan->isEnabled());
  }
}
#endif

}  // namespace busywindow
