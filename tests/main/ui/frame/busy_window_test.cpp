// The main window while "&Check Connection" waits for the simulated test set's identity (the
// demonstration station: the T610 plug-in over TCP, the answer held by the test). The window serves
// its events meanwhile, but every command that would start other work with the station is refused:
// nothing more reaches the test set, no run starts and no module registry is made. Once the answer
// has come, the check ends as it would have and each command works again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "RunController.h"
#include "RunHooks.h"
#include "config/tabconfigtestchannels.h"
#include "coupling/tabcalculatecpl.h"
#include "demostation.h"
#include "frame/commandtable.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabpages.h"
#include "scpisim.h"
#include "tests/main/ui/frame/heldreply.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/waitscale.h"

namespace busywindow {

using uitest::Station;

int countOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class CheckConnectionWaits : public ::testing::Test {
 protected:
  CheckConnectionWaits() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    // A run without prompts: it shows itself by the beep it sends.
    station.write("Data/Scripts/DEMO.RBT", "FIXTEXT,Busy station\nSCPI_CMD,:SYST:BEEP,1\n");
    FrameParts parts = station.moduleParts();
    parts.engine = std::move(FrameParts::thisBuild().engine);  // the check asks the test set
    window = std::make_unique<CMenueDlg>(std::move(parts));
    window->OnInitDialog();
    // The pages with commands of their own exist, the channel scan offered as for a T660.
    window->tabPage(tabpage::kCpl);
    window->configurationPage()->EnableChannelScan(true, false);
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
    window->commandAction(CommandId::CheckConnection)->trigger();
    probe.stop();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(identity.expired());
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

void click(QWidget* control) {
  ASSERT_NE(control, nullptr);
  QTest::mouseClick(control, Qt::LeftButton);
}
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
    {"GsmChannelScan",
     [](CMenueDlg& w) { click(control(w.tabPage(tabpage::kConfiguration), CTabConfigTestChannels::kChannelScan)); },
     [](const Seen& seen) { return seen.opened(); }},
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

}  // namespace busywindow
