// The main window while a run is in progress, at the demonstration station (the T610 plug-in over
// TCP against the simulated test set): closing the window breaks the run off as Stop does and closes
// once the run has ended; the periodic synchronisation waits for a stopped run to unwind; a test set
// that never answers leaves the window alive and Stop ends the run; the update timer starts no
// check during a run; a close during a wait of Check Connection ends it as a Stop would and the
// window goes at once; the recovery from a fatal error of the test set keeps the window alive with
// its Stop offered, shows its notice and gives everything back after a Stop or a close; Escape
// never closes the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <numeric>
#include <ostream>
#include <regex>
#include <utility>

#include "ReportSummary.h"
#include "RunController.h"
#include "RunHooks.h"
#include "common/uihooks.h"
#include "demostation.h"
#include "frame/commandtable.h"
#include "frame/compactdlg.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/runtimewindows.h"
#include "frame/tabctrl.h"
#include "frame/tabrunning.h"
#include "platform/serial/serial.h"
#include "platform/waits/waits.h"
#include "scpisim.h"
#include "scrambler.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/heldreply.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/waitscale.h"

namespace {

using uitest::Station;
using vs = std::vector<std::string>;

using uitest::CurrentFolder;

SYSTEMTIME pinnedTime() {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 17;
  t.wHour = 9;
  t.wMinute = 5;
  return t;
}

// What a run broken off at its prompt left behind.
struct Outcome {
  vs rows;           // the Running tab's rows, "item|verdict"
  vs commandsAfter;  // what the test set received after the prompt
  std::string resultFile;
  std::string summary;
  bool windowOpen = true;
};

// The demonstration station with a script whose prompt comes before the steps that reach the test
// set; the technician breaks the run off while the prompt is open.
class RunInProgress : public ::testing::Test {
 protected:
  RunInProgress() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    station.write("Data/Scripts/DEMO.RBT",
                  "FIXTEXT,Demonstration station\nMESSAGE,Place the phone in the test fixture and press CONTINUE.\n"
                  "SCPI_CMD,:SYST:BEEP,1\nPOW_MEAS,AVG\nTIME_STAMP,Test finished\n");
    reportsummary::setClock(&pinnedTime);
  }
  ~RunInProgress() override { reportsummary::setClock(nullptr); }

  // Runs the script; at the prompt, breakOff acts on the window (the prompt then answers CONTINUE).
  Outcome runBrokenOff(const std::function<void(CMenueDlg&)>& breakOff) {
    std::unique_ptr<CMenueDlg> w;
    size_t sentBefore = 0;
    station.runOperator = [&](CMenueDlg&) {
      auto op = std::make_unique<enginetest::ScriptedOperator>();
      enginetest::ScriptedOperator::Expectation prompt("decision", "Place the phone in the test fixture", 1);
      prompt.action = [&] {
        sentBefore = set.commands().size();
        breakOff(*w);
      };
      op->expect(prompt);
      return op;
    };
    w = station.moduleWindow();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    QCoreApplication::processEvents();

    Outcome outcome;
    CTabRunning* tab = w->runningTab();
    for (int row = 0; row < tab->GetResultCount(); ++row)
      outcome.rows.push_back(tab->GetResultItemText(row, 0).toStdString() + "|" +
                             tab->GetResultItemText(row, 5).toStdString());
    const vs commands = set.commands();
    outcome.commandsAfter.assign(commands.begin() + static_cast<std::ptrdiff_t>(sentBefore), commands.end());
    outcome.resultFile = std::regex_replace(station.read("Results/xxxxxxxxxxxxxxx.txt"),
                                            std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "hh:mm:ss");
    outcome.summary = station.read("Results/report summary.csv");
    outcome.windowOpen = w->isVisible();
    std::filesystem::remove_all(station.folder() / "Results");
    return outcome;
  }

  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  Station station;
  CurrentFolder current{station.folder()};
};

// The title bar's close (and Alt+F4, which reaches the window as the same close) during a run asks
// as Stop asks; confirmed, the run ends as a stopped run does, and only then the window closes.
TEST_F(RunInProgress, ClosingTheWindowEndsTheRunAsStopDoesBeforeItCloses) {
  const Outcome stopped =
      runBrokenOff([](CMenueDlg&) { QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton); });
  ASSERT_TRUE(stopped.windowOpen);
  ASSERT_NE(std::find(stopped.rows.begin(), stopped.rows.end(), ">> USER BREAK <<|FAIL"), stopped.rows.end());
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);

  bool openAtTheRunEnd = false;
  const Outcome closed = runBrokenOff([&](CMenueDlg& window) {
    window.run().runEnded = [&, &run = window.run(), chained = window.run().runEnded] {
      openAtTheRunEnd = window.isVisible() && run.currentProduct != nullptr;
      chained();
    };
    window.close();
    EXPECT_TRUE(window.isVisible());  // the run is still unwinding
  });
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 2);
  EXPECT_TRUE(openAtTheRunEnd);
  EXPECT_FALSE(closed.windowOpen);
  // Nothing more, and nothing else, for the abandoned phone than a Stop writes.
  EXPECT_EQ(closed.rows, stopped.rows);
  EXPECT_EQ(closed.resultFile, stopped.resultFile);
  EXPECT_EQ(closed.summary, stopped.summary);
  EXPECT_EQ(std::count(closed.commandsAfter.begin(), closed.commandsAfter.end(), ":SYST:BEEP"), 0);
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
}

// Kept running: the window stays open and the run goes on to its end.
TEST_F(RunInProgress, ARefusedCloseLetsTheRunGoOn) {
  station.userBreakAnswer = false;
  const Outcome kept = runBrokenOff([](CMenueDlg& window) { window.close(); });
  EXPECT_TRUE(kept.windowOpen);
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  EXPECT_NE(std::find(kept.commandsAfter.begin(), kept.commandsAfter.end(), ":SYST:BEEP,1"), kept.commandsAfter.end());
  EXPECT_EQ(std::find(kept.rows.begin(), kept.rows.end(), ">> USER BREAK <<|FAIL"), kept.rows.end());
}

// The compact window's close during a run takes the same road, and closes both windows at the end.
TEST_F(RunInProgress, TheCompactWindowsCloseEndsTheRunFirst) {
  const Outcome closed = runBrokenOff([](CMenueDlg& window) {
    window.m_bUseCompactView = true;
    window.EnterCompactView();
    ASSERT_NE(window.compactWindow(), nullptr);
    window.compactWindow()->close();
    EXPECT_NE(window.compactWindow(), nullptr);
  });
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  EXPECT_NE(std::find(closed.rows.begin(), closed.rows.end(), ">> USER BREAK <<|FAIL"), closed.rows.end());
  EXPECT_FALSE(closed.windowOpen);
}

// The synchronisation timer asks the run whether it is in progress: after Stop the run button reads
// "Run Test Script" at once, but the stopped run is still unwinding out of its step.
TEST_F(RunInProgress, TheSynchronisationWaitsUntilAStoppedRunHasUnwound) {
  station.setUpdateSetting("SyncSettings", "UpdateMethod", "0");
  station.setUpdateSetting("SyncSettings", "TimeCycle", "1");
  QString caption;
  bool waitingShown = false;
  int retry = 0;
  vs callsDuringUnwinding;
  const Outcome stopped = runBrokenOff([&](CMenueDlg& window) {
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    caption = mainRunPanel->GetRunButtonText();
    station.log.calls.clear();
    window.OnTimer(CMenueDlg::kSyncTimer);
    callsDuringUnwinding = station.log.calls;
    waitingShown = window.findChild<QWidget*>(QStringLiteral("1258"))->isVisible();
    retry = window.timerPeriod(CMenueDlg::kSyncTimer);
  });
  EXPECT_EQ(caption, QStringLiteral("Run Test Script"));
  EXPECT_EQ(callsDuringUnwinding, vs{});
  EXPECT_TRUE(waitingShown);
  EXPECT_EQ(retry, 30000);
  EXPECT_TRUE(stopped.windowOpen);
}

// Timer 1 fires inside the run's pumped wait for a test set that never answers the run start's
// identity query: no update check starts under the run (its transfers would hold it for as long as
// the server takes), nor does the information button's download, the timer tries again 30 s
// later, and the first try after the run checks and goes back to the configured cycle.
TEST_F(RunInProgress, TheUpdateTimerStartsNoCheckDuringARun) {
  sim::Fault silent;
  silent.silent = true;
  set.setFault("*IDN?", silent);
  station.setUpdateSetting("Section1", "TimeCycle", "1");
  uitest::UiHooksScope hooks;
  testsupport::WaitScaleScope scale(1.0);
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  bool armed = false, stopped = false;
  int periodInTheRun = -1;
  vs callsInTheRun;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const vs commands = set.commands();
    if (stopped || std::find(commands.begin(), commands.end(), "*IDN?") == commands.end()) return;
    if (!armed) {
      armed = true;
      station.log.calls.clear();
      w->SetTimer(CMenueDlg::kUpdateCheckTimer, 0);
      return;
    }
    // Stop once the timer has fired: it waits, or (wrongly) it has checked.
    if (w->timerPeriod(CMenueDlg::kUpdateCheckTimer) == 0 && station.log.count("update.check 0") == 0) return;
    stopped = true;
    periodInTheRun = w->timerPeriod(CMenueDlg::kUpdateCheckTimer);
    // The information button fetches from the update source as well: it starts nothing either.
    auto* info = w->findChild<QPushButton*>(QString::number(CMenueDlg::kInfoButton));
    info->show();
    QTest::mouseClick(info, Qt::LeftButton);
    callsInTheRun = station.log.calls;
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  timer.stop();

  ASSERT_TRUE(stopped) << "the timer did not fire in the run's wait";
  for (const char* call : {"update.check 0", "update.info"})
    EXPECT_EQ(std::count(callsInTheRun.begin(), callsInTheRun.end(), call), 0) << call;
  EXPECT_EQ(periodInTheRun, CMenueDlg::kUpdateCheckTimerWhileBusy);
  ASSERT_FALSE(w->run().state.runInProgress);
  station.log.calls.clear();
  w->OnTimer(CMenueDlg::kUpdateCheckTimer);
  EXPECT_EQ(station.log.calls, vs{"update.check 0"});
  EXPECT_EQ(w->timerPeriod(CMenueDlg::kUpdateCheckTimer), 86400000);
}

// The test set takes the connection and never answers the run start's identity query (unended,
// the wait lasts 71 s): during the wait a timer fires, the tabs switch, and the run panel's Stop
// ends the wait and the run; the test set sees its connection closed.
TEST_F(RunInProgress, ASilentTestSetLeavesTheWindowAliveAndStopEndsTheRun) {
  sim::Fault silent;
  silent.silent = true;
  set.setFault("*IDN?", silent);
  // The program's own pump and the product's waits.
  installUiHooks();
  platform::setWaitScale(1.0);
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  CTabCtrlSSL* tabs = w->tabControl();
  const int startTab = tabs->currentIndex();
  bool firedDuringTheWait = false;
  int tabDuringTheWait = startTab;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const vs commands = set.commands();
    if (std::find(commands.begin(), commands.end(), "*IDN?") == commands.end()) return;
    timer.stop();
    firedDuringTheWait = w->run().state.scriptRunning != 0;
    tabs->setCurrentIndex(startTab == 0 ? 1 : 0);
    tabDuringTheWait = tabs->currentIndex();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  removeUiHooks();
  platform::setWaitScale(0.001);
  EXPECT_TRUE(firedDuringTheWait);
  EXPECT_NE(tabDuringTheWait, startTab);
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  EXPECT_FALSE(w->run().state.runInProgress);
  CTabRunning* tab = w->runningTab();
  vs rows;
  for (int row = 0; row < tab->GetResultCount(); ++row)
    rows.push_back(tab->GetResultItemText(row, 0).toStdString() + "|" + tab->GetResultItemText(row, 5).toStdString());
  // The run ends before the script's first step, without records.
  EXPECT_EQ(rows, (vs{">> USER BREAK <<|FAIL"}));
  EXPECT_FALSE(std::filesystem::exists(station.folder() / "Results/report summary.csv"));
  for (int i = 0; i < 2000 && server.closedConnections() < server.connections(); ++i) QTest::qWait(1);
  EXPECT_EQ(server.closedConnections(), server.connections());
}

// The close's shut-down resets the test set and waits for its answer with the window pumped; a
// "Run Test Script" click that reaches the window meanwhile starts no run under the shut-down (no
// new module registry, nothing more sent to the test set), and the window closes as it would have.
// The station's test set holds its answer to the reset until the click has been handled.
void expectNoRunUnderTheClose(Station& station, sim::TestSet& set, const std::string& reset) {
  uitest::UiHooksScope hooks;
  testsupport::WaitScaleScope scale(0.05);
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  ASSERT_TRUE(mainRunPanel->runButton()->isEnabled());
  const int registries = station.registriesMade;
  uitest::HeldReply held(set, reset);
  bool clicked = false;
  int registriesAfterClick = -1;
  size_t sentAtClick = 0;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (clicked || !held.held()) return;
    clicked = true;
    sentAtClick = set.commands().size();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    registriesAfterClick = station.registriesMade;
    held.release();
  });
  probe.start();
  w->close();
  probe.stop();
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(held.expired());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(registriesAfterClick, registries);
  const vs commands = set.commands();
  EXPECT_EQ(vs(commands.begin() + static_cast<std::ptrdiff_t>(sentAtClick), commands.end()), vs{});
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
}

TEST_F(RunInProgress, ARunClickedWhileTheCloseResetsTheTestSetStartsNothing) {
  expectNoRunUnderTheClose(station, set, "*RST;*OPC?");
}

// The close's shut-down resets a sound test set that answers its reset 4 s late at the link's own
// time-outs: closed once, the window goes once the answer is in. A second close during that wait
// ends it at once: the window goes and the test set gets nothing more.
void closeDuringASlowShutDownReset(Station& station, sim::TestSet& set, bool again) {
  using Clock = std::chrono::steady_clock;
  uitest::UiHooksScope hooks;
  testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  uitest::HeldReply late(set, "*RST;*OPC?", std::chrono::milliseconds(4000));
  bool closedAgain = false;
  size_t sentAtTheSecondClose = 0;
  Clock::time_point secondCloseAt;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!again || closedAgain || !late.held() || !runhooks::ReplyWait::underWay()) return;
    closedAgain = true;
    sentAtTheSecondClose = set.commands().size();
    secondCloseAt = Clock::now();
    // The title bar's close (Alt+F4) as the window system hands it to the window.
    ASSERT_NE(w->windowHandle(), nullptr);
    QCloseEvent close;
    QCoreApplication::sendEvent(w->windowHandle(), &close);
  });
  timer.start();
  const Clock::time_point closedAt = Clock::now();
  w->close();
  const Clock::time_point goneAt = Clock::now();
  timer.stop();
  EXPECT_FALSE(w->isVisible());
  const vs commands = set.commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "*RST;*OPC?"), 1) << ::testing::PrintToString(commands);
  if (again) {
    ASSERT_TRUE(closedAgain) << "the shut-down's reset was not awaited";
    EXPECT_LT(goneAt - secondCloseAt, std::chrono::milliseconds(1000));
    EXPECT_EQ(vs(commands.begin() + static_cast<std::ptrdiff_t>(sentAtTheSecondClose), commands.end()), vs{});
  } else {
    // The late answer was waited for: no stopped wait's bound cut it short.
    EXPECT_GE(goneAt - closedAt, std::chrono::milliseconds(3900));
  }
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
}

TEST_F(RunInProgress, TheShutDownsResetOfASlowTestSetWaitsForItsAnswer) {
  closeDuringASlowShutDownReset(station, set, false);
}

TEST_F(RunInProgress, ASecondCloseEndsTheShutDownsResetOfASlowTestSetAtOnce) {
  closeDuringASlowShutDownReset(station, set, true);
}

// The station's window, initialised, whose "&Check Connection" asks the test set.
std::unique_ptr<CMenueDlg> checkingWindow(Station& station) {
  FrameParts parts = station.moduleParts();
  parts.engine = std::move(FrameParts::thisBuild().engine);
  auto window = std::make_unique<CMenueDlg>(std::move(parts));
  window->OnInitDialog();
  return window;
}

// Whether the wait cursor stands over the program's windows.
bool waitCursorShown() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

// The window's own event loop while a reply wait of its thread is under way: counts the waits'
// slices (each pumps the window once) until the test set has seen a line, and from then on, and
// tells whether the wait cursor stood over every one of the later ones.
struct WaitSlices {
  WaitSlices(const sim::TestSet& set, std::string line) : set(set), line(std::move(line)) {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (runhooks::ReplyWait::underWay()) {
        const vs commands = this->set.commands();
        if (std::find(commands.begin(), commands.end(), this->line) == commands.end()) {
          ++before;
        } else {
          ++after;
          cursorThroughout = cursorThroughout && waitCursorShown();
        }
      }
      if (onEach) onEach();
    });
    timer.start(0);
  }
  const sim::TestSet& set;
  const std::string line;
  std::function<void()> onEach;
  int before = 0;
  int after = 0;
  bool cursorThroughout = true;
  QTimer timer;
};

// No more slices than a wait begun after a Stop can take (its whole time cut into slices).
constexpr int kStoppedWaitSlices = runhooks::ReplyWait::kStoppedReplyMs / runhooks::ReplyWait::kSliceMs;

// The window's close 2 s (scaled) into "&Check Connection", whose identity query the test set
// leaves unanswered: the close ends the wait as a Stop would (no further slice, no box of the
// failed check), the shut-down's reset of the silent test set waits no longer than a stopped
// run's, the wait cursor shows that the window is closing, and the window is gone at once.
TEST_F(RunInProgress, ACloseDuringCheckConnectionEndsItsWaitAndTheWindowGoes) {
  uitest::UiHooksScope hooks;
  testsupport::WaitScaleScope scale(0.05);
  sim::Fault silent;
  silent.silent = true;
  set.setFault("*", silent);
  std::unique_ptr<CMenueDlg> w = checkingWindow(station);
  const int slicesIn2s = platform::scaledWaitMs(2000) / runhooks::ReplyWait::kSliceMs;
  bool closed = false, openAfterTheClose = false, cursorAfterTheClose = false;
  int checkSlicesAtTheClose = 0;
  WaitSlices slices(set, "*RST;*OPC?");
  slices.onEach = [&] {
    if (closed || slices.before < slicesIn2s) return;
    closed = true;
    checkSlicesAtTheClose = slices.before;
    w->close();
    openAfterTheClose = w->isVisible();
    cursorAfterTheClose = waitCursorShown();
  };
  w->commandAction(CommandId::CheckConnection)->trigger();
  ASSERT_TRUE(closed);
  EXPECT_TRUE(openAfterTheClose);
  EXPECT_TRUE(cursorAfterTheClose);
  EXPECT_EQ(slices.before, checkSlicesAtTheClose) << "the check's wait went on after the close";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
  EXPECT_EQ(set.commands(), (vs{"*IDN?", "*RST;*OPC?"}));
  EXPECT_LE(slices.after, kStoppedWaitSlices) << "the shut-down's reset waited as for a test set that answers";
  EXPECT_TRUE(slices.cursorThroughout);
  EXPECT_FALSE(waitCursorShown()) << "the wait cursor outlived the window";
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
}

#if defined(MT640_PLUGIN) && defined(USBLINK_PLUGIN)
// The T640's demonstration station on the serial line, which its close does not reset while no run
// has connected it.
class SerialRunClose : public ::testing::Test {
 protected:
  // The station's serial port is the simulated test set's pseudo-terminal while the station lives.
  struct ComPort {
    explicit ComPort(const std::string& path) { platform::serial::setComDevice(demo::kSerialComPort, path); }
    ~ComPort() { platform::serial::setComDevice(demo::kSerialComPort, ""); }
  };
  SerialRunClose() {
    station.stageModules({MT640_PLUGIN}, {USBLINK_PLUGIN});
    demo::writeStation(station.folder(), setup);
  }

  const demo::Setup setup{"T640", demo::Link::Serial, 0};
  sim::TestSet set{demo::simulatorTable(setup)};
  sim::PtyDevice pty{set};
  ComPort port{pty.path()};
  Station station;
  CurrentFolder current{station.folder()};
  uitest::UiHooksScope hooks;
};

// A "Run Test Script" click queued right behind the close reaches the window once the close has
// ended it, and starts no run there.
TEST_F(SerialRunClose, ARunClickedRightAfterTheCloseStartsNothing) {
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  QPushButton* run = mainRunPanel->runButton();
  ASSERT_TRUE(run->isEnabled());
  const int registries = station.registriesMade;
  const QPointF at = QRectF(run->rect()).center();
  QCoreApplication::postEvent(w.get(), new QCloseEvent);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(
        run, new QMouseEvent(type, at, run->mapToGlobal(at), Qt::LeftButton,
                             type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
  QCoreApplication::processEvents();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(station.registriesMade, registries);
  EXPECT_EQ(set.commands(), vs{});
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
}

// The close in the first of the identification's pauses of "&Check Connection": the pause ends
// there, the check that follows it tells nothing (the window is closing), and the window goes.
TEST_F(SerialRunClose, ACloseInTheCheckConnectionsPauseEndsTheCheckUntold) {
  std::unique_ptr<CMenueDlg> w = checkingWindow(station);
  bool closed = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (closed || !runhooks::ReplyWait::underWay() || !set.commands().empty()) return;
    closed = true;
    w->close();
  });
  timer.start(0);
  w->commandAction(CommandId::CheckConnection)->trigger();
  ASSERT_TRUE(closed);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
}
#endif

// The demonstration's test set reports a fault of its operating system when the script switches
// its coupling table on, and the reset does not clear it: the module reboots the test set, with the
// restart notice up for the reboot's 80 s. The module's pauses are told to a recording sleeper (no
// real time passes); the window's own pump runs in them.
class FatalErrorRun : public RunInProgress {
 protected:
  FatalErrorRun() {
    station.write("Data/Scripts/DEMO.RBT", "COUPLING_LOSS,auto_cpl.cpl\nFIXTEXT,After\n");
    sim::injectPersistingFault(set, "COUPloss:STATe ON", "-350,\"QNX process fault\"");
    station.runOperator = [](CMenueDlg&) { return std::make_unique<enginetest::ScriptedOperator>(); };
    sleeps.clear();
    onSleep = nullptr;
    runhooks::setSleeper(&recordSleep);
    installUiHooks();
  }
  ~FatalErrorRun() override {
    removeUiHooks();
    runhooks::setSleeper(nullptr);
    onSleep = nullptr;
  }
  static void recordSleep(int ms) {
    sleeps.push_back(ms);
    if (onSleep) onSleep(ms);
  }
  // The restart notice, when one is shown.
  static CInfoScreen* notice() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* screen = qobject_cast<CInfoScreen*>(widget); screen != nullptr && screen->isVisible()) return screen;
    return nullptr;
  }
  vs rows(CMenueDlg& window) const {
    vs out;
    CTabRunning* tab = window.runningTab();
    for (int row = 0; row < tab->GetResultCount(); ++row)
      out.push_back(tab->GetResultItemText(row, 0).toStdString() + "|" + tab->GetResultItemText(row, 5).toStdString());
    return out;
  }
  size_t sentCount(const std::string& line) const {
    const vs commands = set.commands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), line));
  }
  bool stopWhen(const std::function<bool()>& when);
  void expectUsableAfterTheStop(CMenueDlg& window);
  // The run button was enabled at every slice of the run's waits under the restart notice.
  bool stopOffered = true;

  static inline std::vector<int> sleeps;
  static inline std::function<void(int)> onSleep;
};

// Counts the paint events of the notice and its text.
class NoticePaints : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Paint &&
        (qobject_cast<CInfoScreen*>(target) || qobject_cast<CInfoScreen*>(target->parent())))
      ++paints;
    return false;
  }
};

// Through the reboot's pause the notice is drawn with its text and the window's timers fire, and the
// Stop stays offered; at the end the notice is gone and the run button can start the next run.
TEST_F(FatalErrorRun, TheRestartNoticeIsDrawnAndTheWindowStaysAliveThroughTheReboot) {
  NoticePaints paints;
  qApp->installEventFilter(&paints);
  QString textDuringThePause;
  int paintsDuringThePause = -1;
  onSleep = [&](int ms) {
    if (ms != 80000 || notice() == nullptr) return;
    textDuringThePause = notice()->GetText();
    paintsDuringThePause = paints.paints;
  };
  int firings = 0;
  int firingsUnderTheNotice = 0;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++firings;
    if (notice() == nullptr) return;
    ++firingsUnderTheNotice;
    stopOffered = stopOffered && mainRunPanel->runButton()->isEnabled();
  });
  timer.start();
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  timer.stop();
  qApp->removeEventFilter(&paints);
  EXPECT_EQ(sentCount("REBoot"), 1u);
  EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 80000), sleeps.end());
  EXPECT_TRUE(textDuringThePause.startsWith(QStringLiteral("A serious error has occurred!")))
      << textDuringThePause.toStdString();
  EXPECT_GT(paintsDuringThePause, 0);
  EXPECT_GE(firingsUnderTheNotice, 80000 / runhooks::ReplyWait::kSliceMs);
  EXPECT_TRUE(stopOffered) << "the Stop was taken away under the notice";
  EXPECT_EQ(notice(), nullptr);
  EXPECT_TRUE(mainRunPanel->runButton()->isEnabled());
  EXPECT_FALSE(w->run().state.runInProgress);
}

// The technician clicks into the main window while the restart notice is up (View, Help and Stop
// stay usable under it): the notice belongs to the main window, as the run's other boxes do, so it
// is kept above the main window (its transient parent) and stays shown with its text.
TEST_F(FatalErrorRun, TheRestartNoticeStaysAboveTheMainWindowWhenItIsClicked) {
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  bool clicked = false, shownAfterTheClick = false;
  const QWindow* transientParent = nullptr;
  QString text;
  QImage picture;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (clicked || notice() == nullptr) return;
    clicked = true;
    w->activateWindow();
    QTest::mouseClick(w->runningTab(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCoreApplication::processEvents();
    CInfoScreen* shown = notice();
    shownAfterTheClick = shown != nullptr;
    if (!shownAfterTheClick) return;
    transientParent = shown->windowHandle() != nullptr ? shown->windowHandle()->transientParent() : nullptr;
    text = shown->GetText();
    picture = shown->grab().toImage();
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  timer.stop();
  ASSERT_TRUE(clicked);
  ASSERT_TRUE(shownAfterTheClick);
  ASSERT_NE(w->windowHandle(), nullptr);
  EXPECT_EQ(transientParent, w->windowHandle());
  EXPECT_TRUE(text.startsWith(QStringLiteral("A serious error has occurred!"))) << text.toStdString();
  ASSERT_FALSE(picture.isNull());
  // Its text is drawn: not every pixel has the background's colour.
  bool drawn = false;
  for (int y = 0; y < picture.height() && !drawn; ++y)
    for (int x = 0; x < picture.width() && !drawn; ++x) drawn = picture.pixel(x, y) != picture.pixel(0, 0);
  EXPECT_TRUE(drawn);
  if (const QString folder = qEnvironmentVariable("TALVIR_GALLERY"); !folder.isEmpty())
    picture.save(folder + QStringLiteral("/restart-notice.png"), "PNG");
  EXPECT_EQ(notice(), nullptr);
}

// The recovery lets the test set's link go twice (before it connects again after the reboot, and
// once the test set reports OK), and the run's end once more: the link's pause after each
// disconnect is the run hooks' pumped pause, so the window is pumped through it (with the link
// closed) instead of freezing for it.
TEST_F(FatalErrorRun, TheLinksPausesAfterItsDisconnectsKeepTheWindowPumped) {
  // The pause (500 ms, a tenth of it here) takes a slice of the pumped pause or more.
  testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
  ASSERT_GE(platform::scaledWaitMs(500), runhooks::ReplyWait::kSliceMs);
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  // For each pump in a wait with the link closed, from the reboot on: the commands sent by then
  // (each of the pauses comes after commands of its own).
  std::vector<size_t> closedPumps;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const TransportInterface* link = w->run().currentTransport;
    if (link != nullptr && !link->connected && runhooks::ReplyWait::underWay() && sentCount("REBoot") == 1)
      closedPumps.push_back(set.commands().size());
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  timer.stop();
  EXPECT_EQ(sentCount("DEVIce:SYSTem:STATus?"), 1u);
  closedPumps.erase(std::unique(closedPumps.begin(), closedPumps.end()), closedPumps.end());
  EXPECT_EQ(closedPumps.size(), 3u) << "the window was not pumped in the pauses after the disconnects";
  EXPECT_FALSE(w->run().state.runInProgress);
}

// "Stop Test Script", clicked at the first slice of the run's waits for which when holds, and
// confirmed; true when it was clicked. Until then stopOffered tells whether the button was enabled
// at every slice under the restart notice.
bool FatalErrorRun::stopWhen(const std::function<bool()>& when) {
  bool stopped = false;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (stopped || !runhooks::ReplyWait::underWay()) return;
    if (notice() != nullptr) stopOffered = stopOffered && mainRunPanel->runButton()->isEnabled();
    if (!when()) return;
    stopped = true;
    timer.stop();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  timer.stop();
  return stopped;
}

// After the Stop: the run ended as stopped, no notice is left, and the run button starts the next
// run, which runs to its end.
void FatalErrorRun::expectUsableAfterTheStop(CMenueDlg& window) {
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  const vs shown = rows(window);
  EXPECT_NE(std::find(shown.begin(), shown.end(), ">> USER BREAK <<|FAIL"), shown.end());
  EXPECT_EQ(notice(), nullptr);
  EXPECT_FALSE(window.run().state.runInProgress);
  ASSERT_TRUE(mainRunPanel->runButton()->isEnabled());
  EXPECT_EQ(mainRunPanel->GetRunButtonText(), QStringLiteral("Run Test Script"));
  station.write("Data/Scripts/DEMO.RBT", "FIXTEXT,Next run\n");
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  const vs next = rows(window);
  EXPECT_NE(std::find(next.begin(), next.end(), "Next run|"), next.end());
}

// Stop, clicked in the pause after the reset (a second into the run): the module neither asks the
// test set again nor reboots it.
TEST_F(FatalErrorRun, StopInTheRecoveryLeavesTheStationUsable) {
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  ASSERT_TRUE(stopWhen([&] {
    // After the reset, before the queue is asked again.
    const vs commands = set.commands();
    const auto couplingOn = std::find_if(commands.begin(), commands.end(), [](const std::string& c) {
      return c.find("COUPloss:STATe ON") != std::string::npos;
    });
    const bool reset = std::find(couplingOn, commands.end(), "*RST;*OPC?") != commands.end();
    return reset && std::count(couplingOn, commands.end(), ":SYSTem:ERRor:COUNt?") == 1;
  }));
  EXPECT_EQ(sentCount("REBoot"), 0u);
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 2000), 0) << "the pause was sat out";
  const vs shown = rows(*w);
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "FATAL ERROR !!!|FAIL"), shown.end());
  expectUsableAfterTheStop(*w);
}

// Stop, clicked in the reboot's pause once the restart notice is up: the pause ends there (no 80 s
// on the clock), the module neither reconnects nor polls the test set, and the station is usable.
TEST_F(FatalErrorRun, StopInTheRebootPauseEndsTheRecoveryThere) {
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  int slicesUnderTheNotice = 0;
  ASSERT_TRUE(stopWhen([&] { return notice() != nullptr && ++slicesUnderTheNotice == 3; }));
  EXPECT_TRUE(stopOffered) << "the Stop was taken away under the notice";
  EXPECT_EQ(sentCount("REBoot"), 1u);
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 80000), 0) << "the pause was sat out";
  EXPECT_LT(std::accumulate(sleeps.begin(), sleeps.end(), 0), 80000);
  EXPECT_EQ(sentCount("DEVIce:SYSTem:STATus?"), 0u);
  expectUsableAfterTheStop(*w);
}

// The window's close in the reboot's pause asks as Stop asks; confirmed, the pause ends as a Stop
// ends it, the run ends as stopped, and the shut-down's reset of the test set (silent while it
// reboots) waits no longer than a stopped run's; the wait cursor shows that the window is closing
// until it has gone.
TEST_F(FatalErrorRun, ACloseInTheRebootPauseAsksAndEndsTheWaitAsStopDoes) {
  testsupport::WaitScaleScope scale(0.05);
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  bool closed = false, openAfterTheClose = false, cursorAfterTheClose = false;
  int questionsAtTheClose = -1;
  size_t resetsAtTheClose = 0;
  int shutDownSlices = 0;
  bool cursorThroughTheShutDown = true;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!runhooks::ReplyWait::underWay()) return;
    if (closed) {
      // The shut-down's reset: the one wait once the run has ended.
      if (!w->run().state.runInProgress) {
        ++shutDownSlices;
        cursorThroughTheShutDown = cursorThroughTheShutDown && waitCursorShown();
      }
      return;
    }
    if (notice() == nullptr) return;
    closed = true;
    resetsAtTheClose = sentCount("*RST;*OPC?");
    // The rebooting test set answers nothing.
    sim::Fault silent;
    silent.silent = true;
    set.setFault("*", silent);
    w->close();
    questionsAtTheClose = station.log.count("dialogs.userBreak");
    openAfterTheClose = w->isVisible();
    cursorAfterTheClose = waitCursorShown();
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  // The run has ended; the close that waited for it is still to come.
  const bool cursorAtTheRunsEnd = waitCursorShown();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
  timer.stop();
  ASSERT_TRUE(closed);
  EXPECT_TRUE(cursorAtTheRunsEnd);
  EXPECT_EQ(questionsAtTheClose, 1);
  EXPECT_TRUE(openAfterTheClose);
  EXPECT_TRUE(cursorAfterTheClose);
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 80000), 0) << "the pause was sat out";
  EXPECT_EQ(sentCount("DEVIce:SYSTem:STATus?"), 0u);
  const vs shown = rows(*w);
  EXPECT_NE(std::find(shown.begin(), shown.end(), ">> USER BREAK <<|FAIL"), shown.end());
  // The stopped run's reset, and the shut-down's.
  EXPECT_GE(sentCount("*RST;*OPC?"), resetsAtTheClose + 2);
  EXPECT_GT(shutDownSlices, 0);
  EXPECT_LE(shutDownSlices, kStoppedWaitSlices) << "the shut-down's reset waited as for a test set that answers";
  EXPECT_TRUE(cursorThroughTheShutDown);
  EXPECT_FALSE(waitCursorShown()) << "the wait cursor outlived the window";
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
}

// A reset under way when the technician clicks Stop: a stopping row's (both stop-on-fail modes that
// stop at the failed query) or GET_LOC's at the run's end. The test set holds its answer to the
// reset until the Stop has been clicked in the wait for it; the banner shows shownInTheReset
// meanwhile. GET_LOC's comes after the run's records are written: the Stop only ends its wait.
struct ResetUnderWay {
  const char* name;
  const char* stopOnFail;
  const char* script;
  const char* shownInTheReset;
  bool afterTheRecords = false;
};
void PrintTo(const ResetUnderWay& reset, std::ostream* os) { *os << reset.name; }

const char kFailedQueryScript[] = "SCPI_QUERY,:CONFigure:CSYStem?,System,WCDMA,\nFIXTEXT,Never run\n";
const ResetUnderWay kResetsUnderWay[] = {
    {"StoppingRowAfterFirstFail", "After 1st Fail", kFailedQueryScript, "StopOnFail"},
    {"StoppingRowWithoutBluetoothOrWifi", "After 1st Fail w/o Bluetooth / WiFi", kFailedQueryScript, "StopOnFail"},
    {"GetLocAtTheRunsEnd", "After 1st Fail", "FIXTEXT,Passed\n", "PASS", true},
};

// The demonstration station with the stop-on-fail mode set; its print-out gives no verdict of its
// own, so the result text the run leaves stays shown.
class StopInAReset : public RunInProgress, public ::testing::WithParamInterface<ResetUnderWay> {
 protected:
  StopInAReset() {
    const std::string config = descrambleTextLines(station.read("Data/Init/config.ini"), kDefaultDataFileKey);
    station.write(
        "Data/Init/config.ini",
        descrambleTextLines(config + "Stop Test After Fail&=" + GetParam().stopOnFail + "\r\n", kDefaultDataFileKey));
    const std::string print = station.read("Data/Utils/wa_PRT.rbs");
    station.write("Data/Utils/wa_PRT.rbs",
                  std::regex_replace(print, std::regex("(^|\n)(SENDRESULT|TOTALRESULT)[^\n]*"), "$1"));
    station.write("Data/Scripts/DEMO.RBT", GetParam().script);
    station.runOperator = [](CMenueDlg&) { return std::make_unique<enginetest::ScriptedOperator>(); };
  }
  uitest::UiHooksScope hooks;
  testsupport::WaitScaleScope scale{0.05};
};

// The reset under way is the Stop's: the test set is not reset again, and "USER BREAK" is the
// run's last result text. After the run's records the Stop ends the reset's wait and asks nothing:
// the run stays as its records say.
TEST_P(StopInAReset, TheResetUnderWayIsTheStopsOwn) {
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  uitest::HeldReply held(set, "*RST;*OPC?");
  bool clicked = false;
  std::string shownInTheReset;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (clicked || !held.held() || !runhooks::ReplyWait::underWay()) return;
    clicked = true;
    shownInTheReset = w->runningTab()->resultText().trimmed().toStdString();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    held.release();
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  timer.stop();
  ASSERT_TRUE(clicked);
  EXPECT_FALSE(held.expired());
  EXPECT_FALSE(w->run().state.runInProgress);
  const bool late = GetParam().afterTheRecords;
  EXPECT_EQ(station.log.count("dialogs.userBreak"), late ? 0 : 1);
  const vs commands = set.commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "*RST;*OPC?"), 1) << ::testing::PrintToString(commands);
  EXPECT_EQ(shownInTheReset, GetParam().shownInTheReset);
  EXPECT_EQ(w->runningTab()->resultText().trimmed().toStdString(), late ? "PASS" : "USER BREAK");
  vs rows;
  CTabRunning* tab = w->runningTab();
  for (int row = 0; row < tab->GetResultCount(); ++row)
    rows.push_back(tab->GetResultItemText(row, 0).toStdString() + "|" + tab->GetResultItemText(row, 5).toStdString());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), ">> USER BREAK <<|FAIL") != rows.end(), !late)
      << ::testing::PrintToString(rows);
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Never run|"), rows.end());
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  // The test set was let go.
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.closedConnections() == server.connections(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(RunClose, StopInAReset, ::testing::ValuesIn(kResetsUnderWay),
                         [](const ::testing::TestParamInfo<ResetUnderWay>& info) {
                           return std::string(info.param.name);
                         });

// Escape, from whichever page has the focus, leaves the window open; the title bar still closes it.
TEST(MainWindowKeys, EscapeNeverClosesTheMainWindow) {
  Station station;
  auto window = station.window();
  window->OnInitDialog();
  ASSERT_TRUE(window->isVisible());
  CTabCtrlSSL* tabs = window->tabControl();
  for (int page = 0; page < tabs->count(); ++page) {
    SCOPED_TRACE(page);
    tabs->setCurrentIndex(page);
    QWidget* target = window->tabPage(page);
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
  }
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  window->close();
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
