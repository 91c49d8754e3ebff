// Whole runs of the EV-DO scripts on a station whose test set is a T620: the T620 plug-in through
// ModHub, the simulated T620 behind the TCP transport. Any box the run did not expect fails the test.
#include <gtest/gtest.h>

#include <algorithm>

#include "evdo_station_run.h"

namespace enginetest {
namespace {

class T620EvdoRun : public EvdoRun {
 protected:
  T620EvdoRun() : EvdoRun({MT610_PLUGIN, MT620_PLUGIN}, "T620") {
    set.setAnswer("*IDN?", "DORNWEL, T620, 200456, 15.0.55");
    writeLimits({"EVDO Waveform Quality=0.944,1", "EVDO Time Error=-1,1,us", "EVDO Freq. Error US800=-300,300,Hz",
                 "EVDO Open Loop Estimate=-9,9,dBm", "EVDO FER Max. Frames=1000,1000",
                 "EVDO FER Confidence Level=95,95", "EVDO FER Frame Error Rate=0.5,0.5"});
  }
  std::string rowValue(const std::string& item) const {
    for (const auto& r : display.rows)
      if (r[0] == item) return r[3];
    return "-";
  }
  // How often the result file names the failure code.
  size_t codeCount(const std::string& code) const {
    const std::string file = resultFileText();
    size_t n = 0;
    for (size_t at = file.find(code); at != std::string::npos; at = file.find(code, at + 1)) ++n;
    return n;
  }
  size_t sentStarting(const std::string& prefix) const {
    const vs commands = set.commands();
    return static_cast<size_t>(
        std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
};

// An opening that fails on AWS: the FAIL line and "5-20,"; the null-call word asks for no retry
// (no box, no move back to the first channel).
TEST_F(T620EvdoRun, AFailedOpeningOnAwsAddsItsCodeOnceAndNeverRetries) {
  set.setAnswer("CALL:EVDO:SESSion:OPEN:ENABle 1", "OK");
  runScript({"EVDO_NETWORK", "EVDO_TRAF,AWS,100,614,9.6,2", "EVDO_OPEN_SESSION,2,,,1"});
  EXPECT_TRUE(sentInOrder({":CONF:EVDO:BS:TCH:BAND AWS", ":CALL:EVDO:SESS:OPEN:ENAB 1"}));
  EXPECT_TRUE(shown("EVDO Session did not Open|FAIL"));
  EXPECT_FALSE(shown("Open Session on First Channel"));
  // Two polls, then the verdict's own query.
  EXPECT_EQ(sentCount(":CALL:EVDO:SESS:OPEN:STAT? 0"), 4u);
  EXPECT_EQ(codeCount("5-20,"), 1u) << resultFileText();
  EXPECT_EQ(display.result, "FAIL");
}

// "ALL" with a check-digit word: all six items, no check digit, no parameter report.
TEST_F(T620EvdoRun, MobileIdTakesOnlyThePrintWord) {
  inSession();
  runScript({"EVDO_NETWORK", "EVDO_OPEN_SESSION", "EVDO_MOBILE_ID,ALL,1"});
  EXPECT_EQ(rowValue("DEC ID"), "270113177601193046");
  EXPECT_EQ(rowValue("HEX ID"), "A1000000123456");
  for (const char* item : {"ID Type", "Session Seed", "UATI Color Code", "UATI Last 24 Bits"})
    EXPECT_NE(rowValue(item), "-") << item;
  EXPECT_FALSE(shown("Parameter Error"));
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.reportRows[0][0], "A1000000123456");
  EXPECT_NE(display.result, "FAIL");
}

// The T620 has no IMT2000 band: the hand-off's band selection refuses it and nothing moves.
TEST_F(T620EvdoRun, HandOffToImt2000IsAnIllegalBand) {
  inSession();
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_HOFF,IMT2000,100", "EVDO_LEVEL,-70"});
  EXPECT_TRUE(shown("EVDO Connected|"));
  EXPECT_TRUE(shown("ILLEGAL BAND|FAIL"));
  EXPECT_EQ(rowValue("ILLEGAL BAND"), "IMT2000");
  EXPECT_EQ(sentCount(":CALL:EVDO:HAND:BAND IMT2000"), 0u);
  EXPECT_EQ(sentCount(":CALL:EVDO:HAND;*WAI"), 0u);
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:LEV -70"), 0u);  // the run stopped
  EXPECT_EQ(display.result, "FAIL");
}

// TX quality takes five or six words, PER exactly five: other counts get the parameter report and
// measure nothing.
struct WordCount {
  const char* step;
  bool accepted;
};
void PrintTo(const WordCount& c, std::ostream* os) { *os << c.step; }

class T620WordCountRun : public T620EvdoRun, public ::testing::WithParamInterface<WordCount> {};

TEST_P(T620WordCountRun, OnlyTheTakenCountsMeasure) {
  const WordCount& c = GetParam();
  inSession();
  if (!c.accepted) op.expect({"decision", "wrong number of parameters"});
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", c.step});
  EXPECT_EQ(shown("Parameter Error|"), !c.accepted);
  EXPECT_EQ(sentStarting(":MEAS:EVDO:ARR:RFTX:GRO?") + sentStarting(":MEAS:EVDO:ARR:RFRX:PER"), c.accepted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, T620WordCountRun,
                         ::testing::Values(WordCount{"EVDO_TX_WQU,1,-70,AVG,FALSE", false},
                                           WordCount{"EVDO_TX_WQU,1,-70,AVG,FALSE,DEF,1,2", false},
                                           WordCount{"EVDO_PER,1,-70,NO_TX,FALSE,DEF,1", false},
                                           WordCount{"EVDO_TX_WQU,1,-70,AVG,FALSE,DEF,1", true}));

// MAX mode with the box switch "1" and the maximum power below its limits: one pass (rho and time
// error are good), the FAIL counted with the band's code, and no box.
TEST_F(T620EvdoRun, MaxPowerOutsideItsLimitsIsMeasuredOnceAndShowsNoBox) {
  inSession();
  set.setAnswer("MEASure:EVDO:ARRay:RFTX:GROup?", "0.998,12.5,0.5,-35.2,-40.1,5.2,2.1,3.1,4.2,2.3,-20.5");
  runScript({"EVDO_NETWORK", "EVDO_TRAF,US800,283,614,9.6,2", "EVDO_CONNECT", "EVDO_TX_WQU,1,-70,MAX,FALSE,0,1"});
  EXPECT_EQ(sentCount(":MEAS:EVDO:ARR:RFTX:GRO? 1"), 1u);
  EXPECT_TRUE(shown("MS Max Power|FAIL"));
  EXPECT_TRUE(shown("MS Waveform Qual. |PASS"));
  EXPECT_EQ(codeCount("5-16,"), 1u) << resultFileText();
  EXPECT_EQ(display.result, "FAIL");
}

// A rho below its limit on every pass: six passes, then the sixth's results.
TEST_F(T620EvdoRun, LowRhoIsMeasuredSixTimes) {
  inSession();
  set.setAnswer("MEASure:EVDO:ARRay:RFTX:GROup?", "0.901,12.5,0.5,-35.2,-40.1,5.2,2.1,3.1,4.2,2.3,0.5");
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_TX_WQU,1,-70,AVG,FALSE,DEF"});
  EXPECT_EQ(sentCount(":MEAS:EVDO:ARR:RFTX:GRO? 1"), 6u);
  EXPECT_EQ(rowValue("MS Waveform Qual. "), "0.901");
  EXPECT_TRUE(shown("MS Waveform Qual. |FAIL"));
}

// With status-register waiting on, the passes arm no status masks; the register is armed once
// after the results.
TEST_F(T620EvdoRun, StatusWaitingArmsTheRegisterOnlyAfterTheResults) {
  inSession();
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_USE_STATUS_WAIT,1", "EVDO_TX_WQU,1,-70,AVG,FALSE,DEF"});
  const vs group = sentAfterLast(":CONF:EVDO:MEAS:GRO:RFTX WQUA,FREQ,TIME,CARR,IQIM,PPHA,PHAS,RMSE,PMAG,MAG,POW");
  ASSERT_FALSE(group.empty());
  const auto measure = std::find(group.begin(), group.end(), ":MEAS:EVDO:ARR:RFTX:GRO? 1");
  ASSERT_NE(measure, group.end());
  for (auto c = group.begin(); c != measure; ++c) EXPECT_NE(c->rfind(":STAT:OPER", 0), 0u) << *c;
  EXPECT_EQ(
      std::count_if(measure, group.end(), [](const std::string& c) { return c.rfind(":STAT:OPER:ENAB ", 0) == 0; }), 1);
  EXPECT_TRUE(shown("MS Waveform Qual. |PASS"));
}

// A PER that fails on AWS: the FAIL line and "5-20," once; NO_TX measures no TX quality.
TEST_F(T620EvdoRun, AFailingPerOnAwsAddsItsCodeOnce) {
  set.setAnswer("MEASure:EVDO:ARRay:RFRX:PER", "@set:FETCh:EVDO:RFRX:PER:STATus=\"FAIL\"");
  set.setAnswer("FETCh:EVDO:RFRX:PER?", "3.5");
  inSession();
  runScript({"EVDO_NETWORK", "EVDO_TRAF,AWS,100,614,9.6,2", "EVDO_CONNECT", "EVDO_PER,1,-70,NO_TX,FALSE,DEF"});
  const vs rows = display.rowItems();
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [](const std::string& r) { return r.rfind("PER F Rate", 0) == 0 && r.ends_with("|FAIL"); }),
            1);
  EXPECT_EQ(display.result, "FAIL");
  EXPECT_EQ(codeCount("5-20,"), 1u) << resultFileText();
  EXPECT_EQ(sentStarting(":MEAS:EVDO:ARR:RFTX:GRO?"), 0u);
}

}  // namespace
}  // namespace enginetest
