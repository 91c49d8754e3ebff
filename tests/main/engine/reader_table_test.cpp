// Every reader of the window's thread against the same device behaviours, on that thread and off
// it: the serial command channel (its answer line and its chunks), the serial/socket port class
// (serial and socket), the TCP and serial transports, the AT channel to the phone and the EV-DO
// second test set's line. A reader added later joins the table.
//
// The device is a pseudo-terminal's far side or a loopback socket played by a thread: an answer
// whose bytes come 1 ms apart (read whole, and the same on and off the window's thread), an answer
// in two parts 80 ms apart (one answer where the reader has the serial interval rule; the same on
// and off the thread for every reader), a silent device and one that keeps sending without a line
// end, each with a Stop pressed 200 ms into the read (ended within 1 s of it, the window pumped
// throughout), and a read that begins after a Stop against a device that keeps
// sending (ended within the stopped wait's bound); the same against a device that sends without
// any gap, so that no wait of the reader ever waits. The pumps are due every 50 ms; a gap of up to
// 300 ms is allowed for a loaded machine's scheduling, far below the whole time-out for which a
// reader that does not pump holds the window. The writers of the window's thread (the port class,
// serial and socket, and the two transports) meet a device that takes nothing of a long text and
// one that takes it a few bytes at a time, with the same Stop.
//
// The readers that take a host name look it up through the one wait: each connects to a test set
// named by host name, which the test's own name server answers 300 ms late (the connect goes on and
// succeeds, the window pumped throughout) or never (a Stop pressed 300 ms into the lookup ends the
// connect within a second as a connect ended by the Stop fails). These run in network namespaces of
// their own, where the test's name server is the system resolver's one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "AccessPoint.h"
#include "BasicException.h"
#include "CommandChannel.h"
#include "MT610.h"
#include "PingSeries.h"
#include "RunHooks.h"
#include "TransportInterface.h"
#include "basicinterpreter.h"
#include "engine_fixture.h"
#include "httpfileserver.h"
#include "namesim.h"
#include "platform/download/updateagent.h"
#include "platform/net/net.h"
#include "platform/serial/serial.h"
#include "platform/waits/onewait.h"
#include "port/CPort.h"
#include "staged.h"
#include "tests/main/interpreter/recordinghost.h"
#include "tests/support/netnamespace.h"
#include "tests/support/rawpty.h"
#include "tests/support/tempdir.h"
#include "tests/support/waitscale.h"
#include "tests/support/windowthread.h"

namespace readertable {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int64_t kLongestGapMs = 300;
// The most a read takes of a device that sends without a gap: a megabyte, and the chunk that
// reached it.
constexpr size_t kMostOfAFlood = (size_t{1} << 20) + 1024;

// What the device does once the read has begun.
// Against a writer: Hold takes nothing for 3 s (then all, so that a writer that blocks fails the
// test instead of hanging it), Sip takes the text slowly, a few bytes a millisecond.
// FloodOfTwoMegabytes is a Flood that ends after two megabytes.
enum class Play { Trickle, TwoParts, Silent, Stream, Flood, FloodOfTwoMegabytes, Hold, Sip };

// 120 bytes and the line end, a byte a millisecond: an answer that lasts longer than two slices.
const std::string kTrickled =
    "+BTINQ: 0012A1B2C3D4,\"Phone of the technician on the second bench, the one by the window of the lab\",3,1,-61";
const std::string kFirstPart = "\r\n";
const std::string kSecondPart = "OK\r\n";

using testsupport::writeAll;

// The far side of a reader's line, played by a thread from go() until the play is over or the peer
// is destroyed.
class Peer {
 public:
  virtual ~Peer() { finish(); }
  void go(Play play) {
    finish();
    stop_ = false;
    player_ = std::thread([this, play] { run(play); });
  }
  void finish() {
    stop_ = true;
    if (player_.joinable()) player_.join();
  }

 protected:
  virtual int fd() = 0;

 private:
  void pauseMs(int ms) {
    const auto end = Clock::now() + milliseconds(ms);
    while (!stop_ && Clock::now() < end) std::this_thread::sleep_for(milliseconds(1));
  }
  void run(Play play) {
    const int out = fd();
    if (out < 0) return;
    switch (play) {
      case Play::Trickle:
        for (char c : kTrickled + "\r\n") {
          writeAll(out, std::string(1, c), stop_);
          pauseMs(1);
        }
        break;
      case Play::TwoParts:
        writeAll(out, kFirstPart, stop_);
        pauseMs(80);
        writeAll(out, kSecondPart, stop_);
        break;
      case Play::Silent:
        break;
      case Play::Stream:
        // Full chunks for every reader (1024 bytes), every 10 ms, and never a line end.
        while (!stop_) {
          writeAll(out, std::string(1024, 'x'), stop_);
          pauseMs(10);
        }
        break;
      case Play::Hold:
        pauseMs(3000);
        while (!stop_) {
          char gulp[65536];
          if (::read(out, gulp, sizeof gulp) <= 0) pauseMs(1);
        }
        break;
      case Play::Sip:
        while (!stop_) {
          char sip[16];
          (void)!::read(out, sip, sizeof sip);
          pauseMs(1);
        }
        break;
      case Play::Flood:
        // As fast as the line takes it, never a gap and never a line end: every wait of the
        // reader finds bytes at once.
        while (!stop_) writeAll(out, std::string(4096, 'x'), stop_);
        break;
      case Play::FloodOfTwoMegabytes:
        for (int i = 0; i < 512 && !stop_; ++i) writeAll(out, std::string(4096, 'x'), stop_);
        break;
    }
  }

  std::atomic<bool> stop_{false};
  std::thread player_;
};

class PtyPeer : public Peer {
 public:
  PtyPeer() { master_ = testsupport::openRawPty(&path_); }
  ~PtyPeer() override {
    finish();
    if (master_ >= 0) ::close(master_);
  }
  const std::string& path() const { return path_; }

 protected:
  int fd() override { return master_; }

 private:
  int master_ = -1;
  std::string path_;
};

class SocketPeer : public Peer {
 public:
  SocketPeer() {
    listener_ = platform::net::listenLoopback(&port_);
    // A small receive buffer (the connections taken inherit it): a writer's text fills the line
    // with a few MiB, not with the tens that a loopback connection may otherwise hold.
    const int bytes = 64 << 10;
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  ~SocketPeer() override {
    finish();
    if (connection_ >= 0) platform::net::closeSocket(connection_);
    if (listener_ >= 0) platform::net::closeSocket(listener_);
  }
  uint16_t port() const { return port_; }
  // Takes the reader's connection (the reader has connected before).
  bool accept() {
    connection_ = platform::net::acceptConnection(listener_);
    if (connection_ < 0) return false;
    ::fcntl(connection_, F_SETFL, ::fcntl(connection_, F_GETFL) | O_NONBLOCK);
    return true;
  }

 protected:
  int fd() override { return connection_; }

 private:
  platform::net::Socket listener_ = platform::net::kInvalidSocket;
  platform::net::Socket connection_ = platform::net::kInvalidSocket;
  uint16_t port_ = 0;
};

// The readers' own objects for one case.
struct Bench {
  PtyPeer pty;
  SocketPeer socket;
  std::unique_ptr<CommandChannel> channel;
  std::unique_ptr<CPort> port;
  std::unique_ptr<transporttest::StagedFolder> folder;
  TransportInterface* transport = nullptr;
  std::unique_ptr<MT610> module;
  platform::serial::PortHandle line = platform::serial::kInvalidPort;

  ~Bench() {
    if (transport != nullptr && transport->connected) transport->disconnect();
    if (line != platform::serial::kInvalidPort) platform::serial::closePort(line);
    for (int n : {41, 42, 43}) platform::serial::setComDevice(n, "");
  }
  // The AT line as INIT_CMD opens it: 100 ms between bytes, the time-out plus 2 ms a byte.
  void* openAtLine() {
    line = platform::serial::openPort(pty.path());
    platform::serial::PortState state;
    platform::serial::setState(line, state);
    platform::serial::Timeouts t;
    t.readIntervalMs = 100;
    t.readTotalPerByteMs = 2;
    t.readTotalConstantMs = 1000;
    platform::serial::setTimeouts(line, t);
    return platform::serial::portToOpaque(line);
  }
};

void noSleep(int) {}

// An exception of the reader, as text.
std::string failure(const std::function<std::string()>& read) {
  try {
    return read();
  } catch (TransportException* e) {
    const std::string text = "error " + std::to_string(e->code);
    delete e;
    return text;
  } catch (BasicException* e) {
    delete e;
    return "error";
  } catch (CPortException* e) {
    const std::string text = "port error " + std::to_string(e->errorCode);
    delete e;
    return text;
  }
}

struct Reader {
  const char* name;
  // A serial line (the interval rule: bytes less than 100 ms apart make one chunk), else a socket.
  bool serial;
  // The reader joins the pieces of an answer until its line end (the port class's socket read
  // ends its answer with the first short receive instead).
  bool joinsPieces;
  // What the reader's own rule makes of "\r\n", 80 ms, "OK\r\n".
  const char* twoParts;
  // Readies the reader against its peer; the read.
  std::function<void(Bench&)> open;
  std::function<std::string(Bench&)> read;
};
void PrintTo(const Reader& reader, std::ostream* os) { *os << reader.name; }

std::string settingsOfTcp(uint16_t port) {
  return transporttest::transportsSettingsXml(
      {{"TCP", "0.1", {{"TCP_IP_ADDR", "string", "127.0.0.1"}, {"TCP_PORT", "int", std::to_string(port)}}}});
}
std::string settingsOfSerial() {
  return transporttest::transportsSettingsXml(
      {{"USB/RS232",
        "0.1",
        {{"COM_PORT", "int", "43"}, {"BAUDRATE", "int", "9600"}, {"HANDSHAKE", "int", "0"}, {"TIME", "int", "1000"}}}});
}

void openChannel(Bench& b) {
  platform::serial::setComDevice(41, b.pty.path());
  b.channel = std::make_unique<CommandChannel>(nullptr, nullptr);
  runhooks::setSleeper(&noSleep);  // the open's pause before its attempt
  b.channel->InitCmd({"41", "9600", "NONE", "1000"});
  runhooks::setSleeper(nullptr);
}

const Reader kReaders[] = {
    {"CommandChannelReceiveCmd", true, true, "OK", openChannel, [](Bench& b) { return b.channel->ReceiveCmd(); }},
    {"CommandChannelReceiveChunks", true, true, "\r\nOK\r\n", openChannel,
     [](Bench& b) { return b.channel->ReceiveChunks([] { return false; }); }},
    {"PortClassSerial", true, true, "\r\nOK\r\n",
     [](Bench& b) {
       platform::serial::setComDevice(42, b.pty.path());
       b.port = std::make_unique<CPort>();
       b.port->OpenSerial(42, 9600, 8, 0, 0, 0, 0, 1000);
     },
     [](Bench& b) {
       std::string answer;
       b.port->Read(answer);
       return answer;
     }},
    {"PortClassSocket", false, false, "\r\n",
     [](Bench& b) {
       b.port = std::make_unique<CPort>();
       b.port->ConnectSocket("127.0.0.1", b.socket.port());
       b.socket.accept();
     },
     [](Bench& b) {
       std::string answer;
       b.port->Read(answer);
       return answer;
     }},
    {"TcpTransport", false, true, "",
     [](Bench& b) {
       b.folder = std::make_unique<transporttest::StagedFolder>(std::initializer_list<std::string>{"tcplink"},
                                                                settingsOfTcp(b.socket.port()));
       platform::setWaitScale(1.0);
       b.transport = b.folder->transport("TCP");
       b.transport->connect_();
       b.socket.accept();
     },
     [](Bench& b) { return b.transport->receiveMessage(); }},
    {"SerialTransport", true, true, "",
     [](Bench& b) {
       platform::serial::setComDevice(43, b.pty.path());
       b.folder = std::make_unique<transporttest::StagedFolder>(std::initializer_list<std::string>{"usblink"},
                                                                settingsOfSerial());
       platform::setWaitScale(1.0);
       b.transport = b.folder->transport("USB/RS232");
       b.transport->connect_();
     },
     [](Bench& b) { return b.transport->receiveMessage(); }},
    {"AtChannel", true, true, "OK\r\n",
     [](Bench& b) {
       b.module = std::make_unique<MT610>();
       b.module->atPort = b.openAtLine();
     },
     [](Bench& b) { return b.module->AtComReceive(); }},
    {"EvdoSecondTestSet", true, true, "OK",
     [](Bench& b) {
       b.module = std::make_unique<MT610>();
       b.openAtLine();
     },
     [](Bench& b) { return b.module->EVDO_AtComReceive(platform::serial::portToOpaque(b.line)); }},
};

class ReaderTable : public ::testing::TestWithParam<Reader> {
 protected:
  // The read of one case: played by the peer, on the window's thread (pumped, with a Stop
  // stopAfterMs into the read, or before it when 0) or off it. How long it took, and when the
  // Stop came.
  struct Outcome {
    std::string answer;
    Clock::duration took{};
    bool stopped = false;  // the Stop came during the read
    Clock::duration afterTheStop{};
    int64_t longestGapMs = 0;
  };
  Outcome read(Play play, bool windowsThread, std::optional<int> stopAfterMs = std::nullopt) {
    Bench bench;
    Outcome outcome;
    GetParam().open(bench);
    Peer& peer = GetParam().serial ? static_cast<Peer&>(bench.pty) : static_cast<Peer&>(bench.socket);
    const auto readRead = [&] { return failure([&] { return GetParam().read(bench); }); };
    Clock::time_point start;
    std::atomic<int64_t> stoppedAtUs{0};
    if (!windowsThread) {
      peer.go(play);
      start = Clock::now();
      std::thread reader([&] { outcome.answer = readRead(); });
      reader.join();
    } else {
      windowthread::Scope scope([&] {
        if (stopAfterMs && !windowthread::stopped && Clock::now() - start >= milliseconds(*stopAfterMs)) {
          windowthread::stopped = true;
          stoppedAtUs = platform::waits::steadyUs();
        }
      });
      if (stopAfterMs == 0) {
        windowthread::stopped = true;
        stoppedAtUs = platform::waits::steadyUs();
      }
      peer.go(play);
      start = Clock::now();
      windowthread::Scope::restartGaps();
      outcome.answer = readRead();
      outcome.longestGapMs = windowthread::Scope::longestGapMs();
    }
    const auto end = Clock::now();
    outcome.took = end - start;
    if (stoppedAtUs != 0) {
      outcome.stopped = true;
      outcome.afterTheStop = std::chrono::microseconds(platform::waits::steadyUs() - stoppedAtUs);
    }
    peer.finish();
    return outcome;
  }
  testsupport::WaitScaleScope scale{1.0};
};

// The same answer on the window's thread and off it, and, bytes a millisecond apart over 120 ms,
// the whole of it.
TEST_P(ReaderTable, AnAnswerTrickledAByteAMillisecondIsReadWholeOnAndOffTheWindowsThread) {
  const Outcome off = read(Play::Trickle, false);
  const Outcome on = read(Play::Trickle, true);
  EXPECT_LE(on.longestGapMs, kLongestGapMs);
  // The socket read takes what its first receive brings, however the wait is sliced.
  if (!GetParam().joinsPieces) return;
  EXPECT_EQ(on.answer, off.answer);
  EXPECT_NE(on.answer.find(kTrickled), std::string::npos) << on.answer;
}

// Two parts 80 ms apart: one chunk where the interval rule joins them, and what the reader's own
// rule makes of that, the same on and off the window's thread.
TEST_P(ReaderTable, AnAnswerInTwoParts80msApartIsReadAsOffTheWindowsThread) {
  const Outcome off = read(Play::TwoParts, false);
  const Outcome on = read(Play::TwoParts, true);
  EXPECT_EQ(on.answer, GetParam().twoParts);
  EXPECT_EQ(off.answer, GetParam().twoParts);
}

// A Stop 200 ms into the read of a silent device, of one that keeps sending and of one that sends
// without any gap ends it within a second, and the window is pumped throughout. Of the device that
// sends without a gap the read takes no more than a megabyte.
TEST_P(ReaderTable, AStopEndsTheReadOfASilentOrStreamingDeviceWithinASecond) {
  for (Play play : {Play::Silent, Play::Stream, Play::Flood}) {
    SCOPED_TRACE(play == Play::Silent ? "silent" : play == Play::Stream ? "streaming" : "flooding");
    const Outcome on = read(play, true, 200);
    // A silent device's read can only end by the Stop; a streaming one's may end before it by the
    // reader's own rule (the chunk read that returns the first bytes).
    if (play == Play::Silent) {
      EXPECT_TRUE(on.stopped) << "the read ended before the Stop: " << on.answer;
    }
    // One that ended by its own rule may have ended just after the Stop was asked, before its wait
    // took it: the bound is the same.
    if (on.stopped) {
      EXPECT_LT(on.afterTheStop, milliseconds(1000));
    } else {
      EXPECT_LT(on.took, milliseconds(200 + 1000));
    }
    EXPECT_LE(on.longestGapMs, kLongestGapMs);
    EXPECT_LE(on.answer.size(), kMostOfAFlood);
  }
}

// Two megabytes without a gap and without a line end, and no Stop: on the window's thread and off
// it, the read ends by the reader's own rule for a flood, in well under the 3 s allowed here for a
// loaded machine, and takes no more than a megabyte (a read that kept every byte and searched it
// all again after each piece takes seconds for them, and then waits for a line end until its empty
// reads run out).
TEST_P(ReaderTable, AFloodWithoutAStopEndsByTheReadersOwnRuleWithinASecond) {
  for (bool windowsThread : {false, true}) {
    SCOPED_TRACE(windowsThread ? "on the window's thread" : "off the window's thread");
    const Outcome outcome = read(Play::FloodOfTwoMegabytes, windowsThread);
    EXPECT_LT(outcome.took, milliseconds(3000));
    EXPECT_LE(outcome.answer.size(), kMostOfAFlood);
    if (windowsThread) {
      EXPECT_LE(outcome.longestGapMs, kLongestGapMs);
    }
  }
}

// A read that begins after the Stop, against a device that keeps sending, lasts at most the
// stopped wait's bound, and takes no more than a megabyte.
TEST_P(ReaderTable, AReadBegunAfterAStopEndsWithinTheStoppedWaitsBound) {
  for (Play play : {Play::Stream, Play::Flood}) {
    SCOPED_TRACE(play == Play::Stream ? "streaming" : "flooding");
    const Outcome on = read(play, true, 0);
    EXPECT_LT(on.took, milliseconds(platform::waits::kStoppedMs + 300));
    EXPECT_LE(on.longestGapMs, kLongestGapMs);
    EXPECT_LE(on.answer.size(), kMostOfAFlood);
  }
}

// Every writer of the window's thread against a device that takes nothing of a long text, and one
// that takes it a few bytes at a time: a Stop 200 ms into the write ends it within a second, and
// the window is pumped throughout.
struct Writer {
  const char* name;
  bool serial;
  std::function<void(Bench&)> open;
  // The write; what it came to, as text.
  std::function<std::string(Bench&, const std::string&)> write;
  // What a write that the Stop ended comes to: the writer's own failure.
  const char* stoppedAs;
};
void PrintTo(const Writer& writer, std::ostream* os) { *os << writer.name; }

const Reader& readerNamed(const std::string& name) {
  for (const Reader& reader : kReaders)
    if (name == reader.name) return reader;
  throw std::logic_error(name);
}

const Writer kWriters[] = {
    {"PortClassSerial", true, readerNamed("PortClassSerial").open,
     [](Bench& b, const std::string& text) { return std::to_string(b.port->Write(text)); }, "-1"},
    {"PortClassSocket", false, readerNamed("PortClassSocket").open,
     [](Bench& b, const std::string& text) { return std::to_string(b.port->Write(text)); }, "-1"},
    {"TcpTransport", false, readerNamed("TcpTransport").open,
     [](Bench& b, const std::string& text) {
       b.transport->sendSCPICmd(text, false);
       return std::string("sent");
     },
     "error 10053"},
    {"SerialTransport", true, readerNamed("SerialTransport").open,
     [](Bench& b, const std::string& text) {
       b.transport->sendSCPICmd(text, false);
       return std::string("sent");
     },
     "error 10073"},
    // The print program's output on a printer's port: its PRINT writes the text (4 KiB a statement),
    // and the write the Stop ended is its error for the output file.
    {"PrintProgramOutput", true, [](Bench&) {},
     [](Bench& b, const std::string& text) {
       const testsupport::TempDir folder;
       const std::string program =
           folder
               .write("out.rbs", "X$ = \"x\"\nFOR I = 1 TO 12\nX$ = X$ + X$\nNEXT I\nOPEN \"" + b.pty.path() +
                                     "\"\nFOR J = 1 TO " + std::to_string(text.size() / 4096) +
                                     "\nPRINT #1, X$;\nNEXT J\nCLOSE\nEND\n")
               .string();
       interptest::RecordingHost host;
       BasicInterpreter interpreter(host, nullptr);
       interpreter.runProgramFile(program);
       return std::to_string(interpreter.lastReportedError());
     },
     "114"},
};

class WriterTable : public ::testing::TestWithParam<Writer> {
 protected:
  testsupport::WaitScaleScope scale{1.0};
};

TEST_P(WriterTable, AStopEndsTheWriteOfALongTextThatTheDeviceTakesSlowlyOrNotAtAll) {
  // More than the peer's connection (a small receive buffer, and the writer's send buffer of some
  // MiB) and a pseudo-terminal (some KiB) hold: a text no larger than that, so that its copies on
  // the way to the device are no work that a loaded machine stretches into a gap of its own.
  const std::string text(GetParam().serial ? (1 << 20) : (8 << 20), 'x');
  for (Play play : {Play::Hold, Play::Sip}) {
    SCOPED_TRACE(play == Play::Hold ? "takes nothing" : "takes a few bytes a millisecond");
    Bench bench;
    GetParam().open(bench);
    Peer& peer = GetParam().serial ? static_cast<Peer&>(bench.pty) : static_cast<Peer&>(bench.socket);
    const Clock::time_point start = Clock::now();
    std::atomic<int64_t> stoppedAtUs{0};
    std::string outcome;
    {
      windowthread::Scope scope([&] {
        if (!windowthread::stopped && Clock::now() - start >= milliseconds(200)) {
          windowthread::stopped = true;
          stoppedAtUs = platform::waits::steadyUs();
        }
      });
      peer.go(play);
      windowthread::Scope::restartGaps();
      outcome = failure([&] { return GetParam().write(bench, text); });
      EXPECT_LE(windowthread::Scope::longestGapMs(), kLongestGapMs) << outcome;
    }
    peer.finish();
    ASSERT_NE(stoppedAtUs.load(), 0) << "the write ended before the Stop: " << outcome;
    EXPECT_EQ(outcome, GetParam().stoppedAs) << "a write the Stop ended fails as a failed write";
    EXPECT_LT(platform::waits::steadyUs() - stoppedAtUs.load(), 1000 * 1000) << outcome;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, WriterTable, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(EveryReader, ReaderTable, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });

// ---- Readers that take a host name ----

constexpr const char* kTestSetName = "testset.station.test";

// A run controller for the ping series (its step progress).
struct RunBench : enginetest::EngineTest {
  void TestBody() override {}
  using EngineTest::run;
};

struct HostBench {
  SocketPeer socket;
  std::unique_ptr<CPort> port;
  std::unique_ptr<transporttest::StagedFolder> folder;
  TransportInterface* transport = nullptr;
  std::unique_ptr<RunBench> run;
  // The update server: its catalogue over HTTP.
  testsupport::TempDir files;
  std::unique_ptr<sim::HttpFileServer> http;
  ~HostBench() {
    if (transport != nullptr && transport->connected) transport->disconnect();
  }
};

struct HostReader {
  const char* name;
  // Readies the reader (on the test's thread) and connects it to its test set by the host name: what
  // came of it, "connected" or the failure.
  std::function<void(HostBench&, const std::string& host)> open;
  std::function<std::string(HostBench&)> connect;
  // What a connect that the Stop ended comes to.
  const char* stopped;
};
void PrintTo(const HostReader& reader, std::ostream* os) { *os << reader.name; }

const HostReader kHostReaders[] = {
    {"PortClassSocket", [](HostBench&, const std::string&) {},
     [](HostBench& b) {
       return failure([&] {
         b.port = std::make_unique<CPort>();
         b.port->ConnectSocket(kTestSetName, b.socket.port());
         return std::string("connected");
       });
     },
     "port error 10061"},
    {"TcpTransport",
     [](HostBench& b, const std::string& host) {
       b.folder = std::make_unique<transporttest::StagedFolder>(
           std::initializer_list<std::string>{"tcplink"},
           transporttest::transportsSettingsXml(
               {{"TCP",
                 "0.1",
                 {{"TCP_IP_ADDR", "string", host}, {"TCP_PORT", "int", std::to_string(b.socket.port())}}}}));
       platform::setWaitScale(1.0);
       b.transport = b.folder->transport("TCP");
     },
     [](HostBench& b) {
       return failure([&] {
         b.transport->connect_();
         return std::string("connected");
       });
     },
     "error 10061"},
    {"AccessPoint", [](HostBench&, const std::string&) {},
     [](HostBench& b) {
       AccessPointSettings settings;
       settings.address = kTestSetName;
       settings.port = b.socket.port();
       const RouterRequestOutcome sent = AccessPointControl(settings).SendRouterRequest("GET / HTTP/1.1\r\n\r\n");
       return sent == RouterRequestOutcome::Sent            ? std::string("connected")
              : sent == RouterRequestOutcome::ConnectFailed ? std::string("not accepted")
                                                            : std::string("outcome ") + std::to_string(int(sent));
     },
     "not accepted"},
    // The series' echo goes to the address found (127.0.0.1, which answers it).
    {"PingSeries", [](HostBench& b, const std::string&) { b.run = std::make_unique<RunBench>(); },
     [](HostBench& b) {
       int replies = 0;
       const int result = ping_UE(b.run->run, 1, kTestSetName, replies);
       return result == 0 && replies == 1 ? std::string("connected")
                                          : "series " + std::to_string(result) + ", replies " + std::to_string(replies);
     },
     "series -1, replies 0"},
    // The software update's check: the catalogue of a server named by the host name.
    {"UpdateCheck",
     [](HostBench& b, const std::string&) {
       b.files.write("server/catalogue.ini", "[INFO]\nName=Information\nVersion=1.00\n");
       b.http = std::make_unique<sim::HttpFileServer>((b.files.path() / "server").string());
     },
     [](HostBench& b) {
       platform::download::ServerSettings server;
       server.server = std::string("http://") + kTestSetName + ":" + std::to_string(b.http->port()) + "/";
       platform::download::UpdateAgent agent(b.files.path().string());
       try {
         agent.setDwndSettings(server, (b.files.path() / "target").string());
         return std::string("connected");
       } catch (const platform::download::AgentError& e) {
         return std::string(e.what());
       }
     },
     "Canceled"},
};

class HostNameTable : public ::testing::TestWithParam<HostReader> {
 protected:
  struct Outcome {
    std::string result;
    Clock::duration took{};
    bool stopped = false;
    Clock::duration afterTheStop{};
    int64_t longestGapMs = 0;
    int pumpsInTheLookup = 0;  // while the name server held the query
  };
  // The connect on the window's thread (with a Stop stopAfterMs into it) or off it.
  Outcome connect(const sim::NameServer& names, bool windowsThread, std::optional<int> stopAfterMs = std::nullopt) {
    HostBench bench;
    GetParam().open(bench, kTestSetName);
    Outcome outcome;
    Clock::time_point start;
    std::atomic<int64_t> stoppedAtUs{0};
    if (!windowsThread) {
      start = Clock::now();
      windowthread::runOffTheWindowsThread([&] { outcome.result = GetParam().connect(bench); });
    } else {
      windowthread::Scope scope([&] {
        if (names.holding() > 0) ++outcome.pumpsInTheLookup;
        if (stopAfterMs && !windowthread::stopped && Clock::now() - start >= milliseconds(*stopAfterMs)) {
          windowthread::stopped = true;
          stoppedAtUs = platform::waits::steadyUs();
        }
      });
      start = Clock::now();
      windowthread::Scope::restartGaps();
      outcome.result = GetParam().connect(bench);
      outcome.longestGapMs = windowthread::Scope::longestGapMs();
    }
    outcome.took = Clock::now() - start;
    if (stoppedAtUs != 0) {
      outcome.stopped = true;
      outcome.afterTheStop = std::chrono::microseconds(platform::waits::steadyUs() - stoppedAtUs);
    }
    return outcome;
  }
  testsupport::WaitScaleScope scale{1.0};
};

// A name server that takes the query and never answers: the window is pumped through the lookup,
// and a Stop 300 ms into it ends the connect within a second, as a connect ended by the Stop fails.
TEST_P(HostNameTable, AStopEndsTheLookupOfANameServerThatNeverAnswers) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(-1);
  const Outcome on = connect(names, true, 300);
  EXPECT_GE(names.queries(), 1) << "the name server was not asked";
  ASSERT_TRUE(on.stopped) << "the connect ended before the Stop: " << on.result;
  EXPECT_EQ(on.result, GetParam().stopped);
  EXPECT_LT(on.afterTheStop, milliseconds(1000)) << "the lookup went on after the Stop";
  EXPECT_LE(on.longestGapMs, kLongestGapMs) << "the lookup held the window";
}

// A name server that answers 300 ms late: the connect goes on and succeeds, on the window's thread
// (pumped throughout) as off it.
TEST_P(HostNameTable, ANameAnswered300msLateIsConnectedOnAndOffTheWindowsThread) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(300);
  names.add(kTestSetName, "127.0.0.1");
  const Outcome on = connect(names, true);
  EXPECT_EQ(on.result, "connected");
  EXPECT_GE(on.took, milliseconds(300));
  // The pumps are due every 50 ms: a lookup that holds the window sees none.
  EXPECT_GE(on.pumpsInTheLookup, 3) << "the lookup held the window";
  EXPECT_LE(on.longestGapMs, kLongestGapMs) << "the lookup held the window";
  EXPECT_EQ(connect(names, false).result, "connected");
  EXPECT_GE(names.queries(), 2);
}

INSTANTIATE_TEST_SUITE_P(EveryReader, HostNameTable, ::testing::ValuesIn(kHostReaders),
                         [](const ::testing::TestParamInfo<HostReader>& info) { return std::string(info.param.name); });

// The access point's lookup lasts at most the connect's own time (here 300 ms) when no answer comes,
// and is then a connect the access point did not accept.
TEST(HostNameLookup, TheAccessPointsLookupEndsAtTheConnectsTime) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(-1);
  testsupport::WaitScaleScope scale(0.1);
  AccessPointSettings settings;
  settings.address = kTestSetName;
  windowthread::Scope scope;
  const Clock::time_point start = Clock::now();
  const AccessPointExchange got = AccessPointControl(settings).exchange("GET / HTTP/1.1\r\n\r\n");
  const Clock::duration took = Clock::now() - start;
  EXPECT_EQ(got.outcome, AccessPointOutcome::ConnectFailed);
  EXPECT_GE(took, milliseconds(300));
  EXPECT_LT(took, milliseconds(800));
  EXPECT_LE(windowthread::Scope::longestGapMs(), kLongestGapMs);
}

}  // namespace readertable
