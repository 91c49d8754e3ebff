// Stops and failed links at the station, against the simulated test set: the T610 over TCP and the
// T650 on its serial line, under each stop-on-fail mode. What the test set receives after a Stop
// that comes while a reply is awaited, after its link has failed, what the fail lock counts of a
// run that its link ended, and what a cancelled channel scan leaves to the waits after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "ChannelScanView.h"
#include "filehelpers.h"
#include "platform/waits/waits.h"
#include "scpipattern.h"
#include "scrambler.h"
#include "station_run.h"
#include "t650_station.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// A test set and its link, and the reset the run's module sends it.
struct TestSetLink {
  const char* name;
  const char* plugin;
  const char* model;
  const char* transport;
  const char* serialPlugin;
  vs reset;
  const char* optionQuery;  // the option check's query after the identity's
};

// "Stop Test After Fail&" as the configuration gives it.
struct StopOnFail {
  const char* name;
  const char* choice;
};

void PrintTo(const TestSetLink& link, std::ostream* os) { *os << link.name; }
void PrintTo(const StopOnFail& mode, std::ostream* os) { *os << mode.name; }

const TestSetLink kT610Tcp{"T610Tcp",
                           MT610_PLUGIN,
                           "T610",
                           "TCP",
                           "",
                           {"*RST;*OPC?", ":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF",
                            ":AFANalyser:INPut AF", ":AFGenerator:OUTPut AF"},
                           "*OPT?"};
const TestSetLink kT650Serial{
    "T650Serial", MT650_PLUGIN, "T650", "USB/RS232", USBLINK_PLUGIN, {"SYST:UBR", "*RST", "*CLS"}, "SYST:TYPE:OPT?"};

const StopOnFail kModes[] = {{"Never", "Never"},
                             {"AfterFirstFail", "After 1st Fail"},
                             {"AfterFirstFailButBluetoothOrWifi", "After 1st Fail w/o Bluetooth / WiFi"}};

using StationAndMode = std::tuple<TestSetLink, StopOnFail>;

class StopOnFailRun : public StationRun, public ::testing::WithParamInterface<StationAndMode> {
 protected:
  StopOnFailRun()
      : StationRun({link().plugin}, link().model, link().model, link().transport, fs::path(link().serialPlugin)) {
    vs config = basicConfig();
    config.push_back(std::string("Stop Test After Fail&=") + std::get<1>(GetParam()).choice);
    writeConfig(dir, config);
  }
  ~StopOnFailRun() override {
    platform::setWaitScale(1.0);
    setMessagePumpHook(nullptr);
  }
  static const TestSetLink& link() { return std::get<0>(GetParam()); }
};

std::string caseName(const ::testing::TestParamInfo<StationAndMode>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Stop while the test set's answer to a step is awaited: the wait ends at the pump that brought the
// Stop, nothing goes to the test set while that wait is on the stack (the break's failed row,
// stopping the run, asks for the same reset as the Stop), and once it has ended the test set is
// reset once and let go.
TEST_P(StopOnFailRun, AStopDuringAReplyWaitResetsTheTestSetOnceTheWaitHasEnded) {
  silence("STATE?");
  bool stopped = false;
  size_t sentAtTheStop = 0, sentAfterTheStop = 0;
  int connectionsAtTheStop = 0;
  // The slices of the wait after the one that brought the Stop (the Stop's own handling pumps too),
  // until the link connects afresh for the reset.
  bool stopping = false;
  int slicesAfterTheStop = 0;
  setMessagePumpHook([&] {
    if (!stopped && sentCount("STATE?") == 1) {
      stopped = stopping = true;
      sentAtTheStop = set.commands().size();
      connectionsAtTheStop = server.connections();
      run.requestUserBreak();
      sentAfterTheStop = set.commands().size();
      stopping = false;
    } else if (stopped && !stopping && set.commands().size() == sentAtTheStop &&
               server.connections() == connectionsAtTheStop) {
      ++slicesAfterTheStop;
    }
    return stopped;
  });
  runScript({"SCPI_ASK,STATE?", "FIXTEXT,Never run"});
  ASSERT_TRUE(stopped);
  EXPECT_EQ(slicesAfterTheStop, 0) << "the wait went on after the Stop";
  EXPECT_EQ(sentAfterTheStop, sentAtTheStop) << "sent inside the wait:\n" << ::testing::PrintToString(set.commands());
  // The test set still owes the stopped query's answer: the link drops it before the reset (the
  // TCP link on a connection of its own, the serial line up to the identity it asks again).
  vs expected{"STATE?"};
  if (std::string(link().transport) == "USB/RS232") expected.push_back("*IDN?");
  expected.insert(expected.end(), link().reset.begin(), link().reset.end());
  EXPECT_EQ(sentFrom("STATE?"), expected);
  EXPECT_EQ(rowsStartingWith(">> USER BREAK <<"), vs{">> USER BREAK <<,,,,,FAIL"});
  EXPECT_TRUE(rowsStartingWith("Never run").empty());
  EXPECT_TRUE(op.shown.empty());
  EXPECT_EQ(run.state.scriptRunning, 0);
}

// Stop during a script's WAIT (no reply awaited, the link free): the break's failed row, stopping
// the run, and the Stop ask for one reset between them.
TEST_P(StopOnFailRun, AStopDuringAScriptWaitResetsTheTestSetOnce) {
  bool stopped = false;
  size_t sentAtTheStop = 0;
  setMessagePumpHook([&] {
    if (!stopped && !Waits::sleeps.empty() && Waits::sleeps.back() == runhooks::kScriptWaitSliceMs &&
        !runhooks::ReplyWait::underWay()) {
      stopped = true;
      sentAtTheStop = set.commands().size();
      run.requestUserBreak();
    }
    return stopped;
  });
  runScript({"WAIT,600000", "FIXTEXT,Never run"});
  ASSERT_TRUE(stopped);
  const vs commands = set.commands();
  EXPECT_EQ(vs(commands.begin() + static_cast<std::ptrdiff_t>(sentAtTheStop), commands.end()), link().reset);
  EXPECT_EQ(rowsStartingWith(">> USER BREAK <<"), vs{">> USER BREAK <<,,,,,FAIL"});
  EXPECT_TRUE(rowsStartingWith("Never run").empty());
  EXPECT_LT(std::accumulate(Waits::sleeps.begin(), Waits::sleeps.end(), 0), 600000) << "the WAIT was sat out";
}

// Stop during the wait for the test set's answer to a reset the run sent: that reset is the Stop's.
// The test set is not reset a second time (the stopped run's next wait would find it still busy
// with the first), only let go, and the run's result text stays the Stop's "USER BREAK". A
// stopping row shows "StopOnFail" while its reset is under way.
class StopInARunsReset : public StopOnFailRun {
 protected:
  StopInARunsReset() { writePrintProgram(dir, "' a print-out that gives no verdict of its own\nEND\n"); }
  // Runs the script; clicks Stop at the first pump of the wait for the answer to the reset's first
  // line (its last unit), which the test set leaves unanswered. True when it was clicked; the
  // result text shown then is kept in textAtTheStop.
  bool stopInTheReset(const vs& script) {
    const std::string& resetLine = link().reset.front();
    silence(sim::splitUnits(resetLine).back());
    bool stopped = false;
    setMessagePumpHook([&] {
      if (!stopped && sentCount(resetLine) == 1 && runhooks::ReplyWait::underWay()) {
        stopped = true;
        textAtTheStop = lastResultText();
        run.requestUserBreak();
      }
      return stopped;
    });
    runScript(script);
    return stopped;
  }
  std::string lastResultText() const {
    std::string text;
    for (const std::string& call : display.calls)
      if (call.rfind("result|", 0) == 0) text = call.substr(7);
    return text;
  }
  std::string textAtTheStop;
};

// The stopping row's reset (the row fails without asking the test set).
TEST_P(StopInARunsReset, TheStoppingRowsReset) {
  ASSERT_TRUE(stopInTheReset({"SCPI_QUERY,,System,WCDMA,", "FIXTEXT,Never run"}));
  EXPECT_EQ(sentCount(link().reset.front()), 1u) << ::testing::PrintToString(set.commands());
  EXPECT_EQ(rowsStartingWith("System"), vs{"System,WCDMA,,,,FAIL"});
  EXPECT_EQ(rowsStartingWith(">> USER BREAK <<"), vs{">> USER BREAK <<,,,,,FAIL"});
  EXPECT_TRUE(rowsStartingWith("Never run").empty());
  EXPECT_EQ(textAtTheStop, "StopOnFail");
  EXPECT_EQ(lastResultText(), "USER BREAK");
  EXPECT_TRUE(op.shown.empty());
  // Let go once the reset has ended.
  if (std::string(link().transport) == "TCP") {
    EXPECT_TRUE(everyConnectionClosed());
  }
}

INSTANTIATE_TEST_SUITE_P(StoppingModes, StopInARunsReset,
                         ::testing::Combine(::testing::Values(kT610Tcp, kT650Serial),
                                            ::testing::Values(kModes[1], kModes[2])),
                         caseName);

// The coupler check's reset at the run start (the T610 has no C714 coupler): the Stop in it sends
// no second reset either.
class StopInTheCouplerChecksReset : public StationRun {
 protected:
  StopInTheCouplerChecksReset() {
    vs config = basicConfig();
    config.push_back("Coupler&=C714 Antenna Coupler (XY Shuttle)");
    writeConfig(dir, config);
  }
  ~StopInTheCouplerChecksReset() override { setMessagePumpHook(nullptr); }
};

TEST_F(StopInTheCouplerChecksReset, SendsItOnce) {
  silence("*OPC?");
  op.expect({"message", "The coupler (C714XY) isn't supported by T610."});
  bool stopped = false;
  setMessagePumpHook([&] {
    if (!stopped && sentCount("*RST;*OPC?") == 1 && runhooks::ReplyWait::underWay()) {
      stopped = true;
      run.requestUserBreak();
    }
    return stopped;
  });
  runScript({"FIXTEXT,Never run"});
  op.verify();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(sentCount("*RST;*OPC?"), 1u) << ::testing::PrintToString(set.commands());
  EXPECT_TRUE(rowsStartingWith("Never run").empty());
  EXPECT_TRUE(everyConnectionClosed());
}

// Stop while the run's preparation awaits the answer of the option check, before the script's
// first step: the break's failed row asks for no reset of its own, the rest of the preparation is
// not sent, the test set (only asked so far) is not reset, and the run leaves no records.
TEST_P(StopOnFailRun, AStopDuringThePreparationSendsNothingMoreAndLeavesNoRecords) {
  const std::string query = link().optionQuery;
  silence(query);
  bool stopped = false;
  setMessagePumpHook([&] {
    if (!stopped && sentCount(query) == 1 && runhooks::ReplyWait::underWay()) {
      stopped = true;
      run.requestUserBreak();
    }
    return stopped;
  });
  runScript({"FIXTEXT,Never run"});
  ASSERT_TRUE(stopped);
  // Nothing after the stopped query.
  EXPECT_EQ(sentFrom(query), vs{query});
  EXPECT_EQ(rowsStartingWith(">> USER BREAK <<"), vs{">> USER BREAK <<,,,,,FAIL"});
  EXPECT_TRUE(rowsStartingWith("Never run").empty());
  EXPECT_TRUE(display.reportRows.empty());
  EXPECT_EQ(resultFileText(), "");
  EXPECT_TRUE(op.shown.empty());
  EXPECT_EQ(run.state.scriptRunning, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, StopOnFailRun,
                         ::testing::Combine(::testing::Values(kT610Tcp, kT650Serial), ::testing::ValuesIn(kModes)),
                         caseName);

// The test set's link fails at the run's first exchange. The run's failed row, with stop-on-fail,
// asks for no reset: nothing reaches the test set after the failure, over the old connection or a
// new one.
class LinkFailureRun : public StationRun, public ::testing::WithParamInterface<StopOnFail> {
 protected:
  LinkFailureRun() {
    vs config = basicConfig();
    config.push_back(std::string("Stop Test After Fail&=") + GetParam().choice);
    writeConfig(dir, config);
  }
  ~LinkFailureRun() override { platform::setWaitScale(1.0); }
};

// A refused connection; the test set comes back on while the box tells of it.
TEST_P(LinkFailureRun, ARefusedConnectionIsNotTriedAgain) {
  const uint16_t port = server.port();
  server.stop();
  sim::TestSet backOn{"T610"};
  std::unique_ptr<sim::TcpServer> listening;
  ScriptedOperator::Expectation box{"message", "Connection refused. Check the destination port"};
  box.action = [&] { listening = std::make_unique<sim::TcpServer>(backOn, port); };
  op.expect(box);
  runScript({"FIXTEXT,Never run"});
  op.verify();
  ASSERT_NE(listening, nullptr);
  EXPECT_EQ(display.rowItems(), (vs{"T610 (TCP)|FAIL", "Print-out|FAIL", "Test finished|"}));
  EXPECT_EQ(listening->connections(), 0);
  EXPECT_TRUE(backOn.commands().empty());
}

// A test set that answers nothing: one wait, and nothing sent after it.
TEST_P(LinkFailureRun, ASilentTestSetIsAskedNothingMore) {
  silence("*");
  platform::setWaitScale(0.002);
  op.expect({"message", "Device not responding"});
  runScript({"FIXTEXT,Never run"});
  op.verify();
  EXPECT_EQ(set.commands(), vs{"*IDN?"});
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(display.rowItems(), (vs{"T610 (TCP)|FAIL", "Print-out|FAIL", "Test finished|"}));
  EXPECT_EQ(display.reportRows.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, LinkFailureRun, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<StopOnFail>& info) { return std::string(info.param.name); });

// The fail lock at one failed run in a row: runs that the test set's link ended tested no phone.
// They keep their report and their failed row, but the lock does not count them, and the next run
// of a phone starts without the password.
struct LinkFailure {
  const char* name;
  const char* box;
};
void PrintTo(const LinkFailure& failure, std::ostream* os) { *os << failure.name; }

class FailLockAfterLinkFailures : public StationRun, public ::testing::WithParamInterface<LinkFailure> {
 protected:
  FailLockAfterLinkFailures() {
    vs config = basicConfig();
    config.insert(config.end(), {"Lock Run Test Script Button&=n consecutive DUT failures,No",
                                 "consecutive DUT failures to Lock Run Test Script=1",
                                 "Password$=" + ScrambleLockPassword("open sesame")});
    writeConfig(dir, config);
  }
  ~FailLockAfterLinkFailures() override { platform::setWaitScale(1.0); }
  std::string counters() const { return testsupport::readFile(dir.path() / "Data/Init/faillock.ini"); }
};

TEST_P(FailLockAfterLinkFailures, TheLockDoesNotCountThem) {
  const bool refused = std::string(GetParam().name) == "Refused";
  const uint16_t port = server.port();
  if (refused) {
    server.stop();
  } else {
    silence("*");
    platform::setWaitScale(0.002);
  }
  dir.write("Data/Init/faillock.ini", "3,1,0,33.33,1,");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    op.expect({"message", GetParam().box});
    runScript({"FIXTEXT,Phone"});
    op.verify();
    EXPECT_EQ(rowsStartingWith("T610 (TCP)").size(), 1u);
    EXPECT_EQ(display.reportRows.size(), static_cast<size_t>(attempt));
    display.rows.clear();
  }
  // Counted, the two runs would have locked the station and the next run would ask for the
  // password until it is given.
  ASSERT_EQ(counters(), "3,1,0,33.33,1,");

  sim::TestSet backOn{"T610"};
  std::unique_ptr<sim::TcpServer> listening;
  if (refused) {
    listening = std::make_unique<sim::TcpServer>(backOn, port);
  } else {
    set.clearFaults();
    platform::setWaitScale(testsupport::kStationWaitScale);
  }
  runScript({"FIXTEXT,Phone"});
  EXPECT_EQ(display.result, "PASS");
  EXPECT_EQ(counters(), "4,1,0,25.00,1,");
}

INSTANTIATE_TEST_SUITE_P(Links, FailLockAfterLinkFailures,
                         ::testing::Values(LinkFailure{"Refused", "Connection refused. Check the destination port"},
                                           LinkFailure{"Silent", "Device not responding"}),
                         [](const ::testing::TestParamInfo<LinkFailure>& info) {
                           return std::string(info.param.name);
                         });

// The scanner of a channel scan, whose Cancel the technician presses once the bar moves: what the
// main window's scanner does (the break raised, the break reported).
struct CancelledScanner : ChannelScanView {
  explicit CancelledScanner(RunController& run) : run(run) {}
  void SetProgress(int) override {
    if (cancelled) return;
    cancelled = true;
    run.state.userBreakRequested = 1;
    run.OnUserBreak();
  }
  void ScanFinished() override { ended = "finished"; }
  void ScanFailed() override { ended = "failed"; }
  RunController& run;
  bool cancelled = false;
  std::string ended;
};

class ChannelScanStation : public T650Run {};

// A cancelled scan of the T650 leaves no stop behind: the connection check after it waits for the
// test set's answer as long as it takes (a wait of a stopped run would end after a tenth of a
// second here and find no device).
TEST_F(ChannelScanStation, ACancelledScanLeavesNoStopBehind) {
  CancelledScanner scanner(run);
  run.RunChannelScan(",900,DEFAULT", scanner);
  ASSERT_TRUE(scanner.cancelled);
  EXPECT_EQ(scanner.ended, "finished");
  EXPECT_EQ(run.state.userBreakRequested, 0);

  sim::Fault slow;
  slow.delayMs = 300;
  set.setFault("*IDN?", slow);
  op.expect({"message", "Successfully connected"});
  run.ShowConnectionInfo();
  op.verify();
}

}  // namespace
}  // namespace enginetest
