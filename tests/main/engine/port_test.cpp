// The serial and socket port class and the serial command channel against the simulated test set:
// over a pseudo-terminal and over loopback TCP, with the exact bytes that go out and the log lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <numeric>
#include <string>
#include <thread>

#include "BasicException.h"
#include "CommandChannel.h"
#include "RunHooks.h"
#include "accesspointsim.h"
#include "engine_fixture.h"
#include "filehelpers.h"
#include "platform/clock/clock.h"
#include "platform/net/net.h"
#include "platform/serial/serial.h"
#include "platform/waits/waits.h"
#include "portchannel.h"
#include "scpisim.h"
#include "services/port/CPort.h"
#include "streamserver.h"
#include "tests/support/heldwait.h"
#include "tests/support/logcapture.h"
#include "tests/support/windowthread.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

std::string portError(CPortException* e) {
  std::string text = e->errorMessage();
  delete e;
  return text;
}

// The code of the TransportException a call throws (0 when none).
template <typename F>
int transportCode(F&& f) {
  try {
    f();
  } catch (TransportException* e) {
    int code = e->code;
    delete e;
    return code;
  }
  return 0;
}

class SerialPort : public ::testing::Test {
 protected:
  SerialPort() { platform::serial::setComDevice(12, device.path()); }
  ~SerialPort() override { platform::serial::setComDevice(12, ""); }
  sim::TestSet set{"T610"};
  sim::PtyDevice device{set};
};

TEST_F(SerialPort, OpenMapsTheSettingsAndWritesLines) {
  CPort port;
  EXPECT_EQ(port.OpenSerial(12, 250000, 9, 5, 3, 1, 0, 200), 0);
  EXPECT_EQ(port.connectionFlag(), 0);
  const CPort::SerialSettings& s = port.serialSettings();
  EXPECT_EQ(s.device, "\\\\.\\COM12");
  EXPECT_EQ(s.baudRate, 57600);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.parity, 0);
  EXPECT_EQ(s.stopBits, 0);
  EXPECT_TRUE(s.xonXoff);
  for (int kept : {56000, 14400, 115200}) EXPECT_EQ(CPort::mapBaudRate(kept), kept);

  EXPECT_EQ(port.Write(""), 0);
  EXPECT_EQ(port.Write("*IDN?"), 0);
  std::string answer;
  EXPECT_EQ(port.Read(answer), 30);
  EXPECT_EQ(answer, "DORNWEL, T610, 100123, 10.2.1\n");
  EXPECT_EQ(device.rawReceived(), "\r\n*IDN?\r\n");
  EXPECT_EQ(port.Close(), 1);
  EXPECT_EQ(port.Close(), 1);
}

TEST_F(SerialPort, AnAnswerLongerThanAChunkArrivesWhole) {
  set.setAnswer("LONG?", std::string(299, 'a'));
  CPort port;
  port.OpenSerial(12, 9600, 8, 0, 0, 0, 0, 200);
  port.Write("LONG?");
  std::string answer = "old";
  EXPECT_EQ(port.Read(answer), 300);
  EXPECT_EQ(answer, std::string(299, 'a') + "\n");
}

TEST(PortFailures, TextsOfTheExceptions) {
  CPort never;
  std::string text;
  try {
    never.Read(text);
    FAIL() << "read on an unopened port";
  } catch (CPortException* e) {
    EXPECT_EQ(portError(e), "ConnFlag wrong - maybe object instance was not connected properly ERROR");
  }
  platform::serial::setComDevice(13, "/nonexistent/tty");
  CPort missing;
  try {
    missing.OpenSerial(13, 9600, 8, 0, 0, 0, 0, 100);
    FAIL() << "opened a missing device";
  } catch (CPortException* e) {
    char buffer[100];
    e->GetErrorMessage(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "Can't open Port.\n ERROR #2");
    e->GetErrorMessage(buffer, 5);
    EXPECT_EQ(std::string(buffer), "Can'");
    delete e;
  }
  platform::serial::setComDevice(13, "");
  EXPECT_EQ(CPortException("Connect", 10061).errorMessage(), "Connect ERROR #10061");
  EXPECT_EQ(CPortException("Connect").errorMessage(), "Connect ERROR");
}

TEST(SocketPort, ExchangesLinesAndWaitsSevenSecondsForAnAnswer) {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  CPort port;
  EXPECT_EQ(port.ConnectSocket("127.0.0.1", server.port()), 0);
  EXPECT_EQ(port.Write("*IDN?"), 7);
  std::string answer = "before:";
  EXPECT_EQ(port.Read(answer), 37);
  EXPECT_EQ(answer, "before:DORNWEL, T610, 100123, 10.2.1\n");

  platform::setWaitScale(0.01);
  set.setAnswer("QUIET?", "@none");
  port.Write("QUIET?");
  EXPECT_EQ(port.Read(answer), 0);
  EXPECT_EQ(answer, "before:DORNWEL, T610, 100123, 10.2.1\n");
  platform::setWaitScale(1.0);
  EXPECT_EQ(port.Close(), 1);
  EXPECT_EQ(port.Close(), 1);

  uint16_t closedPort = server.port();
  server.stop();
  CPort refused;
  try {
    refused.ConnectSocket("127.0.0.1", closedPort);
    FAIL() << "connected to a closed port";
  } catch (CPortException* e) {
    EXPECT_EQ(portError(e), "Connect ERROR #10061");
  }
  CPort unknown;
  try {
    unknown.ConnectSocket("no host name", 5025);
    FAIL() << "resolved a blank host";
  } catch (CPortException* e) {
    EXPECT_EQ(e->message, "GetHostByName");
    delete e;
  }
}

namespace socketread {
int pumps = 0;
void countPump() { ++pumps; }
}  // namespace socketread

// A peer that sends one full chunk of 1024 bytes and then holds the connection open (it lets go
// after 3 s): the read ends at its 7 seconds with what came, and on the window's thread it pumps
// the window while it waits.
TEST(SocketPort, AFullChunkFromAPeerThatHoldsTheConnectionEndsAtTheTimeOut) {
  uint16_t port = 0;
  platform::net::Socket listener = platform::net::listenLoopback(&port);
  ASSERT_NE(listener, platform::net::kInvalidSocket);
  std::thread peer([listener] {
    platform::net::Socket client = platform::net::acceptConnection(listener);
    platform::net::sendOnce(client, std::string(1024, 'x'));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    platform::net::closeSocket(client);
  });
  platform::setWaitScale(0.02);  // 140 ms
  socketread::pumps = 0;
  runhooks::setMessagePump(&socketread::countPump);
  CPort link;
  link.ConnectSocket("127.0.0.1", port);
  std::string answer;
  const auto start = std::chrono::steady_clock::now();
  const int length = link.Read(answer);
  const auto took = std::chrono::steady_clock::now() - start;
  runhooks::setMessagePump(nullptr);
  platform::setWaitScale(1.0);
  link.Close();
  peer.join();
  platform::net::closeSocket(listener);
  EXPECT_EQ(length, 1024);
  EXPECT_EQ(answer, std::string(1024, 'x'));
  EXPECT_LT(took, std::chrono::milliseconds(1500)) << "the read waited for the peer's close";
  EXPECT_GE(took, std::chrono::milliseconds(100));
  EXPECT_GE(socketread::pumps, 2) << "the window was not pumped during the wait";
}

namespace latepeer {
// A peer driven from the reader's own pumps: each part of the answer goes out once the read has
// run for its time, and a Stop is pressed at its time.
struct Part {
  int64_t atMs;
  std::string bytes;
};
platform::net::Socket client = platform::net::kInvalidSocket;
int64_t startMs = 0;
std::vector<Part> parts;
size_t sent = 0;
int64_t stopAtMs = -1;
bool stopped = false;
void pump() {
  const int64_t ran = platform::msSinceStart() - startMs;
  while (sent < parts.size() && ran >= parts[sent].atMs) platform::net::sendOnce(client, parts[sent++].bytes);
  if (stopAtMs >= 0 && ran >= stopAtMs) stopped = true;
}
bool stopQuery() { return stopped; }
}  // namespace latepeer

// The channel's time-out here is 2800 ms. A first chunk that comes late is still followed by the
// rest of the answer when that comes within the time-out from the full chunk; a short chunk ends
// the answer; a Stop ends the wait after a full chunk with what came. Each part is due well apart
// from the others and from the deadlines, so that a slow pump on a loaded machine changes nothing.
TEST(SocketPort, EachReceiveAfterAFullChunkWaitsTheTimeOutFromThatChunk) {
  const std::string full = std::string(1023, 'x') + "y";
  struct Case {
    const char* name;
    std::vector<latepeer::Part> parts;
    int64_t stopAtMs;
    std::string answer;
  };
  const Case cases[] = {
      {"rest after the read's time-out",
       {{1400, full}, {3400, std::string(99, 'z') + "\n"}},
       -1,
       full + std::string(99, 'z') + "\n"},
      {"short chunk", {{300, std::string(1000, 'x')}, {2000, "more\n"}}, -1, std::string(1000, 'x')},
      {"Stop after a full chunk", {{1400, full}, {2900, "rest\n"}}, 1500, full},
  };
  platform::setWaitScale(0.4);
  runhooks::setMessagePump(&latepeer::pump);
  runhooks::setStopQuery(&latepeer::stopQuery);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t port = 0;
    platform::net::Socket listener = platform::net::listenLoopback(&port);
    ASSERT_NE(listener, platform::net::kInvalidSocket);
    auto channel = OpenTcpChannel([](const std::string& text) { ADD_FAILURE() << text; }, "127.0.0.1", port);
    ASSERT_NE(channel, nullptr);
    latepeer::client = platform::net::acceptConnection(listener);
    latepeer::parts = c.parts;
    latepeer::sent = 0;
    latepeer::stopAtMs = c.stopAtMs;
    latepeer::stopped = false;
    latepeer::startMs = platform::msSinceStart();
    EXPECT_EQ(channel->read(), c.answer);
    EXPECT_EQ(latepeer::stopped, c.stopAtMs >= 0);
    channel->close();
    platform::net::closeSocket(latepeer::client);
    platform::net::closeSocket(listener);
  }
  runhooks::setStopQuery(nullptr);
  runhooks::setMessagePump(nullptr);
  platform::setWaitScale(1.0);
}

// The print program's COM channel to a device that holds the output with XOFF and never lets go:
// the write fails after the channel's read time-out for the text (300 ms + 10 ms a byte) in one
// plain wait off the window's thread; on the window's thread it pumps the window and ends at the
// Stop.
TEST(SerialPortWrite, AWriteHeldByXoffFailsAtItsBoundOrAtTheStop) {
  for (const bool windowsThread : {true, false}) {
    SCOPED_TRACE(windowsThread ? "the window's thread" : "another thread");
    int master = -1, slave = -1;
    std::string path;
    sim::openRawPty(master, slave, path);
    platform::serial::setComDevice(14, path);
    auto channel =
        OpenComPortChannel([](const std::string& text) { ADD_FAILURE() << text; }, 14, 9600, true, false, 300);
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(sim::holdWithXoff(master, slave));
    bool written = true;
    const auto took = heldwait::run(
        windowsThread, [&] { written = channel->write("HELD"); }, [&] { (void)!write(master, "\x11", 1); });
    channel->close();
    platform::serial::setComDevice(14, "");
    close(slave);
    close(master);

    EXPECT_FALSE(written) << "the held write did not fail";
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

// The socket channel to an address where nothing answers (a loopback port whose queue is full):
// on the window's thread the connect pumps the window and a Stop ends it as a refused connect; off
// it the connect is one plain wait for the connection's own outcome (refused once the helper closes
// the listener).
TEST(SocketPort, AStopEndsAConnectThatIsNeverAnsweredAsARefusedOne) {
  for (const bool windowsThread : {true, false}) {
    SCOPED_TRACE(windowsThread ? "the window's thread" : "another thread");
    sim::UnansweredPort dead;
    std::vector<std::string> boxes;
    std::unique_ptr<PortChannel> channel;
    const auto took = heldwait::run(
        windowsThread,
        [&] {
          channel = OpenTcpChannel([&](const std::string& text) { boxes.push_back(text); }, "127.0.0.1", dead.port());
        },
        [&] { dead.refuse(); });

    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(boxes, vs{"Connect ERROR #10061"});
    if (windowsThread) {
      EXPECT_EQ(heldwait::pumps, 5) << "the connect did not end at the Stop";
      EXPECT_LT(took, std::chrono::milliseconds(2000));
    } else {
      EXPECT_TRUE(heldwait::stopped) << "no Stop came while the other thread waited";
      EXPECT_GE(took, std::chrono::milliseconds(3000)) << "the worker's connect did not wait";
    }
  }
}

// The command channel on COM12, the pseudo-terminal of a simulated device.
class CommandChannelTest : public SerialPort {
 protected:
  CommandChannelTest() {
    runhooks::setSleeper(&CommandChannelTest::sleep);
    sleeps.clear();
  }
  ~CommandChannelTest() override { runhooks::setSleeper(nullptr); }
  static void sleep(int ms) { sleeps.push_back(ms); }
  static inline std::vector<int> sleeps;
  std::string scriptName = "TEST.RBT";
  CommandChannel channel{[] { return std::string("00:00:01.500"); }, [this] { return scriptName; }};
};

TEST_F(CommandChannelTest, OpensSendsAndReadsWithLogLines) {
  testsupport::LogCapture log;
  channel.InitCmd({"12", "12345", "none", "500"});
  EXPECT_TRUE(channel.isOpen());
  EXPECT_NE(channel.handle(), nullptr);
  EXPECT_EQ(sleeps, std::vector<int>{1000});  // every attempt waits first
  channel.SendCmd({"AT+X=1", "2"});
  EXPECT_EQ(channel.ReceiveCmd(), "OK");
  channel.EndCmd();
  EXPECT_FALSE(channel.isOpen());
  EXPECT_EQ(device.rawReceived(), "AT+X=1,2\r\n");
  EXPECT_EQ(log.messages("Menue", "INFO"), (vs{" Start - Init_Cmd,COM:12,Baud:12345,Handshake:none,Timeout:500",
                                               "m_hCport is valid handle now -  count = 1",
                                               "End - Init_Cmd,COM:12,Baud:12345,Handshake:none,Timeout:500",
                                               "00:00:01.500|>>COM| AT+X=1,2", "00:00:01.500|COM>>| OK", "End_Cmd "}));
  EXPECT_EQ(CommandChannel::mapBaudRate(12345), 9600);
  EXPECT_EQ(CommandChannel::mapBaudRate(14400), 14400);
}

TEST_F(CommandChannelTest, NoCrLfAndProtectedScripts) {
  testsupport::LogCapture log;
  scriptName = "SECRET.RBE";
  channel.InitCmd({"12", "9600", "nocrlf", "100"});
  channel.SendCmd({"ATZ"});
  channel.InitCmd({"12", "9600", "XONOFF", "100"});  // closes and opens again, line ends back on
  channel.SendCmd({});
  EXPECT_EQ(channel.ReceiveCmd(), "OK");
  channel.SendCmd({"*IDN?"});
  EXPECT_EQ(channel.ReceiveCmd(), "DORNWEL, T610, 100123, 10.2.1");
  channel.EndCmd();
  EXPECT_EQ(device.rawReceived(), "ATZ\r\n*IDN?\r\n");
  auto messages = log.messages("Menue", "INFO");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "00:00:01.500|>>COM| XXX"), 3);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "00:00:01.500|COM>>| DORNWEL, T610, 100123, 10.2.1"), 1);
}

TEST_F(CommandChannelTest, AnswersAreCleanedAndCutAtTheLineEnd) {
  set.setAnswer("Q1?",
                "\r\nA\x13"
                "B\x11"
                "\nsecond line");
  channel.InitCmd({"12", "9600", "NONE", "200"});
  channel.SendCmd({"Q1?"});
  EXPECT_EQ(channel.ReceiveCmd(), "AB");
  channel.EndCmd();
}

// A 9600-baud device's CR LF cut between its CR and its LF (the line went quiet for longer than
// the read interval between them): the LF belongs to the answer the CR ended and does not end the
// next one as an empty answer. An empty line is still an answer of its own.
TEST_F(CommandChannelTest, TheLfOfACutLineEndBelongsToTheAnswerBeforeIt) {
  set.setAnswer("Q1?", "0");
  set.setAnswer("Q2?", "OK");
  set.setAnswer("Q3?", "");
  sim::Fault cut;
  cut.terminator = "\r\n";
  cut.splitAt = {2};
  cut.splitPauseMs = 300;  // three read intervals
  set.setFault("Q1?", cut);
  sim::Fault late;
  late.terminator = "\r\n";
  late.delayMs = 300;  // after the cut answer's LF
  set.setFault("Q2?", late);
  sim::Fault lineEnd;
  lineEnd.terminator = "\r\n";
  set.setFault("Q3?", lineEnd);
  channel.InitCmd({"12", "9600", "NONE", "2000"});
  channel.SendCmd({"Q1?"});
  EXPECT_EQ(channel.ReceiveCmd(), "0");
  channel.SendCmd({"Q2?"});
  EXPECT_EQ(channel.ReceiveCmd(), "OK");
  channel.SendCmd({"Q3?"});
  EXPECT_EQ(channel.ReceiveCmd(), "");
  channel.SendCmd({"Q2?"});
  EXPECT_EQ(channel.ReceiveCmd(), "OK");
  channel.EndCmd();
}

TEST_F(CommandChannelTest, AClosedChannelWritesNothingAndFailsToRead) {
  channel.SendCmd({"AT"});
  EXPECT_EQ(transportCode([&] { channel.ReceiveCmd(); }), 10074);
  EXPECT_EQ(device.rawReceived(), "");
  EXPECT_THROW(channel.InitCmd({"12", "9600"}), std::out_of_range);  // read before anything is opened
  EXPECT_EQ(device.rawReceived(), "");
}

// A device that keeps sending without ending its line: the read gives up after the time a silent
// device takes (ten reads of 100 ms + 2 ms a byte, on the run clock, which each look at it moves
// on here) or after 64 KiB, closes the channel and names the port. The line does end, late, so a
// read without these bounds returns it instead.
TEST_F(CommandChannelTest, AnAnswerWhoseLineNeverEndsFailsNamingThePort) {
  struct Case {
    int64_t msPerChunk;
    size_t length;
    const char* detail;
  };
  for (const Case& c : {Case{1000, 4000, "COM15 sent no complete answer within 6100 ms"},
                        Case{0, 70000, "COM15 sent more than 65536 bytes without a line end"}}) {
    SCOPED_TRACE(c.detail);
    sim::TestSet streaming{"T610"};
    sim::PtyDevice streamingDevice{streaming};
    platform::serial::setComDevice(15, streamingDevice.path());
    testsupport::LogCapture log;
    static int64_t step;
    step = c.msPerChunk;
    runhooks::setClock([] { return TestClock::now += step; });
    streaming.setAnswer("STREAM?", std::string(c.length, 'x'));
    channel.InitCmd({"15", "9600", "NONE", "100"});
    channel.SendCmd({"STREAM?"});
    std::string text;
    try {
      std::string answer = channel.ReceiveCmd();
      ADD_FAILURE() << "an answer of " << answer.size() << " bytes";
    } catch (TransportException* e) {
      EXPECT_EQ(e->code, 10076);
      text = e->text;
      delete e;
    }
    runhooks::setClock(nullptr);
    EXPECT_EQ(text, std::string("Device not responding: ") + c.detail);
    EXPECT_EQ(log.messages("Menue", "ERROR"), vs{text});
    EXPECT_FALSE(channel.isOpen());
    platform::serial::setComDevice(15, "");
  }
}

TEST_F(CommandChannelTest, APortThatNeverOpensFailsAfterTwentyAttempts) {
  platform::serial::setComDevice(14, "/nonexistent/tty");
  EXPECT_EQ(transportCode([&] { channel.InitCmd({"14", "9600", "NONE", "100"}); }), 10070);
  EXPECT_EQ(sleeps, std::vector<int>(20, 1000));
  EXPECT_FALSE(channel.isOpen());
  channel.EndCmd();  // the failed open is closed quietly
  platform::serial::setComDevice(14, "");
}

// The reset of the test set after a stopped print program, on a serial line with XON/XOFF: a test
// set that takes the "*RST" is reset (the answer read after the reset's 500 ms); one that holds the
// output (it sent XOFF) never gets it: the write waits to its bound, and the reset is not done, as
// for a channel that does not open (logged, nothing read, no pause).
class ProgramReset : public EngineTest {
 protected:
  ProgramReset() {
    runhooks::setSleeper(&ProgramReset::sleep);
    sleeps.clear();
  }
  ~ProgramReset() override { runhooks::setSleeper(nullptr); }
  static void sleep(int ms) { sleeps.push_back(ms); }
  static inline std::vector<int> sleeps;
};

TEST_F(ProgramReset, AResetTheTestSetHoldsBackIsNotDone) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "taken");
    int master = -1, slave = -1;
    std::string path;
    sim::openRawPty(master, slave, path);
    platform::serial::setComDevice(15, path);
    LegacyConnection serial;
    serial.kind = 0;
    serial.comPort = 15;
    serial.baudRate = 9600;
    serial.xonXoff = 1;
    serial.rts = 0;
    serial.timeout = 300;
    if (held) {
      // The line takes XON/XOFF before the reset opens it, so the test set's XOFF holds its output.
      termios line{};
      ASSERT_EQ(tcgetattr(slave, &line), 0);
      line.c_iflag |= IXON;
      ASSERT_EQ(tcsetattr(slave, TCSANOW, &line), 0);
      ASSERT_TRUE(sim::holdWithXoff(master, slave));
    } else {
      // The test set's answer is there when the reset reads it.
      ASSERT_EQ(write(master, "0\r\n", 3), 3);
    }
    testsupport::LogCapture log;
    sleeps.clear();
    const bool reset = run.ResetTestSetBeforeProgram(serial);
    // The peer's side takes what the port wrote off the window's thread, which waits for it.
    std::string received;
    windowthread::runOffTheWindowsThread([&] { received = sim::releaseXoff(master); });
    platform::serial::setComDevice(15, "");
    close(slave);
    close(master);

    EXPECT_EQ(reset, !held);
    EXPECT_EQ(received.find("*RST\r\n") != std::string::npos, !held) << received;
    EXPECT_EQ(std::accumulate(sleeps.begin(), sleeps.end(), 0), held ? 0 : 500);
    EXPECT_EQ(log.messages("Menue", "ERROR"),
              held ? vs{"The reset after the stopped print program: *RST could not be written"} : vs{});
    EXPECT_TRUE(op.shown.empty());
  }
}

// The query steps over the command channel, run through the dispatcher.
class QueryCommand : public EngineTest {
 protected:
  QueryCommand() {
    platform::serial::setComDevice(12, device.path());
    runhooks::setSleeper([](int) {});
    attachProduct();
    vs init{"12", "9600", "NONE", "200"};
    run.dispatchScriptCommand("INIT_CMD", &init);
  }
  ~QueryCommand() override {
    run.dispatchScriptCommand("END_CMD", nullptr);
    platform::serial::setComDevice(12, "");
  }
  void query(vs fields) { run.dispatchScriptCommand("QUERY_CMD", &fields); }
  sim::TestSet set{"T610"};
  sim::PtyDevice device{set};
};

TEST_F(QueryCommand, SupplyCurrentOfAGetdAnswer) {
  struct Case {
    const char* answer;
    const char* lower;
    const char* upper;
    std::array<std::string, 6> row;
    const char* raw;
  } cases[] = {
      {"PSU 0150 A",
       "0.5",
       "1.8",
       {"Current", "500", "1800", "1500", "mA", "PASS"},
       "PS_CURRENT,,,500,1800,AVG,1500.0"},
      {"PSU 0005 A", "0.0015", "0.0499", {"Current", "2", "50", "50", "mA", "PASS"}, "PS_CURRENT,,,2,50,AVG,50.0"},
      {"PSU 0190 A",
       "0.5",
       "1.8",
       {"Current", "500", "1800", "1900", "mA", "FAIL"},
       "PS_CURRENT,,,500,1800,AVG,1900.0"},
      {"PSU 0150 A", "0.5", "", {"Current", "500", "", "1500", "mA", "PASS"}, "PS_CURRENT,,,500,,AVG,1500.0"},
      {"PSU 0150 A", "", "", {"Current", "", "", "1500", "mA", ""}, "PS_CURRENT,,,,,AVG,1500.0"},
      {"PSU", "0.5", "1.8", {"Current", "500", "1800", "", "mA", "FAIL"}, "PS_CURRENT,,,500,1800,AVG,"},
      // An error text where the digits belong is no current: it fails with an empty value, with
      // limits that 0 mA would pass and without limits.
      {"PSU ERROR", "0", "1.8", {"Current", "0", "1800", "", "mA", "FAIL"}, "PS_CURRENT,,,0,1800,AVG,"},
      {"PSU 01x0 A", "", "", {"Current", "", "", "", "mA", "FAIL"}, "PS_CURRENT,,,,,AVG,"},
  };
  int fails = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " " + c.lower + " " + c.upper);
    set.setAnswer("GETD", c.answer);
    display.rows.clear();
    query({"GETD", "Current", c.lower, c.upper});
    ASSERT_EQ(display.rows.size(), 1u);
    EXPECT_EQ(display.rows[0], c.row);
    EXPECT_EQ(run.state.runResults.back(), c.raw);
    if (c.row[5] == "FAIL") ++fails;
  }
  EXPECT_EQ(common.Sv_Pfc, fails);
}

TEST_F(QueryCommand, RepeatsUntilTheExpectedAnswer) {
  set.setAnswer("STATE?", "BUSY");
  set.clearCommands();
  query({"STATE?", "State", "READY", "2"});
  EXPECT_EQ(set.commands(), vs(6, "STATE?"));
  EXPECT_EQ(display.rows.back(), (std::array<std::string, 6>{"State", "READY", "", "BUSY", "", "FAIL"}));
  EXPECT_EQ(run.state.runResults.back(), "QUERY_CMD,State,(READY),BUSY");
  // An empty query sends nothing but reads one answer; a GETD query is sent once.
  set.clearCommands();
  set.setAnswer("GETD", "BUSY");
  query({"GETD", "", "READY", "2"});
  EXPECT_EQ(set.commands(), vs{"GETD"});
}

}  // namespace
}  // namespace enginetest
