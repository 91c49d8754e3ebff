// The T650's GSM test-channel scan on a recording transport: the manufacturer limits read from the
// channel file's text, the candidates tried around a disturbed channel, the replacement written to
// the channel table, ScanLog.Log, the operator's notices and how a lost call, a failed call and a
// Stop end the scan.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "MT650.h"
#include "event_log.h"
#include "fake_transport.h"
#include "tests/support/fifoguard.h"

namespace drivertest {
namespace {

using vs = std::vector<std::string>;

// Stops the scan at a given progress event (0: never) and counts the events.
struct ScanWatch {
  MT650* m = nullptr;
  int stopAt = 0;
  int seen = 0;
  void onProgress(int) {
    if (++seen == stopAt) m->stopFlag = true;
  }
};

class T650ScanTest : public ::testing::Test, public TempProgramFolder {
 protected:
  T650ScanTest() {
    m.transport = &fake;
    fake.connected = true;
    events.hookAll(m);
    watch.m = &m;
    m.hook_SETCHANNELSCANPROGRESSEVENT(&watch, &ScanWatch::onProgress);
    m.EGsm900LowChannel = 62, m.EGsm900MidChannel = 37, m.EGsm900HighChannel = 124, m.EGsm900BcchChannel = 20;
    m.Gsm1800LowChannel = 512, m.Gsm1800MidChannel = 698, m.Gsm1800HighChannel = 884, m.Gsm1800BcchChannel = 700;
    m.Gsm850LowChannel = 128, m.Gsm850MidChannel = 190, m.Gsm850HighChannel = 251, m.Gsm850BcchChannel = 189;
    m.Gsm1900LowChannel = 513, m.Gsm1900MidChannel = 661, m.Gsm1900HighChannel = 809, m.Gsm1900BcchChannel = 600;
    m.gsm850Option = 1;
    fake.answer("STAT:OPER:SIGN?", "64");
    fake.answer(":CALL:MSINFO:RXLevel?", "20");
    m.COMMON_ReadChannelLimits(kLimits);
  }
  ~T650ScanTest() override {
    events.unhookAll(m);
    m.unhook_SETCHANNELSCANPROGRESSEVENT(&watch, &ScanWatch::onProgress);
  }
  std::string scanLog() const { return testsupport::readFile(dir.path() / "ScanLog.Log"); }
  // The traffic channels the scan moved to, in order.
  vs channelsSent() const {
    vs channels;
    for (const std::string& e : fake.exchanges())
      for (const char* head : {"CMD CONF:GSM:BS:TCH:ARFC ", "CMD CONF:PCN:BS:TCH:ARFC ", "CMD CONF:PCS:BS:TCH:ARFC "})
        if (e.rfind(head, 0) == 0) channels.push_back(e.substr(std::string(head).size()));
    return channels;
  }
  size_t countSent(const std::string& line) const {
    const vs sent = fake.exchanges();
    return static_cast<size_t>(std::count(sent.begin(), sent.end(), line));
  }
  // The notices of the scan (the program start's missing limit file aside).
  vs continues() const {
    vs out;
    for (const std::string& e : events.withPrefix("CONTINUE "))
      if (e.find("Limit file does not exist") == std::string::npos) out.push_back(e);
    return out;
  }

  static constexpr const char* kLimits =
      "LOW E-Channel_900=62,1,124,975,975,1023\nMID E-Channel_900=37,1,124\nHIGH E-Channel_900=124,1,124\n"
      "LOW Channel_850=128,128,251\nMID Channel_850=190,128,251\nHIGH Channel_850=251,128,251\n"
      "LOW Channel_1800=512,512,884\nMID Channel_1800=698,512,884\nHIGH Channel_1800=884,512,884\n"
      "LOW Channel_1900=513,513,809\nMID Channel_1900=661,513,809\nHIGH Channel_1900=809,513,809\n";
  static constexpr const char* kChanged =
      "CONTINUE All used channels for the selected bands have been scanned.\n Please press 'Save' to store the new "
      "channels \n or press 'Cancel' to use the current onces.";
  static constexpr const char* kAllFree = "CONTINUE No interferences with the used channels have been found.";

  FakeTime time;
  testsupport::LogCapture log;
  FakeTransport fake{"USB/RS232"};
  MT650 m;
  EventLog events;
  ScanWatch watch;
};

TEST_F(T650ScanTest, TheLimitsComeFromTheChannelFilesKeys) {
  struct Case {
    const char* text;
    int start;
    std::vector<double> limits;
  };
  for (const Case& c : {
           Case{"LOW Channel_850=128,128,140\n", 12, {128, 140}},
           Case{"LOW Channel_850=128,128\n", 12, {0, 0}},  // two fields only
           Case{"  LOW E-Channel_900=975,0,124,1,975,1023  \r\nX", 0, {0, 124, 975, 1023}},
           Case{"MID E-Channel_900=37,0,124,1,975\n", 4, {0, 124, 0, 0}},               // five fields: first pair only
           Case{"HIGH E-Channel_900=124,,1,124,,,1,975,1023", 8, {1, 124, 975, 1023}},  // empty fields dropped
           Case{"HIGH Channel_1900=810,512,810", 28, {512, 810}},                       // up to the end of the text
       }) {
    SCOPED_TRACE(c.text);
    std::fill(std::begin(m.scanChannelLimits), std::end(m.scanChannelLimits), 7.0);
    m.COMMON_ReadChannelLimits(c.text);
    std::vector<double> all(std::begin(m.scanChannelLimits), std::end(m.scanChannelLimits));
    std::vector<double> expected(30, 0.0);
    std::copy(c.limits.begin(), c.limits.end(), expected.begin() + c.start);
    EXPECT_EQ(all, expected);
  }
}

TEST_F(T650ScanTest, ADisturbedChannelIsReplacedByItsFreeNeighbour) {
  const double rx900[3] = {10.0, 11.0, 12.0}, tx900[3] = {5.0, 6.0, 7.0};
  std::copy(rx900, rx900 + 3, m.RX900);
  std::copy(tx900, tx900 + 3, m.TX900);
  fake.queue(":CALL:MSINFO:RXLevel?", {"21", "20"});
  m.COMMON_ChScan("900,DEFAULT");

  EXPECT_EQ(m.EGsm900LowChannel, 63);
  EXPECT_EQ(channelsSent(), (vs{"20", "62", "63", "37", "124"}));
  EXPECT_EQ(scanLog(),
            "CHANNEL SCAN\t(GSM test channels)\r\nChannel:62 ; RX-Level: 21\r\nInterference on channel:62\r\n"
            "Channel:63 ; RX-Level: 20\r\nChannel:37 ; RX-Level: 20\r\nChannel:124 ; RX-Level: 20\r\n");
  EXPECT_EQ(continues(), vs{kChanged});
  // The call set up without path attenuation; each channel then takes its third's coupling pair.
  const vs sent = fake.exchanges();
  const auto cleared = std::find(sent.begin(), sent.end(), "CMD SYST:SETT:PATT:LEV 0.0,0.0");
  EXPECT_LT(cleared - sent.begin(), std::find(sent.begin(), sent.end(), "CMD :CALL:BSORiginate") - sent.begin());
  EXPECT_EQ(countSent("CMD SYST:SETT:PATT:LEV 11.0,6.0"), 2u);  // 62 and 63: the middle third
  EXPECT_EQ(countSent("CMD SYST:SETT:PATT:LEV 10.0,5.0"), 2u);  // the set-up on 20, and 37: the low third
  EXPECT_EQ(countSent("CMD :CALL:BSR"), 1u);
  EXPECT_EQ(countSent("CMD CONF:PCN:BS:TCH:ARFC 698"), 0u);
  EXPECT_EQ(m.imsiText, "001010123456789");
  EXPECT_EQ(m.autoCouplingEnabled, 1);
  EXPECT_FALSE(m.stopFlag);
}

// A named pipe where ScanLog.Log is written: the scan runs to its end and replaces the channel as
// without a log, and none of its writes waits for a reader of the pipe.
TEST_F(T650ScanTest, ANamedPipeAtTheScanLogsNameHoldsNothingUp) {
  const std::filesystem::path log = dir.path() / "ScanLog.Log";
  ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
  fake.queue(":CALL:MSINFO:RXLevel?", {"21", "20"});
  {
    testsupport::FifoGuard guard(log);
    m.COMMON_ChScan("900,DEFAULT");
    EXPECT_FALSE(guard.waited()) << "the scan waited on the named pipe";
  }
  EXPECT_EQ(m.EGsm900LowChannel, 63);
  EXPECT_EQ(channelsSent(), (vs{"20", "62", "63", "37", "124"}));
  EXPECT_EQ(continues(), vs{kChanged});
  EXPECT_TRUE(std::filesystem::is_fifo(log));
}

// Channel 124 disturbed: 125 and 126 lie outside the band and are not measured. An answer of exactly
// 20 counts as free.
TEST_F(T650ScanTest, CandidatesOutsideTheBandAreSkipped) {
  m.EGsm900LowChannel = 124;
  fake.queue(":CALL:MSINFO:RXLevel?", {"21", "21", "20"});
  m.COMMON_ChScan("900");
  EXPECT_EQ(m.EGsm900LowChannel, 122);
  const vs sent = channelsSent();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(vs(sent.begin(), sent.begin() + 4), (vs{"20", "124", "123", "122"}));
}

TEST_F(T650ScanTest, AChannelWithoutAFreeNeighbourKeepsItsValue) {
  fake.queue(":CALL:MSINFO:RXLevel?", vs(11, "30"));
  m.COMMON_ChScan("900");
  EXPECT_EQ(m.EGsm900LowChannel, 62);
  const vs sent = channelsSent();
  ASSERT_GE(sent.size(), 12u);
  const vs tried(sent.begin() + 1, sent.begin() + 12);
  EXPECT_EQ(tried, (vs{"62", "63", "61", "64", "60", "65", "59", "66", "58", "67", "57"}));
  EXPECT_EQ(continues(), (vs{"CONTINUE No replacement found for channel: 62\nToo many interferences!\n", kAllFree}));
}

// A replacement outside the manufacturer's range is reported; the 900 band accepts either range.
TEST_F(T650ScanTest, AReplacementOutsideTheManufacturerLimitIsReported) {
  m.EGsm900LowChannel = 975;
  m.COMMON_ChScan("900");
  EXPECT_EQ(continues(), vs{kAllFree});  // 975 lies in the extended range

  events.events.clear();
  m.COMMON_ReadChannelLimits("LOW E-Channel_900=x,1,70\nMID E-Channel_900=37,1,124\nHIGH E-Channel_900=124,1,124\n");
  m.EGsm900LowChannel = 70;
  fake.queue(":CALL:MSINFO:RXLevel?", {"25", "20"});
  m.COMMON_ChScan("900");
  EXPECT_EQ(m.EGsm900LowChannel, 71);
  ASSERT_EQ(continues().size(), 2u);
  EXPECT_EQ(continues()[0],
            "CONTINUE The manufacturer limit for the channels\nis not available due to interferences \nwith the public "
            "network. \nIf you press CONTINUE \nanother channel will be used which is not according the "
            "manufacturer limits.\n");
  EXPECT_EQ(continues()[1], kChanged);
}

// Every band named: two calls, the 900/1800 one first; "1900" alone also scans 900 (its text holds
// "900") but not 1800, then 850 is skipped and 1900 scanned.
TEST_F(T650ScanTest, TheSelectionChoosesTheCallsAndBands) {
  struct Case {
    const char* bands;
    vs channels;
  };
  for (const Case& c : {
           Case{"850,900,1800,1900,DEFAULT",
                {"20", "62", "37", "124", "512", "698", "884", "189", "128", "190", "251", "513", "661", "809"}},
           Case{"1900", {"20", "62", "37", "124", "600", "513", "661", "809"}},
           Case{"1800", {"700", "512", "698", "884"}},
       }) {
    SCOPED_TRACE(c.bands);
    fake.log.clear();
    events.events.clear();
    m.COMMON_ChScan(c.bands);
    EXPECT_EQ(channelsSent(), c.channels);
    EXPECT_EQ(continues(), vs{kAllFree});
  }
}

TEST_F(T650ScanTest, ALostCallEndsTheScanWithItsNotice) {
  fake.queue(":CALL:MSINFO:RXLevel?", {"255"});
  m.COMMON_ChScan("900,1800");
  EXPECT_EQ(continues(), vs{"CONTINUE Call was lost on channel: 62\n\n Scan will be aborted!"});
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.EGsm900LowChannel, 62);
  EXPECT_EQ(channelsSent(), (vs{"20", "62"}));
  EXPECT_EQ(scanLog(),
            "CHANNEL SCAN\t(GSM test channels)\r\nChannel:62 ; RX-Level: 255\r\nCall was lost on channel:62\r\n");
}

TEST_F(T650ScanTest, AStopEndsTheScanWithoutMessageAndLeavesTheCallUp) {
  watch.stopAt = 12;  // inside the measurement of the first channel
  m.COMMON_ChScan("900,1800");
  EXPECT_TRUE(continues().empty());
  EXPECT_EQ(countSent("CMD :CALL:BSR"), 0u);
  EXPECT_EQ(channelsSent(), (vs{"20", "62"}));
  EXPECT_EQ(m.EGsm900LowChannel, 62);
}

TEST_F(T650ScanTest, AFailedCallEndsTheScan) {
  fake.answer("STAT:QUES:EVEN?", "512");
  m.COMMON_ChScan("900");
  EXPECT_EQ(continues(), vs{"CONTINUE Call by BS failed! \n Scan will be aborted!"});
  EXPECT_EQ(channelsSent(), vs{"20"});
}

TEST_F(T650ScanTest, WithoutTransportNothingIsSent) {
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.COMMON_ChScan("900"); }), 10103);
  EXPECT_TRUE(fake.exchanges().empty());
}

}  // namespace
}  // namespace drivertest
