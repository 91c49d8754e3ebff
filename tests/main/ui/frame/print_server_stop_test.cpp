// The demonstration station (the T610 plug-in over TCP against the simulated test set) whose print
// program prints the phone's result file (PRINTOUT) through a print server that takes the
// connection and never answers: the window is pumped while the print system's client waits, the
// run panel's Stop (or the window's close) ends the run at once with its records, and the result
// list tells that the print was not made.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "platform/registry/registry.h"
#include "run/qtrunoperator.h"
#include "scpisim.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/envscope.h"
#include "tests/support/watchdog.h"

namespace printserverstop {

constexpr const char* kLegacyKey = "Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS";

// A print server on loopback that takes every connection (the kernel completes it) and never
// answers: nothing accepts or reads. Its end resets the connections it holds.
class SilentPrintServer {
 public:
  SilentPrintServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no print server";
    port_ = ntohs(address.sin_port);
  }
  ~SilentPrintServer() { close(); }
  SilentPrintServer(const SilentPrintServer&) = delete;
  SilentPrintServer& operator=(const SilentPrintServer&) = delete;
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Whether a client's connection waits to be taken.
  bool connected() const {
    pollfd p{fd_, POLLIN, 0};
    return fd_ >= 0 && ::poll(&p, 1, 0) == 1;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

void clickStop() {
  QPushButton* stop = mainRunPanel->runButton();
  QWidget* top = stop->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, stop->mapTo(top, stop->rect().center()));
}

std::vector<std::string> resultRows(CMenueDlg& window, int column) {
  CTabRunning* tab = window.runningTab();
  std::vector<std::string> rows;
  for (int row = 0; row < tab->GetResultCount(); ++row)
    rows.push_back(tab->GetResultItemText(row, column).toStdString());
  return rows;
}

class PrintServerStop : public ::testing::Test {
 protected:
  PrintServerStop() {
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
    // The print program prints the phone's result file once it is written, then adds a row.
    std::string program = station.read("Data/Utils/wa_PRT.rbs");
    const size_t end = program.rfind("END");
    program.replace(end, std::string::npos,
                    "PRINTOUT (\"Results\", \"xxxxxxxxxxxxxxx.txt\")\n"
                    "SENDRESULT \"After the print\", \"\", \"\", \"\", \"\", \"PASS\"\nEND\n");
    station.write("Data/Utils/wa_PRT.rbs", program);
  }
  ~PrintServerStop() override { platform::regDeleteKey(kLegacyKey); }

  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  uitest::Station station;
  uitest::CurrentFolder current{station.folder()};
};

// How the technician ends the wait for the print server.
struct Ending {
  const char* name;
  bool close;  // the window's close, else the run panel's Stop
};

TEST_F(PrintServerStop, AStopOrTheCloseEndsTheWaitForAPrintServerThatNeverAnswers) {
  for (const Ending& ending : {Ending{"Stop", false}, Ending{"close", true}}) {
    SCOPED_TRACE(ending.name);
    SilentPrintServer printServer;
    // Only this process's print system's client is pointed at the silent server.
    testsupport::EnvScope cupsServer{"CUPS_SERVER", printServer.address()};
    uitest::UiHooksScope hooks;
    std::unique_ptr<CMenueDlg> w = station.moduleWindow();
    w->show();

    using Clock = std::chrono::steady_clock;
    Clock::time_point endedAt{};
    int pumpsWhileHeld = 0;
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (endedAt != Clock::time_point{} || !printServer.connected()) return;
      const std::vector<std::string> rows = resultRows(*w, 0);
      if (std::find(rows.begin(), rows.end(), "Print-out") == rows.end()) return;
      // The print program has come to its PRINTOUT, and the print system's client has reached the
      // server, which will not answer: the window is pumped meanwhile, and the technician ends the
      // wait after a few pumps.
      if (++pumpsWhileHeld < 5) return;
      endedAt = Clock::now();
      if (ending.close)
        w->close();
      else
        clickStop();
    });
    // Should the window's thread be held in the print system, the server's end lets it go.
    testsupport::Watchdog watchdog(20000, [&] { printServer.close(); });
    watcher.start();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    const Clock::time_point runOver = Clock::now();
    watcher.stop();
    QCoreApplication::processEvents();

    ASSERT_FALSE(watchdog.expired()) << "the print server held the window";
    ASSERT_NE(endedAt, Clock::time_point{}) << "the window was not pumped while the print server held the print: "
                                            << ::testing::PrintToString(resultRows(*w, 0))
                                            << ::testing::PrintToString(resultRows(*w, 3));
    EXPECT_LT(runOver - endedAt, std::chrono::milliseconds(1500)) << "the run went on waiting for the print server";
    const std::vector<std::string> rows = resultRows(*w, 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "After the print"), 0) << ::testing::PrintToString(rows);
    const auto printer = std::find(rows.begin(), rows.end(), "Printer");
    ASSERT_NE(printer, rows.end()) << "the technician was not told: " << ::testing::PrintToString(rows);
    EXPECT_EQ(resultRows(*w, 3)[static_cast<size_t>(printer - rows.begin())],
              "not printed: the print system had not answered when the run was stopped");
    const std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(result.find("Result: PASS (0 failed)"), std::string::npos) << result;
    const std::string summary = station.read("Results/report summary.csv");
    EXPECT_NE(summary.find(",DEMO,DEMO PHONE,PASS,"), std::string::npos) << summary;
    if (ending.close) {
      EXPECT_FALSE(w->isVisible()) << "the close was not carried out";
    }
    station.write("Results/report summary.csv", "");
  }
}

// The job on a printer the station has taken (here one that prints to a file, the file a named pipe
// that nobody reads yet, as a print server holds a job it does not take): the job runs on a thread
// of its own, the run panel's Stop ends the run's wait for it with the run's records, and the job,
// let go later, ends on its own; the printer, dropped meanwhile, goes with it.
TEST_F(PrintServerStop, AStopEndsTheWaitForAJobThePrintSystemHolds) {
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();
  const std::filesystem::path output = station.folder() / "printer.pdf";
  ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
  auto* printer = new QPrinter(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(output.string()));
  setPrinterInUse(printer);

  // Takes what the job writes once it is let go; the job's end closes the pipe.
  std::string printed;
  auto takeTheJob = [&] {
    const int fd = ::open(output.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<size_t>(n));
    ::close(fd);
  };
  // Should the window's thread be held in the job, the job is taken after 20 s.
  testsupport::Watchdog watchdog(20000, takeTheJob);
  using Clock = std::chrono::steady_clock;
  Clock::time_point stoppedAt{};
  int pumps = 0;
  QTimer watcher;
  watcher.setInterval(1);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (stoppedAt != Clock::time_point{}) return;
    const std::vector<std::string> rows = resultRows(*w, 0);
    if (std::find(rows.begin(), rows.end(), "Print-out") == rows.end() || ++pumps < 20) return;
    stoppedAt = Clock::now();
    clickStop();
  });
  watcher.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point runOver = Clock::now();
  watcher.stop();
  QCoreApplication::processEvents();
  resetPrinterInUse();  // while the job still holds the printer
  if (!watchdog.expired()) std::thread(takeTheJob).join();

  ASSERT_FALSE(watchdog.expired()) << "the job held the window";
  ASSERT_NE(stoppedAt, Clock::time_point{}) << "the window was not pumped while the job was held";
  EXPECT_LT(runOver - stoppedAt, std::chrono::milliseconds(1500)) << "the run went on waiting for the job";
  const std::vector<std::string> rows = resultRows(*w, 0);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "After the print"), 0) << ::testing::PrintToString(rows);
  const auto told = std::find(rows.begin(), rows.end(), "Printer");
  ASSERT_NE(told, rows.end()) << "the technician was not told: " << ::testing::PrintToString(rows);
  EXPECT_EQ(resultRows(*w, 3)[static_cast<size_t>(told - rows.begin())],
            "not printed: the print system had not answered when the run was stopped");
  EXPECT_NE(station.read("Results/report summary.csv").find(",DEMO,DEMO PHONE,PASS,"), std::string::npos);
  EXPECT_EQ(printed.substr(0, 4), "%PDF") << "the job let go did not end";
}

}  // namespace printserverstop
