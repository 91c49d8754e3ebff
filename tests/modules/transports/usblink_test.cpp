#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "RunHooks.h"
#include "platform/serial/serial.h"
#include "scpisim.h"
#include "staged.h"
#include "tests/support/heldwait.h"
#include "tests/support/logcapture.h"
#include "tests/support/waitscale.h"
#include "tests/support/windowthread.h"

namespace {

using namespace transporttest;

// One empty read of the port in the tests (1510 ms scaled).
const int kEmptyReadMs = static_cast<int>(1510 * kWaitScale) + 1;

std::string serialSettings(int port, int baud, int handshake) {
  return transportsSettingsXml({{"USB/RS232",
                                 "0.1",
                                 {{"COM_PORT", "int", std::to_string(port)},
                                  {"BAUDRATE", "int", std::to_string(baud)},
                                  {"HANDSHAKE", "int", std::to_string(handshake)},
                                  {"TIME", "int", "1000"}}}});
}

// "COM<n>" pointed at a device for the test's lifetime.
struct ComMapping {
  int number;
  ComMapping(int n, const std::string& path) : number(n) { platform::serial::setComDevice(n, path); }
  ~ComMapping() { platform::serial::setComDevice(number, ""); }
};

class UsbLinkTest : public ::testing::Test {
 protected:
  sim::TestSet set;
  sim::PtyDevice pty{set};
  ComMapping com{7, pty.path()};
  StagedFolder folder{{"usblink"}, serialSettings(7, 115200, 0)};
  TransportInterface* usb = folder.transport("USB/RS232");

  void TearDown() override {
    if (usb && usb->connected) usb->disconnect();
  }
};

TEST_F(UsbLinkTest, ExchangesIdnWithTheTestSet) {
  ASSERT_NE(usb, nullptr);
  usb->connect_();
  ASSERT_TRUE(usb->connected);
  std::string idn = usb->sendSCPIAsk("*IDN?");
  EXPECT_EQ(idn, sim::TestSet().receive("*IDN?").value_or("?"));
  EXPECT_FALSE(idn.empty());
  set.setAnswer("*OPC?", "1");
  usb->sendSCPICmd("*OPC?", true);
  EXPECT_EQ(usb->sendSCPIAsk(":SYST:ERR?"), "0,\"No error\"");
  EXPECT_EQ(pty.rawReceived().substr(0, 7), "*IDN?\r\n");
  usb->connect_();  // open: nothing happens
  usb->disconnect();
  usb->disconnect();
  EXPECT_FALSE(usb->connected);
}

TEST_F(UsbLinkTest, RepliesAreJoinedUntilTheLineEndAndCleanedOfFlowCharacters) {
  usb->connect_();
  set.setAnswer("SPLIT?", "0123456789");
  sim::Fault split;
  split.splitAt = {2, 6};
  split.splitPauseMs = 3 * static_cast<int>(100 * kWaitScale) + 5;  // longer than the read interval
  split.terminator = "\r\n";
  set.setFault("SPLIT?", split);
  EXPECT_EQ(usb->sendSCPIAsk("SPLIT?"), "0123456789");
  set.setAnswer("FLOW?", std::string("A\x13"
                                     "B\x11"
                                     "C"));
  EXPECT_EQ(usb->sendSCPIAsk("FLOW?"), "ABC");
}

TEST_F(UsbLinkTest, EmptyReadLimitFailsWith10076AndClosesThePort) {
  usb->connect_();
  sim::Fault silent;
  silent.silent = true;
  set.setFault("MUTE?", silent);
  usb->SetTimeOut(3);
  testsupport::LogCapture log;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(codeOf([&] { usb->sendSCPIAsk("MUTE?"); }), 10076);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 3 * (kEmptyReadMs - 1));
  EXPECT_FALSE(usb->connected);
  EXPECT_EQ(log.messages("USB/RS232", "ERROR"), std::vector<std::string>{"10076"});

  // The limit is back at its default: a reply later than three empty reads still arrives.
  usb->connect_();
  set.clearFaults();
  set.setAnswer("LATE?", "late");
  sim::Fault late;
  late.delayMs = 5 * kEmptyReadMs;
  set.setFault("LATE?", late);
  EXPECT_EQ(usb->sendSCPIAsk("LATE?"), "late");

  usb->SetTimeOut(0);  // fails after its first read
  set.clearFaults();
  EXPECT_EQ(codeOf([&] { usb->receiveMessage(); }), 10076);
}

TEST_F(UsbLinkTest, StopReadReturnsAfterOneRead) {
  usb->connect_();
  sim::Fault silent;
  silent.silent = true;
  set.setFault("MUTE?", silent);
  usb->stopRead = true;
  EXPECT_EQ(usb->sendSCPIAsk("MUTE?"), "");
  usb->stopRead = false;
  EXPECT_TRUE(usb->connected);
}

TEST_F(UsbLinkTest, AHungUpPortFailsTheReadAndCloses) {
  usb->connect_();
  sim::Fault drop;
  drop.disconnect = true;
  set.setFault("*IDN?", drop);
  usb->SetTimeOut(3);
  int code = codeOf([&] { usb->sendSCPIAsk("*IDN?"); });
  EXPECT_TRUE(code == 10074 || code == 10076) << code;
  EXPECT_FALSE(usb->connected);
}

TEST_F(UsbLinkTest, PortsThatCannotBeOpenedGive10070) {
  usb->connect_();
  // A second transport object on the same port: the port is taken.
  ModHub second;
  TransportInterface* other = second.getTransportReference("USB/RS232");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(codeOf([&] { other->connect_(); }), 10070);
  EXPECT_FALSE(other->connected);
  // A port number with no device behind it.
  ComMapping missing(250, folder.dir().path().string() + "/no-such-tty");
  other->setParameterValue("COM_PORT", "250");
  EXPECT_EQ(codeOf([&] { other->connect_(); }), 10070);
}

TEST_F(UsbLinkTest, APortThatRefusesItsSettingsIsClosedForTheNextConnect) {
  using platform::serial::InjectedFailure;
  struct Case {
    InjectedFailure call;
    int code;
  } cases[] = {{InjectedFailure::GetState, 10071}, {InjectedFailure::SetState, 10072}};
  for (const Case& c : cases) {
    platform::serial::failNextCalls(c.call, 1);
    testsupport::LogCapture log;
    EXPECT_EQ(codeOf([&] { usb->connect_(); }), c.code);
    EXPECT_FALSE(usb->connected);
    EXPECT_EQ(log.messages("USB/RS232", "ERROR"), std::vector<std::string>{std::to_string(c.code)});
    // The port was closed again, so it is free for the next try.
    EXPECT_EQ(codeOf([&] { usb->connect_(); }), -1) << c.code;
    EXPECT_EQ(usb->sendSCPIAsk(":SYST:ERR?"), "0,\"No error\"");
    usb->disconnect();
  }
}

// ---- on a pseudo-terminal of the test's own, to see the port's settings and flow control ----

class OwnPty {
 public:
  OwnPty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    path = ptsname(master);
  }
  ~OwnPty() { close(master); }
  termios attributes() const {
    termios t{};
    tcgetattr(master, &t);  // the master reports the slave's settings
    return t;
  }
  // What the port wrote within ms.
  std::string readFor(int ms) {
    std::string out;
    char buf[256];
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0) break;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) break;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  // What the port wrote up to and including the first text ending with `end`.
  std::string readUntil(const std::string& end) {
    std::string out;
    char c;
    while (out.size() < end.size() || out.compare(out.size() - end.size(), end.size(), end) != 0) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0 || ::read(master, &c, 1) != 1) break;  // hang guard only
      out += c;
    }
    return out;
  }
  void write(const std::string& s) { ASSERT_EQ(::write(master, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  // True once what was written to the master is waiting at the port: the pseudo-terminal hands
  // bytes over to the other side a moment after the write. The port is found among this
  // process's descriptors; polling it reads nothing.
  bool waitingAtPort() const {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path(), error) != path || error) continue;
      pollfd p{std::stoi(entry.path().filename().string()), POLLIN, 0};
      return poll(&p, 1, 10000) == 1;  // hang guard only
    }
    return false;
  }
  int master;
  std::string path;
};

TEST(UsbLinkPortSettings, BaudRateAndFlowControlAsConfigured) {
  OwnPty pty;
  ComMapping com(8, pty.path);
  struct Case {
    int baud, handshake;
    speed_t expected;
    bool xonXoff;
  } cases[] = {
      {9600, 1, B9600, true},
      {1000, 0, B57600, false},     // unsupported rates open at 57600
      {115200, 2, B115200, false},  // only 1 turns flow control on
  };
  for (const Case& c : cases) {
    StagedFolder folder({"usblink"}, serialSettings(8, c.baud, c.handshake));
    TransportInterface* usb = folder.transport("USB/RS232");
    ASSERT_NE(usb, nullptr);
    usb->connect_();
    termios t = pty.attributes();
    EXPECT_EQ(cfgetospeed(&t), c.expected) << c.baud;
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonXoff);
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonXoff);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    usb->disconnect();
  }
}

TEST(UsbLinkPortSettings, XoffFromTheInstrumentHoldsCommandsUntilXon) {
  OwnPty pty;
  ComMapping com(9, pty.path);
  StagedFolder folder({"usblink"}, serialSettings(9, 9600, 1));
  TransportInterface* usb = folder.transport("USB/RS232");
  ASSERT_NE(usb, nullptr);
  // The product's read time-out (1510 ms) bounds the held write, far longer than the hold.
  testsupport::WaitScaleScope scale(1.0);
  usb->connect_();
  pty.write("\x13");  // XOFF
  pty.readFor(300);   // the terminal's line discipline takes the XOFF in on its own schedule
  std::thread sender([&] { usb->sendSCPICmd("HELD", false); });
  EXPECT_EQ(pty.readFor(100), "");
  pty.write("\x11");  // XON
  EXPECT_EQ(pty.readUntil("HELD\r\n"), "HELD\r\n");
  sender.join();
  usb->disconnect();

  // Without flow control the characters are plain data: the command goes out at once.
  StagedFolder plain({"usblink"}, serialSettings(9, 9600, 0));
  TransportInterface* usb0 = plain.transport("USB/RS232");
  usb0->connect_();
  pty.write("\x13");
  usb0->sendSCPICmd("FREE", false);
  EXPECT_EQ(pty.readUntil("FREE\r\n"), "FREE\r\n");
  pty.write("X\x13Y\x11Z\r\n");
  EXPECT_EQ(usb0->receiveMessage(), "XYZ");
  usb0->disconnect();
}

TEST(UsbLinkExchange, AnAnswerThatCameTooLateIsDroppedBeforeTheNextCommand) {
  OwnPty pty;
  ComMapping com(10, pty.path);
  StagedFolder folder({"usblink"}, serialSettings(10, 9600, 0));
  TransportInterface* usb = folder.transport("USB/RS232");
  ASSERT_NE(usb, nullptr);
  usb->connect_();
  // Input that came unasked is dropped before the next command.
  usb->sendSCPICmd("*CLS", false);
  ASSERT_EQ(pty.readUntil("*CLS\r\n"), "*CLS\r\n");
  pty.write("STRAY\r\n");
  ASSERT_TRUE(pty.waitingAtPort());
  {
    testsupport::LogCapture log;
    usb->sendSCPICmd("*OPC?", false);
    ASSERT_EQ(pty.readUntil("*OPC?\r\n"), "*OPC?\r\n");
    auto warnings = log.recordsOf("USB/RS232", "WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "Discarded 7 bytes of unread input");
    EXPECT_NE(warnings[0].file.find("UsbLink.cpp"), std::string::npos);
    pty.write("1\r\n");
    EXPECT_EQ(usb->receiveMessage(), "1");
  }

  // A read that gave up by its own count of empty reads: its answer is owed, also after the port
  // was closed and opened again, and is dropped when it comes, before the next command's own.
  usb->SetTimeOut(1);
  EXPECT_EQ(codeOf([&] { usb->sendSCPIAsk("READ:POW?"); }), 10076);  // the read failure closes the port
  usb->connect_();
  testsupport::LogCapture log;
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kEmptyReadMs / 2));
    pty.write("250.5\r\n");  // the answer, after the link gave up on it
  });
  usb->sendSCPICmd("*IDN?", false);
  late.join();
  std::string sent = pty.readUntil("*IDN?\r\n");  // after the first command, if it outlived the port's closing
  EXPECT_TRUE(sent.ends_with("*IDN?\r\n")) << sent;
  pty.write("IDN-REPLY\r\n");
  EXPECT_EQ(usb->receiveMessage(), "IDN-REPLY");
  auto warnings = log.recordsOf("USB/RS232", "WARN");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("(READ:POW?) still owed was dropped: 250.5"), std::string::npos)
      << warnings[0].message;
  usb->disconnect();
}

// The answer a read that gave up still owes, settled before the next command after the port was
// opened again: the link asks the identity it carried again ("*IDN?") and drops everything up to
// that identity's line, however many lines the owed answer takes, and however late after the owed
// read's own time (up to one whole answer's time) it comes; the LF of the identity's CR LF, cut
// from its CR, belongs to the dropped line, not to the next command's answer.
TEST(UsbLinkExchange, AnOwedAnswerIsDroppedUpToTheIdentityTheLinkAsksAgain) {
  OwnPty pty;
  ComMapping com(10, pty.path);
  StagedFolder folder({"usblink"}, serialSettings(10, 9600, 0));
  TransportInterface* usb = folder.transport("USB/RS232");
  ASSERT_NE(usb, nullptr);
  usb->connect_();
  usb->sendSCPICmd("*IDN?", false);
  ASSERT_EQ(pty.readUntil("*IDN?\r\n"), "*IDN?\r\n");
  pty.write("MAKER,T640,1234,1.0\r\n");
  EXPECT_EQ(usb->receiveMessage(), "MAKER,T640,1234,1.0");
  // One empty read: the read gives up long before the answer comes, and the port is closed.
  usb->SetTimeOut(1);
  EXPECT_EQ(codeOf([&] { usb->sendSCPIAsk("READ:POW?"); }), 10076);
  ASSERT_EQ(pty.readUntil("READ:POW?\r\n"), "READ:POW?\r\n");
  usb->connect_();

  std::atomic<int> code{0};
  std::thread next([&] { code = codeOf([&] { usb->sendSCPICmd("NEXT?", false); }); });
  const std::string asked = pty.readUntil("*IDN?\r\n");
  EXPECT_EQ(asked, "*IDN?\r\n");
  // Ten owed reads' time later: the owed answer in two lines, then the identity with only its CR.
  std::this_thread::sleep_for(std::chrono::milliseconds(10 * kEmptyReadMs));
  pty.write("-12.5\r\nOVERLOAD\r\nMAKER,T640,1234,1.0\r");
  EXPECT_EQ(pty.readUntil("NEXT?\r\n"), "NEXT?\r\n");
  next.join();
  EXPECT_EQ(code, -1);  // nothing thrown
  pty.write("\n");
  pty.write("NEXT-ANSWER\r\n");
  ASSERT_TRUE(pty.waitingAtPort());
  EXPECT_EQ(usb->receiveMessage(), "NEXT-ANSWER");
  usb->disconnect();
}

// A Stop that ends the read whose last byte is the CR of a CR LF: the answer came (nothing is owed),
// and its LF, coming after the next command, belongs to it, not to the next command's answer.
TEST(UsbLinkExchange, TheLfAfterTheCrOfAStoppedReadBelongsToThatAnswer) {
  OwnPty pty;
  ComMapping com(10, pty.path);
  StagedFolder folder({"usblink"}, serialSettings(10, 9600, 0));
  TransportInterface* usb = folder.transport("USB/RS232");
  ASSERT_NE(usb, nullptr);
  testsupport::WaitScaleScope scale(1.0);
  usb->connect_();
  usb->sendSCPICmd("Q1?", false);
  ASSERT_EQ(pty.readUntil("Q1?\r\n"), "Q1?\r\n");
  pty.write("0\r");
  ASSERT_TRUE(pty.waitingAtPort());
  {
    // The Stop at the first pump: in the read's wait for the line's 100 ms of silence after the CR.
    windowthread::Scope windowsThread([] { windowthread::stopped = true; });
    EXPECT_EQ(codeOf([&] { usb->receiveMessage(); }), 10076);
  }
  usb->sendSCPICmd("Q2?", false);
  ASSERT_EQ(pty.readUntil("Q2?\r\n"), "Q2?\r\n");
  pty.write("\nOK\r\n");
  EXPECT_EQ(usb->receiveMessage(), "OK");
  usb->disconnect();
}

// An instrument's CR LF cut between its CR and its LF (the line went quiet for longer than the read
// interval between them, and the LF came after the next command): the LF belongs to the reply the
// CR ended and does not end the next one as an empty reply.
TEST(UsbLinkExchange, TheLfOfACutLineEndBelongsToTheReplyBeforeIt) {
  OwnPty pty;
  ComMapping com(10, pty.path);
  StagedFolder folder({"usblink"}, serialSettings(10, 9600, 0));
  TransportInterface* usb = folder.transport("USB/RS232");
  ASSERT_NE(usb, nullptr);
  testsupport::WaitScaleScope scale(1.0);
  usb->connect_();
  usb->sendSCPICmd("Q1?", false);
  ASSERT_EQ(pty.readUntil("Q1?\r\n"), "Q1?\r\n");
  pty.write("0\r");
  EXPECT_EQ(usb->receiveMessage(), "0");
  usb->sendSCPICmd("Q2?", false);
  ASSERT_EQ(pty.readUntil("Q2?\r\n"), "Q2?\r\n");
  pty.write("\n");
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // three read intervals
    pty.write("OK\r\n");
  });
  EXPECT_EQ(usb->receiveMessage(), "OK");
  later.join();
  usb->disconnect();
}

}  // namespace

// A command that the instrument holds with XOFF and never lets go: the write gives up after the
// port's read time-out for the text (1510 ms here) with the link's write failure, in one plain wait
// off the window's thread; on the window's thread it pumps the window and ends at the Stop. A
// helper sends XON after a few seconds, so a write that is not ended cannot hold the test.
TEST(UsbLinkPortSettings, ACommandHeldByXoffFailsAtItsBoundOrAtTheStop) {
  for (const bool windowsThread : {true, false}) {
    SCOPED_TRACE(windowsThread ? "the window's thread" : "another thread");
    OwnPty pty;
    ComMapping com(11, pty.path);
    StagedFolder folder({"usblink"}, serialSettings(11, 9600, 1));
    TransportInterface* usb = folder.transport("USB/RS232");
    ASSERT_NE(usb, nullptr);
    testsupport::WaitScaleScope scale(1.0);
    usb->connect_();
    pty.write("\x13");  // XOFF
    pty.readFor(300);   // the terminal's line discipline takes the XOFF in on its own schedule
    // Longer than the port can take at once: the write is held whatever the terminal buffers.
    const std::string command(8192, 'A');
    int code = 0;
    const auto took = heldwait::run(
        windowsThread, [&] { code = codeOf([&] { usb->sendSCPICmd(command, false); }); },
        [&] { pty.write("\x11"); },  // XON
        5000);
    if (usb->connected) codeOf([&] { usb->disconnect(); });

    EXPECT_EQ(code, 10073);
    if (windowsThread) {
      EXPECT_EQ(heldwait::pumps, 5) << "the write did not end at the Stop";
      EXPECT_LT(took, std::chrono::milliseconds(1000));
    } else {
      EXPECT_TRUE(heldwait::stopped) << "no Stop came while the other thread waited";
      EXPECT_GE(took, std::chrono::milliseconds(1500));
      EXPECT_LT(took, std::chrono::milliseconds(4500)) << "the write outlasted its bound";
    }
  }
}
