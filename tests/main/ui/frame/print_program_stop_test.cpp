// The demonstration station (the T610 plug-in over TCP against the simulated test set) whose print
// program shows a list to the technician in the run's own dialog: Stop, clicked on the run panel
// while the list is up, reaches the window and ends the program before its next line (so does the
// window's close), and the test set gets one reset, to the test set of the legacy connection
// record, when the program has ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <thread>

#include "RunDataNames.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "platform/registry/registry.h"
#include "platform/waits/onewait.h"
#include "run/qtrunoperator.h"
#include "scpisim.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/logcapture.h"
#include "tests/support/waitscale.h"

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
    const std::vector<std::string> rows = uitest::resultItems(*w);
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
  const std::vector<std::string> rows = uitest::resultItems(*w);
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
    rowsAtTheClick = uitest::resultItems(*w).size();
    clickStop();
  });
  watcher.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  watcher.stop();
  QCoreApplication::processEvents();

  ASSERT_TRUE(clicked) << "the window was not pumped after the run's records were written";
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 0);
  const std::vector<std::string> rows = uitest::resultItems(*w);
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

// A printer's port that holds its output: a pseudo-terminal with XON/XOFF whose far side has sent
// XOFF, so that nothing written to it is taken. It sends XON after 3 s (when the test is still
// running), so that a write that blocks fails the test instead of hanging it.
class HeldPrinter {
 public:
  HeldPrinter() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    t.c_iflag |= IXON;
    ::tcsetattr(slave_, TCSANOW, &t);
    (void)!::write(master_, "\x13", 1);
    // Held once a write of the port takes nothing.
    for (int i = 0; i < 1000 && !held_; ++i) {
      if (::write(slave_, "", 0) == 0 && ::write(slave_, "-", 1) < 0 && errno == EAGAIN) held_ = true;
      if (!held_) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    releaser_ = std::thread([this] {
      for (int i = 0; i < 3000 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!done_) {
        released_ = true;
        (void)!::write(master_, "\x11", 1);
      }
    });
  }
  ~HeldPrinter() {
    done_ = true;
    if (releaser_.joinable()) releaser_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  const std::string& path() const { return path_; }
  bool held() const { return held_; }
  // Whether the port had to be let go for the write to end.
  bool released() const { return released_; }

 private:
  void drain() {
    char gulp[256];
    while (::read(master_, gulp, sizeof gulp) > 0) {
    }
  }
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  bool held_ = false;
  std::atomic<bool> done_{false};
  std::atomic<bool> released_{false};
  std::thread releaser_;
};

// Where the print program writes the phone's print-out, and a line that marks its start on the
// result list.
void printTo(uitest::Station& station, const std::string& name, const std::string& beforeClose) {
  std::string program = station.read("Data/Utils/wa_PRT.rbs");
  const std::string named = "F$ = \"Results\\\" + Stem$ + \".txt\"\n";
  const size_t at = program.find(named);
  ASSERT_NE(at, std::string::npos) << program;
  if (!name.empty()) program.replace(at, named.size(), "F$ = \"" + name + "\"\n");
  const size_t open = program.find("OPEN F$\n");
  ASSERT_NE(open, std::string::npos);
  program.insert(open, "SENDRESULT \"Printing\", \"\", \"\", \"\", \"\", \"\"\n");
  const size_t close = program.find("CLOSE\n");
  ASSERT_NE(close, std::string::npos);
  program.insert(close + 6, "SETFAILURECODES reason_code$\n");
  program.insert(close, beforeClose);
  station.write("Data/Utils/wa_PRT.rbs", program);
}

// Clicks Stop on the run panel once the print program has shown its "Printing" row for 300 ms;
// when, and when the run was over.
struct StopInTheProgram {
  using Clock = std::chrono::steady_clock;
  Clock::time_point printing{}, stoppedAt{}, runOver{};
  void run(CMenueDlg& w) {
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      const std::vector<std::string> rows = uitest::resultItems(w);
      if (printing == Clock::time_point{} && std::count(rows.begin(), rows.end(), "Printing") > 0)
        printing = Clock::now();
      if (printing != Clock::time_point{} && stoppedAt == Clock::time_point{} &&
          Clock::now() - printing >= std::chrono::milliseconds(300)) {
        stoppedAt = Clock::now();
        clickStop();
      }
    });
    watcher.start();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    runOver = Clock::now();
    watcher.stop();
    QCoreApplication::processEvents();
  }
};

std::set<std::string> filesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The print program's output is a printer's port that holds it (XOFF): its PRINT is the window's
// wait, so the Stop clicked 300 ms into it is taken there and then, the program fails with its error
// for the output, the run writes its records, and the next run prints its print-out.
TEST_F(PrintProgramStop, AStopEndsThePrintProgramsWriteToAPrinterThatHoldsItsOutput) {
  HeldPrinter printer;
  ASSERT_TRUE(printer.held());
  const std::string original = station.read("Data/Utils/wa_PRT.rbs");
  printTo(station, printer.path(), "");
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();
  testsupport::LogCapture log;

  StopInTheProgram stop;
  stop.run(*w);

  ASSERT_NE(stop.stoppedAt, StopInTheProgram::Clock::time_point{}) << "the window was not pumped during the write";
  EXPECT_FALSE(printer.released()) << "the write went on until the printer took its output";
  EXPECT_LT(stop.stoppedAt - stop.printing, std::chrono::milliseconds(1000)) << "the window was held by the write";
  EXPECT_LT(stop.runOver - stop.stoppedAt, std::chrono::milliseconds(1500)) << "the write went on after the Stop";
  const std::vector<std::string> errors = log.messages("Menue", "ERROR");
  EXPECT_EQ(std::count(errors.begin(), errors.end(),
                       "The output file " + printer.path() + " was not written: the Stop ended its write"),
            1)
      << ::testing::PrintToString(errors);
  // The records of the run: no box for the Stop, the steps' verdict, a summary row that says that no
  // print-out was written.
  EXPECT_EQ(station.log.count("dialogs.messageBox"), 0);
  const std::vector<std::string> rows = uitest::resultItems(*w);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Print-out"), 1) << ::testing::PrintToString(rows);
  EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
  const std::string summary = station.read("Results/report summary.csv");
  EXPECT_NE(summary.find(",DEMO,DEMO PHONE,PASS,,no print-out written: the Stop ended the print program,"),
            std::string::npos)
      << summary;
  EXPECT_EQ(settledResets(), 1) << ::testing::PrintToString(set.commands());

  // The next run prints its print-out.
  station.write("Data/Utils/wa_PRT.rbs", original);
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_NE(station.read("Results/xxxxxxxxxxxxxxx.txt").find("Result: PASS (0 failed)"), std::string::npos);
  EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
}

// A printer's port whose far side takes nothing while the run is under way: a raw pseudo-terminal
// (what is written arrives as it is), read only once the run is over, that still holds an earlier
// print job of a page (4 KiB) it has not taken yet. What is written behind that job waits in the
// port until the far side reads.
class UnreadPrinter {
 public:
  UnreadPrinter() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    path_ = ::ptsname(master_);
    // Held open, so that the port keeps its settings between the program's open and the reading.
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return;
    ::cfmakeraw(&t);
    if (::tcsetattr(slave_, TCSANOW, &t) != 0) return;
    const std::string job(kEarlierJob, 'x');
    ready_ = ::write(slave_, job.data(), job.size()) == static_cast<ssize_t>(job.size());
  }
  static constexpr size_t kEarlierJob = 4096;
  ~UnreadPrinter() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  const std::string& path() const { return path_; }
  bool ready() const { return ready_; }
  // What the far side reads: until it has want bytes, or nothing more comes for 2 s.
  std::string read(size_t want) const {
    std::string got;
    char chunk[256];
    while (got.size() < want) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  bool ready_ = false;
};

// The print program prints its result line to a printer's port and closes it; the port's far side
// reads only after the run. Nothing stopped the CLOSE: the far side gets every byte behind its
// earlier job, the program goes on after its CLOSE, and nothing is told as lost.
TEST_F(PrintProgramStop, ACloseOfAPrintersPortDeliversEveryByteThePortHasNotYetTaken) {
  UnreadPrinter printer;
  ASSERT_TRUE(printer.ready());
  endPrintProgramWith("OPEN \"" + printer.path() +
                      "\"\nPRINT #1, \"Result: PASS\"\nCLOSE #1\n"
                      "SENDRESULT \"Printed\", \"\", \"\", \"\", \"\", \"PASS\"\n");
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();
  testsupport::LogCapture log;

  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();

  const std::string taken = printer.read(UnreadPrinter::kEarlierJob + 14);
  EXPECT_EQ(taken.size(), UnreadPrinter::kEarlierJob + 14);
  EXPECT_EQ(taken.substr(std::min(taken.size(), UnreadPrinter::kEarlierJob)), "Result: PASS\r\n");
  const std::vector<std::string> rows = uitest::resultItems(*w);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Printed"), 1) << ::testing::PrintToString(rows);
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes.front().text.toStdString();
  EXPECT_TRUE(log.messages("Menue", "ERROR").empty()) << ::testing::PrintToString(log.messages("Menue", "ERROR"));
  EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
}

// The reset after a stopped print program is a reset's: its read waits the answer at the port's own
// time-out, though the Stop came before it and the answer comes later than a stopped wait lasts.
TEST_F(PrintProgramStop, TheResetAfterAStoppedProgramWaitsItsAnswerAtThePortsOwnTimeOut) {
  const testsupport::WaitScaleScope scale{1.0};
  set.setAnswer("*RST", "RESET DONE");
  sim::Fault late;
  late.delayMs = 500 + platform::waits::kStoppedMs + 500;
  set.setFault("*RST", late);
  endPrintProgramWith("SENDRESULT \"Printing\", \"\", \"\", \"\", \"\", \"\"\nWAIT 4000\n");
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();
  testsupport::LogCapture log;

  StopInTheProgram stop;
  stop.run(*w);

  ASSERT_NE(stop.stoppedAt, StopInTheProgram::Clock::time_point{});
  EXPECT_EQ(count("*RST"), 1) << ::testing::PrintToString(set.commands());
  const std::vector<std::string> notes = log.messages("Menue", "INFO");
  EXPECT_EQ(std::count(notes.begin(), notes.end(),
                       "The reset after the stopped print program: the test set answered \"RESET DONE\""),
            1)
      << ::testing::PrintToString(notes);
}

// How the print program waits between its OPEN and its CLOSE, and how the Stop comes there: in a
// dialog (clicked while it is up; an INPUT's dialog ends on the Stop, a list is closed by the
// technician after it), or 300 ms into a WAIT. The output's name may be a link to the earlier result.
struct WaitInTheOutput {
  const char* name;
  const char* line;
  enum class Dialog { None, EndsOnTheStop, ClosedAfterTheStop } dialog;
  bool throughALink;
};
void PrintTo(const WaitInTheOutput& wait, std::ostream* os) { *os << wait.name; }

class PrintProgramStoppedWithItsOutputOpen : public PrintProgramStop,
                                             public ::testing::WithParamInterface<WaitInTheOutput> {};

// A phone whose earlier run left its result file: the Stop in the print program between its OPEN and
// its CLOSE leaves that file byte for byte and no temporary file beside it; the summary row and the
// screen carry the steps' verdict and failure codes and say that no print-out was written. The next
// run writes its own print-out.
TEST_P(PrintProgramStoppedWithItsOutputOpen, LeavesTheEarlierResultFileWhole) {
  using Dialog = WaitInTheOutput::Dialog;
  const std::string earlier = "TEST REPORT xxxxxxxxxxxxxxx\r\nResult: FAIL (1 failed) 9-0,\r\n";
  const std::filesystem::path results = station.folder() / "Results";
  std::set<std::string> stored{"xxxxxxxxxxxxxxx.txt", "report summary.csv"};
  std::string earlierFile = "Results/xxxxxxxxxxxxxxx.txt";
  if (GetParam().throughALink) {
    earlierFile = "Results/earlier.txt";
    stored.insert("earlier.txt");
    std::filesystem::create_directories(results);
    std::filesystem::create_symlink("earlier.txt", results / "xxxxxxxxxxxxxxx.txt");
  }
  station.write(earlierFile, earlier);
  // A step that fails with its failure code: a T790 word on a station without a T790 session.
  station.write("Data/Scripts/DEMO.RBT", "FIXTEXT,Demonstration station\nT790_CONNECT\nTIME_STAMP,Test finished\n");
  const std::string original = station.read("Data/Utils/wa_PRT.rbs");
  printTo(station, "", GetParam().line);
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();

  if (GetParam().dialog != Dialog::None) {
    QString shownId;
    bool endedByTheStop = false;
    runtest::onModal([&](QWidget* dialog) {
      shownId = dialog->objectName();
      clickStop();
      if (GetParam().dialog == Dialog::ClosedAfterTheStop) {
        qobject_cast<QDialog*>(dialog)->reject();
        return;
      }
      QPointer<QWidget> shown(dialog);
      QDeadlineTimer deadline(5000);
      while (shown && shown->isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      endedByTheStop = !shown || !shown->isVisible();
    });
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The run's input dialog (135) or list (152).
    EXPECT_EQ(shownId, GetParam().dialog == Dialog::EndsOnTheStop ? QStringLiteral("135") : QStringLiteral("152"));
    if (GetParam().dialog == Dialog::EndsOnTheStop) {
      EXPECT_TRUE(endedByTheStop) << "the dialog stayed after the Stop";
      // INPUT ends with its error for the Stop, told in the program's box.
      EXPECT_EQ(std::count_if(station.boxes.boxes.begin(), station.boxes.boxes.end(),
                              [](const RecordingBoxService::Box& box) { return box.text.contains("USER BREAK"); }),
                1);
    }
  } else {
    StopInTheProgram stop;
    stop.run(*w);
    ASSERT_NE(stop.stoppedAt, StopInTheProgram::Clock::time_point{});
  }

  EXPECT_EQ(station.read(earlierFile), earlier);
  EXPECT_EQ(filesIn(results), stored);
  const std::vector<std::string> rows = uitest::resultItems(*w);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ">> USER BREAK <<"), 0) << ::testing::PrintToString(rows);
  CTabRunning* tab = w->runningTab();
  ASSERT_GT(tab->GetResultCount(), 0);
  EXPECT_EQ(tab->GetResultItemText(tab->GetResultCount() - 1, 0).toStdString(), "Print-out");
  EXPECT_EQ(tab->GetResultItemText(tab->GetResultCount() - 1, 3).toStdString(),
            "no print-out written: the Stop ended the print program");
  EXPECT_TRUE(tab->resultText().trimmed().startsWith(QStringLiteral("FAIL"))) << tab->resultText().toStdString();
  const std::string summary = station.read("Results/report summary.csv");
  EXPECT_NE(summary.find(",DEMO,DEMO PHONE,FAIL,9-0,no print-out written: the Stop ended the print program,\r"),
            std::string::npos)
      << summary;

  // The next run, not stopped, writes its own print-out and its row names it.
  station.write("Data/Utils/wa_PRT.rbs", original);
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  const std::string next = station.read("Results/xxxxxxxxxxxxxxx.txt");
  EXPECT_NE(next.find("T790_CONNECT has no handler"), std::string::npos) << next;
  EXPECT_NE(next.find("Result: FAIL (1 failed) 9-0,"), std::string::npos) << next;
  EXPECT_NE(next, earlier);
  // Written through the link: the link stays, and the file it leads to holds the new print-out.
  if (GetParam().throughALink) {
    EXPECT_TRUE(std::filesystem::is_symlink(results / "xxxxxxxxxxxxxxx.txt"));
    EXPECT_EQ(station.read(earlierFile), next);
    EXPECT_EQ(filesIn(results), stored);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PrintProgramStop, PrintProgramStoppedWithItsOutputOpen,
    ::testing::Values(
        WaitInTheOutput{"Wait", "WAIT 4000\n", WaitInTheOutput::Dialog::None, false},
        WaitInTheOutput{"WaitThroughALink", "WAIT 4000\n", WaitInTheOutput::Dialog::None, true},
        WaitInTheOutput{"ListBox", "choice = LISTBOX \"Pick one\", \"A~B\"\n",
                        WaitInTheOutput::Dialog::ClosedAfterTheStop, false},
        WaitInTheOutput{"ListBoxThroughALink", "choice = LISTBOX \"Pick one\", \"A~B\"\n",
                        WaitInTheOutput::Dialog::ClosedAfterTheStop, true},
        WaitInTheOutput{"Input", "INPUT \"Fixture number\", N$\n", WaitInTheOutput::Dialog::EndsOnTheStop, false},
        WaitInTheOutput{"PasswordInput", "INPUT *, \"Fixture password\", P$\n",
                        WaitInTheOutput::Dialog::EndsOnTheStop, false}),
    [](const ::testing::TestParamInfo<WaitInTheOutput>& info) { return std::string(info.param.name); });

}  // namespace printprogramstop
