// The T640's transmitter-quality items judged by the shared evaluator: band limits and failure
// codes, the peak phase error on its smallest reading, the power item's windows, and the averages;
// and the measurements on a recording transport: the settling of a reading, the power item at a
// level of its own, the open-loop window and unreadable readings.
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

// A T640 on a recording transport with a CDMA call up on the cellular band at -60 dBm, limits
// that the set's readings pass, and the step messages on.
struct T640TxMeasure : ::testing::Test, TxqBench {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  drivertest::FakeTransport fake{"USB/RS232"};
  T640TxMeasure() {
    m.transport = &fake;
    fake.connected = true;
    cdma::record(m, cdma::kTrafficBand) = "CELL";
    cdma::debugTrace(m) = 1;
    drivertest::FakeTime::sleeps.clear();
    for (auto [query, answer] : std::vector<std::pair<const char*, const char*>>{{":SYST:ERR?", "0,\"No error\""},
                                                                                 {":CALL:TYPE?", "CDMA"},
                                                                                 {":MEAS:WQU?", "0.98"},
                                                                                 {":MEAS:FREQ:ERR:RF?", "12"},
                                                                                 {":MEAS:TIME:ERR?", "0.5"},
                                                                                 {":MEAS:VERR:RMS?", "8"},
                                                                                 {":READ:VERR:RMS?", "8"},
                                                                                 {":READ:VERR:OOFF?", "-30"},
                                                                                 {":READ:VERR:IQIM?", "-30"},
                                                                                 {":READ:VERR:PHAS:PEAK?", "4"},
                                                                                 {":READ:VERR:PHAS:RMS?", "2"},
                                                                                 {":READ:VERR:MAGN:PEAK?", "20"},
                                                                                 {":READ:VERR:MAGN:RMS?", "5"},
                                                                                 {":MEAS:POW:TRAN?", "-13"},
                                                                                 {":CALL:MDAT:PCL:CELL?", "2"}})
      fake.answer(query, answer);
  }
  // The queries and commands sent, without the call-state checks.
  vs sent() const {
    vs out;
    for (const std::string& e : fake.exchanges()) {
      std::string text = e.substr(4, e.find(" [noreply]") - 4);
      if (text != ":CALL:TYPE?") out.push_back(text);
    }
    return out;
  }
  vs resultsStartingWith(const std::string& item) const {
    vs out;
    for (const std::string& e : events.withPrefix("RESULT " + item)) out.push_back(e.substr(7));
    return out;
  }
};

// A vector-error reading that does not settle is measured anew between its four tries; one that
// settles at once is read once.
TEST_F(T640TxMeasure, AReadingSettlesWithinFourTries) {
  fake.queue(":READ:VERR:PHAS:PEAK?", {"12", "-1", "11"});  // outside 0 to 10 three times
  m.evCdmaMeasVectorErrorEmbedded("1", "32", 0, "SAME", results);
  EXPECT_EQ(sent(),
            (vs{":MEAS:VERR:RMS?", ":READ:VERR:PHAS:PEAK?", ":MEAS:VERR:RMS?", ":READ:VERR:PHAS:PEAK?",
                ":MEAS:VERR:RMS?", ":READ:VERR:PHAS:PEAK?", ":MEAS:VERR:RMS?", ":READ:VERR:PHAS:PEAK?", ":SYST:ERR?"}));
  EXPECT_EQ(resultsStartingWith("Peak Phase Error ,"), (vs{"Peak Phase Error ,0,10,4,deg,PASS"}));

  // Never settled: judged on the last of the four readings.
  fake.log.clear();
  events.events.clear();
  fake.queue(":MEAS:WQU?", {"0.5", "0.6", "0.7", "0.8"});
  m.evCdmaMeasVectorErrorEmbedded("1", "1", 0, "SAME", results);
  EXPECT_EQ(sent(), (vs{":MEAS:WQU?", ":MEAS:WQU?", ":MEAS:WQU?", ":MEAS:WQU?", ":SYST:ERR?"}));
  EXPECT_EQ(resultsStartingWith("MS Waveform"), (vs{"MS Waveform Quality ,0.944,,0.8,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "0-16,");
}

// The peak phase error is judged on its smallest single reading and shown as the average.
TEST_F(T640TxMeasure, ThePeakPhaseErrorOfSeveralRepetitionsIsJudgedOnTheSmallest) {
  m.Li_cdma_PhasePeak_H = 5;
  // 4 settles at once; 12 never does, and the second repetition keeps its fourth reading.
  fake.queue(":READ:VERR:PHAS:PEAK?", {"4"});
  fake.answer(":READ:VERR:PHAS:PEAK?", "12");
  m.evCdmaMeasVectorErrorEmbedded("2", "32", 0, "SAME", results);
  EXPECT_EQ(resultsStartingWith("Peak Phase Error ,"), (vs{"Peak Phase Error ,0,5,8,deg,PASS"}));
}

// A repetitions count with a fraction repeats its whole part and averages over the repetitions
// measured.
TEST_F(T640TxMeasure, AFractionalRepetitionsCountAveragesTheRepetitionsMeasured) {
  fake.queue(":MEAS:WQU?", {"0.95", "0.96"});
  m.evCdmaMeasVectorErrorEmbedded("2.5", "1", 0, "SAME", results);
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :MEAS:WQU?"), 2);
  EXPECT_EQ(resultsStartingWith("MS Waveform"), (vs{"MS Waveform Quality ,0.944,,0.955,,PASS"}));
}

// A level of its own: set for the power reading and the entry level set back, then set once more
// for the judgement, whose window follows it; the step messages frame the measurement.
TEST_F(T640TxMeasure, ThePowerItemAtALevelOfItsOwn) {
  cdma::record(m, cdma::kBaseLevel) = "-60";
  fake.queue(":SOUR:POW:LEV?", {"-70", "-60", "-70"});
  fake.answer(":MEAS:POW:TRAN?", "-3");
  m.ferStatus() = 1;
  m.evCdmaMeasVectorErrorEmbedded("1", "1024", 0, "-70", results);
  vs levels;
  for (const std::string& line : sent())
    if (line.rfind(":SOUR:POW:LEV ", 0) == 0) levels.push_back(line);
  EXPECT_EQ(levels, (vs{":SOUR:POW:LEV -70", ":SOUR:POW:LEV -60", ":SOUR:POW:LEV -70"}));
  EXPECT_EQ(std::count(drivertest::FakeTime::sleeps.begin(), drivertest::FakeTime::sleeps.end(), 250), 3);
  EXPECT_EQ(cdma::record(m, cdma::kBaseLevel), "-70.0");
  // -9 and 9 around -(-70 + 73).
  EXPECT_EQ(resultsStartingWith("MS Open"), (vs{"MS Open Loop Power,-12,6,-3,dBm,PASS"}));
  const vs lines = events.withPrefix("RESULT ");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "RESULT CDMA Vector Error Embedded");
  EXPECT_EQ(vs(lines.end() - 2, lines.end()),
            (vs{"RESULT Verr_FER_Done,,,1", "RESULT Finished CDMA Vector Error Embedded"}));
  EXPECT_EQ(resultsStartingWith("Verr Results"), (vs{"Verr Results OK,,,1"}));

  // No level was ever set: none is set back.
  fake.log.clear();
  cdma::record(m, cdma::kBaseLevel).clear();
  fake.answer(":SOUR:POW:LEV?", "-70");
  m.evCdmaMeasVectorErrorEmbedded("1", "1024", 0, "-70", results);
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "CMD :SOUR:POW:LEV -70 [noreply]"), 1);
  EXPECT_EQ(std::count_if(fake.log.begin(), fake.log.end(),
                          [](const std::string& e) { return e.rfind("CMD :SOUR:POW:LEV", 0) == 0; }),
            1);
}

// A reading that is no number fails its item instead of passing as 0; it never settles.
TEST_F(T640TxMeasure, AnUnreadableReadingFails) {
  fake.answer(":MEAS:FREQ:ERR:RF?", "ERROR");
  m.evCdmaMeasVectorErrorEmbedded("1", "2", 0, "SAME", results);
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :MEAS:FREQ:ERR:RF?"), 4);
  vs lines = resultsStartingWith("MS Frequency");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(",Hz,FAIL")) << lines[0];
  EXPECT_EQ(m.failureCodes, "1-16,");

  fake.answer(":MEAS:POW:TRAN?", "");
  m.evCdmaMeasCurrentPower(results, "1");
  lines = resultsStartingWith("MS Open");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(",dBm,FAIL")) << lines[0];
  EXPECT_EQ(m.Sv_Pfc, 2);
}

// The open-loop window: the VZW lower limit ignores the adjust; a lower limit above -4.5 dBm gives
// way to the power class's limits; a failure adds the band's code, none on NMT450.
TEST_F(T640TxMeasure, TheOpenLoopWindowAndItsFailureCodes) {
  struct Case {
    const char* band;
    const char* level;
    int vzw;
    const char* power;
    const char* line;
    const char* codes;
    bool classAsked;
  };
  const Case cases[] = {
      {"CELL", "-60", 1, "-13", "MS Open Loop Power,-24,-4,-13.00,dBm,PASS", "", false},
      {"CELL", "-77.5", 0, "0", "MS Open Loop Power,-4.5,13.5,0.00,dBm,PASS", "", false},
      // -9 - (-77.6 + 73) is -4.4: a class 2 phone's 14.5 to 33.5 dBm.
      {"CELL", "-77.6", 0, "0", "MS Open Loop Power,14.5,33.5,0.00,dBm,FAIL", "0-16,", true},
      {"PCS", "-60", 0, "0", "MS Open Loop Power,-22,-4,0.00,dBm,FAIL", "0-17,", false},
      {"KOR", "-60", 0, "0", "MS Open Loop Power,-22,-4,0.00,dBm,FAIL", "0-19,", false},
      {"NMT450", "-60", 0, "0", "MS Open Loop Power,-22,-4,0.00,dBm,FAIL", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.band) + " at " + c.level);
    events.events.clear();
    fake.log.clear();
    m.failureCodes.clear();
    cdma::record(m, cdma::kTrafficBand) = c.band;
    cdma::record(m, cdma::kBaseLevel) = c.level;
    m.vzwLimits = c.vzw;
    fake.answer(":MEAS:POW:TRAN?", c.power);
    m.evCdmaMeasCurrentPower(results, "");
    EXPECT_EQ(resultsStartingWith("MS Open"), (vs{c.line}));
    EXPECT_EQ(m.failureCodes, c.codes);
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :CALL:MDAT:PCL:CELL?"), c.classAsked ? 1 : 0);
  }
  // The step messages around it.
  EXPECT_EQ(events.withPrefix("RESULT ").front(), "RESULT CDMA CdmaMeasCurrentPower");
  EXPECT_EQ(events.withPrefix("RESULT Open Loop Est"),
            (vs{"RESULT Open Loop Est Upper Adjust,,,9", "RESULT Open Loop Est Lower Adjust,,,-9"}));
  EXPECT_EQ(events.withPrefix("RESULT ").back(), "RESULT Finished CDMA CdmaMeasCurrentPower");
}

// Counts below 1 are refused before anything is sent.
TEST_F(T640TxMeasure, CountsBelowOneAreParameterErrors) {
  for (const char* count : {"0", "-2", "0.5", "x"}) {
    SCOPED_TRACE(count);
    fake.log.clear();
    m.evCdmaMeasCurrentPower(results, count);
    m.evCdmaMeasVectorErrorEmbedded(count, "2047", 0, "SAME", results);
    EXPECT_TRUE(fake.exchanges().empty()) << ::testing::PrintToString(fake.exchanges());
  }
  EXPECT_EQ(std::count(events.events.begin(), events.events.end(), "RESULT Parameter Error,,,,,FAIL"), 8);
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_TRUE(m.stopFlag);
}

// The forwarding measures the open-loop power item at the present level.
TEST_F(T640TxMeasure, TheForwardingMeasuresAtThePresentLevel) {
  cdma::record(m, cdma::kBaseLevel) = "-60";
  m.evCdmaMeasVectorError("1", "1024", {}, {});
  EXPECT_EQ(resultsStartingWith("MS Open"), (vs{"MS Open Loop Power,-22,-4,-13,dBm,PASS"}));
  for (const std::string& line : sent()) EXPECT_NE(line.rfind(":SOUR:POW:LEV", 0), 0u) << line;
}

}  // namespace
