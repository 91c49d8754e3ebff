// The request client against the simulated T790 in its no-handshake mode: where a reply ends, what a
// closing or silent server gives, and the limits of one exchange.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "accesspointsim.h"
#include "legacymodule.h"
#include "legacytextclient.h"
#include "legacytrace.h"
#include "t790sim.h"
#include "tests/support/windowthread.h"
#include "textpeer.h"

namespace {

using t790sim::Fault;
using t790sim::Reply;
using t790sim::Value;

class LegacyTransport : public ::testing::Test {
 protected:
  LegacyTransport() {
    t790sim::Handshake none;
    none.none = true;
    sim_.setHandshake(none);
  }
  ~LegacyTransport() override {
    LegacyTextClient::release();
    setLegacyTextLimits(LegacyTextLimits{});
  }
  LegacyTextClient* connect() {
    LegacyTextClient* client = LegacyTextClient::instance();
    client->setHost(127, 0, 0, 1);
    EXPECT_EQ(client->connectToServer(sim_.port()), 0);
    return client;
  }
  static Reply raw(const std::string& bytes) {
    Reply reply;
    reply.raw = bytes;
    return reply;
  }

  texttest::TraceCapture trace_;
  t790sim::T790Server sim_;
};

TEST_F(LegacyTransport, OneChunkEndingInParenthesisCompletes) {
  sim_.onCall("tddmeter_CellID_Get", 0, Reply::result(0, {Value::int32(5)}));
  LegacyTextClient* client = connect();
  std::string reply;
  EXPECT_EQ(client->exchange("tddmeter_CellID_Get=(n=03000000)", reply), 0);
  EXPECT_EQ(reply, "tddmeter_CellID_Get=(n=00000000)(n=05000000)");
  ASSERT_EQ(sim_.calls().size(), 1u);
  EXPECT_EQ(sim_.calls()[0].raw, "tddmeter_CellID_Get=(n=03000000)");
  EXPECT_EQ(sim_.calls()[0].argBytes, std::vector<std::string>{"(n=03000000)"});
  auto lines = texttest::TraceCapture::lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Inside Send Data\n");
  EXPECT_EQ(lines[1], "Send 32 characters\n");
  EXPECT_EQ(lines.back(), "RECV [44 bytes]: 'tddmeter_CellID_Get=(n=00000000)(n=05000000)'\n");
}

TEST_F(LegacyTransport, TheReplyInTheTraceIsOneLine) {
  sim_.onCall("f", 0, raw("f=(n=00000000)(s=a\r\nRECV [2 bytes]: 'forged'\n\tb)"));
  LegacyTextClient* client = connect();
  std::string reply;
  EXPECT_EQ(client->exchange("f=", reply), 0);
  EXPECT_EQ(reply, "f=(n=00000000)(s=a\r\nRECV [2 bytes]: 'forged'\n\tb)");
  EXPECT_EQ(texttest::TraceCapture::lines().back(),
            "RECV [48 bytes]: 'f=(n=00000000)(s=a\\r\\nRECV [2 bytes]: 'forged'\\n\\tb)'\n");
}

// A call's lines are held until the call ends (the first ones until it waits for its reply) and
// then reach the sink one whole line at a time, in the order they were made.
TEST_F(LegacyTransport, ACallsTraceLinesComeOutWholeAndInOrder) {
  sim_.onCall("f", 0, Reply::result(0, {Value::int32(-7)}));
  connect();
  int32_t value = 0;
  EXPECT_EQ(legacyCall("f", "", {&value}), 0);
  EXPECT_EQ(value, -7);
  EXPECT_EQ(texttest::TraceCapture::lines(),
            (std::vector<std::string>{"Inside Send Data\n", "Send 2 characters\n", "recv 0: 2\n", "recv 1: 26\n",
                                      "recv 2 : 26\n", "RECV [26 bytes]: 'f=(n=00000000)(n=f9ffffff)'\n",
                                      "nResult :0\n", "nParam : 0\n", "nResult :0\n", "nParam : -7\n"}));
}

// The lines made before the wait for the reply show while the call waits; the rest follow the reply.
TEST_F(LegacyTransport, TheLinesBeforeTheWaitShowDuringIt) {
  sim_.onCall("f", 0, Reply::result(0));
  Fault hold;
  hold.hold = true;
  hold.times = 1;
  sim_.setFault("f", hold);
  connect();
  std::thread caller([] { EXPECT_EQ(legacyCall("f", ""), 0); });
  EXPECT_TRUE(sim_.waitForCalls(1, 5000));
  EXPECT_TRUE(texttest::TraceCapture::waitFor("recv 0: 2"));
  EXPECT_EQ(texttest::TraceCapture::lines(),
            (std::vector<std::string>{"Inside Send Data\n", "Send 2 characters\n", "recv 0: 2\n"}));
  sim_.release();
  caller.join();
  EXPECT_EQ(texttest::TraceCapture::lines().size(), 8u);
}

// The trace formats %d and %s itself; any other conversion still comes out as printf makes it.
TEST_F(LegacyTransport, TraceLinesFormatLikePrintf) {
  legacyTrace("a %d b %d %s%%\n", -2147483647 - 1, 0, "text");
  legacyTrace("%x|%5d|%s|%.2f\n", 255, 42, "ok", 1.5);
  legacyTrace("%s\n", std::string(700, 'x').c_str());
  legacyTraceReply(3, std::string_view("a\x01\t", 3));
  EXPECT_EQ(texttest::TraceCapture::lines(),
            (std::vector<std::string>{"a -2147483648 b 0 text%\n", "ff|   42|ok|1.50\n", std::string(700, 'x') + "\n",
                                      "RECV [3 bytes]: 'a\\x01\\t'\n"}));
}

// Each thread has its own trace: lines made on several threads at once, in batches and without, come
// out whole, each thread's in its order, also from threads started after others have ended.
TEST_F(LegacyTransport, EachThreadsTraceLinesComeOutWhole) {
  constexpr int kLines = 200;
  auto traceFrom = [](int thread) {
    const std::string head = "t" + std::to_string(thread) + " line ";
    for (int i = 0; i < kLines; i += 2) {
      if (i % 4 == 0) {
        LegacyTraceBatch batch;
        batch.lines().number(head, i);
        legacyTrace("t%d line %d\n", thread, i + 1);
      } else {
        legacyTraceNumber(head, i);
        legacyTrace("t%d line %d\n", thread, i + 1);
      }
    }
  };
  for (int round = 0; round < 2; ++round) {
    std::thread first(traceFrom, 2 * round);
    std::thread second(traceFrom, 2 * round + 1);
    first.join();
    second.join();
  }
  std::map<int, int> next;
  for (const std::string& line : texttest::TraceCapture::lines()) {
    int thread = -1;
    int number = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "t%d line %d\n", &thread, &number), 2) << line;
    EXPECT_EQ(line, "t" + std::to_string(thread) + " line " + std::to_string(number) + "\n");
    EXPECT_EQ(number, next[thread]++) << "thread " << thread;
  }
  for (int thread = 0; thread < 4; ++thread) EXPECT_EQ(next[thread], kLines) << "thread " << thread;
}

TEST_F(LegacyTransport, AFullChunkOrAnOpenGroupReadsOn) {
  // Exactly 4096 bytes ending in ')' never end a reply; the rest follows after a pause.
  std::string first = "f=(n=00000000)(s=" + std::string(4096 - 18, 'a') + ")";
  ASSERT_EQ(first.size(), 4096u);
  sim_.onCall("f", 0, raw(first + "(n=01000000)"));
  sim_.onCall("g", 0, raw("g=(n=00000000)(n=02000000)"));
  Fault split;
  split.splitAt = {4096};
  sim_.setFault("f", split);
  Fault openGroup;
  openGroup.splitAt = {18};
  sim_.setFault("g", openGroup);
  LegacyTextClient* client = connect();
  std::string reply;
  EXPECT_EQ(client->exchange("f=", reply), 0);
  EXPECT_EQ(reply, first + "(n=01000000)");
  reply.clear();
  EXPECT_EQ(client->exchange("g=", reply), 0);
  EXPECT_EQ(reply, "g=(n=00000000)(n=02000000)");
}

TEST_F(LegacyTransport, AServerClosingMidReplyFailsTheCall) {
  Fault close;
  close.closeAfter = true;
  sim_.onCall("f", 0, raw("f=(n=000"));
  sim_.setFault("f", close);
  connect();
  EXPECT_EQ(legacyCall("f", ""), -14);
  // The client stays marked connected; the next call fails on the dead socket.
  EXPECT_TRUE(LegacyTextClient::instance()->connected());
  EXPECT_EQ(legacyCall("f", ""), -14);
}

TEST_F(LegacyTransport, ASilentServerGivesUpAfterTheLimitAndLateBytesAreDropped) {
  LegacyTextLimits limits;
  limits.replyWaitMs = 150;
  setLegacyTextLimits(limits);
  Fault silent;
  silent.silent = true;
  silent.times = 1;
  sim_.setFault("f", silent);
  sim_.onCall("f", 0, Reply::result(0));
  connect();
  EXPECT_EQ(legacyCall("f", ""), -14);
  EXPECT_TRUE(texttest::TraceCapture::waitFor("recv() failed: 10060", 0));
  // The late answer arrives before the next request goes out; it must not answer that request.
  sim_.sendRaw("f=(n=09000000)");
  EXPECT_EQ(legacyCall("f", ""), 0);
}

TEST_F(LegacyTransport, AfterAGivenUpReplyEveryCallReadsItsOwnReply) {
  sim_.onCall("f", 0, Reply::result(0, {Value::int32(1)}));
  sim_.onCall("g", 0, Reply::result(0, {Value::int32(2)}));
  sim_.onCall("big", 0, raw("big=(n=00000000)(s=" + std::string(20000, 'b') + ")"));
  // A reply the client gives up on: one that comes too late, one over the size limit.
  Fault late;
  late.delayMs = 300;
  late.times = 1;
  sim_.setFault("f", late);
  connect();
  for (const char* abandoned : {"f", "big"}) {
    SCOPED_TRACE(abandoned);
    LegacyTextLimits limits;
    limits.replyWaitMs = 100;
    limits.maxReplyBytes = 6000;
    setLegacyTextLimits(limits);
    int32_t value = 0;
    EXPECT_EQ(legacyCall(abandoned, "", {&value}), -14);
    // The rest of that reply still comes; the next calls wait long enough to see it if it reached them.
    limits.replyWaitMs = 5000;
    setLegacyTextLimits(limits);
    EXPECT_EQ(legacyCall("g", "", {&value}), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(legacyCall("f", "", {&value}), 0);
    EXPECT_EQ(value, 1);
  }
  // Each abandoned reply retired its connection.
  EXPECT_EQ(sim_.connections(), 3);
  EXPECT_EQ(sim_.calls().back().connection, 3);
}

// The server answers call n with n; after the first call late bytes arrive, and the test waits
// until they are in the client's socket before the next call starts. Every later call still reads
// its own reply, and the dropped bytes are traced.
TEST_F(LegacyTransport, InputThereWhenACallStartsIsDroppedAndTraced) {
  struct Case {
    const char* what;
    const char* firstReply;  // call 1's reply as it arrives
    const char* late;        // what arrives after it
  };
  const Case cases[] = {
      {"a repeated reply", "f=(n=00000000)(n=01000000)", "f=(n=00000000)(n=4d000000)"},
      {"a reply split just after a group", "f=(n=00000000)", "(n=01000000)"},
  };
  connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Reply> earlier{raw(c.firstReply)};
    for (int n = 2; n <= 4; ++n) earlier.push_back(Reply::result(0, {Value::int32(n)}));
    sim_.onCallAfter("f", 0, earlier, Reply::result(0, {Value::int32(5)}));
    int32_t value = 0;
    legacyCall("f", "", {&value});
    sim_.sendRaw(c.late);
    ASSERT_TRUE(sim_.waitUntilDelivered(5000));
    for (int32_t n = 2; n <= 5; ++n) {
      value = 0;
      EXPECT_EQ(legacyCall("f", "", {&value}), 0) << "call " << n;
      EXPECT_EQ(value, n) << "call " << n;
    }
    EXPECT_TRUE(texttest::TraceCapture::waitFor(
        "Dropped " + std::to_string(std::strlen(c.late)) + " late bytes: '" + c.late + "'", 0));
  }
}

// The reply wait ends on time, not late by the kernel's coarse receive time-out (which ends a
// wait of a few seconds up to a quarter of a second late, and one of minutes many seconds late).
TEST_F(LegacyTransport, ASilentServersReplyWaitEndsOnTime) {
  LegacyTextLimits limits;
  limits.replyWaitMs = 2500;
  setLegacyTextLimits(limits);
  Fault silent;
  silent.silent = true;
  sim_.setFault("f", silent);
  connect();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(legacyCall("f", ""), -14);
  const auto waitedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(waitedMs, 2500);
  EXPECT_LE(waitedMs, 2600);
}

TEST_F(LegacyTransport, AReplyOverTheSizeLimitFails) {
  LegacyTextLimits limits;
  limits.maxReplyBytes = 6000;
  setLegacyTextLimits(limits);
  sim_.onCall("f", 0, raw("f=(n=00000000)(s=" + std::string(7000, 'b') + ")"));
  connect();
  EXPECT_EQ(legacyCall("f", ""), -14);
  EXPECT_TRUE(texttest::TraceCapture::waitFor("recv() failed: 10040", 0));
}

TEST_F(LegacyTransport, WithoutAConnectionNothingGoesOut) {
  EXPECT_EQ(legacyCall("f", ""), -14);
  EXPECT_EQ(texttest::TraceCapture::lines(), std::vector<std::string>{"Inside Send Data\n"});
  LegacyTextClient* client = LegacyTextClient::instance();
  EXPECT_EQ(client->host(), "127.0.0.1");
  client->setHost(10, 0, 0, 255);
  EXPECT_EQ(client->host(), "10.0.0.255");
  // Nothing listens on the port of a stopped simulator.
  uint16_t port = sim_.port();
  sim_.stop();
  client->setHost(127, 0, 0, 1);
  EXPECT_EQ(client->connectToServer(port), -1);
  EXPECT_TRUE(texttest::TraceCapture::waitFor("connect() failed: 10061", 0));
  EXPECT_FALSE(client->connected());
}

TEST_F(LegacyTransport, TypedOutValuesLandInTheCallersVariables) {
  sim_.onCall("f", 0, Reply::result(2, {Value::float32(1.0f), Value::doubleArray({1.0, 2.5}), Value::str("name")}));
  connect();
  float level = 0;
  double trace[3] = {0, 0, -7};
  char name[8] = "";
  EXPECT_EQ(legacyCall("f", "(n=03000000)", {&level, LegacyOut::array(trace, 3), LegacyOut::text(name, 8)}), 2);
  EXPECT_EQ(level, 1.0f);
  EXPECT_EQ(trace[1], 2.5);
  EXPECT_EQ(trace[2], -7);
  EXPECT_STREQ(name, "name");
  EXPECT_EQ(sim_.calls().back().raw, "f=(n=03000000)");
}

// A T790 that accepts the connection and never answers. On the window's thread (the program's pump
// and Stop installed) the reply wait pumps the window, and a Stop ends the call within a second,
// failed as a timed-out call; off that thread the same call keeps its time-out whatever the Stop.
TEST_F(LegacyTransport, AStopEndsTheReplyWaitOfTheWindowsThreadAsItsTimeOut) {
  Fault silent;
  silent.silent = true;
  sim_.setFault("f", silent);
  connect();
  {
    windowthread::Scope window([] {
      if (windowthread::pumps == 5) windowthread::stopped = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(legacyCall("f", ""), -14);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(windowthread::pumps, 5);
    EXPECT_LT(windowthread::Scope::longestGapMs(), 500);
    EXPECT_TRUE(texttest::TraceCapture::waitFor("recv() failed: 10060", 0));
  }
  LegacyTextLimits limits;
  limits.replyWaitMs = 400;
  setLegacyTextLimits(limits);
  windowthread::Scope window;
  windowthread::stopped = true;
  int32_t result = 0;
  std::chrono::steady_clock::duration waited{};
  windowthread::runOffTheWindowsThread([&] {
    const auto start = std::chrono::steady_clock::now();
    result = legacyCall("f", "");
    waited = std::chrono::steady_clock::now() - start;
  });
  EXPECT_EQ(result, -14);
  EXPECT_GE(waited, std::chrono::milliseconds(400));
}

// A T790 address that never takes the connection: the first connect of the window's thread pumps
// the window and a Stop ends it, failed as a connect that did not come.
TEST_F(LegacyTransport, AStopEndsTheFirstConnectOfTheWindowsThread) {
  sim::UnansweredPort silent;
  LegacyTextClient* client = LegacyTextClient::instance();
  client->setHost(127, 0, 0, 1);
  windowthread::Scope window([] {
    if (windowthread::pumps == 5) windowthread::stopped = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client->connectToServer(silent.port()), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(windowthread::pumps, 5);
  EXPECT_TRUE(texttest::TraceCapture::waitFor("connect() failed: 10004", 0));
  EXPECT_FALSE(client->connected());
}

}  // namespace
