// The run panel's Stop while the run waits in a call of the T790's libraries (the simulated T790
// holds the phone's registration): the Stop's handler calls no library, so the held call ends on
// the Stop, and the T790's reset (the cell's delete) goes out once that call has returned, on a
// connection of its own; the run keeps its records and the next run passes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <ostream>

#include "Binding.h"
#include "DeviceSettings.h"
#include "RunController.h"
#include "RunHooks.h"
#include "appsignatures.h"
#include "cellsignatures.h"
#include "connection/parameterdialogs.h"
#include "connection/talvirconnectiondlg.h"
#include "controls/xipaddressctrl.h"
#include "demostation.h"
#include "frame/commandtable.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/outside.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "rrcsignatures.h"
#include "scpisim.h"
#include "tests/main/engine/t790_servers.h"
#include "tests/main/ui/findcontrol.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/logcapture.h"
#include "tests/support/waitscale.h"
#include "tests/support/watchdog.h"

namespace t790stopwindow {
namespace {

using t790sim::Value;
using vs = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// The phone's result file of the run (named by the phone the T790 registered): the one there.
std::filesystem::path onlyResultFile(const std::filesystem::path& station) {
  std::filesystem::path found;
  for (const auto& entry : std::filesystem::directory_iterator(station / "Results"))
    if (entry.path().extension() == ".txt") {
      EXPECT_TRUE(found.empty()) << "two result files: " << found << ", " << entry.path();
      found = std::filesystem::relative(entry.path(), station);
    }
  return found;
}

// How the T790 answers its reset after the Stop, and whether the technician presses again.
struct Case {
  const char* name;
  int deleteLateMs;   // the cell delete's answer this late
  bool pressedAgain;  // the run panel's button pressed once more while that answer is awaited
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class T790StopWindow : public ::testing::TestWithParam<Case> {};

#if defined(MT610_PLUGIN) && defined(TCPLINK_PLUGIN)
TEST_P(T790StopWindow, AStopInAHeldT790CallEndsItAndTheCellIsDeletedAfterItReturned) {
  const Case& c = GetParam();
  sim::TestSet set{demo::simulatorTable(demo::Setup{"T610", demo::Link::Tcp, 0})};
  sim::TcpServer server(set);
  uitest::Station station;
  station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
  const demo::Setup t610{"T610", demo::Link::Tcp, server.port()};
  // The station's files, its script stopped in the phone's registration.
  auto writeStation = [&] {
    demo::writeStation(station.folder(), t610);
    station.write("Data/Scripts/DEMO.RBT",
                  uitest::scriptText({"FIXTEXT,Before", "T790_LTE_TYPE,3,10", "T790_CONNECT", "FIXTEXT,Never run"}));
  };
  writeStation();

  // The simulated T790: its libraries staged in the program folder, its first registration held
  // (the phone does not register) until the test lets it go.
  t790::forgetBindings();
  enginetest::T790Servers& servers = enginetest::T790Servers::get();
  servers.reset();
  enginetest::T790Servers::stageLibraries(station.folder());
  const auto& app = t790sim::appwire::signatures();
  app.script(servers.app, "appwire_SoftwareVersionLength_Get", 0, {Value::int32(7)});
  app.script(servers.app, "appwire_SoftwareVersion_Get", 0, {Value::str("v1.4 SM")});
  app.script(servers.app, "appwire_GetPXIConfig", 12, {});
  t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
  t790sim::rrcwire::ParameterStore store(servers.rrc, enginetest::freshLteCellParameters());
  std::promise<void> letGo;
  std::shared_future<void> released = letGo.get_future().share();
  std::atomic<bool> registering{false};
  servers.cell.onCallAnswer("cellwire_RunTestScript", 4, [&, released](const std::vector<Value>& args) {
    const std::string scenario = args.empty() ? std::string() : args[0].text;
    if (scenario == "REGISTER" && !registering.exchange(true)) released.wait_for(std::chrono::seconds(30));
    return t790sim::Reply::result(0);
  });
  auto scenariosSince = [&](size_t from) {
    vs out;
    const auto calls = servers.cell.calls();
    for (size_t i = from; i < calls.size(); ++i)
      if (calls[i].name == "cellwire_RunTestScript") out.push_back(calls[i].args.at(0).text);
    return out;
  };

  testsupport::LogCapture log;
  auto logged = [&](const std::string& text) {
    const vs messages = log.messages("Menue");
    return std::count_if(messages.begin(), messages.end(),
                         [&](const std::string& m) { return m.find(text) != std::string::npos; });
  };
  uitest::CurrentFolder current(station.folder());
  testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
  uitest::UiHooksScope hooks;
  FrameParts parts = station.moduleParts();
  // This build's T790 session and its connection dialog, which initialises it.
  FrameParts thisBuild = FrameParts::thisBuild();
  parts.t790 = std::move(thisBuild.t790);
  parts.dialogs = std::move(thisBuild.dialogs);
  auto w = std::make_unique<CMenueDlg>(std::move(parts));
  w->OnInitDialog();
  // The technician ticks the connection dialog's T790 box and confirms the T790's address.
  runtest::onModal([&](QWidget* connection) {
    runtest::onModal([&](QWidget* tcp) {
      uitest::control<CXIPAddressCtrl>(tcp, CTcpConnection::kAddress)->SetAddressText(QStringLiteral("127.0.0.1"));
      runtest::press(tcp, CTcpConnection::kOk);
    });
    QCheckBox* box = uitest::control<QCheckBox>(connection, CTalvirConnectionDlg::kInitializeT790);
    ASSERT_NE(box, nullptr);
    box->click();
    runtest::press(connection, win::IDOK);
  });
  w->OnCommand(CommandId::DefineInterface);
  ASSERT_TRUE(w->run().state.t790Initialised);
  station.boxes.boxes.clear();
  // The dialog chose no test set: the station's T610 over TCP is the run's device again (each run
  // connects it afresh).
  writeStation();
  DeviceSettings((station.folder() / "Config/Settings.xml").string()).Set(devicesettings::kCheckBoxT790, "Checked");

  // A Stop that called the T790 from its handler would wait for the call lock that the held call
  // holds, for good: the watchdog ends the program rather than the suite's time-out.
  testsupport::Watchdog watchdog(20000, [] {
    std::fprintf(stderr, "The window's thread is held: a Stop in a call of the T790's libraries froze it\n");
    std::_Exit(1);
  });
  bool stopped = false, pressedAgain = false;
  size_t cellCallsAtTheStop = 0;
  Clock::time_point stoppedAt, pressedAgainAt;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (stopped && c.pressedAgain && !pressedAgain && runhooks::ReplyWait::underWay() &&
        mainRunPanel->runButton()->text() == QStringLiteral("Stop Test Set Reset")) {
      // The T790's reset waits, and the window says so: the second press asks nothing.
      pressedAgain = true;
      pressedAgainAt = Clock::now();
      QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    }
    if (stopped || !registering || !runhooks::ReplyWait::underWay()) return;
    stopped = true;
    cellCallsAtTheStop = servers.cell.calls().size();
    stoppedAt = Clock::now();
    if (c.deleteLateMs > 0) {
      t790sim::Fault late;
      late.delayMs = c.deleteLateMs;
      late.times = 1;
      servers.cell.setFault("*", late);
    }
    // "Do you really want to abort the running test?": Yes.
    runtest::onModal([](QWidget* question) { runtest::press(question, win::IDOK); });
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    // The handler only asked: nothing went to the T790 in it.
    EXPECT_EQ(servers.cell.calls().size(), cellCallsAtTheStop);
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  const Clock::time_point endedAt = Clock::now();
  timer.stop();
  QCoreApplication::processEvents();
  // What the T790 was asked while the registration is still held (the server records a call once
  // it has answered it).
  const auto calls = servers.cell.calls();
  const vs afterTheStop = scenariosSince(cellCallsAtTheStop);
  letGo.set_value();

  ASSERT_TRUE(stopped) << "the window was not pumped while the registration was awaited";
  EXPECT_EQ(pressedAgain, c.pressedAgain);
  // The held call ends at once; the reset waits a late T790's answer, unless it is pressed again.
  if (c.pressedAgain)
    EXPECT_LT(endedAt - pressedAgainAt, std::chrono::milliseconds(1000));
  else if (c.deleteLateMs == 0)
    EXPECT_LT(endedAt - stoppedAt, std::chrono::milliseconds(1000));
  else
    EXPECT_GE(endedAt - stoppedAt, std::chrono::milliseconds(c.deleteLateMs));
  EXPECT_FALSE(w->run().state.runInProgress);
  // The cell is gone, as the T790 answered; or the reset was ended before its answer came.
  EXPECT_EQ(logged("Delete Primary Cell failed"), c.pressedAgain ? 1 : 0);
  // The T790's reset after the held call: the cell's delete went out once, on a connection other
  // than the held call's (which the Stop gave up), so after that call had returned.
  ASSERT_GT(cellCallsAtTheStop, 0u);
  const int heldConnection = calls.at(cellCallsAtTheStop - 1).connection;
  EXPECT_EQ(afterTheStop, vs{"DELETE PRIMARY CELL"}) << ::testing::PrintToString(afterTheStop);
  for (size_t i = cellCallsAtTheStop; i < calls.size(); ++i) EXPECT_NE(calls[i].connection, heldConnection);
  // The records of the stopped run.
  const std::filesystem::path resultFile = onlyResultFile(station.folder());
  const std::string result = station.read(resultFile.string());
  EXPECT_NE(result.find("USER_BREAK\r\n"), std::string::npos) << result;
  const std::string summary = station.read("Results/report summary.csv");
  EXPECT_NE(summary.find(",DEMO,DEMO PHONE,FAIL,"), std::string::npos) << summary;

  // The next run sets the cell up and registers the phone again, and passes.
  std::filesystem::remove(station.folder() / resultFile);
  station.write("Data/Scripts/DEMO.RBT", uitest::scriptText({"FIXTEXT,Next", "T790_LTE_TYPE,3,10", "T790_CONNECT",
                                                     "T790_DISCONNECT", "TIME_STAMP,Test finished"}));
  const size_t cellBeforeTheNextRun = servers.cell.calls().size();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  const vs next = scenariosSince(cellBeforeTheNextRun);
  EXPECT_EQ(std::count(next.begin(), next.end(), "REGISTER"), 1) << ::testing::PrintToString(next);
  const std::string passed = station.read(onlyResultFile(station.folder()).string());
  EXPECT_NE(passed.find("Result: PASS (0 failed)"), std::string::npos) << passed;
}

const Case kCases[] = {
    {"AT790ThatAnswers", 0, false},
    // Later than a wait begun after a Stop may last: the reset waits for it whole.
    {"AT790ThatAnswersLate", 2000, false},
    {"ASecondPressEndsTheT790sReset", 5000, true},
};
INSTANTIATE_TEST_SUITE_P(Answers, T790StopWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace t790stopwindow
