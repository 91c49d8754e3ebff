#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "scpisim.h"
#include "simclient.h"

using simtest::connectLoopback;
using simtest::readOnce;
using simtest::readUntil;
using simtest::writeAll;

namespace {

class TcpServerTest : public ::testing::Test {
 protected:
  sim::TestSet set;
  sim::TcpServer server{set};
  int fd = -1;

  void SetUp() override {
    fd = connectLoopback(server.port());
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    if (fd >= 0) close(fd);
  }
};

TEST_F(TcpServerTest, AnswersQueriesAndCommandsInOrderAndRecordsThem) {
  EXPECT_NE(server.port(), 0);
  ASSERT_TRUE(writeAll(fd, "*IDN?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "DORNWEL, T610, 100123, 10.2.1\n");
  // Two lines in one write, and one line across two writes.
  ASSERT_TRUE(writeAll(fd, ":FORM:RES 2\r\n*OPC?\r\n:SYST:"));
  EXPECT_EQ(readUntil(fd, "1\n"), "OK\n1\n");
  ASSERT_TRUE(writeAll(fd, "ERR?\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "0,\"No error\"\n");
  EXPECT_EQ(set.commands(), (std::vector<std::string>{"*IDN?", ":FORM:RES 2", "*OPC?", ":SYST:ERR?"}));
  EXPECT_EQ(server.rawReceived(), "*IDN?\r\n:FORM:RES 2\r\n*OPC?\r\n:SYST:ERR?\n");
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(TcpServerTest, ServesTheNextClientAfterOneCloses) {
  close(fd);
  fd = connectLoopback(server.port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(writeAll(fd, "*OPC?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "1\n");
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(TcpServerTest, SilentAndUnansweredLinesSendNothing) {
  sim::Fault silent;
  silent.silent = true;
  set.setFault("*IDN?", silent);
  // Whatever arrives first belongs to the last query: the earlier lines sent nothing.
  ASSERT_TRUE(writeAll(fd, "*IDN?\r\nREBoot\r\nNO:SUCH?\r\n*OPC?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "1\n");
  EXPECT_EQ(set.commands().size(), 4u);
}

TEST_F(TcpServerTest, DelaysTheReply) {
  sim::Fault slow;
  slow.delayMs = 25;
  set.setFault("*OPC?", slow);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(writeAll(fd, "*OPC?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "1\n");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

TEST_F(TcpServerTest, SplitsTheReplyAcrossWrites) {
  sim::Fault split;
  split.splitAt = {8};
  split.splitPauseMs = 30;
  split.terminator = "\r\n";
  set.setFault("*IDN?", split);
  ASSERT_TRUE(writeAll(fd, "*IDN?\r\n"));
  EXPECT_EQ(readOnce(fd, 2000), "DORNWEL,");
  EXPECT_EQ(readUntil(fd, "\n"), " T610, 100123, 10.2.1\r\n");
}

TEST_F(TcpServerTest, SendsTheFaultsTerminator) {
  sim::Fault wrong;
  wrong.terminator = "\r";
  wrong.times = 1;
  set.setFault("*OPC?", wrong);
  ASSERT_TRUE(writeAll(fd, "*OPC?\r\n*OPC?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "1\r1\n");
}

TEST_F(TcpServerTest, DropsTheConnectionAndAcceptsAgain) {
  sim::Fault drop;
  drop.disconnect = true;
  drop.times = 1;
  set.setFault("*IDN?", drop);
  ASSERT_TRUE(writeAll(fd, "*IDN?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "<eof>");
  EXPECT_EQ(set.commands(), std::vector<std::string>{"*IDN?"});
  close(fd);
  fd = connectLoopback(server.port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(writeAll(fd, "*IDN?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "DORNWEL, T610, 100123, 10.2.1\n");
}

// A client that has sent its lines and closed before the server read them (Stop during a wait for
// a test set that answers late): the replies that then go out fail on that connection alone, the
// process takes no SIGPIPE, and the next client is served.
TEST_F(TcpServerTest, RepliesToAClientThatHasGoneEndOnlyItsConnection) {
  std::atomic<bool> clientGone{false};
  sim::Fault holdsTheServer;
  holdsTheServer.times = 1;
  // The serving thread waits here until the client has sent its last lines and closed.
  holdsTheServer.onReplySent = [&] {
    for (int i = 0; i < 2000 && !clientGone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  set.setFault("*IDN?", holdsTheServer);
  ASSERT_TRUE(writeAll(fd, "*IDN?\r\n"));
  EXPECT_EQ(readUntil(fd, "\n"), "DORNWEL, T610, 100123, 10.2.1\n");
  ASSERT_TRUE(writeAll(fd, "*OPC?\r\n*OPC?\r\n*OPC?\r\n"));
  close(fd);
  fd = -1;
  clientGone = true;
  for (int i = 0; i < 2000 && server.closedConnections() < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(server.closedConnections(), 1);
  int next = connectLoopback(server.port());
  ASSERT_GE(next, 0);
  ASSERT_TRUE(writeAll(next, "*OPC?\r\n"));
  EXPECT_EQ(readUntil(next, "\n"), "1\n");
  close(next);
}

TEST(TcpServerLifetime, StopsWithAClientWaitingForADelayedReply) {
  sim::TestSet set;
  sim::Fault slow;
  slow.delayMs = 60000;
  set.setFault("*", slow);
  auto start = std::chrono::steady_clock::now();
  int fd;
  {
    sim::TcpServer server(set);
    fd = connectLoopback(server.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writeAll(fd, "*IDN?\r\n"));
    while (set.commands().empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
      readOnce(fd, 1);
    }
    server.stop();
    server.stop();  // twice is harmless, and so is the destructor after it
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(readUntil(fd, "\n"), "<eof>");
  close(fd);
}

}  // namespace
