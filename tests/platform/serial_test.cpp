#include "platform/serial/serial.h"
#include "platform/waits/onewait.h"
#include "tests/support/windowthread.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace serial = platform::serial;
using Clock = std::chrono::steady_clock;

// The time-out rules are checked without real-time margins: where a rule must end a read, every
// other time-out is set far away (kFar), and the only time bounds are hang guards well below it.
constexpr int kFar = 20000;

TEST(SerialNames, ComPortsMapToDevicesAndPathsStay) {
  EXPECT_EQ(serial::devicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(serial::devicePath("\\\\.\\COM12"), "/dev/ttyS11");
  EXPECT_EQ(serial::devicePath("com3"), "/dev/ttyS2");
  EXPECT_EQ(serial::devicePath("/dev/pts/4"), "/dev/pts/4");
  EXPECT_EQ(serial::devicePath("COMX"), "COMX");
  setenv("TALVIR_COM5", "/dev/ttyUSB0", 1);
  EXPECT_EQ(serial::devicePath("COM5"), "/dev/ttyUSB0");
  serial::setComDevice(5, "/dev/ttyACM1");  // the process-wide setting wins
  EXPECT_EQ(serial::devicePath("\\\\.\\COM5"), "/dev/ttyACM1");
  serial::setComDevice(5, "");
  unsetenv("TALVIR_COM5");
  EXPECT_EQ(serial::devicePath("COM5"), "/dev/ttyS4");
}

class PtyPair : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    path = ptsname(master);
    port = serial::openPort(path);
    ASSERT_NE(port, serial::kInvalidPort);
    serial::PortState state;
    ASSERT_TRUE(serial::getState(port, &state));
    state.baudRate = 9600;
    ASSERT_TRUE(serial::setState(port, state));  // raw mode
  }
  void TearDown() override {
    if (port != serial::kInvalidPort) serial::closePort(port);
    close(master);
  }
  void masterWrite(const std::string& s) {
    ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  // Waits (hang guard only) until exactly `count` bytes wait at the port: the pseudo-terminal
  // hands written bytes over a moment after the write, and a reader takes them away.
  bool waitingAtPort(int count) {
    for (int i = 0; i < kFar; ++i) {
      int waiting = -1;
      if (ioctl(port, FIONREAD, &waiting) != 0) return false;
      if (waiting == count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  static long msSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  }
  int master = -1;
  std::string path;
  serial::PortHandle port = serial::kInvalidPort;
};

TEST_F(PtyPair, OpenIsExclusive) {
  EXPECT_EQ(serial::openPort(path), serial::kInvalidPort);
  serial::closePort(port);
  port = serial::openPort(path);
  EXPECT_NE(port, serial::kInvalidPort);
  EXPECT_EQ(serial::openPort("/nonexistent/tty"), serial::kInvalidPort);
  EXPECT_EQ(serial::openPort("/dev/null"), serial::kInvalidPort);  // no terminal
}

TEST_F(PtyPair, CustomBaudRatesGoThroughAsTheyAre) {
  for (int rate : {14400, 56000, 128000, 256000, 115200}) {
    serial::PortState state;
    state.baudRate = rate;
    state.xonXoff = true;
    ASSERT_TRUE(serial::setState(port, state));
    serial::PortState back;
    ASSERT_TRUE(serial::getState(port, &back));
    EXPECT_EQ(back.baudRate, rate);
    EXPECT_TRUE(back.xonXoff);
  }
}

TEST_F(PtyPair, ReadTimeoutsFollowTheIntervalAndTotalRules) {
  // The plain read, and the read of the window's thread, pumped in slices that nothing ends: the
  // same rules.
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window's thread" : "plain");
    std::optional<windowthread::Scope> scope;
    if (window) scope.emplace();
    const auto read = [&](char* buf, size_t size) {
      platform::waits::Wait wait;
      return serial::readPort(port, buf, size, wait);
    };
    char buf[64];
    serial::Timeouts t;

    // Nothing comes: the total runs out.
    t.readIntervalMs = 40;
    t.readTotalConstantMs = 200;
    ASSERT_TRUE(serial::setTimeouts(port, t));
    auto start = Clock::now();
    EXPECT_EQ(read(buf, sizeof buf), 0);
    EXPECT_GE(msSince(start), 195);

    // Bytes then silence: the interval ends the read, long before the total.
    t.readTotalConstantMs = kFar;
    ASSERT_TRUE(serial::setTimeouts(port, t));
    masterWrite("abc");
    start = Clock::now();
    ASSERT_EQ(read(buf, sizeof buf), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_LT(msSince(start), kFar / 2);

    // A full buffer ends the read at once, whatever the time-outs.
    t.readIntervalMs = kFar;
    ASSERT_TRUE(serial::setTimeouts(port, t));
    masterWrite("0123456789");
    start = Clock::now();
    ASSERT_EQ(read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_LT(msSince(start), kFar / 2);
    ASSERT_TRUE(waitingAtPort(6));
    ASSERT_EQ(serial::discardInput(port), 6);
    // The silent 200 ms alone are four slices.
    if (window) {
      EXPECT_GE(windowthread::pumps, 3);
    }
  }
}

TEST_F(PtyPair, AReadOfTheWindowsThreadEndsOnStopWithWhatCame) {
  windowthread::Scope scope([] {
    if (windowthread::pumps == 3) windowthread::stopped = true;
  });
  serial::Timeouts t;
  t.readTotalConstantMs = kFar;
  ASSERT_TRUE(serial::setTimeouts(port, t));
  char buf[8];
  auto start = Clock::now();
  {
    platform::waits::Wait wait;
    EXPECT_EQ(serial::readPort(port, buf, sizeof buf, wait), 0);
    EXPECT_TRUE(wait.ended());
  }
  EXPECT_EQ(windowthread::pumps, 3);
  EXPECT_LT(msSince(start), kFar / 2);

  // Bytes that came before the end are kept.
  windowthread::stopped = false;
  windowthread::pumps = 0;
  t.readIntervalMs = kFar;
  ASSERT_TRUE(serial::setTimeouts(port, t));
  masterWrite("ab");
  ASSERT_TRUE(waitingAtPort(2));
  platform::waits::Wait wait;
  EXPECT_EQ(serial::readPort(port, buf, sizeof buf, wait), 2);
  EXPECT_TRUE(wait.ended());
  EXPECT_EQ(std::string(buf, 2), "ab");
}

// A device that holds the output with XOFF: the bounded write gives up after its time or when its
// caller ends it, and goes on once the device sends XON.
TEST_F(PtyPair, AWriteHeldByXoffEndsAtItsBoundOrWhenEndedAndGoesOnAfterXon) {
  serial::PortState state;
  ASSERT_TRUE(serial::getState(port, &state));
  state.xonXoff = true;
  ASSERT_TRUE(serial::setState(port, state));
  masterWrite("\x13");
  // The terminal stops its output a moment after the XOFF came.
  bool held = false;
  for (int i = 0; i < kFar && !held; ++i) {
    held = write(port, "x", 1) < 0 && errno == EAGAIN;
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(held);

  auto start = Clock::now();
  {
    platform::waits::Wait plain;
    EXPECT_FALSE(serial::writePortWithin(port, "held\r\n", 200, plain));
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_GE(msSince(start), 195);
  }
  windowthread::Scope scope([] {
    if (windowthread::pumps == 3) windowthread::stopped = true;
  });
  {
    platform::waits::Wait wait;
    EXPECT_FALSE(serial::writePortWithin(port, "held\r\n", kFar, wait));
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_EQ(windowthread::pumps, 3);
  }
  windowthread::stopped = false;
  windowthread::pumps = 10;
  std::thread device([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    masterWrite("\x11");
  });
  platform::waits::Wait wait;
  EXPECT_TRUE(serial::writePortWithin(port, "go\r\n", kFar, wait));
  device.join();
}

// A port that takes a long text part by part, each part slowly, and is never found full: every
// write returns with the part that went out (a blocking descriptor whose write a signal cuts short
// every 5 ms, while the far side takes 64 bytes a millisecond). Only the Stop asked after each part
// sees a Stop pressed 200 ms into the write: the write ends within the stopped bound, the window
// pumped throughout. The far side takes the rest after 3 s, so a write that misses the Stop ends.
TEST_F(PtyPair, AStopEndsAWriteThatThePortTakesSlowlyPartByPart) {
  const int flags = fcntl(port, F_GETFL);
  ASSERT_EQ(fcntl(port, F_SETFL, flags & ~O_NONBLOCK), 0);
  struct sigaction cut {};
  cut.sa_handler = [](int) {};  // no SA_RESTART: the write returns what went out so far
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR2, &cut, &before), 0);

  std::atomic<bool> over{false};
  const pthread_t writer = pthread_self();
  std::thread interrupter([&] {
    while (!over) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      pthread_kill(writer, SIGUSR2);
    }
  });
  std::thread farSide([&] {
    const auto gulpAt = Clock::now() + std::chrono::seconds(3);
    char part[65536];
    while (!over) {
      const bool sip = Clock::now() < gulpAt;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 5) == 1) (void)!read(master, part, sip ? 64 : sizeof part);
      if (sip) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  const std::string text(1 << 20, 'x');
  const auto start = Clock::now();
  std::atomic<int64_t> stoppedAtUs{0};
  bool wrote = true;
  int error = 0;
  int64_t longestGapMs = 0;
  {
    windowthread::Scope scope([&] {
      if (!windowthread::stopped && Clock::now() - start >= std::chrono::milliseconds(200)) {
        windowthread::stopped = true;
        stoppedAtUs = platform::waits::steadyUs();
      }
    });
    platform::waits::Wait wait;
    wrote = serial::writePortWithin(port, text, -1, wait);
    error = errno;
    longestGapMs = windowthread::Scope::longestGapMs();
  }
  const int64_t endUs = platform::waits::steadyUs();
  over = true;
  interrupter.join();
  farSide.join();
  sigaction(SIGUSR2, &before, nullptr);

  ASSERT_NE(stoppedAtUs.load(), 0) << "the write ended before the Stop, or without a pump";
  EXPECT_FALSE(wrote);
  EXPECT_EQ(error, ECANCELED);
  EXPECT_LT(endUs - stoppedAtUs.load(), int64_t{platform::waits::kStoppedMs} * 1000);
  EXPECT_LE(longestGapMs, 300);
}

TEST_F(PtyPair, PiecesWithinTheIntervalAreReadAsOne) {
  serial::Timeouts t;
  t.readIntervalMs = kFar;
  ASSERT_TRUE(serial::setTimeouts(port, t));
  masterWrite("12");
  ASSERT_TRUE(waitingAtPort(2));
  char buf[4];
  long n = -1;
  std::thread reader([&] { n = serial::readPort(port, buf, sizeof buf); });
  // Once the reader has taken the first piece it waits within the interval for more.
  EXPECT_TRUE(waitingAtPort(0));
  masterWrite("34");
  reader.join();
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::string(buf, 4), "1234");
}

TEST_F(PtyPair, WritesGoOutWholeAndBadHandlesFail) {
  ASSERT_TRUE(serial::writePort(port, "out\r\n"));
  std::string got;
  char c;
  while (got.size() < 5) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, kFar) != 1 || read(master, &c, 1) != 1) break;  // hang guard only
    got += c;
  }
  EXPECT_EQ(got, "out\r\n");
  char buf[1];
  EXPECT_EQ(serial::readPort(serial::kInvalidPort, buf, 1), -1);
}

// A write's bound: the port's write time-outs, else its read time-outs for as many bytes; a bound
// too long for an int is the longest one, never a negative one (which would mean no bound).
TEST_F(PtyPair, AWritesBoundFollowsThePortsTimeOutsAndNeverWraps) {
  constexpr int kLongest = std::numeric_limits<int>::max();
  const struct {
    int writeConstant, writePerByte, readConstant, readPerByte;
    size_t bytes;
    int bound;
  } cases[] = {
      {100, 10, 7, 7, 5, 150},
      {0, 0, 200, 3, 10, 230},
      {0, 10, 0, 0, 300000000, kLongest},
      {5, 0, 0, 1000, 3000000, 5},
      {0, 0, 1, 1000, 3000000, kLongest},
      {0, 1, 0, 0, std::numeric_limits<size_t>::max(), kLongest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes, write " + std::to_string(c.writeConstant) + "+" +
                 std::to_string(c.writePerByte) + ", read " + std::to_string(c.readConstant) + "+" +
                 std::to_string(c.readPerByte));
    serial::Timeouts t;
    t.writeTotalConstantMs = c.writeConstant;
    t.writeTotalPerByteMs = c.writePerByte;
    t.readTotalConstantMs = c.readConstant;
    t.readTotalPerByteMs = c.readPerByte;
    ASSERT_TRUE(serial::setTimeouts(port, t));
    EXPECT_EQ(serial::writeBoundMs(port, c.bytes), c.bound);
  }
}

}  // namespace
