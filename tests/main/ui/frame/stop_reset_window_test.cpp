// The Stop's reset of a test set that has stopped answering, as the technician meets it at a
// station: the run panel says that the test set is being reset, and a second press of its button
// (or the window's close) ends that reset at once: the rest of the reset is not sent, the link is
// closed, the run's records are written; the close ends the program within a second without a
// shut-down reset, and the next run begins with the model's reset and reads nothing that the silent
// test set still owed. The log names no line that the press kept from the test set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>

#include "RunController.h"
#include "RunHooks.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "platform/serial/serial.h"
#include "scpisim.h"
#include "tests/main/ui/frame/simulated_link.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/logcapture.h"
#include "tests/support/waitscale.h"

namespace stopresetwindow {
namespace {

using vs = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

int count(const vs& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// How often the station's log names the line as sent to the test set.
int traced(const testsupport::LogCapture& log, const std::string& line) {
  const std::string sent = "|>>SCPI| " + line;
  int n = 0;
  for (const testsupport::LogRecord& record : log.records())
    if (record.message.size() >= sent.size() &&
        record.message.compare(record.message.size() - sent.size(), sent.size(), sent) == 0)
      ++n;
  return n;
}

vs since(const vs& lines, size_t from) { return vs(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()); }

enum class SecondPress { Stop, Close };

// A test set whose step answer comes so late that it is still owed at the next run, and which is
// silent to the Stop's reset: the line silentLine is answered only long after.
struct Case {
  const char* name;
  const char* model;
  demo::Link link;
  std::filesystem::path plugin;
  std::filesystem::path transport;
  vs script;                 // the stopped run's steps
  const char* heldLine;      // the step's line whose answer comes late
  const char* silentLine;    // the first line the reset waits on (a pattern of the simulator)
  const char* laterLine;     // a line of the reset after it, not sent once the reset is ended
  const char* firstResetLine;  // the first line of the model's reset
  const char* resetLine;     // a line of the model's reset that the next run begins with
  vs nextScript;             // the next run's steps
};
struct Param {
  Case set;
  SecondPress press;
};
void PrintTo(const Param& p, std::ostream* os) { *os << p.set.name; }

class SilentTestSetReset : public ::testing::TestWithParam<Param> {};

TEST_P(SilentTestSetReset, ASecondStopOrTheCloseEndsTheResetAtOnceWithTheRecordsWritten) {
  const Case& c = GetParam().set;
  const SecondPress press = GetParam().press;
  sim::TestSet set{demo::simulatorTable(demo::Setup{c.model, c.link, 0})};
  std::atomic<bool> queried{false};
  set.setObserver([&](const std::string& line) {
    if (line.rfind(c.heldLine, 0) == 0) queried = true;
  });
  const uitest::SimulatedLink link(set, c.link);
  uitest::Station station;
  station.stageModules({c.plugin}, {c.transport});
  demo::writeStation(station.folder(), demo::Setup{c.model, c.link, link.port()});
  station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(c.script));
  uitest::CurrentFolder current(station.folder());
  testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
  uitest::UiHooksScope hooks;
  const testsupport::LogCapture log;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();

  // Answers far later than a second (each read of the reset waits its link's own time-out).
  sim::Fault late;
  late.delayMs = 2500;
  late.times = 1;
  set.setFault(c.heldLine, late);
  size_t sentAtTheStop = 0, sentAtTheSecondPress = 0;
  bool stopped = false, pressedAgain = false;
  QString notice, caption;
  Clock::time_point pressedAt;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!stopped && queried && runhooks::ReplyWait::underWay()) {
      stopped = true;
      sentAtTheStop = set.commands().size();
      // From now on the test set is silent to the reset (the run's start had its own).
      sim::Fault silent = late;
      silent.silent = true;
      set.setFault(c.silentLine, silent);
      QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
      return;
    }
    // The reset waits for the silent test set, and the window says so.
    if (!stopped || pressedAgain || !runhooks::ReplyWait::underWay()) return;
    if (mainRunPanel->runButton()->text() != QStringLiteral("Stop Test Set Reset")) return;
    const vs sent = since(set.commands(), sentAtTheStop);
    if (std::none_of(sent.begin(), sent.end(),
                     [&](const std::string& line) { return line.rfind(c.silentLine, 0) == 0; }))
      return;
    pressedAgain = true;
    caption = mainRunPanel->runButton()->text();
    notice = QString::fromStdString(w->runningTab()->model().completeText);
    sentAtTheSecondPress = set.commands().size();
    pressedAt = Clock::now();
    if (press == SecondPress::Stop)
      QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    else
      w->close();
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point endedAt = Clock::now();
  timer.stop();
  QCoreApplication::processEvents();
  // The close that ended the reset ends the program: the window goes within a second of it.
  if (press == SecondPress::Close) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
    EXPECT_LT(Clock::now() - pressedAt, std::chrono::milliseconds(1000));
  }

  ASSERT_TRUE(stopped) << "the window was not pumped while the answer was awaited";
  ASSERT_TRUE(pressedAgain) << "no reset waited for the silent test set: "
                            << ::testing::PrintToString(since(set.commands(), sentAtTheStop));
  EXPECT_EQ(caption, QStringLiteral("Stop Test Set Reset"));
  EXPECT_EQ(notice, QStringLiteral("Resetting the test set"));
  EXPECT_LT(endedAt - pressedAt, std::chrono::milliseconds(1000));
  // One question, for the first Stop only.
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  EXPECT_FALSE(w->run().state.runInProgress);
  // The rest of the reset was not sent, nor (the close) a shut-down's reset: after the second
  // press the test set got nothing, and the log names only lines that went out.
  const vs afterTheSecondPress = since(set.commands(), sentAtTheSecondPress);
  EXPECT_TRUE(afterTheSecondPress.empty()) << ::testing::PrintToString(afterTheSecondPress);
  EXPECT_EQ(traced(log, c.laterLine), count(set.commands(), c.laterLine));
  // The records of the stopped run.
  const bool identified = std::filesystem::exists(station.folder() / "Results/xxxxxxxxxxxxxxx.txt");
  const std::string result = station.read(identified ? "Results/xxxxxxxxxxxxxxx.txt" : "Results/unidentified.txt");
  EXPECT_NE(result.find("USER_BREAK\r\n"), std::string::npos) << result;
  EXPECT_NE(result.find("Result: FAIL"), std::string::npos) << result;
  const std::string summary = station.read("Results/report summary.csv");
  EXPECT_NE(summary.find(",DEMO,DEMO PHONE,FAIL,"), std::string::npos) << summary;
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes.front().text.toStdString();

  if (press == SecondPress::Close) {
    EXPECT_FALSE(w->isVisible());
  } else {
    // The next run, clicked on the same window while the late answers are still owed: it begins
    // with the model's reset, reads none of them and passes.
    set.clearFaults();
    std::filesystem::remove(station.folder() / "Results/xxxxxxxxxxxxxxx.txt");
    station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(c.nextScript));
    const size_t sentBeforeTheNextRun = set.commands().size();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    const vs next = since(set.commands(), sentBeforeTheNextRun);
    // Its first line (after the identity query that settles what the line still owes) is the
    // model's reset's, and the whole reset goes out.
    const auto first = std::find_if(next.begin(), next.end(), [](const std::string& line) { return line != "*IDN?"; });
    ASSERT_NE(first, next.end());
    EXPECT_EQ(*first, c.firstResetLine) << ::testing::PrintToString(next);
    EXPECT_GE(count(next, c.resetLine), 1) << ::testing::PrintToString(next);
    const std::string passed = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(passed.find("Result: PASS (0 failed)"), std::string::npos) << passed;
    EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
    EXPECT_EQ(mainRunPanel->runButton()->text(), QStringLiteral("Run Test Script"));
  }
  set.setObserver(nullptr);
}

const Case kSets[] = {
#if defined(MT610_PLUGIN) && defined(TCPLINK_PLUGIN)
    {"T610Tcp",
     "T610",
     demo::Link::Tcp,
     MT610_PLUGIN,
     TCPLINK_PLUGIN,
     {"FIXTEXT,Before", "SCPI_QUERY,:CONFigure:CSYStem?,System,\"GSM\",", "FIXTEXT,Never run"},
     ":CONFigure:CSYStem?",
     "*RST",
     ":AFGenerator:STATe OFF",
     "*RST;*OPC?",
     "*RST;*OPC?",
     // A late "GSM" read here would be no current.
     {"FIXTEXT,Next", "POW_MEAS,AVG", "TIME_STAMP,Test finished"}},
#endif
#if defined(MT650_PLUGIN) && defined(USBLINK_PLUGIN)
    // On the serial line the worker's cell code command is never acknowledged: the reset first asks
    // the test set's identity again to settle the owed answer, and waits.
    {"T650Serial",
     "T650",
     demo::Link::Serial,
     MT650_PLUGIN,
     USBLINK_PLUGIN,
     {"FIXTEXT,Before", "IMSI,001010123456789", "FIXTEXT,Never run"},
     "CALL:CELL:LAI:MNC",
     "*IDN?",
     "SYST:UBR",
     "SYST:UBR",
     "*RST",
     {"FIXTEXT,Next", "SCPI_QUERY,CALL:MSIN:IMSI?,IMSI,001010123456789,", "TIME_STAMP,Test finished"}},
#endif
};

std::vector<Param> params() {
  std::vector<Param> all;
  for (const Case& c : kSets)
    for (SecondPress press : {SecondPress::Stop, SecondPress::Close}) all.push_back({c, press});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Presses, SilentTestSetReset, ::testing::ValuesIn(params()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           return std::string(info.param.set.name) +
                                  (info.param.press == SecondPress::Stop ? "SecondStop" : "Close");
                         });

}  // namespace
}  // namespace stopresetwindow
