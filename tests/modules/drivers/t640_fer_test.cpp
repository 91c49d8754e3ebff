// The T640's FER plan, completion budget and reading cut, and its maximum-power measurement on a
// recording transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CdmaCommon.h"
#include "CdmaTxQuality.h"
#include "MT640.h"
#include "T640Routines.h"
#include "event_log.h"
#include "fake_transport.h"

namespace {

using vs = std::vector<std::string>;

// Mask 2047 with modes 1 to 7: bit 0 keeps the other items, bits 1 and 2 the direction.
TEST(T640FerTables, TheModeBitsChooseTheMaskAndDirection) {
  const struct {
    int mode;
    int mask;
    const char* word;
    int direction;
  } cases[] = {{1, 1023, "", 0},     {2, 1024, "UP", 1}, {3, 2047, "UP", 1}, {4, 1024, "DOWN", 2},
               {5, 2047, "DOWN", 2}, {6, 1024, "", 3},   {7, 2047, "", 3}};
  for (const auto& c : cases) {
    const cdma::FerTxqPlan plan = cdma::ferTxqPlan(c.mode, 2047);
    EXPECT_EQ(plan.mask, c.mask) << c.mode;
    EXPECT_STREQ(plan.powerControl, c.word) << c.mode;
    EXPECT_EQ(plan.powerMode, c.direction) << c.mode;
  }
}

TEST(T640FerTables, TheCompletionBudgetAndTheReadingsCut) {
  EXPECT_DOUBLE_EQ(t640::ferCompletionBudget(1000), 100.0);
  EXPECT_DOUBLE_EQ(t640::ferCompletionBudget(0), 20.0);
  EXPECT_DOUBLE_EQ(t640::ferCompletionBudget(5), 20.4);  // 21 polls
  for (const auto& [reading, cut] : std::vector<std::pair<std::string, std::string>>{
           {"0.456", "0.45"}, {"1.2", "1.2"}, {"0.45", "0.45"}, {"12.999", "12.99"}, {"3", "3"}, {"", ""}})
    EXPECT_EQ(t640::ferReadingCut(reading), cut) << reading;
}

struct T640MaxPower : ::testing::Test {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  drivertest::FakeTransport fake{"USB/RS232"};
  MT640 m;
  drivertest::HookedEventLog events{m};
  vs results;
  T640MaxPower() {
    m.transport = &fake;
    fake.connected = true;
    fake.answer(":SYST:ERR?", "0,\"No error\"");
    fake.answer(":CALL:TYPE?", "CDMA");
    fake.answer(":CALL:MDAT:PCL:CELL?", "3");
    fake.answer(":MEAS:POW:TRAN:MAX:SOUR:POW?", "-104.00");
    cdma::record(m, cdma::kTrafficBand) = "CELL";
    cdma::record(m, cdma::kBaseLevel) = "-60.0";
    m.Li_cdma_US800_PC3_L = 23.0;
    m.Li_cdma_US800_PC3_H = 30.0;
  }
  size_t asked(const std::string& query) const {
    const vs e = fake.exchanges();
    return static_cast<size_t>(std::count(e.begin(), e.end(), "ASK " + query));
  }
  size_t sentStarting(const std::string& start) const {
    const vs e = fake.exchanges();
    return static_cast<size_t>(
        std::count_if(e.begin(), e.end(), [&](const std::string& x) { return x.rfind("CMD " + start, 0) == 0; }));
  }
  // The last results-buffer line of a name (its set-up record entries, then mark, lower, upper and
  // value).
  std::string bufferLine(const std::string& name) const {
    for (auto it = results.rbegin(); it != results.rend(); ++it)
      if (it->rfind(name + ",", 0) == 0) return *it;
    return "";
  }
  static std::string tail(const std::string& line, int fields) {
    size_t at = line.size();
    for (int i = 0; i < fields && at != std::string::npos && at > 0; ++i) at = line.rfind(',', at - 1);
    return at == std::string::npos ? line : line.substr(at + 1);
  }
};

// The readings averaged and cut (not rounded) to one decimal: 23.46 is judged as 23.4; the limits
// are the band's and power class's and inclusive; a count above 1 names the entry "MAXIMUM Ave".
TEST_F(T640MaxPower, TheAverageIsCutAndJudgedAgainstTheClassLimits) {
  const struct {
    const char* count;
    vs readings;
    double lower;
    const char* name;
    const char* tail;  // mark, lower, upper, average
    bool pass;
  } cases[] = {
      {"3", {"23.40", "23.50", "23.48"}, 23.0, "CDMA_MAXIMUM Ave", " ,23,30,23.4", true},
      {"3", {"23.40", "23.50", "23.48"}, 23.45, "CDMA_MAXIMUM Ave", "*,23.45,30,23.4", false},
      {"1", {"30.0"}, 23.0, "CDMA_MAXIMUM", " ,23,30,30", true},
      {"", {"23"}, 23.0, "CDMA_MAXIMUM", " ,23,30,23", true},
      {"1.5", {"22.99"}, 23.0, "CDMA_MAXIMUM Ave", "*,23,30,22.9", false},
      {"1", {"no value"}, 23.0, "CDMA_MAXIMUM", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " " + c.readings.front());
    results.clear();
    fake.log.clear();
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    m.Li_cdma_US800_PC3_L = c.lower;
    fake.queue(":MEAS:POW:TRAN:MAX?", c.readings);
    m.evCdmaMeasMaxMobilePower(c.count, "SKIP", results);
    EXPECT_EQ(asked(":MEAS:POW:TRAN:MAX?"), c.readings.size());
    EXPECT_EQ(asked(":CALL:MDAT:PCL:CELL?"), 1u);
    const std::string line = bufferLine(c.name);
    ASSERT_FALSE(line.empty());
    if (c.tail != nullptr) {
      EXPECT_EQ(tail(line, 4), c.tail);
    } else {
      EXPECT_EQ(tail(line, 4).substr(0, 1), "*");
    }
    EXPECT_EQ(m.Sv_Pfc, c.pass ? 0 : 1);
    EXPECT_EQ(m.failureCodes, c.pass ? "" : "0-16,");
    EXPECT_FALSE(m.stopFlag);
    EXPECT_EQ(asked(":SYST:ERR?"), 1u);
  }
  // No result line of its own.
  for (const std::string& e : events.events) EXPECT_EQ(e.rfind("RESULT ", 0), std::string::npos) << e;
}

// While an automatic coupling runs the limits are -60 and 50 dBm and no power class is asked.
TEST_F(T640MaxPower, DuringAnAutomaticCouplingTheLimitsAreFixed) {
  m.autoCouplingActive = 1;
  fake.answer(":MEAS:POW:TRAN:MAX?", "45.0");
  m.evCdmaMeasMaxMobilePower("1", "SKIP", results);
  EXPECT_EQ(tail(bufferLine("CDMA_MAXIMUM"), 4), " ,-60,50,45");
  EXPECT_EQ(asked(":CALL:MDAT:PCL:CELL?"), 0u);
}

// "SKIP" sends no level: the measurement's base power stands in the set-up record while it is
// measured, the old one afterwards. A number or "MIN" is sent; a level out of range, or not wholly a
// number, is refused before anything is measured; so is a count below one.
TEST_F(T640MaxPower, TheBasePowerAndCountAreSetOrRefused) {
  fake.answer(":MEAS:POW:TRAN:MAX?", "24.0");
  m.evCdmaMeasMaxMobilePower("1", "", results);
  EXPECT_EQ(sentStarting(":MEAS:POW:TRAN:MAX:SOUR:POW "), 0u);
  EXPECT_NE(bufferLine("CDMA_MAXIMUM").find(",-104.00,"), std::string::npos);
  EXPECT_EQ(cdma::record(m, cdma::kBaseLevel), "-60.0");

  for (const auto& [level, sent] :
       std::vector<std::pair<std::string, std::string>>{{"-50", ":MEAS:POW:TRAN:MAX:SOUR:POW -50"},
                                                        {"MIN", ":MEAS:POW:TRAN:MAX:SOUR:POW 0"},
                                                        {"-120", ":MEAS:POW:TRAN:MAX:SOUR:POW -120"}}) {
    fake.log.clear();
    m.evCdmaMeasMaxMobilePower("1", level, results);
    EXPECT_EQ(fake.exchanges().front(), "ASK :CALL:MDAT:PCL:CELL?") << level;
    EXPECT_NE(std::find(fake.log.begin(), fake.log.end(), "CMD " + sent + " [noreply]"), fake.log.end()) << level;
  }

  const struct {
    const char* count;
    const char* level;
    const char* tag;
  } refused[] = {{"1", "-121", "strLevel"},
                 {"1", "1", "strLevel"},
                 {"1", "-50;*RST", "strLevel"},
                 {"0", "-50", "strCount"},
                 {"abc", "SKIP", "strCount"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.count) + " " + c.level);
    fake.log.clear();
    results.clear();
    events.events.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.evCdmaMeasMaxMobilePower(c.count, c.level, results);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(cdma::record(m, cdma::kErrorParamName), c.tag);
    EXPECT_FALSE(bufferLine("CDMA_BAD_PARAM").empty());
    EXPECT_EQ(asked(":MEAS:POW:TRAN:MAX?"), 0u);
    EXPECT_EQ(sentStarting(":MEAS:POW:TRAN:MAX:SOUR:POW "), 0u);
    EXPECT_EQ(cdma::record(m, cdma::kBaseLevel), "-60.0");
    EXPECT_EQ(asked(":SYST:ERR?"), 1u);
    EXPECT_TRUE(events.events.empty()) << events.events.front();
  }
}

// A call lost during the readings ends the measurement at once: no verdict, the measurement's base
// power left in the record, no error-queue check. No call at the start goes to the closing steps. A
// stop of the operator ends it after the reading with its own entry.
TEST_F(T640MaxPower, ALostCallEndsTheMeasurement) {
  fake.queue(":CALL:TYPE?", {"CDMA", "CCCA"});
  fake.answer(":MEAS:POW:TRAN:MAX?", "24.0");
  m.evCdmaMeasMaxMobilePower("3", "SKIP", results);
  EXPECT_EQ(asked(":MEAS:POW:TRAN:MAX?"), 1u);
  EXPECT_TRUE(bufferLine("CDMA_MAXIMUM Ave").empty());
  EXPECT_FALSE(bufferLine("CDMA_DROPPED").empty());
  EXPECT_EQ(cdma::record(m, cdma::kBaseLevel), "-104.00");
  EXPECT_EQ(asked(":SYST:ERR?"), 0u);

  fake.log.clear();
  cdma::record(m, cdma::kBaseLevel) = "-60.0";
  fake.answer(":CALL:TYPE?", "CCCA");
  m.evCdmaMeasMaxMobilePower("3", "SKIP", results);
  EXPECT_EQ(asked(":MEAS:POW:TRAN:MAX?"), 0u);
  EXPECT_EQ(cdma::record(m, cdma::kBaseLevel), "-60.0");
  EXPECT_EQ(asked(":SYST:ERR?"), 1u);

  fake.log.clear();
  fake.answer(":CALL:TYPE?", "CDMA");
  m.stopFlag = true;
  m.evCdmaMeasMaxMobilePower("3", "SKIP", results);
  EXPECT_EQ(asked(":MEAS:POW:TRAN:MAX?"), 1u);
  EXPECT_EQ(tail(bufferLine("CDMA_Max Power Measurement Failed"), 4), "*,,,");
  EXPECT_TRUE(bufferLine("CDMA_MAXIMUM Ave").empty());
  EXPECT_TRUE(m.stopFlag);
}

}  // namespace
