// The demonstration station (the T610 over TCP) whose test set is named by a host name in the
// station's files. Its name server, in a network namespace of the test's own, answers 300 ms late
// (the run's lookup keeps the window pumped and the run passes) or takes the query and never
// answers (Stop, clicked on the run panel during the lookup, ends the run within a second as a user
// break; the resolver alone would hold the window 10 s). Runs stopped in the lookups of names that
// the name server holds leave nothing that holds a later run's lookup: a test set named in
// /etc/hosts is connected at once after them, and a held name is found once its server answers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <functional>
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

// Names the test set by name (a host name) wherever the station's files give it as was (its
// address as staged, or its last name).
void nameTheTestSet(const uitest::Station& station, const std::string& name, const std::string& was = "127.0.0.1") {
  for (const char* file : {"Config/Settings.xml", "transports/transportsSettings.xml"}) {
    std::ifstream in(station.folder() / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string named =
        std::regex_replace(text.str(), std::regex(std::regex_replace(was, std::regex("\\."), "\\.")), name);
    ASSERT_NE(named, text.str()) << file << " does not give " << was;
    station.write(file, named);
  }
}

class HostNameStation : public ::testing::Test {
 protected:
  void stage() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    nameTheTestSet(station, kTestSetName);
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

// The demonstration run's technician, who places the phone.
void placeThePhone(uitest::Station& station, enginetest::ScriptedOperator*& technician) {
  station.runOperator = [&technician](CMenueDlg&) {
    auto op = std::make_unique<enginetest::ScriptedOperator>();
    op->expectDecision("Place the phone in the test fixture", 1);
    op->expect({"picture", "DEMO.BMP"});
    technician = op.get();
    return op;
  };
}

TEST_F(HostNameStation, ANameAnswered300msLateRunsToPassWithTheWindowPumped) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(300);
  names.add(kTestSetName, "127.0.0.1");
  stage();
  enginetest::ScriptedOperator* technician = nullptr;
  placeThePhone(station, technician);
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

class HeldLookupsStation : public HostNameStation, public ::testing::WithParamInterface<sim::NameServer::Holds> {};

// Six runs, each naming the test set by another name that the name server holds (silent, or
// "truncated" over UDP and then held over TCP), each stopped on the run panel in its lookup; then a
// run whose test set is named in /etc/hosts connects at once, and once the name server answers, a
// run of a name it held connects too. Both pass.
TEST_P(HeldLookupsStation, ATestSetNamedInHostsConnectsAtOnceAfterHeldLookupsAndAHeldNameOnceAnswered) {
  if (!testsupport::inNetworkNamespace(240000, std::string("127.0.0.1 ") + kTestSetName + "\n")) return;
  sim::NameServer names(0);
  for (int i = 1; i <= 6; ++i) names.add("held" + std::to_string(i) + ".station.test", "127.0.0.1");
  names.hold(GetParam());
  station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
  demo::writeStation(station.folder(), server.port());
  enginetest::ScriptedOperator* technician = nullptr;
  // The stopped runs ask the technician nothing.
  station.runOperator = [](CMenueDlg&) { return std::make_unique<enginetest::ScriptedOperator>(); };
  uitest::UiHooksScope hooks;

  std::string name = "127.0.0.1";
  const auto rename = [&](const std::string& to) {
    nameTheTestSet(station, to, name);
    name = to;
  };
  // One run of the window made on the station's files now; the time from the Run click to its end.
  const auto run = [&](const std::function<void(CMenueDlg&, Clock::time_point)>& everyPump) {
    std::unique_ptr<CMenueDlg> w = station.moduleWindow();
    const Clock::time_point started = Clock::now();
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { everyPump(*w, started); });
    timer.start();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    timer.stop();
    QCoreApplication::processEvents();
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    return std::make_pair(std::move(w), took);
  };

  for (int i = 1; i <= 6; ++i) {
    rename("held" + std::to_string(i) + ".station.test");
    const int queries = names.queries();
    const int connections = names.connections();
    // Stop is clicked once the name server holds the run's query, over TCP where it sends the lookup
    // there (or, should the query never come, after 3 s).
    bool clicked = false;
    bool asked = false;
    auto [w, took] = run([&](CMenueDlg& window, Clock::time_point started) {
      if (clicked || !window.run().state.scriptRunning) return;
      asked = names.queries() > queries &&
              (GetParam() == sim::NameServer::Holds::Silently || names.connections() > connections);
      if (!asked && Clock::now() - started < milliseconds(3000)) return;
      clicked = true;
      QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(asked) << name << " was not asked of the name server (its lookup waited behind others)";
    EXPECT_LT(took, milliseconds(5000)) << name;
    EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("USER BREAK")) << name;
  }
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 6);
  EXPECT_TRUE(set.commands().empty()) << "the test set was reached by a held name";

  const auto passes = [&](const char* what) {
    technician = nullptr;
    const size_t commands = set.commands().size();
    auto [w, took] = run([](CMenueDlg&, Clock::time_point) {});
    EXPECT_NE(technician, nullptr) << what << ": the run did not start";
    if (technician != nullptr) technician->verify();
    EXPECT_TRUE(station.boxes.boxes.empty()) << what << ": " << station.boxes.boxes[0].text.toStdString();
    EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS")) << what;
    EXPECT_GT(set.commands().size(), commands) << what;
    return took;
  };
  placeThePhone(station, technician);
  rename(kTestSetName);
  const int queries = names.queries();
  const milliseconds took = passes("the test set named in /etc/hosts");
  EXPECT_EQ(names.queries(), queries) << "a name of /etc/hosts was asked of the name server";
  // The whole run takes about 0.2 s.
  EXPECT_LT(took, milliseconds(2000)) << "the run of the test set named in /etc/hosts waited for its lookup";

  names.answerAfter(0);
  rename("held1.station.test");
  passes("a name once held, now answered");
}

INSTANTIATE_TEST_SUITE_P(HeldNames, HeldLookupsStation,
                         ::testing::Values(sim::NameServer::Holds::Silently,
                                           sim::NameServer::Holds::TruncatedThenOverTcp),
                         [](const auto& info) {
                           return info.param == sim::NameServer::Holds::Silently
                                      ? std::string("Silent")
                                      : std::string("TruncatedThenHeldOverTcp");
                         });

}  // namespace hostnamestation
