// The AT-command line to the phone, over a pseudo-terminal with a scripted phone on the far side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/support/openfile.h"
#include "MT610.h"
#include "RunHooks.h"
#include "fake_transport.h"
#include "platform/serial/serial.h"
#include "scripted_phone.h"
#include "streamserver.h"
#include "tests/support/heldwait.h"
#include "tests/support/logcapture.h"

namespace {

using vs = std::vector<std::string>;
using Pieces = std::vector<std::pair<int, std::string>>;

int transportCode(const std::function<void()>& call) {
  try {
    call();
  } catch (TransportException* e) {
    int code = e->code;
    EXPECT_TRUE(e->text.empty());
    delete e;
    return code;
  }
  return 0;
}

struct Pump {
  static inline int calls = 0;
  static void pump() { ++calls; }
};

struct AtChannelTest : ::testing::Test {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  drivertest::ScriptedPhone phone;
  MT610 m;

  AtChannelTest() {
    Pump::calls = 0;
    runhooks::setMessagePump(&Pump::pump);
  }
  ~AtChannelTest() override {
    runhooks::setMessagePump(nullptr);
    if (m.atPort != nullptr) platform::serial::closePort(platform::serial::opaqueToPort(m.atPort));
  }
  void open(int intervalMs = 30, int totalMs = 400) {
    auto port = phone.openPort(intervalMs, totalMs);
    ASSERT_NE(port, platform::serial::kInvalidPort) << phone.path();
    m.atPort = platform::serial::portToOpaque(port);
  }
  size_t readsLogged() {
    size_t n = 0;
    for (const auto& text : log.messages("T610", "INFO"))
      if (text == "RECEIVE COMMAND :::::::") ++n;
    return n;
  }
};

TEST(AtPortHandle, OpaqueHandleRoundTrips) {
  EXPECT_EQ(platform::serial::portToOpaque(platform::serial::kInvalidPort), nullptr);
  EXPECT_EQ(platform::serial::opaqueToPort(nullptr), platform::serial::kInvalidPort);
  for (int fd : {0, 1, 7, 1023}) {
    void* handle = platform::serial::portToOpaque(fd);
    EXPECT_NE(handle, nullptr);  // descriptor 0 is a port, not "no port"
    EXPECT_EQ(platform::serial::opaqueToPort(handle), fd);
  }
}

TEST_F(AtChannelTest, SendJoinsThePartsAndEndsTheLineAsConfigured) {
  open();
  struct Case {
    vs parts;
    bool crLf;
    std::string written;
  } cases[] = {
      {{"AT+CFUN", "1"}, true, "AT+CFUN,1\r\n"},
      {{"AT+CFUN", "1"}, false, "AT+CFUN,1"},
      {{"ATI"}, true, "ATI\r\n"},
      {{"AT+X", "", "2"}, true, "AT+X,,2\r\n"},
  };
  std::string all;
  for (const Case& c : cases) {
    m.atAppendCrLf = c.crLf;
    m.AtComSend(c.parts);
    all += c.written;
  }
  EXPECT_EQ(phone.received(all.size()), all);
  auto info = log.messages("T610", "INFO");
  ASSERT_GE(info.size(), 3u);
  EXPECT_EQ(info[0], " Start - Send_Cmd,COMMAND:AT+CFUN");
  EXPECT_EQ(info[1], "SEND COMMAND:::::::");
  EXPECT_EQ(info[2], "AT+CFUN,1\r\n");
}

TEST_F(AtChannelTest, SendWithoutPortOrParts) {
  m.AtComSend({"AT"});  // no port: logged, nothing written, no error
  EXPECT_EQ(log.messages("T610", "INFO").size(), 3u);
  log.clear();
  EXPECT_THROW(m.AtComSend({}), std::out_of_range);
  EXPECT_TRUE(log.records().empty());
}

TEST_F(AtChannelTest, FailedWriteIsTransportError10073AndKeepsThePort) {
  m.atPort = platform::serial::portToOpaque(1000);  // a descriptor that is not open
  EXPECT_EQ(transportCode([&] { m.AtComSend({"AT"}); }), 10073);
  EXPECT_EQ(m.atPort, platform::serial::portToOpaque(1000));
}

// A phone that holds the line with XOFF and never lets go: the command fails with the write
// failure after the port's read time-out for the line (300 ms + 10 ms a byte), in one plain wait
// off the window's thread; on the window's thread it pumps the window and ends at the Stop. A
// helper sends XON after a few seconds, so a write that is not ended cannot hold the test.
TEST_F(AtChannelTest, ACommandHeldByXoffFailsAtItsBoundOrAtTheStop) {
  for (const bool windowsThread : {true, false}) {
    SCOPED_TRACE(windowsThread ? "the window's thread" : "another thread");
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const platform::serial::PortHandle port = platform::serial::openPort(ptsname(master));
    ASSERT_NE(port, platform::serial::kInvalidPort);
    platform::serial::PortState state;
    state.xonXoff = true;
    platform::serial::setState(port, state);
    platform::serial::Timeouts timeouts;
    timeouts.readIntervalMs = 100;
    timeouts.readTotalPerByteMs = 10;
    timeouts.readTotalConstantMs = 300;
    platform::serial::setTimeouts(port, timeouts);
    m.atPort = platform::serial::portToOpaque(port);
    const int filler = ::open(ptsname(master), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    ASSERT_TRUE(sim::holdWithXoff(master, filler));
    int code = 0;
    const auto took = heldwait::run(
        windowsThread, [&] { code = transportCode([&] { m.AtComSend({"AT+HELD"}); }); },
        [&] { (void)!::write(master, "\x11", 1); });  // XON
    runhooks::setMessagePump(&Pump::pump);
    m.AtComEnd();
    ::close(filler);
    ::close(master);

    EXPECT_EQ(code, 10073);
    if (windowsThread) {
      EXPECT_EQ(heldwait::pumps, 5) << "the write did not end at the Stop";
      EXPECT_LT(took, std::chrono::milliseconds(1000));
    } else {
      EXPECT_TRUE(heldwait::stopped) << "no Stop came while the other thread waited";
      EXPECT_GE(took, std::chrono::milliseconds(300));
      EXPECT_LT(took, std::chrono::milliseconds(3000)) << "the write outlasted its bound";
    }
  }
}

TEST_F(AtChannelTest, AnswersAreCutAtTheLineEndAndCleaned) {
  struct Case {
    const char* what;
    Pieces pieces;
    std::string answer;
    size_t reads;
  } cases[] = {
      {"one read with leading CR LF", {{0, "\r\nOK\r\n"}}, "OK\r\n", 1},
      {"only CR LF", {{0, "\r\n"}}, "", 1},
      {"DC1 ends the answer", {{0, "READY\x11"}}, "READY", 1},
      {"XON/XOFF removed everywhere", {{0, "\x13O\x11K\x13\n"}}, "OK\n", 1},
      {"bytes after the line end in the same read", {{0, "A\nB"}}, "A\nB", 1},
      {"three pieces", {{0, "+CSQ"}, {120, ": 2"}, {120, "1\n"}}, "+CSQ: 21\n", 3},
  };
  open();
  for (const Case& c : cases) {
    log.clear();
    phone.play(c.pieces);
    EXPECT_EQ(m.AtComReceive(), c.answer) << c.what;
    EXPECT_EQ(readsLogged(), c.reads) << c.what;
    phone.waitPlayed();
  }
  EXPECT_GE(Pump::calls, 8);  // messages dispatched after every read
}

TEST_F(AtChannelTest, LaterBytesWaitForTheNextReceive) {
  open();
  phone.play({{0, "\r\n"}, {150, "LATE\r\n"}});
  EXPECT_EQ(m.AtComReceive(), "");
  phone.waitPlayed();
  EXPECT_EQ(m.AtComReceive(), "LATE\r\n");
}

TEST_F(AtChannelTest, TraceRecordCarriesTheStopWatchTime) {
  open();
  m.runStartTicks = static_cast<int>(drivertest::FakeTime::now - 3723500);  // 1 h 2 min 3.5 s
  m.COMMON_resetStopWatch();
  drivertest::FakeTime::now += 1250;
  phone.send("\r\nOK\r\n");
  EXPECT_EQ(m.AtComReceive(), "OK\r\n");
  auto info = log.messages("T610", "INFO");
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info.back(), "00:00:01.250|COM>>| OK\r\n");
}

TEST_F(AtChannelTest, TenEmptyReadsInAllEndWith10076AndLeaveThePortOpen) {
  open(5, 20);
  // Bytes between the empty reads do not reset the count.
  phone.play({{50, "AT"}, {50, "+"}});
  int fd = platform::serial::opaqueToPort(m.atPort);
  const OpenFile portFile(fd);
  ASSERT_TRUE(portFile.known());
  EXPECT_EQ(transportCode([&] { m.AtComReceive(); }), 10076);
  phone.waitPlayed();
  // The port is the main program's: END_CMD closes it.
  EXPECT_EQ(m.atPort, platform::serial::portToOpaque(fd));
  EXPECT_TRUE(portFile.stillOpen());
  EXPECT_EQ(readsLogged(), 12u);
  m.AtComEnd();
  EXPECT_FALSE(portFile.stillOpen());
}

TEST_F(AtChannelTest, ReadFailures) {
  // No port, or a handle that cannot be read: 10074, and the handle is left as it was.
  EXPECT_EQ(transportCode([&] { m.AtComReceive(); }), 10074);
  EXPECT_TRUE(log.records().empty());
  m.atPort = platform::serial::portToOpaque(1000);
  EXPECT_EQ(transportCode([&] { m.AtComReceive(); }), 10074);
  EXPECT_EQ(m.atPort, platform::serial::portToOpaque(1000));
  m.atPort = nullptr;
}

TEST_F(AtChannelTest, EndClosesOnceAndLogsOnlyWhenItClosed) {
  m.AtComEnd();
  EXPECT_TRUE(log.records().empty());
  open();
  const OpenFile portFile(platform::serial::opaqueToPort(m.atPort));
  ASSERT_TRUE(portFile.known());
  m.AtComEnd();
  EXPECT_EQ(m.atPort, nullptr);
  EXPECT_FALSE(portFile.stillOpen());
  EXPECT_EQ(log.messages("T610", "INFO"), vs{"End_Cmd executed"});
  // The port is free again for the main program.
  auto again = platform::serial::openPort(phone.path());
  EXPECT_NE(again, platform::serial::kInvalidPort);
  platform::serial::closePort(again);
}

// A read that ends without its answer leaves it owed on the line, by whatever cause; the answer
// then comes (150 ms later), and the phone's answer to the next line comes 300 ms after it, as a
// phone answers in order: the next line waits for the owed answer, drops it, and its own read
// takes its own answer. The port's reads last 100 ms, one whole answer's time 1 s.
TEST_F(AtChannelTest, AnAnswerAReadGaveUpOnIsDroppedBeforeTheNextLine) {
  struct Case {
    const char* cause;
    Pieces first;  // what the phone sends for the read that gives up
    bool stop;     // a Stop ends that read
    Pieces rest;   // then: the rest of the owed answer, and the next line's answer
  } cases[] = {
      {"its own empty reads", {}, false, {{150, "+CSQ: 21,0\r\n"}, {300, "354400000000002\r\n"}}},
      {"its megabyte cap",
       {{0, std::string((size_t{1} << 20) + 1000, 'x')}},
       false,
       {{150, "x,21,0\r\n"}, {300, "354400000000002\r\n"}}},
      {"a Stop", {}, true, {{150, "+CSQ: 21,0\r\n"}, {300, "354400000000002\r\n"}}},
      {"a Stop after a CR", {{0, "+CSQ: 21,0\r"}}, true, {{150, "\n"}, {300, "354400000000002\r\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    drivertest::ScriptedPhone device;
    auto port = device.openPort(5, 100);
    ASSERT_NE(port, platform::serial::kInvalidPort);
    m.atPort = platform::serial::portToOpaque(port);
    m.atAppendCrLf = true;
    device.play(c.first);
    int code = 0;
    if (c.stop) {
      // The Stop at the fifth pump, once the first bytes have come.
      device.waitPlayed();
      heldwait::run(true, [&] { code = transportCode([&] { m.AtComReceive(); }); }, [] {});
      runhooks::setMessagePump(&Pump::pump);
    } else {
      code = transportCode([&] { m.AtComReceive(); });
    }
    EXPECT_EQ(code, 10076);
    device.waitPlayed();
    device.play(c.rest);
    m.AtComSend({"AT+CGSN"});
    std::string answer;
    EXPECT_EQ(transportCode([&] { answer = m.AtComReceive(); }), 0);
    EXPECT_EQ(answer, "354400000000002\r\n");
    device.waitPlayed();
    m.AtComEnd();
  }
}

}  // namespace
