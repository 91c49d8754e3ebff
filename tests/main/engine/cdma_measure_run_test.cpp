// Whole runs of the CDMA and AMPS measurement steps: TX quality, frame error rate, power and the
// AMPS transmitter test, through the engine and the T610 plug-in against the simulated test set.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "CommonTechnology.h"
#include "station_run.h"

namespace enginetest {
namespace {

class CdmaMeasureRun : public StationRun {
 protected:
  CdmaMeasureRun() {
    std::string carriers;
    for (const char* line : {"[VZW]", "CDMA BAND&=US800", "CDMA CONTROL CHANNEL=283", "CDMA SID=4145"})
      carriers += descrambleText(line, kDefaultDataFileKey) + "\n";
    dir.write("Data/Init/carrier.ini", carriers);
    dir.write("Data/Init/mobilesettings.ini", descrambleText("(X100)", kDefaultDataFileKey) + "\n");
    // The print program shows the run's failure codes in the Failure Reasons (';' for ',', then "1").
    std::string program = testsupport::readFile(std::filesystem::path(ENGINE_FIXTURES) / "wa_PRT.rbs");
    program.replace(program.find("SETSTORAGEPATH F$"), 17, "SETSTORAGEPATH F$\nSETFAILURECODES reason_code$ + \"1\"");
    dir.write("Data/Utils/wa_PRT.rbs", program);
    // A phone of power class 2 on a CDMA traffic channel.
    set.setState("STAT:OPER:SIGN:CDMA:COND", "8");
    set.setAnswer("CALL:CDMA:MSINfo:MSCLass?", "2");
  }
  // The run's set-up: the CDMA network and a US800 traffic channel, then the steps.
  void runCdma(const vs& steps) {
    vs lines = {"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_TRAF,US800,384,3,2"};
    lines.insert(lines.end(), steps.begin(), steps.end());
    runScript(lines);
  }
  // From the first setting of the base level on, the test set refuses every level with the answer
  // to ":SYST:ERR?"; after `settings` settings it accepts them again, so that a level loop that
  // does not end by itself is seen to run on instead of holding the test.
  void refuseLevels(const std::string& refusal, int settings) {
    levelsSeen_ = 0;
    set.setObserver([this, refusal, settings](const std::string& line) {
      if (line.rfind(":CONF:CDMA:BS:LEV ", 0) != 0) return;
      const int seen = ++levelsSeen_;
      if (seen == 1) set.setAnswer("SYST:ERR?", refusal);
      if (seen == settings) set.setAnswer("SYST:ERR?", "0,\"No error\"");
    });
  }
  std::atomic<int> levelsSeen_{0};  // the observer runs on the test set's thread
  std::string failureCodes() const {
    return display.failureCodesShown.empty() ? std::string() : display.failureCodesShown.back();
  }
};

TEST_F(CdmaMeasureRun, TxQualityAveragesThreeMeasurementsAndFailsThePeakPhaseErrorOnce) {
  writeLimits({"CDMA Peak Phase Error=0,5"});
  const std::string rest = ",1.5,5.2,3.1,-12.3,12.5,4.2,2.3,0.12,0.998,-35.2,-40.1";
  set.setState("FETC:CDMA:RFTX:GRO", "2" + rest + "|8" + rest + "|8" + rest);
  runCdma({"CDMA_TX_WQU,3,32"});
  EXPECT_TRUE(sentInOrder({":CONF:CDMA:MEAS:GRO PPHA, PHAS, PEAK, RMSE, FREQ, POW, PMAG, MAG, TIME, WQUA, CARR, IQIM",
                           ":MEAS:CDMA:ARR:RFTX:GRO 1", ":FETCH:CDMA:RFTX:GRO?", ":MEAS:CDMA:ARR:RFTX:GRO 1",
                           ":FETCH:CDMA:RFTX:GRO?", ":MEAS:CDMA:ARR:RFTX:GRO 1", ":FETCH:CDMA:RFTX:GRO?"}));
  EXPECT_EQ(sentCount(":MEAS:CDMA:ARR:RFTX:GRO 1"), 3u);
  EXPECT_EQ(rowsStartingWith("TX Quality Tests").size(), 1u);
  // Only the selected item is reported: the average of 2, 8 and 8 is above 5.
  EXPECT_EQ(rowsStartingWith("Peak Phase Error"), (vs{"Peak Phase Error ,0,5,6,deg,FAIL"}));
  EXPECT_TRUE(rowsStartingWith("MS ").empty());
  EXPECT_EQ(failureCodes(), "0-16;1");
  EXPECT_EQ(display.result, "FAIL");
}

TEST_F(CdmaMeasureRun, TxQualityShortOfTwelveValuesAfterThreeAttemptsFailsWithoutAverages) {
  set.setState("FETC:CDMA:RFTX:GRO", "1,2,3");
  runCdma({"CDMA_TX_WQU,1"});
  EXPECT_EQ(sentCount(":MEAS:CDMA:ARR:RFTX:GRO 1"), 3u);
  EXPECT_EQ(rowsStartingWith("TX Quality Tests"), (vs{"TX Quality Tests,,,,,", "TX Quality Tests,,,,,FAIL"}));
  EXPECT_TRUE(rowsStartingWith("MS ").empty());
  EXPECT_EQ(failureCodes(), "1");
}

TEST_F(CdmaMeasureRun, FailingFerIsRetriedAndReportedOnceThenTheLevelsAreRestored) {
  set.setAnswer("FETCh:CDMA:RFRX:FER?", "2.5");
  runCdma({"CDMA_FER_SETUP,1000,95,0.5,ON,2", "CDMA_FER_VERR,1,-105,-15.6,0"});
  EXPECT_TRUE(sentInOrder(
      {":CONF:CDMA:MEAS:RFRX:FER:MAX 1000", ":CONF:CDMA:MEAS:RFRX:FER:CONF 95", ":CONF:CDMA:MEAS:RFRX:FER:LIM:MAX 0.5",
       ":CONF:CDMA:MEAS:RFRX:FER:ENAB ON", ":CONF:CDMA:BS:TCH:PCON:SEL?", ":CONF:CDMA:BS:LEV?", ":RFG:CDMA:FCH1?",
       ":CONF:CDMA:BS:LEV -105", ":RFG:CDMA:FCH1 -15.6", ":MEAS:CDMA:ARR:RFRX:FER 1", ":FETC:CDMA:RFRX:FER?",
       ":MEAS:CDMA:ARR:RFRX:FER 1", ":MEAS:CDMA:ARR:RFRX:FER 1", ":FETC:CDMA:RFRX:FER?",
       // the three settings the test changed, put back
       ":RFG:CDMA:FCH1 -7.4", ":CONF:CDMA:BS:LEV -50", ":CONF:CDMA:BS:TCH:PCON:SEL ACT"}));
  EXPECT_EQ(sentCount(":MEAS:CDMA:ARR:RFRX:FER 1"), 3u);
  EXPECT_EQ(rowsStartingWith("FER"), (vs{"FER ,,0.5,2.5,%,FAIL"}));
  EXPECT_EQ(rowsStartingWith("CDMA RX FER").size(), 1u);
  EXPECT_EQ(failureCodes(), "0-16;1");
  EXPECT_EQ(display.result, "FAIL");
}

TEST_F(CdmaMeasureRun, FerThatNeverFinishesCountsAsHundredPercentAfterItsPollLimit) {
  set.setAnswer("MEASure:CDMA:ARRay:RFRX:FER", "@set:FETCh:CDMA:RFRX:FER:STATus=\"RUN\"");
  runCdma({"CDMA_FER_SETUP,1000,95,0.5,ON", "CDMA_FER_VERR,1,SKIP,SKIP,0"});
  // 1000 frames: (1000 x 0.02 + 5) x 4 = 100 polls of 250 ms, on the fake clock.
  EXPECT_EQ(sentCount(":FETC:CDMA:RFRX:FER:STAT?"), 100u);
  EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 250), 100);
  EXPECT_EQ(sentCount(":FETC:CDMA:RFRX:FER?"), 0u);
  EXPECT_EQ(rowsStartingWith("FER"), (vs{"FER ,,0.5,100,%,FAIL"}));
  EXPECT_EQ(failureCodes(), "1");  // a FER that timed out adds no band code
}

TEST_F(CdmaMeasureRun, FerSetupRejectsAWordAndStopsTheRun) {
  struct Case {
    const char* step;
    const char* row;
  };
  for (Case c : {Case{"CDMA_FER_SETUP,9,95,0.5,ON", "ILLEGAL MAX FRAMES,,,9,,FAIL"},
                 Case{"CDMA_FER_SETUP,1000,89.99,0.5,ON", "ILLEGAL CONFIDENCE LEVEL,,,89.99,%,FAIL"},
                 Case{"CDMA_FER_SETUP,1000,95,6,ON", "ILLEGAL FER LIMIT,,,6,%,FAIL"},
                 Case{"CDMA_FER_SETUP,1000,95,0.5,on", "ILLEGAL FER ENABLE STATE,,,on,,FAIL"},
                 Case{"CDMA_FER_SETUP,1000;*RST,95,0.5,ON", "ILLEGAL MAX FRAMES,,,1000;*RST,,FAIL"},
                 Case{"CDMA_FER_SETUP,1000,95", "Parameter Error,,,,,FAIL"}}) {
    display.rows.clear();
    set.clearCommands();
    if (std::string(c.row).rfind("Parameter", 0) == 0) op.expectDecision("wrong number of parameters", 1);
    runCdma({c.step, "CDMA_FER_VERR,1,SKIP,SKIP,0"});
    EXPECT_EQ(rowsStartingWith(std::string(c.row).substr(0, 9)), (vs{c.row})) << c.step;
    EXPECT_EQ(sentCount(":MEAS:CDMA:ARR:RFRX:FER 1"), 0u) << c.step << ": the run stops";
    EXPECT_EQ(sentCount("*RST"), 0u) << c.step;
    EXPECT_EQ(display.result, "FAIL") << c.step;
  }
}

TEST_F(CdmaMeasureRun, OpenLoopPowerOfAPhoneNearItsTopPowerIsJudgedByItsClassLimits) {
  writeLimits({"CDMA Open Loop Estimate=-9,9"});
  set.setAnswer("FETCh:CDMA:RFTX:POWer?", "24.5");
  runCdma({"CDMA_LEVEL,-104", "CDMA_POW,1,OPEN LOOP POWER"});
  // -9 - (-104 + 73) = 22 dB is above -4.5: a US800 class 2 phone's limits apply.
  EXPECT_TRUE(sentInOrder({":CONF:CDMA:BS:LEV -104", ":call:cdma:msin:mscl? US800", "MEAS:CDMA:ARR:RFTX:POW 1",
                           ":STAT:OPER:SIGN:CDMA:COND?", "FETC:CDMA:RFTX:POW?"}));
  EXPECT_EQ(rowsStartingWith("MS Open Loop Power"), (vs{"MS Open Loop Power,14.5,33.5,24.5,dBm,PASS"}));
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(CdmaMeasureRun, MaximumPowerOutsideItsLimitsIsMeasuredThreeTimesAndShowsTheHint) {
  writeLimits({"CDMA US800 Power Class 2=23,30"});
  op.expectDecision("Max Power failed", 1);
  runCdma({"CDMA_POW,1,MAX POWER,1"});
  EXPECT_TRUE(sentInOrder({":CONF:CDMA:BS:TCH:PCON:SEL?", ":CONF:CDMA:BS:TCH:PCON:SEL UP", ":MEAS:CDMA:ARR:RFTX:POW 1",
                           ":FETC:CDMA:RFTX:POW?", ":CONF:CDMA:BS:TCH:PCON:SEL ACT"}));
  EXPECT_EQ(sentCount(":MEAS:CDMA:ARR:RFTX:POW 1"), 3u);
  EXPECT_EQ(sentCount(":CONF:CDMA:MEAS:GRO PPHA, PHAS, PEAK, RMSE, FREQ, POW, PMAG, MAG, TIME, WQUA, CARR, IQIM"), 0u);
  EXPECT_TRUE(rowsStartingWith("TX Quality Tests").empty());
  EXPECT_EQ(rowsStartingWith("MS "), (vs{"MS Max Power,23,30,12.5,dBm,FAIL"}));
  EXPECT_EQ(failureCodes(), "0-16;1");
}

TEST_F(CdmaMeasureRun, PowerControlStepsOnceOrRefusesToResetAnUpMode) {
  runCdma({"CDMA_POWER_CONTROL,5", "CDMA_POWER_CONTROL,-3", "CDMA_POWER_CONTROL,RESET,UP", "CDMA_POWER_CONTROL,ALT"});
  EXPECT_TRUE(sentInOrder({":conf:cdma:bs:tch:pcon:once up,5", ":conf:cdma:bs:tch:pcon:once down,3"}));
  EXPECT_TRUE(display.callsOf("info|Can not reset power in mode UP").size() == 1u)
      << testing::PrintToString(display.calls);
  EXPECT_EQ(sentCount(":CONF:CDMA:BS:TCH:PCON:SEL ALT"), 0u);  // the run stopped
}

TEST_F(CdmaMeasureRun, AmpsTransmitterTestMeasuresAgainAfterAShortAnswerAndJudgesThePowerOnly) {
  // The phone reported AMPS in its printout, and is on an AMPS voice channel.
  Waits::onSleep = [this] {
    if (run.currentCommon != nullptr) run.currentCommon->cdmaPhoneBands = "US800,AMPS,";
  };
  set.setState("STAT:OPER:SIGN:CDMA:COND", "64");
  const std::string eleven = "-120,26.5,7900,1.25,-110,26.4,7800,1.5,-100,26.3,7700";
  set.setState("FETC:AMPS:RFTX:GRO", eleven + "|" + eleven + ",1.75");
  runScript({"WAIT,10", "AMPS_STD_TX,3,2"});
  EXPECT_TRUE(sentInOrder({":CONF:AMPS:MEAS:GRO:RFTX FREQ, POW, SATD, SATF", ":MEAS:AMPS:ARR:RFTX:GRO 3",
                           "FETC:AMPS:RFTX:GRO?", ":MEAS:AMPS:ARR:RFTX:GRO 3", "FETC:AMPS:RFTX:GRO?"}));
  EXPECT_EQ(sentCount(":MEAS:AMPS:ARR:RFTX:GRO 3"), 2u);
  // No valid MAC stored: the default limits, and the MAC shown as -9999.
  EXPECT_EQ(rowsStartingWith("AMPS"), (vs{"AMPS PL -9999,2.5,36.5,26.4,dBm,PASS"}));
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(CdmaMeasureRun, AmpsTransmitterTestDoesNothingForAPhoneWithoutAmps) {
  set.setState("STAT:OPER:SIGN:CDMA:COND", "64");
  runScript({"AMPS_STD_TX,3,2"});
  EXPECT_EQ(sentCount(":CONF:AMPS:MEAS:GRO:RFTX FREQ, POW, SATD, SATF"), 0u);
  EXPECT_TRUE(rowsStartingWith("AMPS").empty());
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Base levels beyond a double's range (their whole part, -1 or -50, let through by the FER and the
// level step) read as infinities and are refused as a level out of range is (-120.5): nothing is
// sent and the run stops, also with a test set that would refuse the level.
TEST_F(CdmaMeasureRun, BaseLevelsThatAreNoFiniteNumberAreRefusedAsOutOfRange) {
  for (const std::string step : {"CDMA_FER_VERR,1,", "CDMA_LEVEL,"}) {
    for (const std::string word : {"-1e999", "-50e999", "-120.5"}) {
      SCOPED_TRACE(step + word);
      display.rows.clear();
      set.clearCommands();
      set.setAnswer("SYST:ERR?", "0,\"No error\"");
      refuseLevels("-222,\"Data out of range\"", 3);
      runCdma(
          {"CDMA_FER_SETUP,1000,95,0.5,ON", step + word + (step == "CDMA_LEVEL," ? "" : ",-15.6,0"), "CDMA_LEVEL,-60"});
      // The stopped run's end sets the level of its own afterwards.
      const vs levels = rowsStartingWith("Base Level: ");
      ASSERT_FALSE(levels.empty());
      EXPECT_EQ(levels.front(), "Base Level: " + word + ",,,,,");
      EXPECT_EQ(sentCount(":CONF:CDMA:BS:LEV " + word), 0u);
      EXPECT_EQ(sentCount(":MEAS:CDMA:ARR:RFRX:FER 1"), 0u);
      EXPECT_EQ(sentCount(":CONF:CDMA:BS:LEV -60"), 0u) << "the run goes on after the refused level";
    }
  }
}

// A test set whose warning never lowers the level keeps refusing it: the technician's Stop ends
// the level step at once and the run with it.
TEST_F(CdmaMeasureRun, AStopEndsALevelTheTestSetKeepsRefusing) {
  refuseLevels("-221,\"Warning:high Power:Level -0.10 dBm\"", 700);
  int checks = 0;
  Waits::onSleep = [&] {
    if (Waits::sleeps.back() == 100 && sentCount(":CONF:CDMA:BS:LEV -20") > 0 && ++checks == 3) run.OnUserBreak();
  };
  runCdma({"CDMA_LEVEL,-20", "CDMA_LEVEL,-60"});
  Waits::onSleep = nullptr;
  EXPECT_TRUE(sentInOrder({":CONF:CDMA:BS:LEV -20", ":CONF:CDMA:BS:LEV -19.9", ":CONF:CDMA:BS:LEV -19.8"}));
  EXPECT_EQ(sentCount(":CONF:CDMA:BS:LEV -19.7"), 0u);
  EXPECT_EQ(sentCount(":CONF:CDMA:BS:LEV -60"), 0u);
  EXPECT_EQ(rowsStartingWith(">> USER BREAK"), (vs{">> USER BREAK <<,,,,,FAIL"}));
}

}  // namespace
}  // namespace enginetest
