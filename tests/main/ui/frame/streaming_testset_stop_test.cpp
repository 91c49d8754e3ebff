// The demonstration station (the T610 plug-in over TCP) whose test set answers the run's query with
// a stream that never ends its line: a letter every 30 ms, or full chunks one after the other. The
// window is pumped while the stream comes, and Stop, clicked on the run panel, ends the run within
// a second as a user break, with the run's records. The stream ends after some seconds, so a read that the Stop does not
// end cannot hold the test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ostream>

#include "RunHooks.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "scpisim.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/waitscale.h"

namespace streamingstop {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kQuery = ":CONFigure:CSYStem?";

// What the test set sends for the query: the whole of it takes about 6 s.
struct Stream {
  const char* name;
  std::string answer;
  sim::Fault fault;
};
void PrintTo(const Stream& stream, std::ostream* os) { *os << stream.name; }

Stream lettersEvery30ms() {
  sim::Fault fault;
  fault.terminator = "";
  fault.trickleMs = 30;
  return {"ALetterEvery30ms", std::string(200, 'G'), fault};
}

// Chunks as large as the link's receive, 20 ms apart.
Stream fullChunks() {
  constexpr size_t kChunk = 1024;
  sim::Fault fault;
  fault.terminator = "";
  fault.splitPauseMs = 20;
  for (size_t at = kChunk; at < 300 * kChunk; at += kChunk) fault.splitAt.push_back(at);
  return {"FullChunks", std::string(300 * kChunk, 'G'), fault};
}

class StreamingTestSetStop : public ::testing::TestWithParam<Stream> {
 protected:
  StreamingTestSetStop() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    station.write("Data/Scripts/DEMO.RBT", std::string("FIXTEXT,Demonstration station\nSCPI_QUERY,") + kQuery +
                                               ",System,\"GSM\",\nTIME_STAMP,Test finished\n");
    sim::Fault fault = GetParam().fault;
    fault.onReplySent = [this] { streamOver = true; };
    set.setAnswer(kQuery, GetParam().answer);
    set.setFault(kQuery, fault);
    set.setObserver([this](const std::string& line) {
      if (line == kQuery) queriedAt = Clock::now().time_since_epoch().count();
    });
  }

  // Set on the test set's thread, which ends with the server.
  std::atomic<Clock::rep> queriedAt{0};
  std::atomic<bool> streamOver{false};
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  uitest::Station station;
  uitest::CurrentFolder current{station.folder()};
  testsupport::WaitScaleScope scale{testsupport::kStationWaitScale};
};

TEST_P(StreamingTestSetStop, AStopWhileTheStreamComesEndsTheRunWithinASecond) {
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();

  // From the query on, every pump of the window is timed; Stop is clicked 300 ms into the stream.
  bool clicked = false, streamingAtTheClick = false;
  Clock::time_point query{}, lastPump{}, clickedAt{};
  Clock::duration longestGap{};
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (clicked || queriedAt == 0) return;
    const Clock::time_point now = Clock::now();
    if (query == Clock::time_point{}) query = lastPump = Clock::time_point(Clock::duration(queriedAt.load()));
    longestGap = std::max(longestGap, now - lastPump);
    lastPump = now;
    if (now - query < milliseconds(300) || !runhooks::ReplyWait::underWay()) return;
    clicked = true;
    streamingAtTheClick = !streamOver;
    clickedAt = now;
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point runOver = Clock::now();
  timer.stop();
  QCoreApplication::processEvents();

  ASSERT_NE(queriedAt.load(), 0) << "the run did not ask the query";
  ASSERT_TRUE(clicked) << "the window was not pumped while the test set streamed";
  EXPECT_TRUE(streamingAtTheClick);
  EXPECT_LT(clickedAt - query, milliseconds(1000)) << "the stream held the window";
  EXPECT_LT(longestGap, milliseconds(500)) << "the window went unpumped while the stream came";
  EXPECT_LT(runOver - clickedAt, milliseconds(1000)) << "the run went on after the Stop";
  EXPECT_FALSE(w->run().state.runInProgress);
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  const std::vector<std::string> rows = uitest::resultItems(*w);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ">> USER BREAK <<"), 1) << ::testing::PrintToString(rows);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "System"), 0) << ::testing::PrintToString(rows);
  // The stopped step ends the run with its records: the print-out says the phone's verdict.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Print-out"), 1) << ::testing::PrintToString(rows);
  const std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
  EXPECT_NE(result.find("USER_BREAK\r\n"), std::string::npos) << result;
  EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("FAIL"));
}

INSTANTIATE_TEST_SUITE_P(StreamingTestSetStop, StreamingTestSetStop,
                         ::testing::Values(lettersEvery30ms(), fullChunks()),
                         [](const ::testing::TestParamInfo<Stream>& info) { return std::string(info.param.name); });

}  // namespace streamingstop
