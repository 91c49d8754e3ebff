// The T640's transmitter-quality items judged by the shared evaluator: band limits and failure
// codes, the peak phase error on its smallest reading, the power item's windows, and the averages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CdmaCommon.h"
#include "CdmaTxQuality.h"
#include "MT640.h"
#include "T640Routines.h"
#include "event_log.h"

namespace {

using vs = std::vector<std::string>;

// A T640 with limits that every field below passes.
struct TxqBench {
  MT640 m;
  drivertest::HookedEventLog events{m};
  vs results;
  // Every field inside its limits.
  std::vector<double> averages = std::vector<double>(12, 0.0);

  TxqBench() {
    m.Li_cdma_WaveQuality_L = 0.944;
    m.Li_cdma_WaveQuality_H = 1.0;
    m.Li_cdma_Freq_US800_L = -100;
    m.Li_cdma_Freq_US800_H = 100;
    m.Li_cdma_Freq_USPCS_L = -50;
    m.Li_cdma_Freq_USPCS_H = 50;
    m.Li_cdma_TimeError_L = -1;
    m.Li_cdma_TimeError_H = 1;
    m.Li_cdma_CarrierFeedThrough_H = -25;
    m.Li_cdma_IQimbalance_H = -25;
    m.Li_cdma_PhasePeak_L = 0;
    m.Li_cdma_PhasePeak_H = 10;
    m.Li_cdma_PhaseRMS_H = 5;
    m.Li_cdma_EVM_RMS_H = 15;
    m.Li_cdma_MErrPeak_H = 30;
    m.Li_cdma_MErrRMS_H = 10;
    m.Li_cdma_OpenLoopEst_L = -9;
    m.Li_cdma_OpenLoopEst_H = 9;
    m.Li_cdma_MinPow_L = -60;
    m.Li_cdma_MinPow_H = -50;
    cdma::record(m, cdma::kBaseLevel) = "-60";
    averages[t640::kWquaField] = 0.98;
    averages[t640::kCarrField] = -30;
    averages[t640::kIqimField] = -30;
    averages[t640::kPphaField] = 4;
    averages[t640::kPowField] = -13;  // open loop at -60 dBm: -73 + 60 on the cellular band
  }
  bool judge(int mask, int powerMode = 0, double peakMinimum = 4) {
    return cdma::judgeTxQuality(m, t640::txqRows(m, powerMode, 30, 23, peakMinimum), mask, averages, results);
  }
};

struct T640TxQuality : ::testing::Test, TxqBench {};

// One failing item on a band: which failure codes it leaves and whether it marks the call failed.
TEST_F(T640TxQuality, AFailedItemAddsTheBandsCodesAndOnlyTheFrequencyErrorLeavesTheCallUnmarked) {
  struct Case {
    const char* band;
    int field;
    double value;
    const char* codes;
    bool callFailed;
  };
  const Case cases[] = {
      {"CELL", t640::kFreqField, 120, "1-16,", false},   {"PCS", t640::kFreqField, 60, "1-17,", false},
      {"NMT450", t640::kFreqField, 400, "1-18,", false}, {"KOR", t640::kFreqField, 400, "1-19,", false},
      {"US800", t640::kFreqField, 301, "", false},  // another band: -300 to 300 Hz and no code
      {"CELL", t640::kTimeField, 1.5, "", true},         {"CELL", t640::kWquaField, 0.9, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.band) + " field " + std::to_string(c.field));
    TxqBench t;
    cdma::record(t.m, cdma::kTrafficBand) = c.band;
    t.averages[static_cast<size_t>(c.field)] = c.value;
    EXPECT_EQ(t.judge(2047), c.callFailed);
    EXPECT_EQ(t.m.failureCodes, c.codes);
    EXPECT_EQ(t.m.Sv_Pfc, 1);
  }
  // The code of a call marked failed, added once at the end of a measurement.
  EXPECT_EQ(t640::txqBandCode("0-", "CELL"), "0-16,");
  EXPECT_EQ(t640::txqBandCode("0-", "KOR"), "0-19,");
  EXPECT_EQ(t640::txqBandCode("0-", "US800"), "");
}

TEST_F(T640TxQuality, AllElevenItemsInOrderThePowerLineBeforeItsBufferRow) {
  cdma::record(m, cdma::kTrafficBand) = "CELL";
  EXPECT_FALSE(judge(2047));
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT MS Waveform Quality ,0.944,,0.98,,PASS", "RESULT MS Frequency Error ,-100,100,0,Hz,PASS",
                "RESULT MS Time Error ,-1,1,0,us,PASS", "RESULT Carrier Feedthru ,,-25,-30,dBc,PASS",
                "RESULT IQ Imbalance ,,-25,-30,dBc,PASS", "RESULT Peak Phase Error ,0,10,4,deg,PASS",
                "RESULT Phase Error ,,5,0,deg,PASS", "RESULT RMS Error Vector Magnitude ,,15,0,%,PASS",
                "RESULT Peak Magnitude Error ,,30,0,%,PASS", "RESULT Magnitude Error ,,10,0,%,PASS",
                "RESULT MS Open Loop Power,-22,-4,-13,dBm,PASS"}));
  ASSERT_EQ(results.size(), 11u);
  EXPECT_EQ(results[10].substr(0, 11), "CDMA_POWer,");
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(m.failureCodes, "");

  // The power item alone; nothing with a mask of 0.
  results.clear();
  events.events.clear();
  EXPECT_FALSE(judge(1024));
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT MS Open Loop Power,-22,-4,-13,dBm,PASS"}));
  events.events.clear();
  EXPECT_FALSE(judge(0));
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
}

TEST_F(T640TxQuality, ThePeakPhaseErrorIsJudgedOnItsSmallestReadingAndShownAsTheAverage) {
  cdma::record(m, cdma::kTrafficBand) = "CELL";
  averages[t640::kPphaField] = 12;  // above the upper limit 10
  EXPECT_FALSE(judge(32, 0, 9));
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Peak Phase Error ,0,10,12,deg,PASS"}));
  events.events.clear();
  averages[t640::kPphaField] = 9;
  EXPECT_TRUE(judge(32, 0, -1));
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Peak Phase Error ,0,10,9,deg,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 1);
}

TEST_F(T640TxQuality, ThePowerItemsWindowFollowsThePowerModeBandAndVzwLimits) {
  struct Case {
    const char* band;
    int powerMode;
    int vzw;
    const char* line;
  };
  const Case cases[] = {
      {"CELL", 0, 0, "RESULT MS Open Loop Power,-22,-4,-13,dBm,PASS"},
      {"CELL", 0, 1, "RESULT MS Open Loop Power,-23.5,-4,-13,dBm,PASS"},
      {"NMT450", 0, 1, "RESULT MS Open Loop Power,-23.5,-4,-13,dBm,PASS"},
      {"PCS", 0, 0, "RESULT MS Open Loop Power,-25,-7,-13,dBm,PASS"},
      {"PCS", 0, 1, "RESULT MS Open Loop Power,-27,-7,-13,dBm,PASS"},
      {"CELL", 1, 0, "RESULT MS Max Power,23,30,-13,dBm,FAIL"},
      {"CELL", 2, 0, "RESULT MS Min Power,-60,-50,-13,dBm,FAIL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.band) + " mode " + std::to_string(c.powerMode) + " vzw " + std::to_string(c.vzw));
    TxqBench t;
    cdma::record(t.m, cdma::kTrafficBand) = c.band;
    t.m.vzwLimits = c.vzw;
    t.judge(1024, c.powerMode);
    EXPECT_EQ(t.events.withPrefix("RESULT"), (vs{c.line}));
  }
}

TEST(T640TxQualityAverages, OneRepetitionKeepsTheReadingMoreAreCutToTheFieldsDecimals) {
  std::vector<double> sums(12, 0.0);
  sums[t640::kWquaField] = 0.95 + 0.96;
  sums[t640::kTimeField] = 0.2469;  // 0.12345 on average
  sums[t640::kPowField] = 20.0 / 3 * 2;
  const std::vector<double> two = t640::txqAverages(sums, 2);
  EXPECT_DOUBLE_EQ(two[t640::kWquaField], 0.955);
  EXPECT_DOUBLE_EQ(two[t640::kTimeField], 0.123);
  EXPECT_DOUBLE_EQ(two[t640::kPowField], 6.66);
  sums[t640::kTimeField] = 0.12345;
  EXPECT_DOUBLE_EQ(t640::txqAverages(sums, 1)[t640::kTimeField], 0.12345);
}

}  // namespace
