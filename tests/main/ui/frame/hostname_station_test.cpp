// The demonstration station (the T610 over TCP) whose test set is named by a host name in the
// station's files. Its name server, in a network namespace of the test's own, answers 300 ms late
// (the run's lookup keeps the window pumped and the run passes) or takes the query and never
// answers (Stop, clicked on the run panel during the lookup, ends the run within a second as a user
// break; the resolver alone would hold the window 10 s).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

#include "RunHooks.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "namesim.h"
#include "scpisim.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/netnamespace.h"
#include "tests/support/waitscale.h"

namespace hostnamestation {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kTestSetName = "testset.station.test";

// Names the test set by its host name wherever the station's files give its address.
void nameTheTestSet(const uitest::Station& station) {
  for (const char* file : {"Config/Settings.xml", "transports/transportsSettings.xml"}) {
    std::ifstream in(station.folder() / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string named = std::regex_replace(text.str(), std::regex("127\\.0\\.0\\.1"), kTestSetName);
    ASSERT_NE(named, text.str()) << file << " gives no address";
    station.write(file, named);
  }
}

class HostNameStation : public ::testing::Test {
 protected:
  void stage() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    nameTheTestSet(station);
  }
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  uitest::Station station;
  uitest::CurrentFolder current{station.folder()};
  testsupport::WaitScaleScope scale{testsupport::kStationWaitScale};
};

TEST_F(HostNameStation, AStopEndsTheRunsLookupOfANameThatIsNeverAnswered) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(-1);
  stage();
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();

  // Stop is clicked at the fifth pump of the window while the name server holds the query.
  int pumps = 0;
  bool clicked = false;
  Clock::time_point clickedAt{};
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (clicked || names.holding() == 0 || !w->run().state.scriptRunning || ++pumps < 5) return;
    clicked = true;
    clickedAt = Clock::now();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  });
  timer.start();
  const Clock::time_point started = Clock::now();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point runOver = Clock::now();
  timer.stop();
  QCoreApplication::processEvents();

  EXPECT_GE(names.queries(), 1) << "the run did not look the test set up";
  ASSERT_TRUE(clicked) << "the window was not pumped in the lookup (the run took "
                       << std::chrono::duration_cast<milliseconds>(runOver - started).count() << " ms)";
  EXPECT_LT(runOver - clickedAt, milliseconds(1000)) << "the lookup went on after the Stop";
  EXPECT_FALSE(w->run().state.runInProgress);
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  // Stopped before its first step, the run writes no records: the banner stays the Stop's.
  EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("USER BREAK"));
  EXPECT_TRUE(set.commands().empty()) << "the test set was reached";
}

TEST_F(HostNameStation, ANameAnswered300msLateRunsToPassWithTheWindowPumped) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(300);
  names.add(kTestSetName, "127.0.0.1");
  stage();
  enginetest::ScriptedOperator* technician = nullptr;
  station.runOperator = [&](CMenueDlg&) {
    auto op = std::make_unique<enginetest::ScriptedOperator>();
    op->expectDecision("Place the phone in the test fixture", 1);
    op->expect({"picture", "DEMO.BMP"});
    technician = op.get();
    return op;
  };
  uitest::UiHooksScope hooks;
  int pumpsInTheLookup = 0;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (names.holding() > 0) ++pumpsInTheLookup;
  });
  timer.start();
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  timer.stop();

  EXPECT_GE(names.queries(), 1) << "the run did not look the test set up";
  // The window is pumped every 50 ms: a lookup that holds it sees no pump.
  EXPECT_GE(pumpsInTheLookup, 3) << "the lookup held the window";
  ASSERT_NE(technician, nullptr);
  technician->verify();
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
  EXPECT_FALSE(set.commands().empty());
}

}  // namespace hostnamestation
