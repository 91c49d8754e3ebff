// The run's link to the test set under the main window's Stop: the connect to a test set's address
// where nothing answers, a command that the test set holds with XOFF and an exchange of the module's
// worker that the test set never answers keep the window pumped, and "Stop Test Script" clicked in
// them ends the run there. A helper lets the wait go after a few
// seconds (the address refuses, XON comes), so a wait that nothing ends cannot hold the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "RunController.h"
#include "RunHooks.h"
#include "accesspointsim.h"
#include "demostation.h"
#include "scpisim.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "platform/serial/serial.h"
#include "streamserver.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/waitscale.h"

namespace {

using Clock = std::chrono::steady_clock;

// Calls release on its own thread after 5 s, or at once when the test is over before.
class Releaser {
 public:
  explicit Releaser(std::function<void()> release)
      : thread_([this, release = std::move(release)] {
          std::unique_lock<std::mutex> lock(mutex_);
          cv_.wait_for(lock, std::chrono::seconds(5), [&] { return over_; });
          release();
        }) {}
  ~Releaser() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      over_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  Releaser(const Releaser&) = delete;
  Releaser& operator=(const Releaser&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool over_ = false;
  std::thread thread_;
};

// What the technician saw of a run whose link waited: the Stop clicked at the fifth pump of the
// window inside a wait of the run, and when the run had ended.
struct StoppedRun {
  bool clicked = false;
  Clock::duration untilTheClick{}, afterTheStop{};
  Clock::time_point clickedAt{};
};

// ready: whether the wait under way is the one to stop in (asked at every pump inside a wait).
StoppedRun runStoppedInItsWait(uitest::Station& station, const std::function<bool()>& ready = [] { return true; }) {
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  StoppedRun seen;
  int pumps = 0;
  Clock::time_point clickedAt;
  const Clock::time_point started = Clock::now();
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (seen.clicked || !runhooks::ReplyWait::underWay() || !w->run().state.scriptRunning || !ready() || ++pumps < 5)
      return;
    seen.clicked = true;
    clickedAt = Clock::now();
    seen.untilTheClick = clickedAt - started;
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  timer.stop();
  seen.afterTheStop = Clock::now() - clickedAt;
  seen.clickedAt = clickedAt;
  EXPECT_FALSE(w->run().state.runInProgress);
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  return seen;
}

// The T610 station's test set at an address where nothing answers (a loopback port whose queue is
// full): the run's connect keeps the window pumped, and Stop ends it and the run at once.
TEST(LinkStop, AStopEndsTheRunsConnectToATestSetThatNeverAnswers) {
  sim::UnansweredPort dead;
  uitest::Station station;
  station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
  demo::writeStation(station.folder(), dead.port());
  uitest::CurrentFolder current(station.folder());
  testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
  StoppedRun seen;
  {
    Releaser refuse([&] { dead.refuse(); });
    seen = runStoppedInItsWait(station);
  }
  EXPECT_TRUE(seen.clicked) << "the window was not pumped in the connect";
  EXPECT_LT(seen.untilTheClick, std::chrono::milliseconds(2000)) << "the connect held the window";
  EXPECT_LT(seen.afterTheStop, std::chrono::milliseconds(1000)) << "the connect went on after the Stop";
}

#if defined(MT640_PLUGIN) && defined(USBLINK_PLUGIN)
// The T640 station on the serial line with XON/XOFF, whose test set holds the line with XOFF before
// the run: the run's first command keeps the window pumped while it is held, and Stop ends it and
// the run at once.
TEST(LinkStop, AStopEndsACommandThatTheTestSetHoldsWithXoff) {
  int master = -1, slave = -1;
  std::string path;
  sim::openRawPty(master, slave, path);
  platform::serial::setComDevice(demo::kSerialComPort, path);
  uitest::Station station;
  station.stageModules({MT640_PLUGIN}, {USBLINK_PLUGIN});
  demo::writeStation(station.folder(), demo::Setup{"T640", demo::Link::Serial, 0});
  const std::filesystem::path transports = station.folder() / "transports/transportsSettings.xml";
  std::stringstream text;
  text << std::ifstream(transports).rdbuf();
  const std::string settings = text.str();
  const std::string withXonXoff =
      std::regex_replace(settings, std::regex("(name=\"HANDSHAKE\"[^>]*value=\")0\""), "$011\"");
  ASSERT_NE(withXonXoff, settings);
  std::ofstream(transports) << withXonXoff;
  uitest::CurrentFolder current(station.folder());
  testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);

  // The line obeys XON/XOFF from the start, as the port the run opens does.
  termios line{};
  ASSERT_EQ(tcgetattr(slave, &line), 0);
  line.c_iflag |= IXON;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &line), 0);
  ASSERT_TRUE(sim::holdWithXoff(master, slave));
  StoppedRun seen;
  {
    Releaser xon([&] { (void)!write(master, "\x11", 1); });
    seen = runStoppedInItsWait(station);
  }
  platform::serial::setComDevice(demo::kSerialComPort, "");
  close(slave);
  close(master);

  EXPECT_TRUE(seen.clicked) << "the window was not pumped in the held command";
  EXPECT_LT(seen.untilTheClick, std::chrono::milliseconds(2000)) << "the held command held the window";
  EXPECT_LT(seen.afterTheStop, std::chrono::milliseconds(1000)) << "the command went on after the Stop";
}
#endif

#if defined(MT650_PLUGIN) && defined(USBLINK_PLUGIN)
// The T650 station's test set never answers a command that the module hands to its worker (the
// IMSI's cell codes): the window is pumped while the worker waits, and Stop ends the exchange at
// once (the worker's read of a silent T650 lasts 120 empty reads); the run's reset follows.
TEST(LinkStop, AStopEndsAnExchangeTheTestSetHoldsOnTheWorker) {
  const demo::Setup t650{"T650", demo::Link::Serial, 0};
  sim::TestSet set{demo::simulatorTable(t650)};
  sim::Fault silent;
  silent.silent = true;
  set.setFault("CALL:CELL:LAI:MNC", silent);
  std::atomic<bool> held{false};
  // The first line after the held one: the reset that follows the given-up exchange.
  std::atomic<Clock::rep> nextLineAt{0};
  set.setObserver([&](const std::string& line) {
    if (held && nextLineAt == 0) nextLineAt = Clock::now().time_since_epoch().count();
    if (line.rfind("CALL:CELL:LAI:MNC", 0) == 0) held = true;
  });
  sim::PtyDevice pty{set};
  platform::serial::setComDevice(demo::kSerialComPort, pty.path());
  StoppedRun seen;
  {
    uitest::Station station;
    station.stageModules({MT650_PLUGIN}, {USBLINK_PLUGIN});
    demo::writeStation(station.folder(), t650);
    station.write("Data/Scripts/DEMO.RBT", "FIXTEXT,Demonstration station\nIMSI,001010123456789\nFIXTEXT,After\n");
    uitest::CurrentFolder current(station.folder());
    testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
    seen = runStoppedInItsWait(station, [&] { return held.load(); });
  }
  set.setObserver(nullptr);
  platform::serial::setComDevice(demo::kSerialComPort, "");

  EXPECT_TRUE(held) << "the worker's command was not sent";
  EXPECT_TRUE(seen.clicked) << "the window was not pumped while the worker waited";
  // The exchange ends at the Stop: the test set's next line is the reset's, soon after it. The run
  // then writes its records and resets the test set whole, which takes its own time.
  ASSERT_NE(nextLineAt.load(), 0) << "nothing followed the given-up exchange";
  EXPECT_LT(Clock::time_point(Clock::duration(nextLineAt.load())) - seen.clickedAt, std::chrono::milliseconds(1000))
      << "the worker's exchange went on after the Stop";
  EXPECT_LT(seen.afterTheStop, std::chrono::milliseconds(5000)) << "the stopped run did not end";
}
#endif

}  // namespace
