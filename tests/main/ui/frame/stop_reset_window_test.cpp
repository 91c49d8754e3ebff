// The Stop's reset of a test set that has stopped answering, as the technician meets it at a
// station: the run panel says that the test set is being reset, and a second press of its button
// (or the window's close) ends that reset at once: the rest of the reset is not sent, the link is
// closed, the run's records are written, and the next run begins with the model's reset and reads
// nothing that the silent test set still owed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "RunController.h"
#include "RunHooks.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "scpisim.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/waitscale.h"

namespace stopresetwindow {
namespace {

using vs = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

std::string scriptText(const vs& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

int count(const vs& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

vs since(const vs& lines, size_t from) { return vs(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()); }

enum class SecondPress { Stop, Close };

class SilentTestSetReset : public ::testing::TestWithParam<SecondPress> {};

#if defined(MT610_PLUGIN) && defined(TCPLINK_PLUGIN)
// A T610 over TCP: the step's query is answered late (so late that it is still owed), and the
// Stop's reset finds the test set silent: its "*RST;*OPC?" is answered only long after.
TEST_P(SilentTestSetReset, ASecondStopOrTheCloseEndsTheResetAtOnceWithTheRecordsWritten) {
  sim::TestSet set{demo::simulatorTable(demo::Setup{"T610", demo::Link::Tcp, 0})};
  sim::TcpServer server(set);
  std::atomic<bool> queried{false};
  set.setObserver([&](const std::string& line) {
    if (line.rfind(":CONFigure:CSYStem?", 0) == 0) queried = true;
  });
  uitest::Station station;
  station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
  demo::writeStation(station.folder(), demo::Setup{"T610", demo::Link::Tcp, server.port()});
  station.write("Data/Scripts/DEMO.RBT",
                scriptText({"FIXTEXT,Before", "SCPI_QUERY,:CONFigure:CSYStem?,System,\"GSM\",", "FIXTEXT,Never run"}));
  uitest::CurrentFolder current(station.folder());
  testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();

  // Answers far later than a second (each read of the reset waits its link's own time-out).
  sim::Fault late;
  late.delayMs = 2500;
  late.times = 1;
  set.setFault(":CONFigure:CSYStem?", late);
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
      set.setFault("*RST", late);
      QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
      return;
    }
    // The reset under way: the test set has taken its "*RST;*OPC?" and the window says so.
    if (!stopped || pressedAgain || count(since(set.commands(), sentAtTheStop), "*RST;*OPC?") == 0) return;
    if (!runhooks::ReplyWait::underWay()) return;
    pressedAgain = true;
    caption = mainRunPanel->runButton()->text();
    notice = QString::fromStdString(w->runningTab()->model().completeText);
    sentAtTheSecondPress = set.commands().size();
    pressedAt = Clock::now();
    if (GetParam() == SecondPress::Stop)
      QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    else
      w->close();
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point endedAt = Clock::now();
  timer.stop();
  QCoreApplication::processEvents();

  ASSERT_TRUE(stopped) << "the window was not pumped while the answer was awaited";
  ASSERT_TRUE(pressedAgain) << "no reset waited for the silent test set";
  EXPECT_EQ(caption, QStringLiteral("Stop Test Set Reset"));
  EXPECT_EQ(notice, QStringLiteral("Resetting the test set"));
  EXPECT_LT(endedAt - pressedAt, std::chrono::milliseconds(1000));
  // One question, for the first Stop only.
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  EXPECT_FALSE(w->run().state.runInProgress);
  // The rest of the reset was not sent: after the second press the test set got nothing, or (the
  // close's shut-down) a reset of its own from its first line.
  const vs afterTheSecondPress = since(set.commands(), sentAtTheSecondPress);
  if (GetParam() == SecondPress::Stop)
    EXPECT_TRUE(afterTheSecondPress.empty()) << ::testing::PrintToString(afterTheSecondPress);
  else
    EXPECT_EQ(afterTheSecondPress.at(0), "*RST;*OPC?") << ::testing::PrintToString(afterTheSecondPress);
  // The records of the stopped run.
  const std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
  EXPECT_NE(result.find("USER_BREAK\r\n"), std::string::npos) << result;
  EXPECT_NE(result.find("Result: FAIL"), std::string::npos) << result;
  const std::string summary = station.read("Results/report summary.csv");
  EXPECT_NE(summary.find(",DEMO,DEMO PHONE,FAIL,"), std::string::npos) << summary;
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes.front().text.toStdString();

  if (GetParam() == SecondPress::Close) {
    EXPECT_FALSE(w->isVisible());
  } else {
    // The next run, clicked on the same window while the late answers are still owed: it begins
    // with the model's reset, reads none of them and passes.
    std::filesystem::remove(station.folder() / "Results/xxxxxxxxxxxxxxx.txt");
    station.write("Data/Scripts/DEMO.RBT", scriptText({"FIXTEXT,Next", "POW_MEAS,AVG", "TIME_STAMP,Test finished"}));
    const size_t sentBeforeTheNextRun = set.commands().size();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    const vs next = since(set.commands(), sentBeforeTheNextRun);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(count(next, "*RST;*OPC?"), 1) << ::testing::PrintToString(next);
    const std::string passed = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(passed.find("Result: PASS (0 failed)"), std::string::npos) << passed;
    EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
    EXPECT_EQ(mainRunPanel->runButton()->text(), QStringLiteral("Run Test Script"));
  }
  set.setObserver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Presses, SilentTestSetReset, ::testing::Values(SecondPress::Stop, SecondPress::Close),
                         [](const ::testing::TestParamInfo<SecondPress>& info) {
                           return std::string(info.param == SecondPress::Stop ? "SecondStop" : "Close");
                         });
#endif

}  // namespace
}  // namespace stopresetwindow
