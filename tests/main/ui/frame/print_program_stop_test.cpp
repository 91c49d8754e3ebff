// The demonstration station (the T610 plug-in over TCP against the simulated test set) whose print
// program shows a list to the technician in the run's own dialog: Stop, clicked on the run panel
// while the list is up, reaches the window and ends the program before its next line (so does the
// window's close), and the test set gets one reset, to the test set of the legacy connection
// record, when the program has ended.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "platform/registry/registry.h"
#include "run/qtrunoperator.h"
#include "scpisim.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

namespace printprogramstop {

constexpr const char* kLegacyKey = "Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS";

using uitest::CurrentFolder;

// The technician's click on the run panel's Stop comes through the window system, where a modal
// block would hold it.
void clickStop() {
  QPushButton* stop = mainRunPanel->runButton();
  QWidget* top = stop->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, stop->mapTo(top, stop->rect().center()));
}

// The station with its print program's END replaced by the lines, the legacy connection record
// naming the simulated test set, and the run's own dialogs.
class PrintProgramStop : public ::testing::Test {
 protected:
  PrintProgramStop() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    station.write("Data/Scripts/DEMO.RBT", "FIXTEXT,Demonstration station\nTIME_STAMP,Test finished\n");
    platform::regSetDword(kLegacyKey, "ConnectionActive", 1);
    platform::regSetString(kLegacyKey, "VIF2", "\"tcpip:addr=127.0.0.1,port=" + std::to_string(server.port()) + "&\"");
    station.runOperator = [](CMenueDlg& window) -> std::unique_ptr<RunOperator> {
      RunDialogHost host;
      host.mainWindow = &window;
      return std::make_unique<QtRunOperator>(std::move(host));
    };
  }
  ~PrintProgramStop() override { platform::regDeleteKey(kLegacyKey); }

  void endPrintProgramWith(const std::string& lines) {
    std::string program = station.read("Data/Utils/wa_PRT.rbs");
    const size_t end = program.rfind("END");
    ASSERT_NE(end, std::string::npos);
    program.replace(end, std::string::npos, lines);
    station.write("Data/Utils/wa_PRT.rbs", program);
  }
  int count(const std::string& line) const {
    const std::vector<std::string> commands = set.commands();
    return static_cast<int>(std::count(commands.begin(), commands.end(), line));
  }
  // The count of the legacy record's "*RST" once the simulated test set has taken what came (its
  // thread reads the last connection a little after the run's end).
  int settledResets() const {
    for (int i = 0; i < 2000 && count("*RST") == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return count("*RST");
  }

  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  uitest::Station station;
  CurrentFolder current{station.folder()};
};

TEST_F(PrintProgramStop, StopWhileThePrintProgramsListIsUpResetsTheTestSetOnce) {
  endPrintProgramWith("choice = LISTBOX \"Pick one\", \"A~B\"\n");
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();

  QString listTitle;
  bool stopShown = false;
  runtest::onModal([&](QWidget* list) {
    listTitle = list->objectName();
    QPushButton* stop = mainRunPanel->runButton();
    stopShown = stop->isVisible() && stop->text() == QStringLiteral("Stop Test Script");
    clickStop();
    qobject_cast<QDialog*>(list)->reject();
  });
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();

  EXPECT_EQ(listTitle, QStringLiteral("152"));
  EXPECT_TRUE(stopShown);
  EXPECT_EQ(mainRunPanel->runButton()->text(), QStringLiteral("Run Test Script"));
  EXPECT_EQ(settledResets(), 1) << ::testing::PrintToString(set.commands());
  EXPECT_EQ(count("*RST;*OPC?"), 0) << "the run reset the test set for the Stop besides";
}

// The rows of the Running tab's result list.
std::vector<std::string> resultRows(CMenueDlg& window) {
  CTabRunning* tab = window.runningTab();
  std::vector<std::string> rows;
  for (int row = 0; row < tab->GetResultCount(); ++row) rows.push_back(tab->GetResultItemText(row, 0).toStdString());
  return rows;
}

// The program's WAIT is the window's wait: Stop, clicked on the run panel 300 ms into it, is taken
// there and then; the program ends before its next line. The program had written the phone's result
// file before its WAIT: the Stop changes no verdict, so the summary row says what the file says.
TEST_F(PrintProgramStop, AStopDuringTheProgramsWaitEndsItBeforeItsNextLine) {
  endPrintProgramWith("WAIT 4000\nSENDRESULT \"After the wait\", \"\", \"\", \"\", \"\", \"PASS\"\n");
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();

  using Clock = std::chrono::steady_clock;
  Clock::time_point programStarted{}, stoppedAt{};
  QTimer watcher;
  watcher.setInterval(1);
  // The print program runs once its "Print-out" row is there.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    const std::vector<std::string> rows = resultRows(*w);
    if (programStarted == Clock::time_point{} && std::count(rows.begin(), rows.end(), "Print-out") > 0)
      programStarted = Clock::now();
    if (programStarted != Clock::time_point{} && stoppedAt == Clock::time_point{} &&
        Clock::now() - programStarted >= std::chrono::milliseconds(300)) {
      stoppedAt = Clock::now();
      clickStop();
    }
  });
  watcher.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point runOver = Clock::now();
  watcher.stop();
  QCoreApplication::processEvents();

  ASSERT_NE(stoppedAt, Clock::time_point{}) << "the window was not pumped during the program's wait";
  EXPECT_LT(runOver - stoppedAt, std::chrono::milliseconds(1500)) << "the wait went on after the Stop";
  const std::vector<std::string> rows = resultRows(*w);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "After the wait"), 0) << ::testing::PrintToString(rows);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ">> USER BREAK <<"), 0) << ::testing::PrintToString(rows);
  const std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
  EXPECT_NE(result.find("Result: PASS (0 failed)"), std::string::npos) << result;
  EXPECT_EQ(result.find("USER_BREAK"), std::string::npos) << result;
  const std::string summary = station.read("Results/report summary.csv");
  EXPECT_NE(summary.find(",DEMO,DEMO PHONE,PASS,"), std::string::npos) << summary;
  EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
  EXPECT_EQ(settledResets(), 1) << ::testing::PrintToString(set.commands());
}

// A click of Stop that reaches the window only after the run's records are written (here during the
// test set's release at the run's end, which the test set answers late) changes nothing of that
// run: no question, no row below the last one, no banner turned to "USER BREAK", no reset for it.
TEST_F(PrintProgramStop, AStopThatComesAfterTheRunsRecordsChangesNothingOfThatRun) {
  sim::Fault late;
  late.delayMs = 400;
  set.setFault("*RST;*OPC?", late);
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();

  bool clicked = false;
  size_t rowsAtTheClick = 0;
  QTimer watcher;
  watcher.setInterval(1);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (clicked || !w->run().runRecorded()) return;
    clicked = true;
    rowsAtTheClick = resultRows(*w).size();
    clickStop();
  });
  watcher.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  watcher.stop();
  QCoreApplication::processEvents();

  ASSERT_TRUE(clicked) << "the window was not pumped after the run's records were written";
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 0);
  const std::vector<std::string> rows = resultRows(*w);
  EXPECT_EQ(rows.size(), rowsAtTheClick) << ::testing::PrintToString(rows);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ">> USER BREAK <<"), 0) << ::testing::PrintToString(rows);
  EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
  EXPECT_EQ(count("*RST;*OPC?"), 1) << ::testing::PrintToString(set.commands());
  EXPECT_EQ(mainRunPanel->runButton()->text(), QStringLiteral("Run Test Script"));
}

// How the technician breaks the print program off while its list is up, confirming the question.
struct BreakOff {
  const char* name;
  void (*act)(CMenueDlg& window);
  bool closesTheWindow;
};
void PrintTo(const BreakOff& breakOff, std::ostream* os) { *os << breakOff.name; }

class PrintProgramBreakOff : public PrintProgramStop, public ::testing::WithParamInterface<BreakOff> {};

// The list is followed by the IMEI dialog, a file, a result row and a question: after the Stop
// none of them comes. The program's end then resets the test set once.
TEST_P(PrintProgramBreakOff, EndsTheProgramBeforeItsNextLine) {
  endPrintProgramWith(
      "choice = LISTBOX \"Pick one\", \"A~B\"\n"
      "answer = IMEICOMPAREFAILSURE(\"111\", \"222\", \"Wrong phone\")\n"
      "OPEN \"Results\\after.txt\"\n"
      "PRINT #1, \"after the list\"\n"
      "CLOSE\n"
      "SENDRESULT \"After the list\", \"\", \"\", \"\", \"\", \"PASS\"\n"
      "INPUT \"After the list\", A$\n");
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();

  // Every dialog that comes after the list is noted and closed.
  QStringList later;
  QTimer watcher;
  watcher.setInterval(1);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      later << dialog->objectName() + " " + dialog->windowTitle();
      dialog->reject();
    }
  });
  runtest::onModal([&](QWidget* list) {
    GetParam().act(*w);
    qobject_cast<QDialog*>(list)->reject();
    watcher.start();
  });
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  watcher.stop();

  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  EXPECT_EQ(w->isVisible(), !GetParam().closesTheWindow);
  EXPECT_TRUE(later.isEmpty()) << later.join(", ").toStdString();
  EXPECT_FALSE(std::filesystem::exists(station.folder() / "Results" / "after.txt"));
  CTabRunning* tab = w->runningTab();
  std::vector<std::string> rows;
  for (int row = 0; row < tab->GetResultCount(); ++row) rows.push_back(tab->GetResultItemText(row, 0).toStdString());
  // The Stop in the program changes no verdict: no break row joins the steps' rows.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ">> USER BREAK <<"), 0) << ::testing::PrintToString(rows);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "After the list"), 0) << ::testing::PrintToString(rows);
  EXPECT_EQ(settledResets(), 1) << ::testing::PrintToString(set.commands());
  // The run sends no reset of its own for the Stop; the closed window's shut-down resets the
  // instrument as every close does.
  EXPECT_EQ(count("*RST;*OPC?"), GetParam().closesTheWindow ? 1 : 0) << ::testing::PrintToString(set.commands());
}

INSTANTIATE_TEST_SUITE_P(PrintProgramStop, PrintProgramBreakOff,
                         ::testing::Values(BreakOff{"StopButton", [](CMenueDlg&) { clickStop(); }, false},
                                           BreakOff{"WindowClose", [](CMenueDlg& window) { window.close(); }, true}),
                         [](const ::testing::TestParamInfo<BreakOff>& info) { return std::string(info.param.name); });

}  // namespace printprogramstop
