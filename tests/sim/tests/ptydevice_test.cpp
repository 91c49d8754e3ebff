#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "scpisim.h"
#include "simclient.h"

using simtest::readOnce;
using simtest::readUntil;
using simtest::writeAll;

namespace {

// The port side: the slave device opened and set raw, as the serial transport would.
class PtyDeviceTest : public ::testing::Test {
 protected:
  sim::TestSet set;
  sim::PtyDevice device{set};
  int fd = -1;

  void SetUp() override {
    fd = open(device.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << device.path();
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
  }
  void TearDown() override {
    if (fd >= 0) close(fd);
  }
};

TEST_F(PtyDeviceTest, AnswersOverThePseudoTerminal) {
  EXPECT_EQ(device.path().rfind("/dev/pts/", 0), 0u);
  ASSERT_TRUE(writeAll(fd, "*IDN?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "DORNWEL, T610, 100123, 10.2.1\n");
  ASSERT_TRUE(writeAll(fd, ":FORM:RES 2\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "OK\n");
  EXPECT_EQ(set.commands(), (std::vector<std::string>{"*IDN?", ":FORM:RES 2"}));
}

TEST_F(PtyDeviceTest, XoffHoldsTheReplyUntilXon) {
  ASSERT_TRUE(writeAll(fd, "\x13*OPC?\r\n"));
  EXPECT_EQ(readOnce(fd, 40), "");  // held
  ASSERT_TRUE(writeAll(fd, "\x11"));
  EXPECT_EQ(readUntil(fd, "\n"), "1\n");
  EXPECT_EQ(set.commands(), std::vector<std::string>{"*OPC?"});  // flow control is not part of the line
  EXPECT_EQ(device.rawReceived(), "\x13*OPC?\r\n\x11");
}

TEST_F(PtyDeviceTest, RepliesMayCarryFlowControlBytesAndSplit) {
  set.setAnswer("*OPC?",
                "\x13"
                "1\x11");
  sim::Fault split;
  split.splitAt = {1};
  split.splitPauseMs = 5;
  split.terminator = "\r\n";
  set.setFault("*OPC?", split);
  ASSERT_TRUE(writeAll(fd, "*OPC?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"),
            "\x13"
            "1\x11\r\n");
}

TEST_F(PtyDeviceTest, DisconnectHangsTheLineUp) {
  sim::Fault drop;
  drop.disconnect = true;
  set.setFault("*IDN?", drop);
  ASSERT_TRUE(writeAll(fd, "*IDN?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "<eof>");
  EXPECT_EQ(set.commands(), std::vector<std::string>{"*IDN?"});
}

TEST(PtyDeviceLifetime, StopsWhileThePortIsOpenOrNeverOpened) {
  sim::TestSet set;
  { sim::PtyDevice unused(set); }
  sim::PtyDevice device(set);
  int fd = open(device.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  device.stop();
  device.stop();
  close(fd);
}

}  // namespace
