// tddmeter's session: connection and announcement, version check, error texts, the ResultsAvailable
// notification and the life of the callback server across shutdown and re-initialisation.
#include <array>
#include <atomic>
#include <chrono>

#include "interruptions.h"
#include "legacymodule.h"
#include "legacytextclient.h"
#include "rapiportmap.h"
#include "tddfixture.h"

namespace {

using tddtest::TddTest;

std::atomic<int> g_tddNotifications{0};
std::atomic<int32_t> g_tddNotifiedValue{0};
void onTddResults(int32_t userValue) {
  g_tddNotifiedValue = userValue;
  ++g_tddNotifications;
}

TEST_F(TddTest, InitialiseAnnouncesTheClientAndShutdownWithdrawsIt) {
  EXPECT_EQ(moduleCallbackServer(), nullptr);
  connect();
  EXPECT_EQ(requestsFrom(0), std::vector<std::string>{"tddmeter_RemoteConnection_Set=(n=ffffffff)"});
  EXPECT_NE(callbackPort(), 0);
  EXPECT_EQ(tddmeter_Shutdown(), 0);
  connected_ = false;
  EXPECT_EQ(requestsFrom(1), std::vector<std::string>{"tddmeter_RemoteConnection_Set=(n=00000000)"});
  // The client is gone; the callback server stays.
  EXPECT_FALSE(LegacyTextClient::instance()->connected());
  EXPECT_EQ(LegacyTextClient::instance()->host(), "127.0.0.1");
  EXPECT_NE(moduleCallbackServer(), nullptr);
  double frequency = 5;
  EXPECT_EQ(tddmeter_Frequency_Get(3, &frequency), -14);
  EXPECT_EQ(frequency, 5);
  EXPECT_EQ(requestCount(), 2u);
}

TEST_F(TddTest, InitialiseRefusesBadOctetsAndFailsOnAClosedPort) {
  EXPECT_EQ(tddmeter_Initialise(192, 168, 0, 256), -16);
  EXPECT_EQ(tddmeter_Initialise(-1, 0, 0, 1), -16);
  EXPECT_EQ(sim_.connections(), 0);
  EXPECT_EQ(texttest::TraceCapture::lines(), std::vector<std::string>{});
  // The edges of the range pass the check; nothing answers there.
  EXPECT_EQ(tddmeter_Initialise(255, 255, 255, 255), -14);
  EXPECT_EQ(LegacyTextClient::instance()->host(), "255.255.255.255");
  t790sim::T790Server closed;
  std::string map = "6070=" + std::to_string(closed.port()) + ",6071=0";
  closed.stop();
  setRapiPortMap(map.c_str());
  EXPECT_EQ(tddmeter_Initialise(127, 0, 0, 1), -14);
  EXPECT_TRUE(texttest::TraceCapture::waitFor("connect() failed: 10061", 0));
  EXPECT_EQ(moduleCallbackServer(), nullptr);
  EXPECT_EQ(tddmeter_KestrovaPrivateData_Set(1), -17);
}

TEST_F(TddTest, ALateReplyNeverAnswersTheNextCall) {
  connect();
  answer("tddmeter_Frequency_Get", "tddmeter_Frequency_Get=(n=00000000)(d=000000000000f03f)");
  answer("tddmeter_CellID_Get", "tddmeter_CellID_Get=(n=00000000)(n=05000000)");
  t790sim::Fault late;
  late.delayMs = 300;
  late.times = 1;
  sim_.setFault("tddmeter_Frequency_Get", late);
  LegacyTextLimits limits;
  limits.replyWaitMs = 100;
  setLegacyTextLimits(limits);
  double frequency = -1;
  EXPECT_EQ(tddmeter_Frequency_Get(3, &frequency), -14);
  setLegacyTextLimits(LegacyTextLimits{});
  int32_t cell = 0;
  EXPECT_EQ(tddmeter_CellID_Get(3, &cell), 0);
  EXPECT_EQ(cell, 5);
  EXPECT_EQ(tddmeter_Frequency_Get(3, &frequency), 0);
  EXPECT_EQ(frequency, 1.0);
}

// A signal every 20 ms while a call waits for its reply: a reply that comes late is still read, and a
// server that stops answering fails the call on its time-out, not once the signals stop.
TEST_F(TddTest, SignalsNeitherFailACallNorStretchItsReplyWait) {
  constexpr int kWaitMs = 400;
  connect();
  answer("tddmeter_Frequency_Get", "tddmeter_Frequency_Get=(n=00000000)(d=000000000000f03f)");
  LegacyTextLimits limits;
  limits.replyWaitMs = kWaitMs;
  setLegacyTextLimits(limits);
  t790sim::Fault late;
  late.delayMs = kWaitMs / 2;
  late.times = 1;
  sim_.setFault("tddmeter_Frequency_Get", late);
  double frequency = -1;
  {
    texttest::Interruptions signals;
    EXPECT_EQ(tddmeter_Frequency_Get(3, &frequency), 0);
  }
  EXPECT_EQ(frequency, 1.0);

  struct Case {
    const char* what;
    t790sim::Fault fault;
  };
  Case cases[] = {{"a silent server", {}}, {"a server that stops after the reply's first piece", {}}};
  cases[0].fault.silent = true;
  cases[1].fault.splitAt = {10};
  cases[1].fault.hold = true;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fault.times = 1;
    sim_.setFault("tddmeter_Frequency_Get", c.fault);
    texttest::Interruptions signals;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tddmeter_Frequency_Get(3, &frequency), -14);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(kWaitMs));
    // The margin is for a loaded or instrumented build's wake-up.
    EXPECT_LT(waited, std::chrono::milliseconds(kWaitMs + 100)) << "the wait started again at each signal";
    EXPECT_GE(texttest::Interruptions::handled(), 5) << "too few signals came to show anything";
    sim_.release();
  }
  setLegacyTextLimits(LegacyTextLimits{});
}

struct VersionCase {
  const char* reply;
  int32_t result;
  std::array<int32_t, 4> version;  // after the call
};

TEST_F(TddTest, GetServerVersionComparesWithOnePointZero) {
  connect();
  const std::string head = "tddmeter_GetServerVersion=";
  const VersionCase cases[] = {
      {"(n=00000000)(n=01000000)(n=00000000)(n=00000000)(n=00000000)", 0, {1, 0, 0, 0}},
      {"(n=00000000)(n=01000000)(n=00000000)(n=00000000)(n=01000000)", 2, {1, 0, 0, 1}},
      {"(n=00000000)(n=02000000)(n=00000000)(n=00000000)(n=00000000)", 2, {2, 0, 0, 0}},
      {"(n=00000000)(n=00000000)(n=09000000)(n=00000000)(n=00000000)", 1, {0, 9, 0, 0}},
      {"(n=00000000)(n=01000000)(n=00000000)(n=00000000)", -11, {-1, -1, -1, -1}},
      {"(n=efffffff)", -11, {-1, -1, -1, -1}},
      {"(n=efffffff)(n=01000000)(n=00000000)(n=00000000)(n=00000000)", -17, {-1, -1, -1, -1}},
      {"(n=00000000)(n=01000000)(f=00000000)(n=00000000)(n=00000000)", -5, {1, -1, -1, -1}},
  };
  for (const VersionCase& c : cases) {
    answer("tddmeter_GetServerVersion", head + c.reply);
    std::array<int32_t, 4> version = {-1, -1, -1, -1};
    EXPECT_EQ(tddmeter_GetServerVersion(version.data()), c.result) << c.reply;
    EXPECT_EQ(version, c.version) << c.reply;
  }
  EXPECT_EQ(requestsFrom(1).front(), head);
}

TEST_F(TddTest, ErrorTextsOfKnownCodesAreLocal) {
  connect();
  size_t before = requestCount();
  int32_t length = 0;
  EXPECT_EQ(tddmeter_GetErrorMsgLength(-14, &length), 0);
  EXPECT_EQ(length, 56);
  char text[64] = "";
  EXPECT_EQ(tddmeter_GetErrorMsg(0, text, 9), 0);
  EXPECT_STREQ(text, "No Error");
  EXPECT_EQ(tddmeter_GetErrorMsg(-1, text, 8), -13);
  EXPECT_EQ(tddmeter_GetErrorMsg(0, text, 8), -13);
  EXPECT_EQ(tddmeter_KestrovaPrivateData_Set(0), -17);
  EXPECT_EQ(requestCount(), before);

  // Other codes are asked of the server.
  answer("tddmeter_GetErrorMsgLength", "tddmeter_GetErrorMsgLength=(n=00000000)(n=0c000000)");
  EXPECT_EQ(tddmeter_GetErrorMsgLength(-100, &length), 0);
  EXPECT_EQ(length, 12);
  answer("tddmeter_GetErrorMsg", "tddmeter_GetErrorMsg=(n=00000000)(s=Server text)");
  EXPECT_EQ(tddmeter_GetErrorMsg(-100, text, 12), 0);
  EXPECT_STREQ(text, "Server text");
  EXPECT_EQ(tddmeter_GetErrorMsg(-100, text, 11), -13);
  answer("tddmeter_GetErrorMsg", "tddmeter_GetErrorMsg=(n=00000000)(n=00000000)");
  EXPECT_EQ(tddmeter_GetErrorMsg(-100, text, 12), -5);
  EXPECT_STREQ(text, "Server text");
  answer("tddmeter_GetErrorMsg", "tddmeter_GetErrorMsg=(n=00000000)(s=NULL)");
  EXPECT_EQ(tddmeter_GetErrorMsg(-100, text, 12), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(requestsFrom(before),
            (std::vector<std::string>{
                "tddmeter_GetErrorMsgLength=(n=9cffffff)", "tddmeter_GetErrorMsg=(n=9cffffff)(n=0c000000)",
                "tddmeter_GetErrorMsg=(n=9cffffff)(n=0b000000)", "tddmeter_GetErrorMsg=(n=9cffffff)(n=0c000000)",
                "tddmeter_GetErrorMsg=(n=9cffffff)(n=0c000000)"}));
}

TEST_F(TddTest, ANotificationCallsTheHandlerOnceAndIsAnsweredMinusEight) {
  g_tddNotifications = 0;
  // Installed without a connection: -14, and the handler is in place all the same.
  EXPECT_EQ(tddmeter_Install_ResultsAvailable_HandlerCallback(onTddResults, 42), -14);
  connect();
  uint16_t port = callbackPort();
  auto reply = t790sim::callClient(port, 1, "tddmeter_ResultsAvailable", {t790sim::Value::int32(0)}, 1);
  EXPECT_EQ(reply.raw, "tddmeter_ResultsAvailable=(n=f8ffffff)");
  EXPECT_EQ(g_tddNotifications, 1);
  EXPECT_EQ(g_tddNotifiedValue, 42);
  reply = t790sim::callClient(port, 1, "tddmeter_Other", {}, 1);
  EXPECT_EQ(reply.raw, "tddmeter_Other=(n=f8ffffff)");
  EXPECT_EQ(g_tddNotifications, 1);

  EXPECT_EQ(tddmeter_Install_ResultsAvailable_HandlerCallback(onTddResults, 7), 0);
  EXPECT_EQ(requestsFrom(1), std::vector<std::string>{"tddmeter_Install_ResultsAvailable_HandlerCallback="});
  // An empty slot calls nothing and still answers.
  EXPECT_EQ(tddmeter_Install_ResultsAvailable_HandlerCallback(nullptr, 0), 0);
  reply = t790sim::callClient(port, 1, "tddmeter_ResultsAvailable", {t790sim::Value::int32(0)}, 1);
  EXPECT_EQ(reply.raw, "tddmeter_ResultsAvailable=(n=f8ffffff)");
  EXPECT_EQ(g_tddNotifications, 1);
}

TEST_F(TddTest, AfterShutdownTheOneServerKeepsAnsweringAndReinitialiseStopsItWithAPeerConnected) {
  connect();
  LegacyCallbackServer* first = moduleCallbackServer();
  uint16_t port = callbackPort();
  EXPECT_EQ(tddmeter_Shutdown(), 0);
  connect();
  EXPECT_EQ(moduleCallbackServer(), first);
  texttest::TextPeer peer;
  ASSERT_TRUE(peer.connect(port));
  ASSERT_TRUE(peer.send("tddmeter_ResultsAvailable=(n=00000000)"));
  EXPECT_EQ(peer.receive(), "tddmeter_ResultsAvailable=(n=f8ffffff)");
  // Initialise on a connected client stops the server, though its peer stays connected, and starts
  // a new one.
  connect();
  EXPECT_TRUE(peer.closedByServer());
  EXPECT_NE(moduleCallbackServer(), nullptr);
  EXPECT_NE(callbackPort(), 0);
  EXPECT_EQ(requestsFrom(0),
            (std::vector<std::string>{
                "tddmeter_RemoteConnection_Set=(n=ffffffff)", "tddmeter_RemoteConnection_Set=(n=00000000)",
                "tddmeter_RemoteConnection_Set=(n=ffffffff)", "tddmeter_RemoteConnection_Set=(n=ffffffff)"}));
}

}  // namespace
