// The T640's call state, mobile information, MIN form, sector levels, FER set-up and the channel
// word of a hand-back, on a recording transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CdmaCommon.h"
#include "MT640.h"
#include "T640Routines.h"
#include "event_log.h"
#include "fake_transport.h"

namespace {

using vs = std::vector<std::string>;

struct T640Signalling : ::testing::Test {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  drivertest::FakeTransport fake{"USB/RS232"};
  MT640 m;
  drivertest::HookedEventLog events{m};
  T640Signalling() {
    m.transport = &fake;
    fake.connected = true;
    fake.answer(":SYST:ERR?", "0,\"No error\"");
  }
  // The commands sent, without the queries.
  vs commands() const {
    vs out;
    for (const std::string& e : fake.exchanges())
      if (e.rfind("CMD ", 0) == 0) out.push_back(e.substr(4, e.find(" [noreply]") - 4));
    return out;
  }
  size_t count(const std::string& event) const {
    return static_cast<size_t>(std::count(events.events.begin(), events.events.end(), event));
  }
  size_t resultCount() const {
    return static_cast<size_t>(std::count_if(events.events.begin(), events.events.end(),
                                             [](const std::string& e) { return e.rfind("RESULT ", 0) == 0; }));
  }
  // The last result line buffered under a name.
  static std::string bufferLine(const vs& results, const std::string& name) {
    for (auto it = results.rbegin(); it != results.rend(); ++it)
      if (it->rfind(name + ",", 0) == 0) return *it;
    return "";
  }
};

TEST(T640CallState, TheCallTypeAnswerMapsToIdleCdmaOrAmps) {
  const struct {
    const char* answer;
    t640::CallState state;
  } cases[] = {{"A", t640::kIdle},        {"B", t640::kIdle},        {"CCCA", t640::kIdle},
               {"CCCB", t640::kIdle},     {"AMPS", t640::kAmpsCall}, {"NAMP", t640::kAmpsCall},
               {"CDMA", t640::kCdmaCall}, {"", t640::kCdmaCall},     {"ccca", t640::kCdmaCall}};
  for (const auto& c : cases) EXPECT_EQ(t640::callStateOf(c.answer), c.state) << "[" << c.answer << "]";
}

// A dropped call adds "1-0," once however often it is reported; expectation 2 reports nothing.
TEST_F(T640Signalling, ADroppedCallIsReportedWithItsFailureCodeOnce) {
  fake.answer(":CALL:TYPE?", "CCCA");
  vs results;
  EXPECT_EQ(m.evCdmaGetSignCondition(1, "FER", results), 0);
  EXPECT_EQ(m.evCdmaGetSignCondition(1, "FER", results), 0);
  EXPECT_EQ(m.failureCodes, "1-0,");
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(count("RESULT Dropped Call during FER,,,,,FAIL"), 2u);
  EXPECT_NE(bufferLine(results, "CDMA_DROPPED").find(",*,,,FER"), std::string::npos)
      << bufferLine(results, "CDMA_DROPPED");

  m.stopFlag = false;
  fake.answer(":CALL:TYPE?", "NAMP");
  EXPECT_EQ(m.evCdmaGetSignCondition(2, "x", results), 2);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(m.evCdmaGetSignCondition(0, "Idle", results), 2);
  EXPECT_EQ(count("RESULT Unexpectedly on call Idle"), 1u);
  EXPECT_EQ(m.failureCodes, "1-0,");
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(T640Signalling, TheMinIsFormattedOnlyWithAUsCountryCode) {
  fake.answer(":CALL:CONT:CCCH:IMSI:MCC?", "311");
  const struct {
    const char* line;
    const char* formatted;
  } cases[] = {
      {"\"1#\",\"3101234567890\",\"05001000\"", "\"1#\",\"(123) 456-7890\",\"05001000\""},
      {"\"1#\",\"1234567890\",x", "\"1#\",\"1234567890\",x"},
      {"\"1#\",\"1235555551234\",x", "\"1#\",\"1235555551234\",x"},
      {"\"1#\",\"(123) 456-7890\",x", "\"1#\",\"(123) 456-7890\",x"},
      // Twelve digits: the control channel's country code decides.
      {"a,\"001234567890\",b", "a,\"(123) 456-7890\",b"},
      // An empty first field is skipped: the MIN moves to the front and is not looked at.
      {",\"3101234567890\",\"05001000\"", ",\"3101234567890\",\"05001000\""},
  };
  for (const auto& c : cases) EXPECT_EQ(m.evCdmaFormatMIN(c.line), c.formatted) << c.line;
  fake.answer(":CALL:CONT:CCCH:IMSI:MCC?", "460");
  EXPECT_EQ(m.evCdmaFormatMIN("a,\"001234567890\",b"), "a,\"001234567890\",b");
}

// An ESN phone on a CDMA call: the hexadecimal ESN, the padded decimal parts, the call's band with
// its power class and the phone's further bands.
TEST_F(T640Signalling, TheMobileInformationOfAnEsnPhone) {
  fake.answer(":CALL:TYPE?", "CDMA");
  fake.answer(":CALL:INIT:CDMA:BAND?", "CELL");
  fake.answer(":CALL:MDAT:TYPE:CELL:CDMA?", "1");
  fake.answer(":CALL:MDAT:TYPE:PCS:CDMA?", "1");
  fake.answer(":CALL:MDAT:TYPE:CELL:AMPS?", "1");
  fake.answer(":CALL:MDAT:PCL:CELL?", "3");
  fake.answer(":CALL:MDAT:PCL:PCS?", "2");
  fake.answer(":CALL:ORIG:DIAL?", "\"5551234\"");
  fake.answer(":CALL:MDAT:MIN?", "\"3101234567890\"");
  fake.answer(":CALL:MDAT:CCCH:PREV?", "6");
  fake.answer(":CALL:MDAT:ESN:MCOD?", "5");
  fake.answer(":CALL:MDAT:ESN:SNUM?", "4096");
  vs results;
  m.evPrintCdmaMobileInfo("MOBILE_INFO", results);
  const std::string line = bufferLine(results, "CDMA_MOBILE_INFO");
  EXPECT_NE(line.find(", ,,,\"5551234\",\"(123) 456-7890\",\"05001000\",122,6,2,1,3,005,00004096,US 800-3; US PCS-2; "
                      "AMPS "),
            std::string::npos)
      << line;
  EXPECT_EQ(m.bandDisplayName, "US 800");
  EXPECT_EQ(m.cdmaPhoneBands, "US800,CELL,USPCs,USPC,USPCS,PCSUS800,CELLAMPS,");

  // No call: the band list is emptied again; "Print_NOT" buffers nothing.
  fake.answer(":CALL:TYPE?", "CCCA");
  results.clear();
  m.evPrintCdmaMobileInfo("Print_NOT", results);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(m.cdmaPhoneBands, "");
}

// An MEID phone on a set that knows MEIDs: the decimal parts around the blank and the hexadecimal
// form after its "x"; a support answer other than 0 or 1 keeps the template's sample values.
TEST_F(T640Signalling, TheMobileInformationOfAnMeidPhone) {
  m.cdmaWord[0] = 1;
  fake.answer(":CALL:TYPE?", "CCCA");
  fake.answer(":CALL:CONT:BAND?", "PCS");
  fake.answer(":CALL:MDATa:MEID:SUPP?", "1");
  fake.answer(":CALL:MDATa:MEID:DEC?", "\"270113177 609999999\"");
  fake.answer(":CALL:MDATa:MEID:HEX?", "\"0xA0000012345678\"");
  vs results;
  m.evPrintCdmaMobileInfo("INFO", results);
  std::string line = bufferLine(results, "CDMA_INFO");
  EXPECT_NE(line.find(",\"A0000012345678\",122,,2,1,3,MEID270113177,609999999,US PCS-"), std::string::npos) << line;

  fake.answer(":CALL:MDATa:MEID:SUPP?", "2");
  results.clear();
  m.evPrintCdmaMobileInfo("INFO", results);
  line = bufferLine(results, "CDMA_INFO");
  EXPECT_NE(line.find("\"1234567898#\",\"1235555551234\",\"12123456\",122,6,2,1,3,123,12345678,US PCS-"),
            std::string::npos)
      << line;
}

// Sector 1's levels in order; the first bad one stops the list without a report line; the QPCH
// state is sent upper-cased and a level goes out as its number.
TEST_F(T640Signalling, SectorLevelsStopAtTheFirstBadValue) {
  m.evCdmaSetSectorOne("-15", "-32", "-1", "ON", "-12", "-7", "-7");
  EXPECT_EQ(commands(), (vs{":SOUR:CDMA:PIL1 -15", ":SOUR:CDMA:SYNC -32"}));
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.resultsBuffer[15], "strQPCHLev");
  EXPECT_EQ(m.resultsBuffer[16], "-1");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(resultCount(), 0u);

  const struct {
    const char* pilot;
    const char* sent;  // null: refused
  } pilots[] = {{"-32", ":SOUR:CDMA:PIL1 -32"},
                {"-5", ":SOUR:CDMA:PIL1 -5"},
                {"-7.40", ":SOUR:CDMA:PIL1 -7.4"},
                {"-4.9", nullptr},
                {"-32.1", nullptr},
                {"-7;*RST", nullptr}};
  for (const auto& p : pilots) {
    fake.log.clear();
    m.stopFlag = false;
    m.evCdmaSetSectorOne(p.pilot, "", "SKIP", "on", "SAME", "", "");
    const vs sent = commands();
    if (p.sent == nullptr) {
      EXPECT_TRUE(sent.empty()) << p.pilot;
      EXPECT_TRUE(m.stopFlag) << p.pilot;
    } else {
      EXPECT_EQ(sent, (vs{p.sent, ":SOUR:CDMA:QPCH:STAT ON"})) << p.pilot;
    }
  }
}

// "DEFAULT" takes the limit table's upper limits; a bad value sends nothing after it and keeps the
// repeat count.
TEST_F(T640Signalling, TheFerSetUpTakesTheLimitTableOrStopsAtABadValue) {
  m.Li_cdma_FER_MaxFrames_H = 1000;
  m.Li_cdma_FER_Confidence_H = 95;
  m.Li_cdma_FER_H = 0.5;
  vs results;
  m.evCdmaSetFerParameters("DEFAULT", "DEF", "CONFIG", "ON", "3", results);
  EXPECT_EQ(commands(),
            (vs{":MEAS:FER:FRAM:MAX 1000", ":MEAS:FER:CONF 95", ":MEAS:FER:LIM:MAX 0.5", ":MEAS:FER:LIM:ENAB ON"}));
  EXPECT_EQ(m.ferRetries(), 3);

  const struct {
    vs words;
    const char* line;
    vs sent;
  } cases[] = {
      {{"10000", "89.9", "1", "ON"}, "RESULT ILLEGAL CONFIDENCE LEVEL,,,89.9,%,FAIL", {":MEAS:FER:FRAM:MAX 10000"}},
      {{"SAME", "", "5.9", "on"}, "RESULT ILLEGAL FER ENABLE STATE,,,on,,FAIL", {":MEAS:FER:LIM:MAX 5.9"}},
      {{"100", "SKIP", "6", "ON"}, "RESULT ILLEGAL FER LIMIT,,,6,%,FAIL", {":MEAS:FER:FRAM:MAX 100"}},
      {{"100;*RST", "95", "1", "ON"}, "RESULT ILLEGAL MAX FRAMES,,,100;*RST,,FAIL", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fake.log.clear();
    events.events.clear();
    m.evCdmaSetFerParameters(c.words[0], c.words[1], c.words[2], c.words[3], "7", results);
    EXPECT_EQ(commands(), c.sent);
    EXPECT_EQ(count(c.line), 1u);
    EXPECT_EQ(m.ferRetries(), 3);
  }
}

// A call handed back after a page on another band goes to the channel word of its traffic channel;
// a channel that is none of the band's test channels goes back to "LOW".
TEST_F(T640Signalling, TheHandBackChannelWordComesFromTheBandsTestChannels) {
  m.EvUsCellularLowChannel = 1013;
  m.EvUsCellularMidChannel = 384;
  m.EvUsCellularHighChannel = 777;
  m.cdmaEvdoDoubles[0] = 500;
  EXPECT_EQ(t640::channelWordOf(m, "CELL", 1013), "LOW");
  EXPECT_EQ(t640::channelWordOf(m, "CELL", 384), "MIDDLE");
  EXPECT_EQ(t640::channelWordOf(m, "CELL", 777), "HIGH");
  EXPECT_EQ(t640::channelWordOf(m, "CELL", 500), "TRAFFIC");
  EXPECT_EQ(t640::channelWordOf(m, "CELL", 600), "LOW");
  EXPECT_EQ(t640::channelWordOf(m, "NMT450", 300), "");
  EXPECT_TRUE(fake.exchanges().empty());
}

// The registration turns every failure, the transport's too, into 10100; the release keeps a
// transport failure as it is.
TEST_F(T640Signalling, EveryFailureOfTheRegistrationIsReportedAs10100) {
  fake.failing = true;
  vs results;
  EXPECT_EQ(drivertest::codeOf([&] { m.evCdmaRegisterMobile(0, 0, results); }), 10100);
  EXPECT_EQ(drivertest::codeOf([&] { m.evCdmaRelByBS(results); }), 10005);
}

}  // namespace
