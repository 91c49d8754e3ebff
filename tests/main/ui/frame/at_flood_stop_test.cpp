// The demonstration station (the T610 plug-in over TCP) whose script talks to a device on the serial
// command channel that INIT_CMD opens: the phone's AT channel of the speech loop-back and the EV-DO
// second test set. The device answers the step's command with a flood: bytes as fast as the
// pseudo-terminal takes them, never a pause and never a line end.
// - Stop, clicked on the run panel while the flood comes and confirmed, is taken within a second;
//   the run ends with its records (the break's row, the result file, the summary row), the test set
//   gets the model's reset, and the next run, the flood over, passes.
// - Without a Stop, the read ends by its own rule for a flood (a megabyte without a line end) within
//   a second of the flood's start, as a silent device's, with the run's records, and the next run
//   passes. The flood ends after 8 MB, so a read without that rule cannot hold the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RunController.h"
#include "RunHooks.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "platform/serial/serial.h"
#include "scpisim.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/rawpty.h"
#include "tests/support/waitscale.h"

namespace atfloodstop {
namespace {

using vs = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kCom = 12;

// A device on a pseudo-terminal: every line the station writes is answered from a table, but for
// the flood's line while the flood is on, which is answered with 'x' as fast as the line takes it
// (once go is set) until the flood is turned off, floodLimit bytes have gone or the device is
// destroyed.
class FloodingDevice {
 public:
  FloodingDevice(std::map<std::string, std::string> answers, std::string floodLine)
      : answers_(std::move(answers)), floodLine_(std::move(floodLine)) {
    master_ = testsupport::openRawPty(&path_);
    player_ = std::thread([this] { play(); });
  }
  ~FloodingDevice() {
    over_ = true;
    player_.join();
    if (master_ >= 0) ::close(master_);
  }
  FloodingDevice(const FloodingDevice&) = delete;
  FloodingDevice& operator=(const FloodingDevice&) = delete;

  const std::string& path() const { return path_; }

  Clock::time_point floodStart() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return floodStart_;
  }

  std::atomic<bool> floodOn{true};
  std::atomic<bool> go{true};
  std::atomic<bool> asked{false};
  std::atomic<size_t> floodLimit{size_t{8} << 20};
  std::atomic<bool> flooding{false};
  std::atomic<size_t> flooded{0};

 private:
  void write(const std::string& text) { testsupport::writeAll(master_, text, over_); }
  void answer(const std::string& line) {
    if (line == floodLine_ && floodOn) {
      asked = true;
      while (!go && !over_) std::this_thread::sleep_for(milliseconds(1));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        floodStart_ = Clock::now();
      }
      flooding = true;
      const std::string chunk(4096, 'x');
      while (floodOn && !over_ && flooded < floodLimit) {
        write(chunk);
        flooded += chunk.size();
      }
      flooding = false;
      return;
    }
    const auto found = answers_.find(line);
    if (found != answers_.end()) write(found->second + "\r\n");
  }
  void play() {
    std::string pending;
    while (!over_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      char buffer[512];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      for (char c : std::string(buffer, static_cast<size_t>(n))) {
        if (c != '\r' && c != '\n') {
          pending += c;
        } else if (!pending.empty()) {
          answer(std::exchange(pending, {}));
        }
      }
    }
  }

  std::map<std::string, std::string> answers_;
  std::string floodLine_;
  int master_ = -1;
  std::string path_;
  mutable std::mutex mutex_;
  Clock::time_point floodStart_{};
  std::atomic<bool> over_{false};
  std::thread player_;
};

struct Case {
  const char* name;
  std::map<std::string, std::string> answers;  // the device's answers (the flood's line too, the flood over)
  const char* floodLine;                       // the step's command that the device floods
  vs steps;                                    // the steps that talk to the device, in both runs
  const char* nextRow;                         // a passed row of the next run
  bool speechQuestion;                         // the next run asks whether the echo is heard
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

int count(const vs& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// The station, its window and the script with the case's steps after INIT_CMD, as the technician
// meets them.
class AtFloodStopWindow : public ::testing::TestWithParam<Case> {
 protected:
  AtFloodStopWindow() {
    platform::serial::setComDevice(kCom, device.path());
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), demo::Setup{"T610", demo::Link::Tcp, server.port()});
    writeScript("FIXTEXT,Before", {"FIXTEXT,Never run"});
    station.runOperator = [this](CMenueDlg&) {
      auto op = std::make_unique<enginetest::ScriptedOperator>();
      technician = op.get();
      return op;
    };
    w = station.moduleWindow();
  }
  ~AtFloodStopWindow() override {
    w.reset();
    platform::serial::setComDevice(kCom, "");
  }

  void writeScript(const std::string& first, const vs& last) {
    vs lines{first, "INIT_CMD," + std::to_string(kCom) + ",9600,NONE,200"};
    lines.insert(lines.end(), GetParam().steps.begin(), GetParam().steps.end());
    lines.insert(lines.end(), last.begin(), last.end());
    station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(lines));
  }

  // The records of a run that failed: the result file and the summary row say FAIL, the steps
  // after the flood's did not run.
  void expectFailedRunsRecords() {
    EXPECT_FALSE(w->run().state.runInProgress);
    const vs rows = uitest::resultItemsAndVerdicts(*w);
    EXPECT_EQ(count(rows, "Never run|"), 0) << ::testing::PrintToString(rows);
    const std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(result.find("Result: FAIL"), std::string::npos) << result;
    const std::string summary = station.read("Results/report summary.csv");
    EXPECT_NE(summary.find(",DEMO,DEMO PHONE,FAIL,"), std::string::npos) << summary;
  }

  // The next run, clicked on the same window, the flood over: the device answers, and it passes.
  void expectTheNextRunPasses() {
    device.floodOn = false;
    std::filesystem::remove(station.folder() / "Results/xxxxxxxxxxxxxxx.txt");
    writeScript("FIXTEXT,Next", {"END_CMD", "TIME_STAMP,Test finished"});
    if (GetParam().speechQuestion) technician->expect({"decision3", "Do you hear an echo", 1});
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    technician->verify();
    const std::string next = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(next.find("Result: PASS (0 failed)"), std::string::npos) << next;
    EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
    EXPECT_EQ(count(uitest::resultItemsAndVerdicts(*w), GetParam().nextRow), 1)
        << ::testing::PrintToString(uitest::resultItemsAndVerdicts(*w));
    EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes.front().text.toStdString();
  }

  sim::TestSet set{demo::simulatorTable(demo::Setup{"T610", demo::Link::Tcp, 0})};
  sim::TcpServer server{set};
  FloodingDevice device{GetParam().answers, GetParam().floodLine};
  uitest::Station station;
  uitest::CurrentFolder current{station.folder()};
  testsupport::WaitScaleScope scale{testsupport::kStationWaitScale};
  uitest::UiHooksScope hooks;
  enginetest::ScriptedOperator* technician = nullptr;
  std::unique_ptr<CMenueDlg> w;
};

// The flood begins while the window's thread is pumped in the read's wait (the device holds it until
// then), and Stop is clicked once its first chunk is on the line: however fast the flood comes, the reader has
// not reached its own rule for it when the Stop comes.
TEST_P(AtFloodStopWindow, AStopDuringTheFloodIsTakenWithinASecondWithTheRecordsAndTheNextRunPasses) {
  device.go = false;
  bool clicked = false, floodingAtTheClick = false;
  size_t sentAtTheClick = 0;
  Clock::time_point clickedAt{};
  // When the test set got the reset's first line after the click (on the simulator's thread): the
  // Stop was taken once the flood's read had ended and the step had unwound to the run's reset.
  std::mutex resetMutex;
  std::vector<Clock::time_point> resets;
  set.setObserver([&](const std::string& line) {
    const std::lock_guard<std::mutex> lock(resetMutex);
    if (line == "*RST;*OPC?") resets.push_back(Clock::now());
  });
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (clicked || !device.asked || !runhooks::ReplyWait::underWay()) return;
    device.go = true;
    // The device's first chunk on the line; spun for, not slept (the window's thread sleeps only in
    // the one wait).
    const Clock::time_point giveUp = Clock::now() + milliseconds(2000);
    while (device.flooded == 0 && Clock::now() < giveUp) std::this_thread::yield();
    clicked = true;
    floodingAtTheClick = device.flooding;
    sentAtTheClick = set.commands().size();
    clickedAt = Clock::now();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point runOver = Clock::now();
  timer.stop();
  set.setObserver(nullptr);
  const bool floodingAtTheEnd = device.flooding;
  QCoreApplication::processEvents();

  ASSERT_TRUE(clicked) << "the window was not pumped while the device was asked";
  EXPECT_TRUE(floodingAtTheClick);
  EXPECT_TRUE(floodingAtTheEnd) << "the flood ended before the run did";
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  // The Stop is taken within a second: the flood's read ends and the run's reset goes out (the
  // bound has room for a loaded machine's scheduling only). The records after the reset are the
  // run's ordinary work, held to a bound of their own that no flood could meet: the flood goes on
  // to its end.
  {
    const std::lock_guard<std::mutex> lock(resetMutex);
    auto resetAt = std::find_if(resets.begin(), resets.end(), [&](Clock::time_point t) { return t >= clickedAt; });
    ASSERT_NE(resetAt, resets.end()) << "no reset after the Stop";
    EXPECT_LT(*resetAt - clickedAt, milliseconds(1000)) << "the read went on after the Stop";
  }
  EXPECT_LT(runOver - clickedAt, milliseconds(5000)) << "the run went on after the Stop";
  expectFailedRunsRecords();
  const vs rows = uitest::resultItemsAndVerdicts(*w);
  EXPECT_EQ(count(rows, ">> USER BREAK <<|FAIL"), 1) << ::testing::PrintToString(rows);
  EXPECT_NE(station.read("Results/xxxxxxxxxxxxxxx.txt").find("USER_BREAK\r\n"), std::string::npos);
  // The model's whole reset after the click, in order: the stopped step's device was not the test set.
  const vs commands = set.commands();
  const vs after(commands.begin() + static_cast<std::ptrdiff_t>(sentAtTheClick), commands.end());
  auto at = after.begin();
  for (const std::string line : {"*RST;*OPC?", ":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF",
                                 ":AFANalyser:INPut AF", ":AFGenerator:OUTPut AF"}) {
    at = std::find(at, after.end(), line);
    ASSERT_NE(at, after.end()) << line << " not sent in order after the Stop: " << ::testing::PrintToString(after);
    ++at;
  }
  expectTheNextRunPasses();
}

// No Stop: the flood's read ends by the reader's own rule, having taken about a megabyte, within a
// second of the flood's start (a read that keeps every byte and searches them all again after each
// piece takes about 4 MB in that second, and only the flood's end after 8 MB and its empty reads
// end it). The step fails as a silent device's, and the run ends with its records.
TEST_P(AtFloodStopWindow, AFloodEndsTheReadByItsOwnRuleWithinASecondAndTheNextRunPasses) {
  technician->expectMessage("Device not responding");
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point runOver = Clock::now();
  const size_t floodedInTheRun = device.flooded;
  const bool floodingAtTheEnd = device.flooding;
  QCoreApplication::processEvents();
  technician->verify();

  ASSERT_TRUE(device.asked) << "the run did not ask the device";
  EXPECT_TRUE(floodingAtTheEnd) << "the flood ended before the run did: " << floodedInTheRun << " bytes";
  EXPECT_LT(runOver - device.floodStart(), milliseconds(1000)) << floodedInTheRun << " bytes flooded in the run";
  // A megabyte, the reader's last piece and what the line holds beside it.
  EXPECT_LT(floodedInTheRun, (size_t{1} << 20) + (256u << 10));
  expectFailedRunsRecords();
  EXPECT_NE(station.read("Results/xxxxxxxxxxxxxxx.txt").find("Device not responding"), std::string::npos);
  expectTheNextRunPasses();
}

const Case kCases[] = {
    // The speech loop-back's query of the phone over its AT channel.
    {"AtChannel",
     {{"AT+ECHO?", "OK"}},
     "AT+ECHO?",
     {"GSM_TYPE,900", "AUDIO,LOOPBACK,START,QUERY_CMD,AT+ECHO?,Echo,OK,5"},
     "Speech Test|PASS",
     true},
    // The T610's clock set from the second test set's on the same line.
    {"EvdoSecondTestSet",
     {{"*IDN?", "DORNWEL, T620,0,1.0"}, {":SYST:TIME?", "12,34,56"}, {":SYST:DATE?", "2024,1,31"}},
     "*IDN?",
     {"EVDO_SYNC"},
     "Test Sets Synchronized|",
     false},
};

INSTANTIATE_TEST_SUITE_P(Stations, AtFloodStopWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace atfloodstop
