// The accessory steps' waits under the main window's Stop: the serial command channel's reads and
// open attempts, the WiFi health test's ping series, the access point's restart waits and the query
// steps' poll keep the window pumped, and "Stop Test Script" clicked in one of them ends the step
// there (a stopped Bluetooth test offers no retest).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

#include "BasicException.h"
#include "PingSeries.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "accesspointsim.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/runtimewindows.h"
#include "frame/tabrunning.h"
#include "gpsproxysim.h"
#include "linedevice.h"
#include "platform/registry/registry.h"
#include "platform/serial/serial.h"
#include "platform/waits/onewait.h"
#include "streamserver.h"
#include "tests/main/engine/engine_fakes.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/logcapture.h"
#include "tests/support/waitscale.h"

namespace accessorystop {
namespace {

using vs = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

constexpr int kModuleCom = 43;
constexpr const char* kLegacyKey = "Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS";

// The pauses of the run, told to this sleeper: no real time passes in them.
struct Pauses {
  static inline std::vector<int> told;
  static void sleep(int ms) { told.push_back(ms); }
};

// The main window with a run in progress as the Stop click finds it (the run button offers "Stop
// Test Script", confirmed when clicked), the program's message pump installed, and the run's
// pauses told to Pauses. The technician's boxes come from a script.
class StoppableRun {
 public:
  StoppableRun() {
    station.runOperator = [this](CMenueDlg&) {
      auto op = std::make_unique<enginetest::ScriptedOperator>();
      technician = op.get();
      return op;
    };
    window = station.window();
    window->OnInitDialog();
    run().currentProduct = &product;
    run().currentCommon = &common;
    run().state.scriptRunning = 1;
    window->SetRunState(QStringLiteral("Stop Test Script"), true);
    Pauses::told.clear();
    runhooks::setSleeper(&Pauses::sleep);
  }
  ~StoppableRun() {
    runhooks::setSleeper(nullptr);
    platform::serial::setComDevice(kModuleCom, "");
  }
  StoppableRun(const StoppableRun&) = delete;
  StoppableRun& operator=(const StoppableRun&) = delete;

  RunController& run() { return window->run(); }
  void step(const std::string& word, vs fields) { run().dispatchScriptCommand(word, &fields); }

  // Runs the step; at every pump of the window while a wait is under way and watched() holds, the
  // gap since the last such pump is measured; Stop is clicked at the first of them for which
  // stopNow() holds.
  void stepStoppedWhen(const std::string& word, vs fields, const std::function<bool()>& watched,
                       const std::function<bool()>& stopNow) {
    stoppedWhen([&] { step(word, std::move(fields)); }, watched, stopNow);
  }
  // The same for what a product module asks of the run.
  void stoppedWhen(const std::function<void()>& action, const std::function<bool()>& watched,
                   const std::function<bool()>& stopNow) {
    started = Clock::now();
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (clicked || !watched()) return;
      const Clock::time_point now = Clock::now();
      if (pumps++ > 0) longestGap = std::max(longestGap, now - lastPump);
      lastPump = now;
      if (!runhooks::ReplyWait::underWay() || !stopNow()) return;
      clicked = true;
      clickedAt = Clock::now();
      QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    });
    timer.start();
    action();
    stepEnded = Clock::now();
    timer.stop();
  }
  // From the step's start to the click: short when the window was pumped from the wait's start.
  Clock::duration untilTheClick() const { return clickedAt - started; }
  // From the click to the step's end.
  Clock::duration afterTheStop() const { return stepEnded - clickedAt; }
  vs rows() const {
    vs shown;
    CTabRunning* tab = window->runningTab();
    for (int row = 0; row < tab->GetResultCount(); ++row)
      shown.push_back(tab->GetResultItemText(row, 0).toStdString() + "|" +
                      tab->GetResultItemText(row, 3).toStdString() + "|" +
                      tab->GetResultItemText(row, 5).toStdString());
    return shown;
  }

  uitest::UiHooksScope hooks;
  uitest::Station station;
  std::unique_ptr<CMenueDlg> window;
  enginetest::ScriptedOperator* technician = nullptr;
  enginetest::FakeCommon common;
  enginetest::FakeProduct product{"T610", common};
  int pumps = 0;
  Clock::duration longestGap{};
  Clock::time_point started, lastPump, clickedAt, stepEnded;
  bool clicked = false;
};

// A module that answers "AT" and never its inquiry, as a technician met it: BLUETOOTH_DIRECT
// without pop-up messages. The window is pumped through the inquiry's read (5000 ms a chunk, a
// fifth of it here), and Stop, clicked half a second into that read, ends the step at once: no
// further read (no "AT+BTCANCEL"), the module taken for not responding.
TEST(AccessoryStop, AStopDuringTheBluetoothInquiryReadEndsTheStepThere) {
  sim::LineDevice module([](const std::string& line) { return line == "AT" ? vs{"OK"} : vs{}; });
  platform::serial::setComDevice(kModuleCom, module.path());
  StoppableRun r;
  testsupport::WaitScaleScope scale(0.2);
  rundatanames::bluetoothTestMode(r.common) = 2;
  Clock::time_point inquirySeen{};
  const auto inquiring = [&] {
    const vs lines = module.lines();
    if (std::find(lines.begin(), lines.end(), "AT+BTINQ?") == lines.end()) return false;
    if (inquirySeen == Clock::time_point{}) inquirySeen = Clock::now();
    return true;
  };
  r.stepStoppedWhen("BLUETOOTH_DIRECT", {std::to_string(kModuleCom)}, inquiring,
                    [&] { return Clock::now() - inquirySeen >= std::chrono::milliseconds(500); });

  ASSERT_TRUE(r.clicked) << "the window was not pumped under the inquiry's read";
  EXPECT_EQ(r.station.log.count("dialogs.userBreak"), 1);
  EXPECT_GE(r.pumps, 5);
  // A chunk's read lasts 1000 ms here: the window went no longer than a few slices without a pump.
  EXPECT_LT(r.longestGap, std::chrono::milliseconds(500));
  EXPECT_LT(r.afterTheStop(), std::chrono::milliseconds(2000)) << "the reads went on after the Stop";
  EXPECT_EQ(module.lines(), (vs{"AT", "AT+BTINQ?"}));
  EXPECT_FALSE(r.run().commandChannel().isOpen());
  // The stopped run shows no row after the break's; its summary tells the module's silence.
  EXPECT_EQ(r.rows(), vs{">> USER BREAK <<||FAIL"});
  ASSERT_FALSE(r.run().state.runResults.empty());
  const std::string& summary = r.run().state.runResults.back();
  EXPECT_EQ(summary.substr(summary.rfind(',') + 1), "not responding");
}

// A module that has found nothing yet answers the inquiry with empty lines: the two seconds between
// the reads are a pumped pause, and Stop in the first of them ends the inquiry there (no further
// pause or read), the module's inquiry cancelled.
TEST(AccessoryStop, AStopInThePauseBetweenTheInquiryReadsEndsTheInquiry) {
  sim::LineDevice module(sim::bluetoothModule({"", "", "", "", ""}));
  platform::serial::setComDevice(kModuleCom, module.path());
  StoppableRun r;
  // Real read time-outs: the read of the cancel's answer begins after the Stop and is given the
  // stopped run's 1000 ms.
  testsupport::WaitScaleScope scale(1.0);
  rundatanames::bluetoothTestMode(r.common) = 2;
  // The inquiry logs each empty answer before its pause.
  testsupport::LogCapture log;
  const auto pausing = [&] {
    const vs menue = log.messages("Menue");
    return std::find(menue.begin(), menue.end(), "|COM>>| ") != menue.end();
  };
  int slices = 0;
  r.stepStoppedWhen("BLUETOOTH_DIRECT", {std::to_string(kModuleCom)}, pausing, [&] { return ++slices == 5; });

  ASSERT_TRUE(r.clicked) << "the window was not pumped in the pause";
  EXPECT_EQ(std::count(Pauses::told.begin(), Pauses::told.end(), 2000), 0) << "a pause was sat out";
  EXPECT_EQ(module.lines(), (vs{"AT", "AT+BTINQ?", "AT+BTCANCEL"}));
}

// BLUETOOTH with the module of the device settings, which finds nothing: after the inquiry's five
// empty answers the technician is offered a retest; a run stopped in the inquiry (in its first
// pause between the reads) is offered none.
TEST(AccessoryStop, AStoppedBluetoothTestOffersNoRetest) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "Stop" : "no Stop");
    sim::LineDevice module(sim::bluetoothModule({"", "", "", "", ""}));
    platform::serial::setComDevice(kModuleCom, module.path());
    StoppableRun r;
    testsupport::WaitScaleScope scale(1.0);
    r.station.write("Config/Settings.xml",
                    "<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultDevice>Device_0</DefaultDevice>"
                    "<DefaultProduct>T610</DefaultProduct><DefaultTransport>none</DefaultTransport></Devices>"
                    "<Add_Ext_Device><DT680_Bluetooth_activ>1</DT680_Bluetooth_activ><DT680_Bluetooth_Settings>" +
                        std::to_string(kModuleCom) + "</DT680_Bluetooth_Settings></Add_Ext_Device></Settings>\n");
    rundatanames::bluetoothTestMode(r.common) = 2;
    if (!stop) r.technician->expectDecision("Bluetooth test failed!", 2);
    testsupport::LogCapture log;
    const auto pausing = [&] {
      const vs menue = log.messages("Menue");
      return std::find(menue.begin(), menue.end(), "|COM>>| ") != menue.end();
    };
    int slices = 0;
    r.stepStoppedWhen("BLUETOOTH", {}, pausing, [&] { return stop && ++slices == 5; });

    EXPECT_EQ(r.clicked, stop) << "the window was not pumped in the pause";
    const vs lines = module.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "AT+BTINQ?"), 1);
    r.technician->verify();
  }
}

// SCPI_QUERY waiting for an answer the test set never gives (its 500 ms poll repeated up to the
// time-out's eleven polls): the poll's pause is pumped, and Stop clicked in the first one ends the
// step there: the pause is cut short, nothing more is asked and no line of the step is written.
TEST(AccessoryStop, AStopInTheQueryStepsPollEndsTheStep) {
  StoppableRun r;
  r.common.scpiAnswers = {"0"};
  int slices = 0;
  r.stepStoppedWhen(
      "SCPI_QUERY", {":STAT?", "Status", "1", "5"}, [] { return true; }, [&] { return ++slices == 3; });

  ASSERT_TRUE(r.clicked) << "the window was not pumped in the poll's pause";
  EXPECT_EQ(r.common.callsOf("COMMON_ScpiAsk").size(), 1u);
  EXPECT_EQ(std::count(Pauses::told.begin(), Pauses::told.end(), 500), 0) << "the poll's pause was sat out";
  EXPECT_EQ(r.rows(), vs{">> USER BREAK <<||FAIL"});
}

// A module on a port that does not exist: the channel's twenty open attempts a second apart are
// pumped pauses, and Stop in the third pause makes the attempt after it the last.
TEST(AccessoryStop, AStopDuringTheOpenAttemptsEndsThemAtTheNextAttempt) {
  platform::serial::setComDevice(kModuleCom, "/nonexistent/tty");
  StoppableRun r;
  rundatanames::bluetoothTestMode(r.common) = 2;
  testsupport::LogCapture log;
  // Twenty slices of 50 ms in each one-second pause: the 50th pump is in the third pause.
  r.stepStoppedWhen(
      "BLUETOOTH_DIRECT", {std::to_string(kModuleCom)}, [] { return true; }, [&] { return r.pumps >= 50; });

  ASSERT_TRUE(r.clicked) << "the window was not pumped in the pauses between the open attempts";
  const vs menue = log.messages("Menue");
  const auto attempts = std::count_if(menue.begin(), menue.end(), [](const std::string& m) {
    return m.find("m_hCport is not a valid handle now - still trying") != std::string::npos;
  });
  EXPECT_EQ(attempts, 3);
  EXPECT_LT(std::accumulate(Pauses::told.begin(), Pauses::told.end(), 0), 3000);
  const vs rows = r.rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], ">> USER BREAK <<||FAIL");
}

// An RF shield box whose lid stays open (it locks only at the thirtieth poll): a product module's
// query polls it with a pumped pause between the polls, and Stop in the first pause ends the
// polling there, without the box's "No responce" message.
TEST(AccessoryStop, AStopEndsTheShieldBoxsLidPoll) {
  constexpr int kBoxCom = 44;
  vs lid(29, "open");
  lid.push_back("locked");
  sim::LineDevice box(sim::shieldBox(lid));
  platform::serial::setComDevice(kBoxCom, box.path());
  StoppableRun r;
  r.station.write("Config/Settings.xml",
                  "<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultProduct>T610</DefaultProduct>"
                  "<DefaultTransport>none</DefaultTransport></Devices><Add_Ext_Device>"
                  "<DC733_RF_Shield_activ>1</DC733_RF_Shield_activ><DC733_RF_Shield_Settings>" +
                      std::to_string(kBoxCom) + "</DC733_RF_Shield_Settings></Add_Ext_Device></Settings>\n");
  r.run().OpenShieldBox();
  ASSERT_NE(r.run().shieldBoxPort, nullptr);
  r.run().hookRunningEvents();
  const auto polls = [&] {
    const vs lines = box.lines();
    return std::count(lines.begin(), lines.end(), "LOCK:STATus?");
  };
  r.stoppedWhen([&] { r.common.query2SBC733Event("LOCK:STATus?", "locked", "Close the RF shield", ""); },
                [&] { return polls() >= 2; }, [&] { return r.pumps == 3; });
  r.run().unhookRunningEvents();
  platform::serial::setComDevice(kBoxCom, "");

  ASSERT_TRUE(r.clicked) << "the window was not pumped in the pause between the polls";
  EXPECT_EQ(polls(), 2);
  EXPECT_TRUE(r.technician->shown.empty());
}

// An RF shield box that never answers: each poll's read of its port lasts the port's 500 ms plus
// 10 ms a byte (about 3 s). The window is pumped in that read, and Stop clicked in the first one
// ends the query there.
TEST(AccessoryStop, AStopInTheReadOfASilentShieldBoxEndsTheQuery) {
  constexpr int kBoxCom = 45;
  sim::LineDevice box(sim::shieldBox({}));
  platform::serial::setComDevice(kBoxCom, box.path());
  StoppableRun r;
  r.station.write("Config/Settings.xml",
                  "<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultProduct>T610</DefaultProduct>"
                  "<DefaultTransport>none</DefaultTransport></Devices><Add_Ext_Device>"
                  "<DC733_RF_Shield_activ>1</DC733_RF_Shield_activ><DC733_RF_Shield_Settings>" +
                      std::to_string(kBoxCom) + "</DC733_RF_Shield_Settings></Add_Ext_Device></Settings>\n");
  r.run().OpenShieldBox();
  ASSERT_NE(r.run().shieldBoxPort, nullptr);
  r.run().hookRunningEvents();
  const auto polls = [&] {
    const vs lines = box.lines();
    return std::count(lines.begin(), lines.end(), "LOCK:STATus?");
  };
  r.stoppedWhen([&] { r.common.query2SBC733Event("LOCK:STATus?", "locked", "Close the RF shield", ""); },
                [&] { return polls() >= 1; }, [&] { return r.pumps == 5; });
  r.run().unhookRunningEvents();
  platform::serial::setComDevice(kBoxCom, "");

  ASSERT_TRUE(r.clicked) << "the window was not pumped in the reads";
  EXPECT_LT(r.untilTheClick(), std::chrono::milliseconds(1500)) << "the first read held the window";
  EXPECT_LT(r.longestGap, std::chrono::milliseconds(500));
  EXPECT_EQ(polls(), 1);
  EXPECT_LT(r.afterTheStop(), std::chrono::milliseconds(1000)) << "the read went on after the Stop";
}

// The reset of the test set before a print program, on a serial line whose test set does not answer:
// Stop clicked in the reset's pause (which it does not shorten) leaves the read that follows it its
// whole time-out (the port's 300 ms plus 10 ms a byte, read through the one wait): the reset only
// ever follows a Stop, which shortens none of its waits. The window stays pumped through both.
TEST(AccessoryStop, TheResetsReadAfterTheStopKeepsItsTimeOut) {
  constexpr int kTestSetCom = 46;
  sim::LineDevice testSet([](const std::string&) { return vs{}; });
  platform::serial::setComDevice(kTestSetCom, testSet.path());
  StoppableRun r;
  testsupport::WaitScaleScope scale(1.0);
  platform::regSetDword(kLegacyKey, "ConnectionActive", 1);
  platform::regSetString(kLegacyKey, "VIF2",
                         "\"COM" + std::to_string(kTestSetCom) + ":BAUD=9600,XONOFF=0,RTS=0,TIME=300&1&\"");
  r.stoppedWhen([&] { r.window->ResetTestSetBeforeProgram(); }, [] { return true; }, [] { return true; });
  platform::regDeleteKey(kLegacyKey);
  platform::serial::setComDevice(kTestSetCom, "");

  ASSERT_TRUE(r.clicked) << "the window was not pumped in the reset's pause";
  EXPECT_EQ(testSet.lines(), vs{"*RST"});
  EXPECT_GE(r.afterTheStop(), std::chrono::milliseconds(300)) << "the Stop cut the reset's read short";
  EXPECT_LT(r.afterTheStop(), std::chrono::milliseconds(5000)) << "the reset's read outlasted its time-out";
  EXPECT_LT(r.longestGap, std::chrono::milliseconds(500)) << "the window went unpumped in the reset";
}

// A module on the command channel with XON/XOFF that holds the output (it has sent XOFF): the write
// of SND_CMD waits for the port, pumping the window, and Stop ends it as a failed write. A device
// that never takes the text fails the write once the channel's time-out has passed. (The device
// lets go after a few seconds, so that a write that holds the window does not hang the test.)
TEST(AccessoryStop, AStopEndsAWriteThatTheModuleHoldsWithXoff) {
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "Stop" : "time-out");
    int master = -1, slave = -1;
    std::string path;
    sim::openRawPty(master, slave, path);
    platform::serial::setComDevice(kModuleCom, path);
    StoppableRun r;
    testsupport::WaitScaleScope scale(1.0);
    r.step("INIT_CMD", {std::to_string(kModuleCom), "9600", "XONOFF", stop ? "5000" : "300"});
    ASSERT_TRUE(r.run().commandChannel().isOpen());
    ASSERT_TRUE(sim::holdWithXoff(master, slave));
    std::mutex mutex;
    std::condition_variable cv;
    bool stepOver = false;
    std::thread release([&] {
      std::unique_lock<std::mutex> lock(mutex);
      cv.wait_for(lock, std::chrono::seconds(4), [&] { return stepOver; });
      (void)!write(master, "\x11", 1);
    });
    testsupport::LogCapture log;
    // The write's failure ends the step as in a run.
    int failure = 0;
    r.stoppedWhen(
        [&] {
          try {
            r.step("SND_CMD", {"AT+BTINQ?"});
          } catch (TransportException* e) {
            failure = e->code;
            delete e;
          }
        },
        [] { return true; }, [&] { return stop && r.pumps >= 5; });
    {
      std::lock_guard<std::mutex> lock(mutex);
      stepOver = true;
    }
    cv.notify_one();
    release.join();
    r.run().commandChannel().EndCmd();
    platform::serial::setComDevice(kModuleCom, "");
    close(slave);
    close(master);

    EXPECT_EQ(failure, 10073) << "the write was not given up";
    const vs errors = log.messages("Menue", "ERROR");
    const std::string why =
        stop ? "the wait for the port to take the command was ended" : "took no command within 322 ms";
    EXPECT_EQ(errors,
              vs{"USB/RS232 communication error: COM" + std::to_string(kModuleCom) + (stop ? ": " : " ") + why});
    if (stop) {
      EXPECT_TRUE(r.clicked) << "the window was not pumped in the write";
      EXPECT_LT(r.untilTheClick(), std::chrono::milliseconds(1500));
      EXPECT_LT(r.afterTheStop(), std::chrono::milliseconds(1000)) << "the write went on after the Stop";
    } else {
      EXPECT_LT(r.stepEnded - r.started, std::chrono::milliseconds(3000));
    }
  }
}

// WIFI_TEST against the simulated access point, with the health-check kit (a phone that answers no
// echo, each echo's 5000 ms wait in slices, no real time passing) or without any WiFi hardware.
class WifiStep : public ::testing::Test {
 protected:
  WifiStep() {
    writeSettings(true);
    runconfig::wifiConnectivityTestEnabled(r.common) = 1;
    r.common.wifiCounts[0] = 1;
    r.common.wifiCounts[1] = 10;
    setNetworkProbe(&phone);
  }
  void writeSettings(bool healthKit, uint16_t accessPointPort = 0) {
    r.station.write("Config/Settings.xml",
                    "<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultProduct>T610</DefaultProduct>"
                    "<DefaultTransport>none</DefaultTransport></Devices><Add_Ext_Device>"
                    "<DC743_WiFi_activ>0</DC743_WiFi_activ><DC743_WiFi_Name>WiFi Test</DC743_WiFi_Name>"
                    "<DC745_WiFi_activ>" +
                        std::string(healthKit ? "1" : "0") +
                        "</DC745_WiFi_activ><AccessPoint_Address>127.0.0.1</AccessPoint_Address>"
                        "<AccessPoint_Port>" +
                        std::to_string(accessPointPort ? accessPointPort : ap.port()) +
                        "</AccessPoint_Port></Add_Ext_Device></Settings>\n");
  }
  // The run as the next Stop click finds it again.
  void runAgain() {
    Pauses::told.clear();
    r.clicked = false;
    r.pumps = 0;
    r.run().state.userBreakRequested = 0;
    rundatanames::stopFlag(r.common) = false;
    r.run().state.scriptRunning = 1;
    r.window->SetRunState(QStringLiteral("Stop Test Script"), true);
  }
  ~WifiStep() override { setNetworkProbe(nullptr); }

  struct SilentPhone : NetworkProbe {
    int echoes = 0;
    bool resolve(const std::string&, uint32_t* address) override {
      *address = 0x0100A8C0u;
      return true;
    }
    platform::net::EchoStatus echo(uint32_t, int timeoutMs, platform::waits::Wait& wait) override {
      ++echoes;
      for (int waited = 0; waited < timeoutMs; waited += runhooks::ReplyWait::kSliceMs)
        if (wait.pumpAndCheck()) break;
      return platform::net::EchoStatus::NoReply;
    }
    bool arp(uint32_t, unsigned char*) override { return false; }
  };

  // A phone that never answers, whose echo waits through the platform's wait for a reply that
  // never comes (as the system's echo waits for its socket), its whole time-out in real time.
  struct UnansweringPhone : NetworkProbe {
    UnansweringPhone() { EXPECT_EQ(::pipe(fds), 0); }
    ~UnansweringPhone() override {
      ::close(fds[0]);
      ::close(fds[1]);
    }
    int fds[2] = {-1, -1};
    int echoes = 0;
    bool resolve(const std::string&, uint32_t* address) override {
      *address = 0x0100A8C0u;
      return true;
    }
    platform::net::EchoStatus echo(uint32_t, int timeoutMs, platform::waits::Wait& wait) override {
      ++echoes;
      platform::waits::pollFd(fds[0], POLLIN, timeoutMs, wait);
      return platform::net::EchoStatus::NoReply;
    }
    bool arp(uint32_t, unsigned char*) override { return false; }
  };

  // The progress window of the access point's restart wait is up.
  bool restartWaitShown() const { return r.window->progressWindow() != nullptr; }

  sim::AccessPointSim ap{"TP-LINK Wireless Lite N Access Point WA701N", "Tk8xcUw3ZXpQbWR4S2Ywc1lBdWpHcnZoTg=="};
  StoppableRun r;
  SilentPhone phone;
  // The access point's connect and answer waits at the product's length: the simulated access point
  // answers at once, but on a loaded machine not always within a tenth of them, and a late answer
  // is the step's "No Wi-Fi Hardware detected". The restart waits are told to the sleeper either way.
  testsupport::WaitScaleScope scale{1.0};
};

// Stop during the second echo of the first series: no further echo and no further series (five
// series of three unanswered echoes otherwise).
TEST_F(WifiStep, AStopDuringThePingSeriesEndsItAndStartsNoOther) {
  r.technician->expectDecision("5. Connect to the follwing network:", 1);
  int slicesOfTheSecondEcho = 0;
  r.stepStoppedWhen(
      "WIFI_TEST", {}, [&] { return phone.echoes > 0; },
      [&] { return phone.echoes == 2 && ++slicesOfTheSecondEcho == 3; });

  ASSERT_TRUE(r.clicked) << "the window was not pumped in the echo's wait";
  EXPECT_EQ(phone.echoes, 2);
  EXPECT_LT(r.longestGap, std::chrono::milliseconds(1000));
  const vs rows = r.rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], ">> USER BREAK <<||FAIL");
}

// The same with a phone whose echo waits its 5000 ms for real: Stop clicked in the first echo ends
// that echo at once, and the step with it.
TEST_F(WifiStep, AStopEndsTheEchoAPhoneNeverAnswers) {
  UnansweringPhone unanswering;
  setNetworkProbe(&unanswering);
  r.technician->expectDecision("5. Connect to the follwing network:", 1);
  int slices = 0;
  r.stepStoppedWhen(
      "WIFI_TEST", {}, [&] { return unanswering.echoes > 0; }, [&] { return ++slices == 3; });

  ASSERT_TRUE(r.clicked) << "the window was not pumped in the echo's wait";
  EXPECT_EQ(unanswering.echoes, 1);
  EXPECT_LT(r.afterTheStop(), std::chrono::milliseconds(1000)) << "the echo went on after the Stop";
  const vs rows = r.rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], ">> USER BREAK <<||FAIL");
}

// Stop in a restart wait of the access point (the step's own 15 s without WiFi hardware or with the
// health-check kit, the health test's 30 s): the wait ends there, no box of the step comes after it
// ("No WiFi hardware defined!", the health test's "Start Test": the scripted technician fails the
// test on a box it was not told of), and the access point is switched back.
TEST_F(WifiStep, AStopInARestartWaitEndsItAndNoBoxFollows) {
  struct Case {
    bool healthKit;
    size_t requestsBefore;  // what the access point had received when its wait began
    int wholeWaitMs;
    int waitedBefore;  // the restart waits before it
  };
  const Case cases[] = {{false, 3, 15000, 0}, {true, 3, 15000, 0}, {true, 6, 30000, 15000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.healthKit) + " " + std::to_string(c.wholeWaitMs));
    writeSettings(c.healthKit);
    runAgain();
    const size_t base = ap.requests().size();
    int slices = 0;
    r.stepStoppedWhen(
        "WIFI_TEST", {}, [&] { return restartWaitShown() && ap.requests().size() == base + c.requestsBefore; },
        [&] { return ++slices == 40; });

    ASSERT_TRUE(r.clicked);
    EXPECT_EQ(phone.echoes, 0);
    EXPECT_TRUE(r.technician->shown.empty());
    EXPECT_LT(std::accumulate(Pauses::told.begin(), Pauses::told.end(), 0), c.waitedBefore + c.wholeWaitMs / 2);
    EXPECT_EQ(r.window->progressWindow(), nullptr);
    // The switch back: the access point's last request is its reboot. The health test's requests
    // take no answer, so the simulated access point may read them after the step has ended: each
    // further request is waited for (5 s at the most) until a reboot is the last.
    std::vector<std::string> seen = ap.requests();
    for (size_t want = base + c.requestsBefore + 1;; ++want) {
      seen = ap.waitForRequests(want);
      if (seen.size() < want || seen.back().find("Reboot") != std::string::npos) break;
    }
    ASSERT_GT(seen.size(), base + c.requestsBefore);
    EXPECT_NE(seen.back().find("Reboot"), std::string::npos) << seen.back();
  }
}

// An access point that takes the step's first request and never answers: the 5 s wait for its
// answer keeps the window pumped, and Stop ends it there without the step's "No Wi-Fi Hardware
// detected" box.
TEST_F(WifiStep, AStopWhileTheAccessPointHoldsItsAnswerEndsTheStepWithoutABox) {
  ap.setFault(sim::AccessPointSim::Fault::Silent);
  r.stepStoppedWhen(
      "WIFI_TEST", {}, [&] { return ap.requests().size() == 1; }, [&] { return r.pumps == 5; });

  ASSERT_TRUE(r.clicked) << "the window was not pumped in the wait for the access point's answer";
  EXPECT_LT(r.afterTheStop(), std::chrono::milliseconds(2000));
  EXPECT_TRUE(r.technician->shown.empty());
  EXPECT_EQ(ap.requests().size(), 1u);
  EXPECT_EQ(r.rows(), vs{">> USER BREAK <<||FAIL"});
}

// An access point that never takes the connection (a loopback port whose queue is full): the wait
// for the connection (WIFI_TEST's 3 s, WIFI_ROUTER_TEST's 20 s for a request it does not read the answer
// of) keeps the window pumped, and Stop ends it there without a box of the step.
TEST_F(WifiStep, AStopWhileTheAccessPointTakesNoConnectionEndsTheWait) {
  sim::UnansweredPort dead;
  for (const char* word : {"WIFI_TEST", "WIFI_ROUTER_TEST"}) {
    SCOPED_TRACE(word);
    if (word == std::string("WIFI_TEST"))
      writeSettings(false, dead.port());
    else
      r.station.write("Config/Settings.xml",
                      "<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultProduct>T610</DefaultProduct>"
                      "<DefaultTransport>none</DefaultTransport></Devices><Add_Ext_Device>"
                      "<DC743_WiFi_activ>1</DC743_WiFi_activ><DC743_WiFi_Settings>" +
                          std::to_string(kModuleCom) +
                          "</DC743_WiFi_Settings><DC743_WiFi_Name>WiFi Test</DC743_WiFi_Name>"
                          "<DC745_WiFi_activ>0</DC745_WiFi_activ><AccessPoint_Address>127.0.0.1</AccessPoint_Address>"
                          "<AccessPoint_Port>" +
                          std::to_string(dead.port()) + "</AccessPoint_Port></Add_Ext_Device></Settings>\n");
    runAgain();
    testsupport::LogCapture log;
    r.stepStoppedWhen(
        word, {}, [] { return true; }, [&] { return r.pumps >= 5; });

    EXPECT_TRUE(r.clicked) << "the window was not pumped in the wait for the connection";
    EXPECT_LT(r.untilTheClick(), std::chrono::milliseconds(1500)) << "the connect held the window";
    EXPECT_LT(r.afterTheStop(), std::chrono::milliseconds(1000)) << "the connect went on after the Stop";
    EXPECT_TRUE(r.technician->shown.empty());
    const vs errors = log.messages("Menue", "ERROR");
    EXPECT_EQ(errors.empty() ? std::string() : errors[0],
              "Access point 127.0.0.1:" + std::to_string(dead.port()) + ": the wait for the connection was ended");
  }
}

// A GPS interface proxy whose calls hold, as a start does at a GPS simulator that never takes the
// connection (about two minutes) and a session until the stack's time-outs: the window is pumped in
// each A-GPS step's wait, and "Stop Test Script" clicked there is asked at once and ends the call,
// the proxy told.
TEST(AccessoryStop, AStopDuringAnAgpsCallIsAskedAtOnceAndEndsIt) {
  sim::GpsProxySim proxy;
  proxy.sessions = {{com::VARIANT_FALSE, 0, 0, 0, 0, 0}};
  struct Case {
    const char* word;
    vs fields;
    const char* member;
    vs calls;  // the proxy's calls in the step
  };
  const Case cases[] = {
      {"AGPS_START", {}, "InitailiseAGPSSystem", {"create", "InitailiseAGPSSystem", "ended InitailiseAGPSSystem"}},
      {"AGPS_ESTABLISH_SESSION",
       {"3", "500"},
       "EstablishAGPSSession",
       {"EstablishAGPSSession", "ended EstablishAGPSSession"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    StoppableRun r;
    r.product.technologies.insert("CDMA");
    r.station.write("Config/Settings.xml",
                    "<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultProduct>T610</DefaultProduct>"
                    "<DefaultTransport>TCP</DefaultTransport><DefaultDevice>Device_1</DefaultDevice>"
                    "<Device_1_Product>T610</Device_1_Product><Device_1_Transport>TCP</Device_1_Transport>"
                    "<Device_1_Settings>\"TCPIP:addr=192.168.0.20,port=49200\"</Device_1_Settings></Devices>"
                    "<Add_Ext_Device><Vexor_1000_Settings>\"TCPIP:addr=192.168.0.30,port=5025\"</Vexor_1000_Settings>"
                    "</Add_Ext_Device></Settings>\n");
    proxy.holdingMember.clear();
    if (c.word != std::string("AGPS_START")) r.step("AGPS_START", {});
    proxy.holdingMember = c.member;
    const size_t before = proxy.members().size();
    r.stepStoppedWhen(
        c.word, c.fields, [&] { return proxy.holding(); }, [&] { return r.pumps >= 5; });

    ASSERT_TRUE(r.clicked) << "the window was not pumped in the proxy call's wait";
    EXPECT_EQ(r.station.log.count("dialogs.userBreak"), 1) << "the Stop was not asked";
    EXPECT_LT(r.longestGap, std::chrono::milliseconds(500));
    EXPECT_LT(r.afterTheStop(), std::chrono::milliseconds(1000)) << "the call went on after the Stop";
    const vs members = proxy.members();
    EXPECT_EQ(vs(members.begin() + static_cast<std::ptrdiff_t>(before), members.end()), c.calls)
        << "one call, ended by the Stop";
    proxy.holdingMember.clear();
    r.step("AGPS_STOP", {});
  }
}

}  // namespace
}  // namespace accessorystop
