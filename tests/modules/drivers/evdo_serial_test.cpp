// The second test set's serial line, over a pseudo-terminal with a scripted peer on the far side,
// and the tables of its identity, clock answers and registration time-out.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/openfile.h"
#include "EvdoRoutines.h"
#include "event_log.h"
#include "fake_transport.h"
#include "platform/serial/serial.h"
#include "scripted_phone.h"
#include "tests/support/logcapture.h"

namespace {

using vs = std::vector<std::string>;

// The transport errors are thrown by pointer, so the catcher owns the object: the code is copied
// out before the delete. A call that returns normally gives 0, and an exception of another type
// passes through to the test.
int serialCode(const std::function<void()>& call) {
  try {
    call();
  } catch (TransportException* e) {
    const int code = e->code;
    delete e;
    return code;
  }
  return 0;
}

TEST(EvdoSecondTestSetTables, IdentityClockAnswersAndTimeOut) {
  using evdo::SecondTestSetGroup;
  struct Case {
    const char* identity;
    SecondTestSetGroup group;
  };
  // The blank after the comma counts for the newer group: "DORNWEL, T620" is Newer, "DORNWEL,T620"
  // is Unknown. Text in front of the older group's word does no harm, as "x HBX ,T645" shows.
  for (Case c : {Case{"DRNW,T640,US40123456,B.01.02", SecondTestSetGroup::Older},
                 Case{"x HBX ,T645", SecondTestSetGroup::Older}, Case{"PZX, T695,1", SecondTestSetGroup::Older},
                 Case{"DORNWEL, T610, 100123, 10.2.1", SecondTestSetGroup::Newer},
                 Case{"DORNWEL, T620", SecondTestSetGroup::Newer}, Case{"DORNWEL,T620", SecondTestSetGroup::Unknown},
                 Case{"PZX,T690", SecondTestSetGroup::Unknown}, Case{"", SecondTestSetGroup::Unknown}}) {
    EXPECT_EQ(evdo::secondTestSetGroup(c.identity), c.group) << c.identity;
  }
  // Digits, commas, colons, dots and signs pass. A semicolon, a quote, a tab or a letter rejects
  // the whole answer, and so does the last word's length of 33 characters.
  for (const char* ok : {"12,34,56", "2024,1,31", "+12:34:56.5", "-1"}) EXPECT_TRUE(evdo::clockAnswer(ok)) << ok;
  for (const char* bad : {"", "12;*RST", "\"12\"", "12\t34", "A", "123456789012345678901234567890123"})
    EXPECT_FALSE(evdo::clockAnswer(bad)) << bad;
  // A single non-zero number is taken as it stands, even -5. Zero, a word, no parameter or more
  // than one gives 30.
  EXPECT_EQ(evdo::registrationTimeOut({"45"}, true), 45);
  EXPECT_EQ(evdo::registrationTimeOut({"-5"}, true), -5);
  EXPECT_EQ(evdo::registrationTimeOut({"0"}, true), 30);
  EXPECT_EQ(evdo::registrationTimeOut({"abc"}, false), 30);
  EXPECT_EQ(evdo::registrationTimeOut({}, true), 30);
  EXPECT_EQ(evdo::registrationTimeOut({"45", "1"}, true), 30);
}

struct EvdoSerialTest : ::testing::Test {
  testsupport::LogCapture log;
  drivertest::ScriptedPhone peer;
  MT610 m;
  void* port = nullptr;

  // The destructor body runs before the members go, so the port is closed while the peer still
  // exists. A test that closes the port itself must set it to nullptr, or this would close the
  // same handle again.
  ~EvdoSerialTest() override {
    if (port != nullptr) platform::serial::closePort(platform::serial::opaqueToPort(port));
  }
  // ASSERT_NE leaves just this helper when the open fails; port is then still null and the
  // destructor has nothing to close.
  void open(int intervalMs = 20, int totalMs = 20) {
    auto handle = peer.openPort(intervalMs, totalMs);
    ASSERT_NE(handle, platform::serial::kInvalidPort) << peer.path();
    port = platform::serial::portToOpaque(handle);
  }
};

TEST_F(EvdoSerialTest, AnswerIsTheFirstLineWithoutFlowControlBytes) {
  open();
  // Each piece is a delay and the bytes sent after it. The delays of 60 and 100 outlast the 20 ms
  // read time-outs, so reads come back empty in between: "12" must be kept until "3\n" completes
  // it.
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> pieces;
    std::string answer;
  } cases[] = {
      {"leading and trailing line ends", {{0, "\r\nOK\r\n"}}, "OK"},
      {"XOFF inside",
       {{0,
         "a\x13"
         "b\n"}},
       "ab"},
      {"XON ends the answer", {{0, "READY\x11"}}, "READY"},
      {"two pieces", {{0, "12"}, {60, "3\n"}}, "123"},
      {"later lines dropped", {{0, "x\r\ny\n"}}, "x"},
      {"empty reads before the line", {{100, "12\r\n"}}, "12"},
  };
  for (const Case& c : cases) {
    peer.play(c.pieces);
    EXPECT_EQ(m.EVDO_AtComReceive(port), c.answer) << c.what;
    // The next case may start only when the peer has finished this one. After "x\r\ny\n" the next
    // expected answer is "12", so the dropped "y" must not turn up there.
    peer.waitPlayed();
  }
  const auto info = log.messages("T610", "INFO");
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info.back(), "|<<COM| 12");
}

TEST_F(EvdoSerialTest, TenEmptyReadsGive10076AndThePortStaysOpen) {
  // Time-outs of 5 ms keep the ten empty reads short.
  open(5, 5);
  // Taken before the failing read, so that the check afterwards concerns the same open file and
  // not just an equal descriptor number.
  const OpenFile portFile(platform::serial::opaqueToPort(port));
  ASSERT_TRUE(portFile.known());
  EXPECT_EQ(serialCode([&] { m.EVDO_AtComReceive(port); }), 10076);
  EXPECT_TRUE(portFile.stillOpen());
  // Still usable afterwards.
  peer.send("OK\n");
  EXPECT_EQ(m.EVDO_AtComReceive(port), "OK");
}

TEST_F(EvdoSerialTest, SendEndsTheLineAsAskedAndEndCloses) {
  open();
  m.EVDO_AtComSend(port, true, "*IDN?");
  m.EVDO_AtComSend(port, false, "SYST:TIME?");
  // 17 bytes: "*IDN?" with CR LF is 7, "SYST:TIME?" without a line end is 10.
  EXPECT_EQ(peer.received(17), "*IDN?\r\nSYST:TIME?");
  EXPECT_NO_THROW(m.EVDO_AtComSend(nullptr, true, "X"));  // no port: the trace only
  EXPECT_EQ(log.messages("T610", "INFO").back(), "|>>COM| X");
  EXPECT_EQ(serialCode([&] { m.EVDO_AtComSend(platform::serial::portToOpaque(1000), true, "X"); }), 10073);
  const OpenFile portFile(platform::serial::opaqueToPort(port));
  ASSERT_TRUE(portFile.known());
  m.EVDO_AtComEnd(port);
  EXPECT_FALSE(portFile.stillOpen());
  // The caller's handle still has its old value after the close, so a second end on it fails with
  // 10075.
  EXPECT_EQ(serialCode([&] { m.EVDO_AtComEnd(port); }), 10075);
  // Keeps the fixture's destructor from closing the handle once more.
  port = nullptr;
  EXPECT_NO_THROW(m.EVDO_AtComEnd(nullptr));
}

TEST_F(EvdoSerialTest, RfSwitchActsOnlyOnASynchronisedSetWithAnOpenPort) {
  open();
  drivertest::HookedEventLog events{m};
  m.secondTestSetPort = port;
  m.evdoSetSecondTestSet("ON");  // not synchronised
  m.secondTestSetActive = true;
  m.evdoSetSecondTestSet("on");
  m.secondTestSetOlder = true;
  m.secondTestSetCrLf = true;
  m.evdoSetSecondTestSet("OFF");
  m.secondTestSetOlder = false;
  m.evdoSetSecondTestSet("ON");
  // Neither the call before the synchronised flag was set nor the lower-case "on" has sent
  // anything. The older flag picks the command: SOUR:POW:STAT when set, RFG:CDMA:STAT when not.
  EXPECT_EQ(peer.received(36), "SOUR:POW:STAT OFF\r\nRFG:CDMA:STAT ON\r\n");
  m.EVDO_AtComEnd(port);
  port = nullptr;
  // With the port closed the switch reports a result line; the transport error does not reach the
  // caller.
  m.evdoSetSecondTestSet("ON");
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT 2nd Test Set OFF", "RESULT 2nd Test Set ON",
                                             "RESULT Can't Set 2nd Test Set ON or OFF; CMD_END already executed?"}));
}

}  // namespace
