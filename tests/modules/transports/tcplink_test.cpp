#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "RunHooks.h"
#include "accesspointsim.h"
#include "common/TransportWaits.h"
#include "platform/net/net.h"
#include "platform/waits/waits.h"
#include "scpisim.h"
#include "staged.h"
#include "tests/support/logcapture.h"
#include "tests/support/waitscale.h"
#include "tests/support/windowthread.h"

namespace {

using namespace transporttest;
using Clock = std::chrono::steady_clock;

// The server counts a connection on its own thread, a moment after connect_ returns.
bool connectionsReach(const sim::TcpServer& server, int count) {
  for (int i = 0; i < 200 && server.connections() < count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return server.connections() == count;
}

// One read attempt's wait in the tests (7 s scaled).
const int kReadWaitMs = static_cast<int>(7000 * kWaitScale);

std::string tcpSettings(const std::string& host, int port) {
  return transportsSettingsXml(
      {{"TCP", "0.1", {{"TCP_IP_ADDR", "string", host}, {"TCP_PORT", "int", std::to_string(port)}}}});
}

class TcpLinkTest : public ::testing::Test {
 protected:
  sim::TestSet set;
  sim::TcpServer server{set};
  StagedFolder folder{{"tcplink"}, tcpSettings("127.0.0.1", server.port())};
  TransportInterface* tcp = folder.transport("TCP");

  void TearDown() override {
    if (tcp && tcp->connected) tcp->disconnect();
  }
};

TEST_F(TcpLinkTest, ExchangesIdnWithTheTestSet) {
  ASSERT_NE(tcp, nullptr);
  testsupport::LogCapture log;
  EXPECT_EQ(tcp->getTransportName(), "TCP");
  tcp->connect_();
  EXPECT_TRUE(tcp->connected);
  std::string idn = tcp->sendSCPIAsk("*IDN?");
  EXPECT_FALSE(idn.empty());
  EXPECT_EQ(idn.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(idn, sim::TestSet().receive("*IDN?").value_or("?"));
  tcp->sendSCPICmd("*RST", true);  // the test set acknowledges commands
  set.setAnswer("*OPC?", "1");
  tcp->sendSCPICmd("*OPC?", true);  // the reply is read and dropped
  EXPECT_EQ(tcp->sendSCPIAsk(":SYST:ERR?"), "0,\"No error\"");
  EXPECT_EQ(set.commands(), (std::vector<std::string>{"*IDN?", "*RST", "*OPC?", ":SYST:ERR?"}));
  EXPECT_EQ(server.rawReceived().substr(0, 7), "*IDN?\r\n");
  EXPECT_TRUE(log.recordsOf("TCP").empty());  // the traffic trace is the product module's

  tcp->connect_();  // open: nothing happens
  EXPECT_TRUE(connectionsReach(server, 1));
  tcp->disconnect();
  EXPECT_FALSE(tcp->connected);
  tcp->disconnect();  // closed: nothing happens
  tcp->connect_();
  EXPECT_TRUE(connectionsReach(server, 2));
}

// What the window's thread saw of the link's pause after a disconnect.
struct DisconnectPause {
  static inline TransportInterface* link = nullptr;
  static inline int pumps = 0;
  static inline bool openWhilePumped = false;
  static inline std::vector<int> told;
  static void pump() {
    ++pumps;
    openWhilePumped = openWhilePumped || link->connected;
  }
  static void sleep(int ms) { told.push_back(ms); }
};

// The pause after a disconnect: on the thread that pumps the window it is the run hooks' pumped
// pause (the window pumped with the link already closed); on another thread one plain wait,
// without a pump. Its time is real in both (the wait scale shortens it, a test's sleeper is not
// told of it).
TEST_F(TcpLinkTest, TheDisconnectsPauseIsThePumpedPauseOnTheWindowsThread) {
  ASSERT_NE(tcp, nullptr);
  // Long enough for the window's pump to be due in it.
  testsupport::WaitScaleScope scale{0.4};
  DisconnectPause::link = tcp;
  const int pauseMs = platform::scaledWaitMs(transportwaits::kTcpDisconnectPause);
  runhooks::setSleeper(&DisconnectPause::sleep);
  runhooks::setMessagePump(&DisconnectPause::pump);
  tcp->connect_();
  const auto start = Clock::now();
  tcp->disconnect();
  EXPECT_GT(DisconnectPause::pumps, 0);
  EXPECT_FALSE(DisconnectPause::openWhilePumped);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(pauseMs));

  // Another thread's disconnect, the window's thread waiting for it through the one wait: the pause
  // takes its real time there too, and the sleeper is not told of it.
  tcp->connect_();
  DisconnectPause::told.clear();
  const auto otherStart = Clock::now();
  windowthread::runOffTheWindowsThread([&] { tcp->disconnect(); });
  const auto otherTook = Clock::now() - otherStart;
  runhooks::setMessagePump(nullptr);
  runhooks::setSleeper(nullptr);
  EXPECT_FALSE(tcp->connected);
  EXPECT_GE(otherTook, std::chrono::milliseconds(pauseMs));
  EXPECT_EQ(DisconnectPause::told, std::vector<int>{});
}

TEST_F(TcpLinkTest, RepliesAreCutAtTheirLineEnd) {
  tcp->connect_();
  struct Case {
    std::string answer, terminator, expected;
  } cases[] = {
      {"ABC", "\r\n", "ABC"}, {"AB\rCD", "\n", "AB"}, {"", "\n", ""},  // an empty line is a reply
      {"LF", "\n", "LF"},     {"CR", "\r", "CR"},     {"AB\nCD", "\r", "AB"},
  };
  for (const Case& c : cases) {
    set.setAnswer("Q?", c.answer);
    sim::Fault fault;
    fault.terminator = c.terminator;
    set.setFault("Q?", fault);
    EXPECT_EQ(tcp->sendSCPIAsk("Q?"), c.expected) << c.answer;
  }
  set.clearFaults();
  set.setAnswer("N?", "next");
  EXPECT_EQ(tcp->sendSCPIAsk("N?"), "next");  // nothing of the earlier replies is left over
}

TEST_F(TcpLinkTest, ASplitReplyIsJoinedAndDoesNotShiftLaterAnswers) {
  tcp->connect_();
  set.setAnswer("LONG?", "0123456789ABCDEF");
  sim::Fault fault;
  fault.splitAt = {3, 9};
  fault.terminator = "\r\n";
  set.setFault("LONG?", fault);
  EXPECT_EQ(tcp->sendSCPIAsk("LONG?"), "0123456789ABCDEF");
  // The line end itself split between CR and LF.
  fault.splitAt = {16, 17};
  set.setFault("LONG?", fault);
  EXPECT_EQ(tcp->sendSCPIAsk("LONG?"), "0123456789ABCDEF");
  set.setAnswer("A?", "alpha");
  EXPECT_EQ(tcp->sendSCPIAsk("A?"), "alpha");
  EXPECT_EQ(tcp->sendSCPIAsk("A?"), "alpha");
}

TEST_F(TcpLinkTest, LongRepliesOverManySegments) {
  tcp->connect_();
  std::string big(5000, 'x');
  big[4999] = 'y';
  set.setAnswer("BIG?", big);
  EXPECT_EQ(tcp->sendSCPIAsk("BIG?"), big);
  set.setAnswer("A?", "alpha");
  EXPECT_EQ(tcp->sendSCPIAsk("A?"), "alpha");
}

TEST_F(TcpLinkTest, LateRepliesAreTakenByALaterTry) {
  tcp->connect_();
  set.setAnswer("SLOW?", "done");
  sim::Fault fault;
  fault.delayMs = kReadWaitMs + kReadWaitMs / 2;  // after the first attempt's wait
  set.setFault("SLOW?", fault);
  EXPECT_EQ(tcp->sendSCPIAsk("SLOW?"), "done");
  // One that comes during the tenth and last attempt is still a reply.
  fault.delayMs = 9 * kReadWaitMs + kReadWaitMs / 2;
  set.setFault("SLOW?", fault);
  EXPECT_EQ(tcp->sendSCPIAsk("SLOW?"), "done");
  // A reply without any line end is taken once the line stays silent.
  sim::Fault unterminated;
  unterminated.terminator = "";
  set.setFault("SLOW?", unterminated);
  EXPECT_EQ(tcp->sendSCPIAsk("SLOW?"), "done");
}

TEST_F(TcpLinkTest, SilenceFailsWith10005AfterTenAttempts) {
  tcp->connect_();
  sim::Fault silent;
  silent.silent = true;
  set.setFault("MUTE?", silent);
  testsupport::LogCapture log;
  auto start = Clock::now();
  EXPECT_EQ(codeOf([&] { tcp->sendSCPIAsk("MUTE?"); }), 10005);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_GE(ms, 10 * kReadWaitMs);
  EXPECT_EQ(log.messages("TCP", "ERROR"), std::vector<std::string>{"10005"});
  EXPECT_TRUE(tcp->connected);  // the caller decides whether to disconnect
  EXPECT_EQ(codeOf([&] { tcp->sendSCPICmd("MUTE?", true); }), 10005);
  set.clearFaults();
  set.setAnswer("A?", "alpha");
  EXPECT_EQ(tcp->sendSCPIAsk("A?"), "alpha");
}

TEST_F(TcpLinkTest, AReplyThatTricklesOnWithoutLineEndFailsAtTheReadLimit) {
  // Longer waits than elsewhere, so the test set's pace of a byte every 10 ms stays far inside
  // one read wait even on a busy machine.
  platform::setWaitScale(0.05);
  tcp->connect_();
  // Trickling on for half as long again as the whole read may take.
  set.setAnswer("DRIP?", std::string(static_cast<size_t>(transportwaits::tcpReadLimitMs() * 3 / 2 / 10), 'd'));
  sim::Fault drip;
  drip.trickleMs = 10;
  drip.terminator = "";
  set.setFault("DRIP?", drip);
  testsupport::LogCapture log;
  EXPECT_EQ(codeOf([&] { tcp->sendSCPIAsk("DRIP?"); }), 10005);
  EXPECT_EQ(log.messages("TCP", "ERROR"), std::vector<std::string>{"10005"});
  EXPECT_TRUE(tcp->connected);
  platform::setWaitScale(kWaitScale);
}

TEST_F(TcpLinkTest, AReplyLongerThanTheSizeLimitFails) {
  tcp->connect_();
  // Its line end comes, but only past the limit.
  set.setAnswer("FLOOD?", std::string(transportwaits::kTcpMaxReplyBytes + 4096, 'f'));
  EXPECT_EQ(codeOf([&] { tcp->sendSCPIAsk("FLOOD?"); }), 10005);
  EXPECT_TRUE(tcp->connected);
}

TEST_F(TcpLinkTest, APeerThatClosesFailsQuicklyWith10005) {
  tcp->connect_();
  sim::Fault drop;
  drop.disconnect = true;
  set.setFault("*IDN?", drop);
  auto start = Clock::now();
  EXPECT_EQ(codeOf([&] { tcp->sendSCPIAsk("*IDN?"); }), 10005);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_LT(ms, 5 * kReadWaitMs);  // each attempt ends at once
  // Writing into the closed connection fails with a socket code, never with a signal.
  int code = 0;
  for (int i = 0; i < 5 && code <= 0; ++i) code = codeOf([&] { tcp->sendSCPICmd("X", false); });
  EXPECT_TRUE(code == 10053 || code == 10058 || code == 10000) << code;
}

TEST(TcpLinkConnect, RefusedAndUnresolvableGiveTheirCodes) {
  uint16_t freePort = 0;
  platform::net::Socket probe = platform::net::listenLoopback(&freePort);
  ASSERT_NE(probe, platform::net::kInvalidSocket);
  platform::net::closeSocket(probe);  // nobody listens there now

  struct Case {
    std::string host;
    int port;
    int code;
  } cases[] = {
      {"127.0.0.1", freePort, 10061},
      {"no such host!", 5025, 10060},
      {"", 5025, 10060},
  };
  for (const Case& c : cases) {
    StagedFolder folder({"tcplink"}, tcpSettings(c.host, c.port));
    TransportInterface* tcp = folder.transport("TCP");
    ASSERT_NE(tcp, nullptr);
    testsupport::LogCapture log;
    EXPECT_EQ(codeOf([&] { tcp->connect_(); }), c.code) << c.host;
    EXPECT_FALSE(tcp->connected);
    auto records = log.recordsOf("TCP", "ERROR");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, std::to_string(c.code));
    EXPECT_NE(records[0].file.find("TcpLink.cpp"), std::string::npos);
  }
}

// Descriptors this process holds open.
size_t openDescriptors() {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(TcpLinkConnect, FailedConnectsLeaveNoDescriptorOpen) {
  uint16_t freePort = 0;
  platform::net::Socket probe = platform::net::listenLoopback(&freePort);
  ASSERT_NE(probe, platform::net::kInvalidSocket);
  platform::net::closeSocket(probe);
  for (const std::string host : {"127.0.0.1", "no such host!"}) {
    StagedFolder folder({"tcplink"}, tcpSettings(host, freePort));
    TransportInterface* tcp = folder.transport("TCP");
    ASSERT_NE(tcp, nullptr);
    codeOf([&] { tcp->connect_(); });  // the first failure may set up what stays (logging)
    size_t before = openDescriptors();
    for (int i = 0; i < 20; ++i) EXPECT_GT(codeOf([&] { tcp->connect_(); }), 0);
    EXPECT_EQ(openDescriptors(), before) << host;
  }
}

// An instrument of the test's own on a loopback port, for exchanges the test set cannot stage:
// the test decides when each byte goes out.
class RawInstrument {
 public:
  RawInstrument() : listener_(platform::net::listenLoopback(&port_)) {}
  ~RawInstrument() {
    if (peer_ != platform::net::kInvalidSocket) platform::net::closeSocket(peer_);
    platform::net::closeSocket(listener_);
  }
  uint16_t port() const { return port_; }
  void accept() { peer_ = platform::net::acceptConnection(listener_); }
  // Takes the link's next connection in place of the one before, if it comes within 5 s.
  bool acceptAnother() {
    pollfd p{static_cast<int>(listener_), POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return false;
    platform::net::closeSocket(peer_);
    accept();
    return true;
  }
  void send(const std::string& text) {
    EXPECT_EQ(platform::net::sendOnce(peer_, text), static_cast<long>(text.size()));
  }
  // True once the link's side has acknowledged every byte sent: they wait in its socket then.
  bool delivered() const {
    for (int i = 0; i < 5000; ++i) {  // hang guard only
      int unacknowledged = 0;
      if (ioctl(peer_, SIOCOUTQ, &unacknowledged) != 0) return false;
      if (unacknowledged == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // What came from the link up to and including the first text ending with `end`.
  std::string readUntil(const std::string& end) {
    std::string text;
    char c;
    while (text.size() < end.size() || text.compare(text.size() - end.size(), end.size(), end) != 0) {
      if (platform::net::waitReadable(peer_, 10000) != platform::net::Wait::Ready ||
          platform::net::receive(peer_, &c, 1) != 1)
        break;
      text += c;
    }
    return text;
  }

 private:
  uint16_t port_ = 0;
  platform::net::Socket listener_;
  platform::net::Socket peer_ = platform::net::kInvalidSocket;
};

TEST(TcpLinkExchange, AnAnswerThatCameTooLateIsDroppedBeforeTheNextCommand) {
  RawInstrument instrument;
  StagedFolder folder({"tcplink"}, tcpSettings("127.0.0.1", instrument.port()));
  TransportInterface* tcp = folder.transport("TCP");
  ASSERT_NE(tcp, nullptr);
  tcp->connect_();
  instrument.accept();
  testsupport::LogCapture log;
  // A line end split after its CR: the LF that comes later belongs to that reply, it is no
  // stray input.
  tcp->sendSCPICmd("*OPC?", false);
  EXPECT_EQ(instrument.readUntil("\n"), "*OPC?\r\n");
  instrument.send("1\r");
  EXPECT_EQ(tcp->receiveMessage(), "1");
  instrument.send("\n");
  ASSERT_TRUE(instrument.delivered());

  // Input that came unasked is dropped before the next command.
  tcp->sendSCPICmd("*CLS", false);
  EXPECT_EQ(instrument.readUntil("\n"), "*CLS\r\n");
  instrument.send("STRAY\n");
  ASSERT_TRUE(instrument.delivered());
  tcp->sendSCPICmd("*OPC?", false);
  EXPECT_EQ(instrument.readUntil("\n"), "*OPC?\r\n");
  instrument.send("1\r\n");
  EXPECT_EQ(tcp->receiveMessage(), "1");
  auto warnings = log.recordsOf("TCP", "WARN");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message, "Discarded 6 bytes of unread input");
  EXPECT_NE(warnings[0].file.find("TcpLink.cpp"), std::string::npos);

  // A read that gave up by its own time-out: its answer, whenever it comes, goes with its
  // connection, and the next command connects afresh.
  EXPECT_EQ(codeOf([&] { tcp->sendSCPIAsk("READ:POW?"); }), 10005);
  EXPECT_EQ(instrument.readUntil("\n"), "READ:POW?\r\n");
  instrument.send("250.5\n");  // the answer, after the link gave up on it
  ASSERT_TRUE(instrument.delivered());
  tcp->sendSCPICmd("*IDN?", false);
  ASSERT_TRUE(instrument.acceptAnother()) << "the command went out on the connection that owes an answer";
  EXPECT_EQ(instrument.readUntil("\n"), "*IDN?\r\n");
  instrument.send("IDN-REPLY\r\n");
  EXPECT_EQ(tcp->receiveMessage(), "IDN-REPLY");
  tcp->disconnect();
}

TEST(TcpLinkExchange, InputLeftUnreadByAnExchangeIsDroppedBeforeTheNextCommand) {
  RawInstrument instrument;
  StagedFolder folder({"tcplink"}, tcpSettings("127.0.0.1", instrument.port()));
  TransportInterface* tcp = folder.transport("TCP");
  ASSERT_NE(tcp, nullptr);
  tcp->connect_();
  instrument.accept();
  testsupport::LogCapture log;
  struct Case {
    const char* name;
    bool readReply;      // the command's reply is read
    std::string before;  // sent before the link reads the reply (if it does)
    std::string after;   // sent once that read is over, before the next command
    size_t discarded;
  } cases[] = {
      {"a reply nobody read", false, "", "7\r\n", 3},
      {"a second line after the reply", true, "1\r\n2", "\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A clean exchange first: it leaves nothing unread.
    tcp->sendSCPICmd("A?", false);
    EXPECT_EQ(instrument.readUntil("\n"), "A?\r\n");
    instrument.send("a\r\n");
    EXPECT_EQ(tcp->receiveMessage(), "a");
    tcp->sendSCPICmd("CMD", false);
    EXPECT_EQ(instrument.readUntil("\n"), "CMD\r\n");
    if (c.readReply) {
      instrument.send(c.before);
      EXPECT_EQ(tcp->receiveMessage(), "1");
    }
    instrument.send(c.after);
    ASSERT_TRUE(instrument.delivered());
    tcp->sendSCPICmd("Q?", false);
    EXPECT_EQ(instrument.readUntil("\n"), "Q?\r\n");
    instrument.send("answer\r\n");
    EXPECT_EQ(tcp->receiveMessage(), "answer");
    auto warnings = log.recordsOf("TCP", "WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "Discarded " + std::to_string(c.discarded) + " bytes of unread input");
    log.clear();
  }
  tcp->disconnect();
}

TEST_F(TcpLinkTest, UseWithoutAConnectionFailsAtOnce) {
  auto start = Clock::now();
  EXPECT_EQ(codeOf([&] { tcp->sendSCPICmd("*RST", false); }), 10000);
  EXPECT_EQ(codeOf([&] { tcp->receiveMessage(); }), 10005);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 5 * kReadWaitMs);
}

TEST(TcpLinkConnect, APortThatIsNoNumberKeepsThePreviousOne) {
  sim::TestSet set;
  sim::TcpServer server(set);
  StagedFolder folder({"tcplink"}, tcpSettings("localhost", server.port()));
  TransportInterface* tcp = folder.transport("TCP");
  ASSERT_NE(tcp, nullptr);
  tcp->connect_();
  tcp->disconnect();
  tcp->setParameterValue("TCP_PORT", "none");
  tcp->connect_();
  EXPECT_TRUE(tcp->connected);
  EXPECT_TRUE(connectionsReach(server, 2));
  tcp->disconnect();
}

}  // namespace

// A test set's address where nothing answers (a loopback port whose queue is full): the connect of
// the window's thread pumps the window, and a Stop ends it as a refused connect; another thread's
// connect is one plain wait that nothing ends but the connection's own outcome. A helper refuses
// the connection after a few seconds, so a connect that is not ended cannot hold the test.
struct ConnectStop {
  static inline int pumps = 0;
  static inline bool stopped = false;
  static void pump() {
    if (++pumps == 5) stopped = true;
  }
  static bool stop() { return stopped; }
};

TEST(TcpLinkConnect, AStopEndsAConnectThatIsNeverAnsweredAsARefusedOne) {
  for (const bool windowsThread : {true, false}) {
    SCOPED_TRACE(windowsThread ? "the window's thread" : "another thread");
    sim::UnansweredPort dead;
    StagedFolder folder({"tcplink"}, tcpSettings("127.0.0.1", dead.port()));
    TransportInterface* tcp = folder.transport("TCP");
    ASSERT_NE(tcp, nullptr);
    ConnectStop::pumps = 0;
    ConnectStop::stopped = false;
    runhooks::setMessagePump(&ConnectStop::pump);
    runhooks::setStopQuery(&ConnectStop::stop);
    std::promise<void> over;
    std::thread refuser([&dead, ended = over.get_future()] {
      ended.wait_for(std::chrono::seconds(4));
      dead.refuse();
    });
    const auto start = std::chrono::steady_clock::now();
    int code = 0;
    if (windowsThread)
      code = codeOf([&] { tcp->connect_(); });
    else
      windowthread::runOffTheWindowsThread([&] { code = codeOf([&] { tcp->connect_(); }); });
    const auto took = std::chrono::steady_clock::now() - start;
    over.set_value();
    refuser.join();
    runhooks::setStopQuery(nullptr);
    runhooks::setMessagePump(nullptr);

    EXPECT_EQ(code, 10061);
    EXPECT_FALSE(tcp->connected);
    if (windowsThread) {
      EXPECT_EQ(ConnectStop::pumps, 5) << "the connect did not end at the Stop";
      EXPECT_LT(took, std::chrono::milliseconds(2000));
    } else {
      EXPECT_TRUE(ConnectStop::stopped) << "no Stop came while the other thread waited";
      EXPECT_GE(took, std::chrono::milliseconds(3000)) << "the worker's connect did not wait";
    }
  }
}
