// A T610 station whose test set reports a fault of its operating system when a coupling table is
// switched on, and keeps reporting it after the reset: the module's recovery (the pause after the
// reset, the reboot with its long pause and the status poll) keeps the window alive with its Stop
// offered, a Stop ends it there, and however the run ends, the restart notice is gone and the run
// button is given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>

#include "RunHooks.h"
#include "station_run.h"

namespace enginetest {
namespace {

constexpr const char* kNotice =
    "info|A serious error has occurred!\n\nTalvir is restarting the erroneous application on the connected "
    "instrument.\n\nPlease wait until this information box disappears and do not switch the instrument off ...";

class SystemErrorRun : public StationRun {
 protected:
  SystemErrorRun() {
    sim::injectPersistingFault(set, "COUPloss:STATe ON", "-350,\"QNX process fault\"");
    Waits::onSleep = [this] { pumpsAtSleep.push_back(pumps); };
  }
  ~SystemErrorRun() override {
    set.setObserver(nullptr);
    setMessagePumpHook(nullptr);
  }
  void runCouplingScript() { runScript({"COUPLING_LOSS,auto_cpl.cpl", "FIXTEXT,After"}); }
  // Whether the restart notice is up now.
  bool noticeUp() const {
    bool up = false;
    for (const std::string& call : display.calls) {
      if (call == kNotice) up = true;
      if (call == "closeinfo") up = false;
    }
    return up;
  }
  // The pumps made during the recorded pause of this length (the first one).
  int pumpsDuring(int ms) const {
    const auto at = std::find(Waits::sleeps.begin(), Waits::sleeps.end(), ms);
    if (at == Waits::sleeps.end()) return -1;
    const size_t i = static_cast<size_t>(at - Waits::sleeps.begin());
    return pumpsAtSleep[i] - (i > 0 ? pumpsAtSleep[i - 1] : 0);
  }
  // The commands the test set received after the first one that holds text.
  vs commandsAfter(const std::string& text) const {
    const vs commands = set.commands();
    auto at = std::find_if(commands.begin(), commands.end(),
                           [&](const std::string& c) { return c.find(text) != std::string::npos; });
    return at == commands.end() ? vs{} : vs(at + 1, commands.end());
  }
  // Whether the run button (the Stop while the run is on) has been taken away and not given back.
  bool runButtonDisabled() const {
    const vs buttons = display.callsOf("runbutton");
    return !buttons.empty() && buttons.back() == "runbutton|0";
  }
  // Whatever ended the run: it is over, its notice is closed and its run button enabled again.
  void expectEverythingGivenBack() const {
    EXPECT_FALSE(run.state.runInProgress);
    EXPECT_EQ(run.state.scriptRunning, 0);
    EXPECT_FALSE(noticeUp());
    const vs buttons = display.callsOf("runbutton");
    EXPECT_TRUE(buttons.empty() || buttons.back() == "runbutton|1") << buttons.back();
    EXPECT_EQ(display.callsOf("runstate").back(), "runstate|Run Test Script|0");
  }

  int pumps = 0;
  std::vector<int> pumpsAtSleep;
};

// Left alone, the recovery takes the time it always took (2 s after the reset, 80 s after the
// reboot, one poll), but the window is pumped through both pauses, in the second one with its
// notice up and as a wait under way (nothing may use the link inside it), and its Stop offered.
TEST_F(SystemErrorRun, TheWindowIsPumpedThroughTheRecoveryPauses) {
  int pumpsUnderTheNotice = 0;
  int pumpsWithoutStop = 0;
  setMessagePumpHook([&] {
    ++pumps;
    if (noticeUp() && runhooks::ReplyWait::underWay()) ++pumpsUnderTheNotice;
    if (runButtonDisabled()) ++pumpsWithoutStop;
    return false;
  });
  runCouplingScript();
  EXPECT_TRUE(sentInOrder({"*RST;*OPC?", ":SYSTem:ERRor:COUNt?", "REBoot", "DEVIce:SYSTem:STATus?"}));
  EXPECT_EQ(std::accumulate(Waits::sleeps.begin(), Waits::sleeps.end(), 0), 2000 + 80000 + 500);
  EXPECT_GE(pumpsDuring(2000), 2000 / runhooks::ReplyWait::kSliceMs);
  EXPECT_GE(pumpsDuring(80000), 80000 / runhooks::ReplyWait::kSliceMs);
  EXPECT_GE(pumpsUnderTheNotice, 80000 / runhooks::ReplyWait::kSliceMs);
  EXPECT_EQ(display.callsOf("info"), vs{kNotice});
  EXPECT_EQ(pumpsWithoutStop, 0) << "the Stop was taken away under the notice";
  const vs items = display.rowItems();
  EXPECT_NE(std::find(items.begin(), items.end(), "FATAL ERROR !!!|FAIL"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "After|"), items.end());
  expectEverythingGivenBack();
}

// Stop in the pause after the reset: the run ends as stopped there; the module neither asks the
// test set again nor reboots it, and only the stopped run's own reset follows.
TEST_F(SystemErrorRun, StopInThePauseAfterTheResetEndsTheRecovery) {
  bool stopped = false;
  setMessagePumpHook([&] {
    // After the reset, before the queue is asked again.
    const vs recovery = commandsAfter("COUPloss:STATe ON");
    const bool reset = std::find(recovery.begin(), recovery.end(), "*RST;*OPC?") != recovery.end();
    if (!stopped && reset && runhooks::ReplyWait::underWay() &&
        std::count(recovery.begin(), recovery.end(), ":SYSTem:ERRor:COUNt?") == 1) {
      stopped = true;
      run.requestUserBreak();
    }
    return stopped;
  });
  runCouplingScript();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 2000), 0) << "the pause was sat out";
  const vs recovery = commandsAfter("COUPloss:STATe ON");
  EXPECT_EQ(std::count(recovery.begin(), recovery.end(), ":SYSTem:ERRor:COUNt?"), 1) << "the queue read only";
  EXPECT_EQ(std::count(recovery.begin(), recovery.end(), "REBoot"), 0);
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", ">> USER BREAK <<|FAIL", "Print-out|FAIL"}));
  EXPECT_TRUE(display.callsOf("info").empty());
  expectEverythingGivenBack();
}

// Stop (offered under the notice) while the test set reboots: the long pause ends, nothing more of
// the recovery is done (no reconnection, no poll: the stopped run's reset goes over the link as it
// was), and the notice goes.
TEST_F(SystemErrorRun, StopInTheRebootPauseClosesTheNotice) {
  // The connections the test set had taken whenever a reset's reply had gone out.
  std::mutex mutex;
  std::vector<int> connectionsAtResets;
  sim::Fault recorded;
  recorded.onReplySent = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    connectionsAtResets.push_back(server.connections());
  };
  set.setFault("*RST", recorded);
  bool stopped = false;
  bool offered = false;
  size_t resetsBeforeTheStop = 0;
  int connectionsAtTheStop = 0;
  setMessagePumpHook([&] {
    if (!stopped && noticeUp() && runhooks::ReplyWait::underWay()) {
      stopped = true;
      offered = !runButtonDisabled();
      resetsBeforeTheStop = sentCount("*RST;*OPC?");
      connectionsAtTheStop = server.connections();
      run.requestUserBreak();
    }
    return stopped;
  });
  runCouplingScript();
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(offered);
  EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 80000), 0) << "the pause was sat out";
  const vs afterReboot = commandsAfter("REBoot");
  EXPECT_EQ(std::count(afterReboot.begin(), afterReboot.end(), "DEVIce:SYSTem:STATus?"), 0);
  ASSERT_GT(sentCount("*RST;*OPC?"), resetsBeforeTheStop) << "the stopped run reset nothing";
  // The serving thread records a reset just after its reply has gone.
  auto recordedResets = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return connectionsAtResets;
  };
  for (int i = 0; i < 2000 && recordedResets().size() < sentCount("*RST;*OPC?"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::vector<int> resets = recordedResets();
  ASSERT_GT(resets.size(), resetsBeforeTheStop);
  EXPECT_EQ(resets[resetsBeforeTheStop], connectionsAtTheStop) << "connected again before the Stop's reset";
  set.clearFaults();
  expectEverythingGivenBack();
}

// The test set drops the link in the status poll after the reboot: the step ends by the link's
// failure with the notice up; the run's end takes it down and gives the run button back.
TEST_F(SystemErrorRun, ALinkThatFailsInThePollLeavesNoNoticeBehind) {
  sim::Fault drop;
  drop.disconnect = true;
  set.setFault("DEVIce:SYSTem:STATus?", drop);
  op.expect({"message", ""});
  runCouplingScript();
  EXPECT_TRUE(sentInOrder({"REBoot", "DEVIce:SYSTem:STATus?"}));
  EXPECT_EQ(display.callsOf("info"), vs{kNotice});
  expectEverythingGivenBack();
}

}  // namespace
}  // namespace enginetest
