// The demonstration station (the T610 plug-in over TCP) whose script talks to a device on the serial
// command channel that INIT_CMD opens: the phone's AT channel of the speech loop-back, the EV-DO
// second test set, and the main program's own QUERY_CMD on the channel. Runs are clicked on the run
// panel, as the technician starts them: every run makes the engine again and opens the port afresh.
// The device answers the first run's command only after the channel has given up on it, when the
// next run's first line is due.
// - The next run's answers, and the run after it, are each their own: the late answer is dropped
//   before the next line goes out.
// - A Stop while the next run waits for the late answer ends that run within a second, the line
//   unsent and the log naming it as not sent; the answer stays owed, and the run after that drops
//   it and reads its own answers.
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
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RunController.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "platform/serial/serial.h"
#include "platform/waits/onewait.h"
#include "scpisim.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/logcapture.h"
#include "tests/support/rawpty.h"
#include "tests/support/waitscale.h"

namespace atlateanswer {
namespace {

using vs = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kCom = 13;

// A device on a pseudo-terminal that answers in order: each line it gets is answered from a table
// (the n-th ask of a line with the n-th answer, the last one again after that), but the first ask
// of the held line, whose answer it keeps until release() and every later answer behind it, and
// the first ask of the cut line, whose answer's LF it keeps until the first line it gets after the
// port was closed (then the LF, and that line's answer a while after). It tells when the port has
// been closed and opened again since rearm().
class LateDevice {
 public:
  LateDevice(std::map<std::string, vs> answers, std::string heldLine, std::string cutLine)
      : answers_(std::move(answers)), heldLine_(std::move(heldLine)), cutLine_(std::move(cutLine)) {
    master_ = testsupport::openRawPty(&path_);
    player_ = std::thread([this] { play(); });
  }
  ~LateDevice() {
    over_ = true;
    player_.join();
    if (master_ >= 0) ::close(master_);
  }
  LateDevice(const LateDevice&) = delete;
  LateDevice& operator=(const LateDevice&) = delete;

  const std::string& path() const { return path_; }

  // The lines received, in order.
  vs lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  bool held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
  }
  // Sends the held answer, and what waited behind it a while after (as a phone answers a line
  // that came while it was busy): longer than the port's read interval, so that no read takes the
  // two together.
  void release() { releasing_ = true; }
  // From now on, tells whether the port is closed and opened again.
  void rearm() {
    closedSeen_ = false;
    reopened_ = false;
  }
  bool reopened() const { return reopened_; }

 private:
  void write(const std::string& text) { testsupport::writeAll(master_, text, over_); }
  void answer(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
    const int ask = asks_[line]++;
    const auto found = answers_.find(line);
    if (found == answers_.end() || found->second.empty()) return;
    const vs& texts = found->second;
    const std::string text = texts[std::min(static_cast<size_t>(ask), texts.size() - 1)] + "\r\n";
    if (lfOwed_ && closedSinceCut_) {
      lfOwed_ = false;
      write("\n");
      gapOver_ = Clock::now() + kGap;
      queue_.push_back(text);
      return;
    }
    if (line == cutLine_ && ask == 0 && queue_.empty()) {
      write(text.substr(0, text.size() - 1));
      lfOwed_ = true;
      return;
    }
    if (line == heldLine_ && ask == 0) holding_ = true;
    if (holding_ || !queue_.empty())
      queue_.push_back(text);
    else
      write(text);
  }
  // Sends what the queue holds once it is released: the held answer at once, the rest after the gap.
  void sendQueued() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (holding_ && releasing_) {
      holding_ = false;
      if (!queue_.empty()) {
        write(queue_.front());
        queue_.pop_front();
      }
      gapOver_ = Clock::now() + kGap;
    }
    if (holding_ || queue_.empty() || Clock::now() < gapOver_) return;
    write(queue_.front());
    queue_.pop_front();
  }
  void play() {
    std::string pending;
    while (!over_) {
      sendQueued();
      pollfd p{master_, POLLIN, 0};
      const int ready = ::poll(&p, 1, 5);
      // The master hangs up while no one has the port open.
      if (ready > 0 && (p.revents & POLLHUP) != 0) {
        closedSeen_ = true;
        if (lfOwed_) closedSinceCut_ = true;
        std::this_thread::sleep_for(milliseconds(2));
        continue;
      }
      if (closedSeen_) reopened_ = true;
      if (ready <= 0) continue;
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

  std::map<std::string, vs> answers_;
  std::map<std::string, int> asks_;
  std::string heldLine_;
  std::string cutLine_;
  int master_ = -1;
  std::string path_;
  mutable std::mutex mutex_;
  vs lines_;
  static constexpr auto kGap = milliseconds(300);
  bool holding_ = false;
  std::atomic<bool> releasing_{false};
  Clock::time_point gapOver_{};
  std::deque<std::string> queue_;
  std::atomic<bool> lfOwed_{false};
  std::atomic<bool> closedSinceCut_{false};
  std::atomic<bool> closedSeen_{false};
  std::atomic<bool> reopened_{false};
  std::atomic<bool> over_{false};
  std::thread player_;
};

struct Case {
  const char* name;
  std::map<std::string, vs> answers;  // the device's answers, by ask
  const char* heldLine;               // answered late on its first ask (in the first run)
  const char* cutLine;                // its first answer's LF comes in the next run
  vs before;                          // steps before INIT_CMD
  // By the ask of the device's lines that a run makes (the first run's 1, the next run that gets
  // to ask 2, ...):
  vs (*steps)(int ask);         // the steps after INIT_CMD
  vs (*passedRows)(int ask);    // rows a passed run shows, each as often as listed
  int questions;                // a passed run's questions whether the echo is heard
  vs (*testSetLines)(int ask);  // lines the T610 gets in a passed run
  // The log's record of the run's first line as sent (a record that ends with it) and as not sent
  // (a record that holds it).
  const char* sentTrace;
  const char* notSentTrace;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AtLateAnswerWindow : public ::testing::TestWithParam<Case> {
 protected:
  AtLateAnswerWindow() {
    platform::serial::setComDevice(kCom, device.path());
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), demo::Setup{"T610", demo::Link::Tcp, server.port()});
    station.runOperator = [this](CMenueDlg&) {
      auto op = std::make_unique<enginetest::ScriptedOperator>();
      technician = op.get();
      return op;
    };
    w = station.moduleWindow();
  }
  ~AtLateAnswerWindow() override {
    w.reset();
    platform::serial::setComDevice(kCom, "");
  }

  // The script of that run. INIT_CMD's read time-out of 3000 ms is 300 ms at the tests' scale: the
  // first run gives up after ten empty reads (3 s), and the answer stays owed for 3 s more, well
  // past the next run's first line (about 1.2 s after its click).
  void writeScript(int run, int ask) {
    vs lines{"FIXTEXT,Run " + std::to_string(run)};
    lines.insert(lines.end(), GetParam().before.begin(), GetParam().before.end());
    lines.push_back("INIT_CMD," + std::to_string(kCom) + ",9600,NONE,3000");
    const vs steps = GetParam().steps(ask);
    lines.insert(lines.end(), steps.begin(), steps.end());
    lines.insert(lines.end(), {"END_CMD", "TIME_STAMP,Test finished"});
    station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(lines));
    std::filesystem::remove(station.folder() / "Results/xxxxxxxxxxxxxxx.txt");
  }

  // The first run: the device keeps the answer past the channel's time-out, and the step fails as
  // a silent device's.
  void runTheFirstRun() {
    writeScript(1, 1);
    technician->expectMessage("Device not responding");
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    technician->verify();
    ASSERT_TRUE(device.held()) << ::testing::PrintToString(device.lines());
    const std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(result.find("Device not responding"), std::string::npos) << result;
  }

  // Clicks the run button for that run; action runs once, on the window's thread, at the first
  // wait under way after the run has opened the port again (the wait before its first line).
  // When the run button's click returned.
  Clock::time_point clickRun(int run, int ask, const std::function<void()>& action) {
    writeScript(run, ask);
    device.rearm();
    linesBefore = device.lines().size();
    commandsBefore = set.commands().size();
    acted = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (acted || !device.reopened() || !platform::waits::Wait::underWay()) return;
      acted = true;
      action();
    });
    timer.start();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    const Clock::time_point over = Clock::now();
    timer.stop();
    QCoreApplication::processEvents();
    return over;
  }

  vs linesOfTheRun() const {
    const vs all = device.lines();
    return vs(all.begin() + static_cast<std::ptrdiff_t>(linesBefore), all.end());
  }

  // A run that read every answer as its own: it passes with the case's rows, each as often as
  // listed, and the T610 got what the second test set's answers told, once each.
  void expectItsOwnAnswers(int run, int ask) {
    const std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(result.find("Result: PASS (0 failed)"), std::string::npos) << "run " << run << ": " << result;
    const vs rows = uitest::resultItemsAndVerdicts(*w);
    const vs expected = GetParam().passedRows(ask);
    for (const std::string& row : expected)
      EXPECT_EQ(std::count(rows.begin(), rows.end(), row), std::count(expected.begin(), expected.end(), row))
          << "run " << run << ": " << row << " in " << ::testing::PrintToString(rows);
    const vs commands = set.commands();
    const vs ofTheRun(commands.begin() + static_cast<std::ptrdiff_t>(commandsBefore), commands.end());
    for (const std::string& line : GetParam().testSetLines(ask))
      EXPECT_EQ(std::count(ofTheRun.begin(), ofTheRun.end(), line), 1)
          << "run " << run << ": " << line << " in " << ::testing::PrintToString(ofTheRun);
    EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes.front().text.toStdString();
  }

  void expectQuestions() {
    for (int i = 0; i < GetParam().questions; ++i) technician->expect({"decision3", "Do you hear an echo", 1});
  }

  sim::TestSet set{demo::simulatorTable(demo::Setup{"T610", demo::Link::Tcp, 0})};
  sim::TcpServer server{set};
  LateDevice device{GetParam().answers, GetParam().heldLine, GetParam().cutLine};
  uitest::Station station;
  uitest::CurrentFolder current{station.folder()};
  testsupport::WaitScaleScope scale{testsupport::kStationWaitScale};
  uitest::UiHooksScope hooks;
  testsupport::LogCapture log;
  enginetest::ScriptedOperator* technician = nullptr;
  std::unique_ptr<CMenueDlg> w;
  size_t linesBefore = 0, commandsBefore = 0;
  bool acted = false;
};

// The late answer comes while the next run's first line waits for the line: it is dropped, and
// that run's answers and the next run's are their own.
TEST_P(AtLateAnswerWindow, TheLateAnswerIsDroppedAndTheNextRunsReadTheirOwnAnswers) {
  runTheFirstRun();
  for (int run = 2; run <= 3; ++run) {
    expectQuestions();
    clickRun(run, run, [&] {
      if (device.held()) device.release();
    });
    technician->verify();
    EXPECT_TRUE(acted) << "run " << run << " was not pumped in a wait after it opened the port";
    expectItsOwnAnswers(run, run);
  }
  EXPECT_FALSE(device.held());
}

// A Stop while the next run's first line waits for the late answer ends the run within a second,
// the line unsent. The answer stays owed: the run after that drops it when it comes.
TEST_P(AtLateAnswerWindow, AStopDuringTheWaitForTheLateAnswerEndsTheRunAndTheAnswerStaysOwed) {
  runTheFirstRun();
  Clock::time_point clickedAt{};
  log.clear();
  const Clock::time_point runOver = clickRun(2, 2, [&] {
    clickedAt = Clock::now();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(acted) << "run 2 was not pumped in a wait after it opened the port";
  // The bound is the Stop's, with room for a loaded machine's scheduling only.
  EXPECT_LT(runOver - clickedAt, milliseconds(1000)) << "the run went on after the Stop";
  EXPECT_FALSE(w->run().state.runInProgress);
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  EXPECT_TRUE(linesOfTheRun().empty()) << "run 2 sent " << ::testing::PrintToString(linesOfTheRun());
  // The log names no line of the run as sent, and says that its first line was not.
  const std::string sent = GetParam().sentTrace, notSent = GetParam().notSentTrace;
  int sentRecords = 0, notSentRecords = 0;
  vs messages;
  for (const testsupport::LogRecord& record : log.records()) {
    const std::string& m = record.message;
    messages.push_back(m);
    if (m.size() >= sent.size() && m.compare(m.size() - sent.size(), sent.size(), sent) == 0) ++sentRecords;
    if (m.find(notSent) != std::string::npos) ++notSentRecords;
  }
  EXPECT_EQ(sentRecords, 0) << ::testing::PrintToString(messages);
  EXPECT_EQ(notSentRecords, 1) << ::testing::PrintToString(messages);
  const vs rows = uitest::resultItemsAndVerdicts(*w);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ">> USER BREAK <<|FAIL"), 1) << ::testing::PrintToString(rows);
  EXPECT_TRUE(device.held());

  expectQuestions();
  clickRun(3, 2, [&] { device.release(); });
  technician->verify();
  EXPECT_TRUE(acted) << "run 3 was not pumped in a wait after it opened the port";
  expectItsOwnAnswers(3, 2);
}

const Case kCases[] = {
    // The speech loop-back's queries of the phone over its AT channel: the signal, then the serial
    // number, each query's expected text the answer of that run's own ask.
    {"AtChannel",
     {{"AT+CSQ", {"+CSQ: 21,0", "+CSQ: 17,0", "+CSQ: 9,0"}}, {"AT+CGSN", {"354400000000002", "354400000000003"}}},
     "AT+CSQ",
     "",
     {"GSM_TYPE,900"},
     [](int ask) -> vs {
       const std::string signal = ask == 1 ? "+CSQ: 21" : ask == 2 ? "+CSQ: 17" : "+CSQ: 9";
       return {"AUDIO,LOOPBACK,START,QUERY_CMD,AT+CSQ,Signal," + signal + ",5",
               "AUDIO,LOOPBACK,START,QUERY_CMD,AT+CGSN,Serial,35440000000000" + std::to_string(ask) + ",5"};
     },
     // Each query's expected text found in its answer, and the echo heard.
     [](int) -> vs {
       return {"QUERY COMMAND|SUCCESS", "QUERY COMMAND|SUCCESS", "Speech Test|PASS", "Speech Test|PASS"};
     },
     2,
     [](int) -> vs { return {}; },
     "SEND COMMAND:::::::",
     "COMMAND NOT SENT::::::: AT+CSQ"},
    // The T610's clock set from the second test set's on the same line.
    {"EvdoSecondTestSet",
     {{"*IDN?", {"DORNWEL, T620,0,1.0"}},
      {":SYST:TIME?", {"12,34,56", "12,35,07"}},
      {":SYST:DATE?", {"2024,1,31", "2024,2,1"}}},
     "*IDN?",
     "",
     {},
     [](int) -> vs { return {"EVDO_SYNC"}; },
     [](int) -> vs { return {"Test Sets Synchronized|"}; },
     0,
     [](int ask) -> vs {
       if (ask == 2) return {":SYST:TIME 12,34,56", ":SYST:DATE 2024,1,31"};
       return {":SYST:TIME 12,35,07", ":SYST:DATE 2024,2,1"};
     },
     "|>>COM| *IDN?",
     "|>>COM| *IDN? (not sent)"},
    // The main program's own queries of a power supply on the channel (no retries: the one answer
    // read is the step's value).
    {"CommandChannel",
     {{"VOLT?", {"3.80", "3.81", "3.82"}}, {"CURR?", {"0.52", "0.53"}}},
     "VOLT?",
     "",
     {},
     [](int ask) -> vs {
       return {"QUERY_CMD,VOLT?,Voltage,3.8" + std::to_string(ask - 1) + ",",
               "QUERY_CMD,CURR?,Current,0.5" + std::to_string(ask) + ","};
     },
     [](int) -> vs {
       return {"Voltage|PASS", "Current|PASS"};
     },
     0,
     [](int) -> vs { return {}; },
     "|>>COM| VOLT?",
     "|>>COM| VOLT? (not sent)"},
};

INSTANTIATE_TEST_SUITE_P(Stations, AtLateAnswerWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The command channel's answer read up to its CR, the device's LF coming only after the next run
// has opened the port again and sent its first query: the LF belongs to the earlier answer, and
// every run's queries read their own answers.
using LateLfWindow = AtLateAnswerWindow;

TEST_P(LateLfWindow, TheLfOfAnAnswerCutAtItsCrIsDroppedInTheNextRun) {
  for (int run = 1; run <= 3; ++run) {
    clickRun(run, run, [] {});
    expectItsOwnAnswers(run, run);
  }
}

const Case kLateLfCases[] = {
    {"CommandChannel",
     {{"VOLT?", {"3.80", "3.81", "3.82"}}, {"CURR?", {"0.52", "0.53"}}},
     "",
     "VOLT?",
     {},
     [](int ask) -> vs {
       vs steps{"QUERY_CMD,VOLT?,Voltage,3.8" + std::to_string(ask - 1) + ","};
       if (ask > 1) steps.push_back("QUERY_CMD,CURR?,Current,0.5" + std::to_string(ask) + ",");
       return steps;
     },
     [](int ask) -> vs {
       if (ask == 1) return {"Voltage|PASS"};
       return {"Voltage|PASS", "Current|PASS"};
     },
     0,
     [](int) -> vs { return {}; },
     "",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Stations, LateLfWindow, ::testing::ValuesIn(kLateLfCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace atlateanswer
