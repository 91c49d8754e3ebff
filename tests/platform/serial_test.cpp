#include "platform/serial/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

namespace serial = platform::serial;
using Clock = std::chrono::steady_clock;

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
  serial::Timeouts t;
  t.readIntervalMs = 40;
  t.readTotalConstantMs = 200;
  ASSERT_TRUE(serial::setTimeouts(port, t));
  char buf[64];

  // Nothing comes: the total runs out.
  auto start = Clock::now();
  EXPECT_EQ(serial::readPort(port, buf, sizeof buf), 0);
  EXPECT_GE(msSince(start), 195);

  // Bytes then silence: the interval ends the read well before the total.
  masterWrite("abc");
  start = Clock::now();
  EXPECT_EQ(serial::readPort(port, buf, sizeof buf), 3);
  EXPECT_LT(msSince(start), 190);
  EXPECT_EQ(std::string(buf, 3), "abc");

  // Pieces closer than the interval are read as one.
  std::thread writer([&] {
    masterWrite("12");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    masterWrite("34");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  long n = serial::readPort(port, buf, sizeof buf);
  writer.join();
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "1234");

  // A full buffer returns at once.
  masterWrite("0123456789");
  start = Clock::now();
  EXPECT_EQ(serial::readPort(port, buf, 4), 4);
  EXPECT_LT(msSince(start), 40);

  ASSERT_TRUE(serial::writePort(port, "out\r\n"));
  char got[8] = {};
  EXPECT_EQ(read(master, got, sizeof got), 5);
  EXPECT_STREQ(got, "out\r\n");
  EXPECT_EQ(serial::readPort(serial::kInvalidPort, buf, 1), -1);
}

}  // namespace
