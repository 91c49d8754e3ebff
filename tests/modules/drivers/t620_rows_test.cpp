// The T610 family's rows: the same WCDMA routines on a T610 and on a T620, each against its own
// simulated test set, and where the two models' records make them differ.
#include <gtest/gtest.h>

#include <algorithm>

#include "MT620.h"
#include "WcdmaMeasurements.h"
#include "gsm_measure_rig.h"

namespace {

using drivertest::FakeTime;
using drivertest::Lines;

std::unique_ptr<MT610> modelNamed(const std::string& name) {
  if (name == "T620") return std::make_unique<MT620>();
  return std::make_unique<MT610>();
}

struct FamilyRowsTest : drivertest::MeasureSimTest, ::testing::WithParamInterface<const char*> {
  FamilyRowsTest() : MeasureSimTest(modelNamed(GetParam()), GetParam()) {
    m.WCDMA_Band = 1;
    m.resultPrefix = "-60.0,21,9612/10562,";
    m.openLoopValues[0] = -60;
    m.openLoopValues[1] = 21;
    m.openLoopValues[2] = 9612;
    m.openLoopValues[3] = 10562;
    m.Li_WCDMA_BER_H = 0.1;
    answer(":CONFigure:WCDMA:MEASure:RFRX:SYNChronise?", "ON");
    answer("CONFigure:WCDMA:NB:LEVel?", "-60.0");
    answer(":MEAS:WCDMA:ARR:RFRX:BER?", "OK");
    answer(":STATus:OPERation:SIGNalling:WCDMA:CONDition?", "2");  // registered
    answer(":CALL:WCDMA:NB:LOOPBACK?", "ON");
  }
  bool t620() const { return std::string(GetParam()) == "T620"; }
  // The lines the test set received right after the given one.
  std::string lineAfter(const std::string& line) const {
    const Lines sent = set.commands();
    auto at = std::find(sent.begin(), sent.end(), line);
    return at == sent.end() || at + 1 == sent.end() ? std::string() : *(at + 1);
  }
  bool loggedInfo(const std::string& text) const {
    const Lines messages = log.messages(GetParam(), "INFO");
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
};

// A BER above the limit: the T610 repeats up to four times, 200 ms apart; the T620 once, at once.
TEST_P(FamilyRowsTest, BitErrorRateRepeats) {
  answerInTurn("CALC:MAV?", {"0.5", "0.4", "0.3", "0.2", "0.15"});
  svMeasureWcdmaBer(m, 1000, -106.7, results);
  EXPECT_EQ(sentStartingWith("CALC:MAV?").size(), t620() ? 2u : 5u);
  const std::vector<int> pauses = t620() ? std::vector<int>{} : std::vector<int>{200, 200, 200, 200};
  EXPECT_EQ(FakeTime::sleeps, pauses);
  ASSERT_FALSE(resultLines().empty());
  EXPECT_EQ(resultLines().back(),
            t620() ? "BER at -106.7dBm,0.00,0.10,0.4,%,FAIL" : "BER at -106.7dBm,0.00,0.10,0.15,%,FAIL");
}

// The loopback set-ups: the T610 reads back the authentication and the test mode it set, the T620
// does not.
TEST_P(FamilyRowsTest, LoopbackSetUpsReadBackOnlyOnTheT610) {
  m.runFlags[8] = true;  // loop authentication
  EXPECT_NE(m.svEstablishLoopbackByNB("5", results), 0);
  EXPECT_EQ(lineAfter(":CONF:WCDM:NB:LOOP:AUTH ON"), t620() ? ":CALL:WCDMA:NB:LOOPBACK?" : ":CONF:WCDM:NB:LOOP:AUTH?");
  resetRecords();
  m.runFlags[8] = false;
  answerInTurn(":CALL:WCDMA:NB:LOOPBACK?", {"OFF", "ON"});
  EXPECT_NE(m.svEstablishLoopback1CallByNB("5", results), 0);
  EXPECT_EQ(lineAfter(":CONF:WCDM:NB:LOOP:MOD TM1"),
            t620() ? ":CALL:WCDMa:NB:LOOPBACK:STARt;*OPC?" : ":CONF:WCDM:NB:LOOP:MOD?");
  EXPECT_EQ(sentStartingWith(":CONF:WCDM:NB:LOOP:AUTH?").size(), 0u);
}

// A handover to GSM that fails: the T610 adds the band's group-8 code, the T620 no "8-" code.
TEST_P(FamilyRowsTest, FailedHandoverToGsmAndItsFailureCode) {
  m.sv_option_gsm = 1;
  m.firmwareVersionText = "12.0.0";
  answer(":STATus:OPERation:SIGNalling:GSM:CONDition?", "0");
  m.svWcdmaHandoverGsm("900", -70.0, 5.0, 62.0, "RMC", "120", results);
  EXPECT_EQ(sentStartingWith("CALL:WCDMA:IRHO:PERF").size(), 1u);
  const Lines lines = resultLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Handover WCDMA to GSM 900/1800,,,,,FAIL"), lines.end());
  EXPECT_EQ(m.failureCodes, t620() ? "" : "8-6,");
}

// The reference channel: the T610 writes its result only after a clean error queue, the T620 at once.
TEST_P(FamilyRowsTest, ReferenceChannelResultAndTheErrorQueue) {
  answer("CONFigure:WCDMA:NB:RMC?", "\"RMC12\"");
  onLine = [this](const std::string& line) {
    if (line == "CONFigure:WCDMA:NB:RMC?") set.pushError("-221,\"Settings conflict\"");
  };
  m.svWcdmaRMC("12", results);
  const Lines lines = resultLines();
  const bool shown = std::find(lines.begin(), lines.end(), "Reference Measuring Channel,,,12kbps") != lines.end();
  EXPECT_EQ(shown, t620());
  EXPECT_EQ(
      std::count_if(results.begin(), results.end(), [](const std::string& r) { return r.rfind("WCDMA_RMC,", 0) == 0; }),
      t620() ? 1 : 0);
}

// HSDPA leakage and occupied bandwidth: the T620 tags their data lines like the WCDMA ones.
TEST_P(FamilyRowsTest, HsdpaDataLineTags) {
  answer(":MEASure:WCDMa:ARRay:RFSP:ACLR?", "OK");
  answer("CALC:MAV?", "-40,-41,-50,-51");
  svMeasureHsdpaAclr(m, 3, results);
  answer(":MEASure:WCDMa:ARRay:RFSPectrum:MSPectrum:OBW?", "OK");
  answer("CALC:MAV?", "4150000");
  svMeasureHsdpaObw(m, 3, results);
  ASSERT_GE(results.size(), 2u);
  EXPECT_EQ(results[0].substr(0, results[0].find(',') + 1), t620() ? "ACLR," : "HSDPA_ACLR,");
  EXPECT_EQ(results[1].substr(0, results[1].find(',') + 1), t620() ? "WCDMA_OBW," : "HSDPA_OBW,");
}

// The open-loop measurement writes its trace lines on the T610 only.
TEST_P(FamilyRowsTest, OpenLoopTraceLines) {
  answer(":CALL:WCDMa:POWer:PREAmble?", "-20");
  answer(":FETCh:WCDMa:RFTX:OPENloop?", "-45");
  svMeasureOpenLoop(m, results);
  EXPECT_EQ(loggedInfo("TESTING MEASURE OPEN LOOP  1"), !t620());
  EXPECT_EQ(loggedInfo(" Start TESTING - Dialed,TEST:"), !t620());
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.front().rfind("WCDMA_OPEN_LOOP,", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Family, FamilyRowsTest, ::testing::Values("T610", "T620"));

}  // namespace
