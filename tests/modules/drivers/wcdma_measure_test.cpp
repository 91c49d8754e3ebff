// WCDMA transmitter, WCDMA and HSDPA receiver and HSDPA transmitter measurements against the
// simulated test set. Answer fields of these measurements count from 1: an ACLR answer holds -10,
// -5, (unused), +5, +10 MHz in fields 1 to 5; a modulation answer EVM RMS in field 1 ... I/Q
// imbalance in field 10; an ACK/NACK answer the throughput in field 18 and the BLER in field 19.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WcdmaMeasurements.h"
#include "gsm_measure_rig.h"

namespace {

using drivertest::FakeTime;
using drivertest::MeasureSimTest;
using drivertest::Lines;

// Base of the fixtures below. It puts the module into a known cell state and plays the operator
// for list-box questions, so a test can call an svMeasure routine directly and compare whole
// strings. A measurement leaves traces that the tests read together: the commands received by the
// simulated set, the verdict lines in resultLines(), the data lines in results, and the module's
// failure count and codes. Derived fixtures add the limits and answers of one measurement group.
struct WcdmaMeasureTest : MeasureSimTest {
  // Questions put to the operator, in order of arrival. An empty list shows that the module found
  // its value without asking.
  std::vector<std::string> prompts;
  // Read when the prompt arrives, so a test can change the reply up to the moment it starts the
  // measurement.
  std::string classChoice = "3";

  WcdmaMeasureTest() {
    // In the expected failure codes the number after the dash is the band plus 5: band 1 gives
    // "0-6,", band 2 "4-7,", band 7 "0-12," and band 10 "2-15,". A test that changes the band must
    // change its expected code with it.
    m.WCDMA_Band = 1;
    // The same cell state as the numbers below, but as text. The trailing comma is needed because
    // the run time follows it directly, as in "ACLR,-60.0,21,9612/10562,0.00,...".
    m.resultPrefix = "-60.0,21,9612/10562,";
    m.openLoopValues[0] = -60;
    m.openLoopValues[1] = 21;
    m.openLoopValues[2] = 9612;
    m.openLoopValues[3] = 10562;
    m.hook_LISTBOXENTRYEVENT(this, &WcdmaMeasureTest::onListBox);
  }
  // The handler is bound to this object, so it is unhooked while prompts and classChoice still
  // exist; members are destroyed after this body.
  ~WcdmaMeasureTest() override { m.unhook_LISTBOXENTRYEVENT(this, &WcdmaMeasureTest::onListBox); }
  void onListBox(std::string prompt, std::string choices, std::string* answer) {
    // Question and choices go into one string, so a single comparison covers the wording and the
    // classes offered.
    prompts.push_back(prompt + "|" + choices);
    *answer = classChoice;
  }
  // Whether the module logged exactly this INFO text.
  bool logged(const std::string& text) const {
    for (const auto& message : log.messages("T610", "INFO"))
      if (message == text) return true;
    return false;
  }
  // Run time 0.00 from here on.
  void restartClock() { m.runStartTicks = static_cast<int>(FakeTime::now); }
};

// ---- ACLR ----

struct AclrTest : WcdmaMeasureTest {
  AclrTest() {
    m.Li_aclr_L[0] = -100;
    m.Li_aclr_H[0] = -33;  // 5 MHz
    m.Li_aclr_L[1] = -100;
    m.Li_aclr_H[1] = -46;  // 10 MHz (a limit itself passes)
    m.Li_Hsdpaaclr_L[0] = -100;
    // The HSDPA limits differ from the WCDMA ones at both offsets, so a routine that reads the
    // wrong set prints different limits.
    m.Li_Hsdpaaclr_H[0] = -42;
    m.Li_Hsdpaaclr_L[1] = -100;
    m.Li_Hsdpaaclr_H[1] = -43;
    // The measuring command is itself a query and needs its own answer. The figures come from the
    // CALC:MAV? sent after it, which is the answer the tests vary.
    answer(":MEASure:WCDMa:ARRay:RFSP:ACLR?", "OK");
  }
};

TEST_F(AclrTest, FieldsCountFromOneInTheOrderMinus5Plus5Minus10Plus10) {
  // Field 1 (-10 MHz) is -45 and lies above the -46 limit, so its line fails. Field 5 (+10 MHz) is
  // exactly -46 and passes. The verdict lines follow offset order, not field order: fields 2, 4,
  // 1, 5.
  answer("CALC:MAV?", "-45,-40,0,-41,-46");
  svMeasureAclr(m, 20, results);
  EXPECT_EQ(set.commands(), (Lines{":MEASure:WCDMa:ARRay:RFSP:ACLR? 20", "CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(resultLines(), (Lines{"ACLR -5 MHz,-100,-33,-40,dBc,PASS", "ACLR +5 MHz,-100,-33,-41,dBc,PASS",
                                  "ACLR -10 MHz,-100,-46,-45,dBc,FAIL", "ACLR +10 MHz,-100,-46,-46,dBc,PASS"}));
  // The data line carries the answer unchanged, including the unused third field and in the order
  // received.
  EXPECT_EQ(results, (Lines{"ACLR,-60.0,21,9612/10562,0.00,-45,-40,0,-41,-46"}));
  EXPECT_EQ(m.failureCodes, "0-6,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(logged("Measure_ACLR(20)"));
}

TEST_F(AclrTest, MissingFieldsFailTheirLinesWithAnEmptyValue) {
  // Three fields end at the unused one, so both positive offsets (fields 4 and 5) are missing
  // while both negative ones can still be judged.
  answer("CALC:MAV?", "-45,-40,0");
  svMeasureAclr(m, 1, results);
  EXPECT_EQ(resultLines(), (Lines{"ACLR -5 MHz,-100,-33,-40,dBc,PASS", "ACLR +5 MHz,-100,-33,,dBc,FAIL",
                                  "ACLR -10 MHz,-100,-46,-45,dBc,FAIL", "ACLR +10 MHz,-100,-46,,dBc,FAIL"}));
  // The counter rises for each failing line: two missing values and -45 above -46 make 3. The code
  // is entered once for the whole measurement.
  EXPECT_EQ(m.Sv_Pfc, 3);
  EXPECT_EQ(m.failureCodes, "0-6,");
}

TEST_F(AclrTest, HsdpaUsesItsLimitsAndTagAndChecksTheErrorQueueFirst) {
  m.WCDMA_Band = 2;
  // Field 2 is -40, which would pass the WCDMA limit of -33 but fails the HSDPA limit of -42, so
  // the verdict itself shows which limits were applied.
  answer("CALC:MAV?", "-50,-40,0,-45,-50");
  svMeasureHsdpaAclr(m, 10, results);
  EXPECT_EQ(set.commands(), (Lines{":MEASure:WCDMa:ARRay:RFSP:ACLR? 10", "CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(resultLines(), (Lines{"ACLR -5 MHz,-100,-42,-40,dBc,FAIL", "ACLR +5 MHz,-100,-42,-45,dBc,PASS",
                                  "ACLR -10 MHz,-100,-43,-50,dBc,PASS", "ACLR +10 MHz,-100,-43,-50,dBc,PASS"}));
  EXPECT_EQ(results, (Lines{"HSDPA_ACLR,-60.0,21,9612/10562,0.00,-50,-40,0,-45,-50"}));
  EXPECT_EQ(m.failureCodes, "4-7,");

  // An error in the queue: no data line, no ACLR lines.
  resetRecords();
  // The routine asks for the error count after it has read the values, so this entry must discard
  // a reading that is already complete.
  set.pushError("-222,\"Data out of range\"");
  svMeasureHsdpaAclr(m, 10, results);
  // The loops look for the absence of ACLR text instead of an empty list, so other lines written
  // because of the error are tolerated.
  for (const auto& line : resultLines()) EXPECT_EQ(line.find("ACLR"), std::string::npos) << line;
  for (const auto& line : results) EXPECT_EQ(line.find("HSDPA_ACLR"), std::string::npos) << line;
}

// ---- Modulation ----

struct ModulationTest : WcdmaMeasureTest {
  // The first answer holds the ten items and the second the average, which the WCDMA routine
  // checks before it judges anything. Items without a limit set here keep the range 0 to 0, so a
  // positive value fails there.
  ModulationTest() {
    answer(":MEASure:WCDMa:ARRay:RFTX:MODQuality:ALL?", "1.5,4.5,1.2,3.3,0.8,2.2,-12,0.999,-40,-30");
    answer("CALC:MAV?", "1.5");
    m.Li_EVM_RMS_H = m.Li_HSDPA_EVM_RMS_H = 17.5;
    m.Li_WPhaseRMS_H = 10;
    // The frequency limits are grouped by band. Each group gets its own width, 200, 10 or 150 Hz,
    // so the printed limits tell which group was used.
    m.Li_wcdma_Freq_L1_2 = -200;
    m.Li_wcdma_Freq_H1_2 = 200;
    m.Li_wcdma_Freq_L7 = -10;
    m.Li_wcdma_Freq_H7 = 10;
    m.Li_HSDPA_Freq_L5_6_8 = -150;
    m.Li_HSDPA_Freq_H5_6_8 = 150;
    m.Li_wcdma_Rho_L = 0.9;
    m.Li_wcdma_Rho_H = 1;
    // The upper limits of both I/Q items are left at 0, giving the range -100 to 0 seen in the
    // expected lines.
    m.Li_IQoffset_L = m.Li_IQimbalance_L = -100;
  }
};

TEST_F(ModulationTest, MaskZeroReportsAllTenItemsInFieldOrder) {
  svMeasureUlModulationAll(m, 5, 0, results);
  // The :FORM:RES 3 sent first is undone by :FORM:RES 2 as the last command, after the error queue
  // has been checked. Routes that end early skip this last step, as the tests below show.
  EXPECT_EQ(set.commands(), (Lines{":FORM:RES 3", ":MEASure:WCDMa:ARRay:RFTX:MODQuality:ALL? 5", "CALC:MAV?",
                                   ":SYSTem:ERRor:COUNt?", ":FORM:RES 2"}));
  EXPECT_EQ(resultLines(),
            (Lines{"EVM RMS,0.0,17.5,1.5,%,PASS", "EVM Peak,0.0,0.0,4.5,%,FAIL", "Mag. Err. RMS,0.0,0.0,1.2,%,FAIL",
                   "Mag. Err. Peak,0.0,0.0,3.3,%,FAIL", "Phase Err. RMS,0.0,10.0,0.8,deg,PASS",
                   "Phase Err. Peak,0.0,0.0,2.2,deg,FAIL", "Frequency Error,-200.0,200.0,-12,Hz,PASS",
                   "Rho,0.9,1,0.999, ,PASS", "I/Q Offset,-100,0,-40,dBc,PASS", "I/Q Imbalance,-100,0,-30,dBc,PASS"}));
  const std::string prefix = "-60.0,21,9612/10562,0.00,";
  // The data lines use keys of their own, with underscores. The frequency line alone has one more
  // field, the band, because its limits depend on it.
  EXPECT_EQ(results,
            (Lines{"EVM_RMS," + prefix + "1.5", "EVM_Peak," + prefix + "4.5", "Mag_Err_RMS," + prefix + "1.2",
                   "Mag_Err_Peak," + prefix + "3.3", "Phase_Err_RMS," + prefix + "0.8",
                   "Phase_Err_Peak," + prefix + "2.2", "Frequency," + prefix + "-12,1", "Rho," + prefix + "0.999",
                   "IQ_Offset," + prefix + "-40", "IQ_Imbalance," + prefix + "-30"}));
  // The four failures are EVM Peak, both magnitude errors and Phase Err. Peak, the items whose
  // limits were left at 0 to 0. Together they still add a single code.
  EXPECT_EQ(m.Sv_Pfc, 4);
  EXPECT_EQ(m.failureCodes, "0-6,");
}

TEST_F(ModulationTest, MaskSelectsItemsAndBandSelectsFrequencyLimits) {
  // Mask bits are combined with OR. Mask 0 is the special case that selects all items, not none.
  svMeasureUlModulationAll(m, 5, kEvmRms | kPhaseErrRms, results);
  EXPECT_EQ(itemsOf(resultLines()), (Lines{"EVM RMS", "Phase Err. RMS"}));

  struct Case {
    int band;
    std::string line;
  };
  // The same -12 Hz passes in band 1 (-200 to 200) but fails band 7 (-10 to 10). Band 0 belongs to
  // no group, so its limits read 0.0 and the item fails.
  const Case cases[] = {{7, "Frequency Error,-10.0,10.0,-12,Hz,FAIL"}, {0, "Frequency Error,0.0,0.0,-12,Hz,FAIL"}};
  for (const Case& c : cases) {
    resetRecords();
    m.WCDMA_Band = c.band;
    svMeasureUlModulationAll(m, 5, kFrequencyError, results);
    EXPECT_EQ(resultLines(), Lines{c.line}) << c.band;
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], "Frequency,-60.0,21,9612/10562,0.00,-12," + std::to_string(c.band));
  }
  // resetRecords() leaves failureCodes alone, so this text covers all the runs of the test. The
  // two masked items passed and added nothing.
  EXPECT_EQ(m.failureCodes, "0-12,");  // band 0 adds no tag
}

TEST_F(ModulationTest, FailedAverageStopsTheRunOnlyForWcdma) {
  // A failed average is fatal for the WCDMA routine: it writes one line without value or limits,
  // resets the test set and raises stopFlag. None of the ten items is judged, although their
  // answer is available.
  answer("CALC:MAV?", "-9999.0");
  svMeasureUlModulationAll(m, 5, 0, results);
  EXPECT_EQ(resultLines(), (Lines{"Modulation Quality,,,,,FAIL"}));
  EXPECT_EQ(results, (Lines{"  Modulation Quality :" + std::string(39, ' ') + "FAIL  **"}));
  // The report line has a fixed width: 22 characters of text, 39 blanks and the 8 characters of
  // "FAIL  **" make 69.
  EXPECT_EQ(results[0].size(), 69u);
  EXPECT_EQ(sentStartingWith("*RST").size(), 1u);
  EXPECT_TRUE(sentStartingWith(":FORM:RES 2").empty());
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);
  // The failure is counted in Sv_Pfc but adds no code, unlike a failed item.
  EXPECT_EQ(m.failureCodes, "");

  // HSDPA ignores the average: the items are judged, with the HSDPA keys and band V limits.
  resetRecords();
  // The stop raised by the first half is cleared by hand, so that the check of stopFlag below
  // speaks for the HSDPA run alone.
  m.stopFlag = false;
  m.Sv_Pfc = 0;
  m.WCDMA_Band = 5;
  svMeasureHsdpaModulationAll(m, 5, kEvmRms | kFrequencyError, results);
  EXPECT_EQ(resultLines(), (Lines{"EVM RMS,0.0,17.5,1.5,%,PASS", "Frequency Error,-150.0,150.0,-12,Hz,PASS"}));
  EXPECT_EQ(results,
            (Lines{"HSDPA_EVM_RMS,-60.0,21,9612/10562,0.00,1.5", "HSDPA_Frequency,-60.0,21,9612/10562,0.00,-12,5"}));
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(set.commands().back(), ":FORM:RES 2");
}

TEST_F(ModulationTest, AnswerShapes) {
  // An error in the queue ends the routine before any item, without ":FORM:RES 2".
  set.pushError("-222,\"Data out of range\"");
  svMeasureHsdpaModulationAll(m, 5, 0, results);
  EXPECT_TRUE(sentStartingWith(":FORM:RES 2").empty());
  // Checks the items by name, because the queued error may bring lines of its own.
  for (const auto& line : resultLines()) EXPECT_EQ(line.find("EVM"), std::string::npos) << line;

  // A short answer: the missing items fail with an empty value.
  resetRecords();
  m.stopFlag = false;
  m.Sv_Pfc = 0;
  m.failureCodes.clear();
  // Two fields are enough for EVM RMS in field 1, but I/Q Imbalance is read from field 10. The
  // missing item does not spoil the one that was received.
  answer(":MEASure:WCDMa:ARRay:RFTX:MODQuality:ALL?", "1.5,4.5");
  svMeasureHsdpaModulationAll(m, 5, kEvmRms | kIqImbalance, results);
  EXPECT_EQ(resultLines(), (Lines{"EVM RMS,0.0,17.5,1.5,%,PASS", "I/Q Imbalance,0,0,,dBc,FAIL"}));
  EXPECT_EQ(m.failureCodes, "4-6,");
  EXPECT_EQ(m.Sv_Pfc, 1);
}

// ---- UL power ----

struct UlPowerTest : WcdmaMeasureTest {
  // Each limit table is offset by the class k, so a printed pair identifies both class and table:
  // class 3 reads 13 to 33 for WCDMA and 8 to 23 for HSDPA. Index 0 stays unused because classes
  // count from 1.
  UlPowerTest() {
    for (int k = 1; k <= 4; ++k) {
      m.UL_pow_MAX_L[k] = 10 + k;
      m.UL_pow_MAX_H[k] = 30 + k;
      m.Hsdpa_pow_MAX_L[k] = 5 + k;
      m.Hsdpa_pow_MAX_H[k] = 20 + k;
    }
    m.UL_pow_MIN_L = -100;
    m.UL_pow_MIN_H = -49;
    answer(":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN?", "OK");
  }
  // The commands of one forced power measurement: force the power, measure, release the force,
  // then read the average. A repeated measurement is this whole block sent twice. The force word
  // is passed in because the module spells it "MAX" but "Min".
  static Lines forced(const std::string& force, int count) {
    return {":CALL:WCDMa:POWER:ULTArget:FORCe " + force + ";*OPC?",
            ":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? " + std::to_string(count),
            ":CALL:WCDMa:POWER:ULTArget:FORCe NONE;*OPC?", ":CALC:MAV?"};
  }
};

TEST_F(UlPowerTest, MaximumPowerTakesTheClassOnceAndRepeatsAFirstFailure) {
  // Class from the phone record: no prompt.
  m.dbPowerClass = 3;
  answer(":CALC:MAV?", "24.0");
  svMeasureULPowerMax(m, 10, results);
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(m.PwrClass, 3);
  EXPECT_EQ(resultLines(), (Lines{"UL Power MAX,13.0,33.0,24.0,dBm,PASS"}));
  // The run time is 1.00 because the measurement waits 1000 ms once and the fake clock moves with
  // the wait.
  EXPECT_EQ(results, (Lines{"UL_POWER_MAX,-60.0,21,9612/10562,1.00,24.0"}));
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{1000}));

  // Neither set: the operator chooses once; the choice serves the next steps (HSDPA too).
  resetRecords();
  m.PwrClass = 0;
  m.dbPowerClass = 0;
  classChoice = "2";
  svMeasureULPowerMax(m, 10, results);
  svMeasureHsdpaPowerMax(m, 10, results);
  EXPECT_EQ(prompts, (Lines{"Please enter WCDMA Power Class of the tested mobile: |1~2~3~4"}));
  // 24.0 dBm lies within 12 to 32 but above the HSDPA upper limit of 22 for class 2. The HSDPA
  // failure is therefore the one that leaves the code below.
  EXPECT_EQ(resultLines(), (Lines{"UL Power MAX,12.0,32.0,24.0,dBm,PASS", "UL Power MAX,7.0,22.0,24.0,dBm,FAIL"}));
  EXPECT_EQ(m.failureCodes, "4-6,");

  // A first failure is measured again; only the second value counts.
  resetRecords();
  m.Sv_Pfc = 0;
  m.failureCodes.clear();
  // 40.0 is above 32 and triggers the repeat; 25.5 is within the limits. The first value must
  // leave no trace in the count, the codes or the lines.
  answerInTurn(":CALC:MAV?", {"40.0", "25.5"});
  svMeasureULPowerMax(m, 10, results);
  Lines twice = forced("MAX", 10);
  for (const auto& c : forced("MAX", 10)) twice.push_back(c);
  // The error queue is asked once after both rounds, not once per round.
  twice.push_back(":SYSTem:ERRor:COUNt?");
  EXPECT_EQ(set.commands(), twice);
  EXPECT_EQ(resultLines(), (Lines{"UL Power MAX,12.0,32.0,25.5,dBm,PASS"}));
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(m.failureCodes, "");
}

TEST_F(UlPowerTest, MaximumPowerForcedPassAndClassesWithoutLimits) {
  m.PwrClass = 3;
  // With this flag set a value far above the limits is reported as PASS. The WCDMA line then
  // leaves its limit fields empty, while the HSDPA line still prints them.
  m.RPT_FLG_HLTH_CHCK = true;
  answer(":CALC:MAV?", "40.0");
  svMeasureULPowerMax(m, 10, results);
  svMeasureHsdpaPowerMax(m, 10, results);
  EXPECT_EQ(resultLines(), (Lines{"UL Power MAX,,,40.0,dBm,PASS", "UL Power MAX,8.0,23.0,40.0,dBm,PASS"}));
  EXPECT_EQ(sentStartingWith(":CALL:WCDMa:POWER:ULTArget:FORCe MAX").size(), 2u);  // no repeat

  // A class outside 1 to 4 has no limits: the item fails, counted once, without a repeat.
  m.RPT_FLG_HLTH_CHCK = false;
  // One value above and one below the valid range, since the class serves as an index into the
  // limit tables.
  for (int cls : {5, -1}) {
    resetRecords();
    m.Sv_Pfc = 0;
    m.PwrClass = cls;
    svMeasureULPowerMax(m, 10, results);
    svMeasureHsdpaPowerMax(m, 10, results);
    EXPECT_EQ(resultLines(), (Lines{"UL Power MAX,,,40.0,dBm,FAIL", "UL Power MAX,,,40.0,dBm,FAIL"})) << cls;
    EXPECT_EQ(sentStartingWith(":CALL:WCDMa:POWER:ULTArget:FORCe MAX").size(), 2u) << cls;
    EXPECT_EQ(m.Sv_Pfc, 2) << cls;
    EXPECT_EQ(errorRecords(), 2u) << cls;
  }
}

TEST_F(UlPowerTest, HsdpaMaximumPowerFailsWithoutRepeat) {
  m.PwrClass = 4;
  // 30.0 exceeds the class 4 limit of 24. The WCDMA routine would measure again here; this one
  // must send a single block of commands.
  answer(":CALC:MAV?", "30.0");
  svMeasureHsdpaPowerMax(m, 7, results);
  Lines expected = forced("MAX", 7);
  expected.push_back(":SYSTem:ERRor:COUNt?");
  EXPECT_EQ(set.commands(), expected);
  EXPECT_EQ(resultLines(), (Lines{"UL Power MAX,9.0,24.0,30.0,dBm,FAIL"}));
  EXPECT_EQ(results, (Lines{"HSDPA_POWER_MAX,-60.0,21,9612/10562,1.00,30.0"}));
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "4-6,");
}

TEST_F(UlPowerTest, MinimumPowerCouplingCorrection) {
  // The low, middle and high channels stand at the even indices 0, 2 and 4, while the matching
  // losses in ULWCDMA use 0, 1 and 2.
  m.wcdmaTestChannels[0] = 9612;
  m.wcdmaTestChannels[2] = 9750;
  m.wcdmaTestChannels[4] = 9888;
  answer(":CALC:MAV?", "-55.0");
  struct Case {
    double uarfcn;
    double low, middle, high;
    const char* value;
  };
  // The expected corrections follow 0.35 dB for each dB of loss above 14, from 15 dB on: a loss of
  // 15 gives 0.35, 17 gives 1.05 and 20 gives 2.1. A loss of 30 would give 5.6 and is capped at
  // 2.8. The correction is subtracted, so -55.0 becomes -57.8.
  const Case cases[] = {
      {9612, 14.9, 30, 30, "-55.0"},  // low channel, below 15 dB: the text as received
      {9700, 17.0, 0, 0, "-56.05"},   // below the middle channel: the low loss
      {9750, 0, 30, 0, "-57.8"},      // the middle channel itself: the middle loss, capped at 2.8 dB
      {9888, 0, 0, 15, "-55.35"},     // the high channel: the high loss
  };
  for (const Case& c : cases) {
    resetRecords();
    // Each run waits a second. Without the restart the second case would report 2.00 instead of
    // 1.00.
    restartClock();
    answer("CONFigure:WCDMa:NB:ULUarfcn?", std::to_string(static_cast<int>(c.uarfcn)));
    m.ULWCDMA[0] = c.low;
    m.ULWCDMA[1] = c.middle;
    m.ULWCDMA[2] = c.high;
    svMeasureULPowerMin(m, 10, results);
    EXPECT_EQ(resultLines(), (Lines{std::string("UL Power MIN,-100.0,-49.0,") + c.value + ",dBm,PASS"})) << c.uarfcn;
    EXPECT_EQ(results, (Lines{std::string("UL_POWER_MIN,-60.0,21,9612/10562,1.00,") + c.value})) << c.uarfcn;
  }
  // Another band's triple: ULWCDMA2 for band II.
  resetRecords();
  m.WCDMA_Band = 2;
  // ULWCDMA still holds a low-channel loss of 0 from the last case, so reading the wrong triple
  // would give -55.0 instead of -57.1.
  m.ULWCDMA2[0] = 20;
  answer("CONFigure:WCDMa:NB:ULUarfcn?", "9612");
  svMeasureULPowerMin(m, 10, results);
  EXPECT_EQ(resultLines(), (Lines{"UL Power MIN,-100.0,-49.0,-57.1,dBm,PASS"}));
}

TEST_F(UlPowerTest, MinimumPowerRepeatsAFirstFailureAndMeanPowerFollowsTheTarget) {
  // -30.0 is above the limit of -49 and is measured again; -52.0 passes. The channel for the
  // coupling correction is asked only after the second reading.
  answerInTurn(":CALC:MAV?", {"-30.0", "-52.0"});
  answer("CONFigure:WCDMa:NB:ULUarfcn?", "9612");
  svMeasureULPowerMin(m, 10, results);
  Lines expected = forced("Min", 10);
  for (const auto& c : forced("Min", 10)) expected.push_back(c);
  expected.push_back("CONFigure:WCDMa:NB:ULUarfcn?");
  expected.push_back(":SYSTem:ERRor:COUNt?");
  EXPECT_EQ(set.commands(), expected);
  EXPECT_EQ(resultLines(), (Lines{"UL Power MIN,-100.0,-49.0,-52.0,dBm,PASS"}));
  EXPECT_EQ(m.Sv_Pfc, 0);

  // Mean power: limits are offsets from the UE target power (-999 before any configuration).
  resetRecords();
  // The two forced rounds above moved the clock. Mean power does not wait, so its data line must
  // show 0.00.
  restartClock();
  // With a target of 21 these offsets give the printed limits 19 and 23.
  m.Li_wcdma_Pow_chan_L = -2;
  m.Li_wcdma_Pow_chan_H = 2;
  answer(":CALC:MAV?", "20.5");
  svMeasureULPowerMean(m, 4, results);
  EXPECT_EQ(set.commands(), (Lines{":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? 4", ":CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(resultLines(), (Lines{"Power Mean (21),19,23,20.5,dBm,PASS"}));
  EXPECT_EQ(results, (Lines{"WCDMA_POWER_MEAN,-60.0,21,9612/10562,0.00,20.5"}));
  resetRecords();
  // The target is used as it stands, so -999 gives limits of -1001 and -997 and a plausible
  // reading fails.
  m.openLoopValues[1] = -999;
  svMeasureULPowerMean(m, 4, results);
  EXPECT_EQ(resultLines(), (Lines{"Power Mean (-999),-1001,-997,20.5,dBm,FAIL"}));
  EXPECT_EQ(m.failureCodes, "0-6,");
}

// ---- Occupied bandwidth, SEM, PCDE ----

TEST_F(WcdmaMeasureTest, OccupiedBandwidthInMegahertzWithTheBandwidthTag) {
  m.Li_wcdma_OBW_H = 4.0;
  m.Li_hsdpa_OBW_H = 5.0;
  answer(":MEASure:WCDMa:ARRay:RFSPectrum:MSPectrum:OBW?", "OK");
  // The answer is in hertz: 4150000 becomes 4.15 MHz, above the WCDMA limit of 4 and below the
  // HSDPA limit of 5. One answer thus yields one FAIL and one PASS.
  answer("CALC:MAV?", "4150000");
  svMeasureUlObw(m, 3, results);
  svMeasureHsdpaObw(m, 3, results);
  EXPECT_EQ(resultLines(), (Lines{"OBW,0,4,4.15,MHz,FAIL", "OBW,0,5,4.15,MHz,PASS"}));
  EXPECT_EQ(results, (Lines{"WCDMA_OBW,-60.0,21,9612/10562,0.00,4.15", "HSDPA_OBW,-60.0,21,9612/10562,0.00,4.15"}));
  EXPECT_EQ(m.failureCodes, "4-6,");
  EXPECT_EQ(sentStartingWith(":MEASure").front(), ":MEASure:WCDMa:ARRay:RFSPectrum:MSPectrum:OBW? 3");

  // An error in the queue: nothing is judged. An unreadable answer fails with an empty value.
  resetRecords();
  set.pushError("-222,\"Data out of range\"");
  svMeasureUlObw(m, 3, results);
  // rfind with position 0 tests the start of the line, so a line that mentions OBW further on is
  // not rejected.
  for (const auto& line : resultLines()) EXPECT_NE(line.rfind("OBW", 0), 0u) << line;
  resetRecords();
  m.stopFlag = false;
  answer("CALC:MAV?", "");
  svMeasureHsdpaObw(m, 3, results);
  EXPECT_EQ(resultLines(), (Lines{"OBW,0,5,,MHz,FAIL"}));
}

TEST_F(WcdmaMeasureTest, SemAndCodeDomainError) {
  m.Li_wcdma_SEM_H = 1;
  m.Li_wcdma_PCDE_L = -100;
  m.Li_wcdma_PCDE_H = -15;
  answer(":MEASure:WCDMa:ARRay:RFTX:CODedomain:PCDe?", "OK");
  // The mask verdict comes from this separate limit query, not from CALC:MAV?, which serves the
  // code domain error. The answer 0 lies within 0 to 1 and passes.
  answer(":CALCulate:WCDMa:RFSPectrum:SEM:LIMit?", "0");
  answer("CALC:MAV?", "-12.5");
  svMeasureSEM(m, 8, results);
  svMeasurePcde(m, 8, results);
  EXPECT_EQ(set.commands(), (Lines{":MEASure:WCDMa:RFSP:SEM:AVG 8;*OPC?", ":CALCulate:WCDMa:RFSPectrum:SEM:LIMit?",
                                   ":SYSTem:ERRor:COUNt?", ":MEASure:WCDMa:ARRay:RFTX:CODedomain:PCDe? 8", "CALC:MAV?",
                                   ":SYSTem:ERRor:COUNt?"}));
  // -12.5 is above the upper limit of -15, so the second measurement fails and gives the single
  // code below.
  EXPECT_EQ(resultLines(), (Lines{"SEM,0,1,0,stat,PASS", "Peak Code Domain,-100,-15,-12.5,MHz,FAIL"}));
  EXPECT_EQ(results, (Lines{"WCDMA_SEM,-60.0,21,9612/10562,0.00,0", "WCDMA_PCDE,-60.0,21,9612/10562,0.00,-12.5"}));
  EXPECT_EQ(m.failureCodes, "0-6,");
}

// ---- Bit and block error rate ----

struct RxTest : WcdmaMeasureTest {
  // Sets the three error-rate limits in percent and a synchronised receiver. The cell level of
  // -60.0 matters because these routines read it first, change the level for the measurement and
  // must put it back.
  RxTest() {
    m.Li_WCDMA_BER_H = 0.1;
    m.Li_WCDMA_BLER_H = 1;
    m.Li_hsdpa_bler_H = 10;
    answer(":CONFigure:WCDMA:MEASure:RFRX:SYNChronise?", "ON");
    answer("CONFigure:WCDMA:NB:LEVel?", "-60.0");
    answer(":MEAS:WCDMA:ARR:RFRX:BER?", "OK");
    answer(":MEAS:WCDM:RFRX:ACKNacktest?", "1,2,3");
  }
};

TEST_F(RxTest, BitErrorRateAboveTheLimitIsMeasuredFiveTimes) {
  // All five readings exceed 0.1, so no repeat ends early. The last one, 0.15, is the one
  // reported, and the four 200 ms waits between readings make the run time 0.80.
  answerInTurn("CALC:MAV?", {"0.5", "0.4", "0.3", "0.2", "0.15"});
  svMeasureWcdmaBer(m, 1000, -106.7, results);
  EXPECT_EQ(sentStartingWith("CALC:MAV?").size(), 5u);
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{200, 200, 200, 200}));
  EXPECT_EQ(sentStartingWith(":MEAS:WCDMA:ARR"), Lines(5, ":MEAS:WCDMA:ARR:RFRX:BER? 1000"));
  EXPECT_EQ(sentStartingWith(":CONFigure:WCDMA:NB:LEVel"),
            (Lines{":CONFigure:WCDMA:NB:LEVel -106.70", ":CONFigure:WCDMA:NB:LEVel -60.00"}));
  EXPECT_EQ(set.commands().back(), ":MEAS:WCDMA:RFRX:STOP");
  // The data line carries the measurement level; the context returns to the cell level after it.
  EXPECT_EQ(results, (Lines{"WCDMA_BER,-106.7,21,9612/10562,0.80,0.15"}));
  EXPECT_EQ(m.resultPrefix, "-60.0,21,9612/10562,");
  EXPECT_EQ(resultLines(), (Lines{"BER at -106.7dBm,0.00,0.10,0.15,%,FAIL"}));
  EXPECT_EQ(m.failureCodes, "2-6,");
  EXPECT_EQ(sentStartingWith(":SYSTem:ERRor:COUNt?"), Lines{});  // no error-queue check

  // "-9999" counts as 100 % and empties the error queue; a stop ends the repeats.
  resetRecords();
  // resetRecords() does not touch the list of waits, so it is emptied here.
  FakeTime::sleeps.clear();
  answer("CALC:MAV?", "-9999");
  // The stop is raised while the first reading is being fetched. That reading is still judged, but
  // no second one is taken although 100 % is far above the limit.
  onLine = [this](const std::string& line) {
    if (line == "CALC:MAV?") m.stopFlag = true;
  };
  m.WCDMA_Band = 10;
  svMeasureWcdmaBer(m, 1000, -106.7, results);
  EXPECT_EQ(sentStartingWith("CALC:MAV?").size(), 1u);
  EXPECT_EQ(sentStartingWith(":SYSTEM:ERROR?").size(), 1u);
  EXPECT_EQ(resultLines(), (Lines{"BER at -106.7dBm,0.00,0.10,100,%,FAIL"}));
  // The band 10 code is appended to the one left from the first half.
  EXPECT_EQ(m.failureCodes, "2-6,2-15,");
}

TEST_F(RxTest, LostSynchronisationStopsTheRun) {
  // The synchronisation is checked before anything is measured. When it is missing, the operator
  // is told, the test set is reset and the run stops.
  answer(":CONFigure:WCDMA:MEASure:RFRX:SYNChronise?", "OFF");
  svMeasureWcdmaBer(m, 1000, -106.7, results);
  EXPECT_EQ(events->withPrefix("CONTINUE"),
            (Lines{"CONTINUE \nSynchronisation for BER measurement failed !\nThe test will be stopped...\n"
                   "press 'CONTINUE'"}));
  EXPECT_EQ(resultLines(), (Lines{"BER Synchronization,,,,,FAIL"}));
  EXPECT_EQ(results, (Lines{"  BER Synchronization:" + std::string(39, ' ') + "FAIL  **"}));
  EXPECT_EQ(results[0].size(), 69u);
  EXPECT_TRUE(sentStartingWith(":MEAS").empty());
  EXPECT_EQ(sentStartingWith("*RST").size(), 1u);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "2-6,");

  resetRecords();
  svMeasureWcdmaBler(m, 1, -106.7, results);
  EXPECT_EQ(resultLines().front(), "BLER Synchronization,,,,,FAIL");
  // This text has no colon. With the longer word BLER it is again 22 characters, which keeps the
  // total at 69.
  EXPECT_EQ(results.front(), "  BLER Synchronization" + std::string(39, ' ') + "FAIL  **");
  EXPECT_EQ(results.front().size(), 69u);
  EXPECT_TRUE(sentStartingWith(":MEAS").empty());
}

TEST_F(RxTest, BlockErrorRateIsRepeatedOnceWithoutWaiting) {
  // 2.5 is above the limit of 1 and 0.5 below it, so the second reading decides. Unlike the bit
  // error rate there is one repeat, no wait between the readings, and a check of the error queue
  // at the end.
  answerInTurn(":MEAS:WCDMA:RFRX:BLER?", {"2.5", "0.5"});
  svMeasureWcdmaBler(m, 3, -100, results);
  EXPECT_EQ(set.commands(),
            (Lines{"CONFigure:WCDMA:NB:LEVel?", ":CONFigure:WCDMA:MEASure:RFRX:SYNChronise?",
                   ":CONFigure:WCDMA:NB:LEVel -100.00", ":MEAS:WCDMA:RFRX:BLER?", ":MEAS:WCDMA:RFRX:BLER?",
                   ":CONFigure:WCDMA:NB:LEVel -60.00", ":MEAS:WCDMA:RFRX:STOP", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_TRUE(FakeTime::sleeps.empty());
  EXPECT_EQ(resultLines(), (Lines{"BLER at -100.0dBm,0.00,1.00,0.5,%,PASS"}));
  EXPECT_EQ(results, (Lines{"WCDMA_BLER,-100.0,21,9612/10562,0.00,0.5"}));
  EXPECT_EQ(m.resultPrefix, "-60.0,21,9612/10562,");
  EXPECT_TRUE(logged("Measure_WCDMA_BLER(3,-100.0)"));

  // An unreadable rate fails with the text as received.
  resetRecords();
  answer(":MEAS:WCDMA:RFRX:BLER?", "");
  svMeasureWcdmaBler(m, 3, -100, results);
  EXPECT_EQ(resultLines(), (Lines{"BLER at -100.0dBm,0.00,1.00,,%,FAIL"}));
}

// ---- Sensitivity ----

struct SensitivityTest : RxTest {
  // The search starts from the present cell level, here -100, so the first level is measured
  // without being set.
  SensitivityTest() {
    m.Li_WCDMA_SENS_L = -120;
    m.Li_WCDMA_SENS_H = -106;
    answer("CONFigure:WCDMA:NB:LEVel?", "-100.0");
  }
  // The BER answers 0 until the level is at or below the given one, then 5 %.
  void failFrom(double level) {
    // The simulated receiver starts without errors. Once the level has been reached the answer
    // stays at 5, even after the cell is restored.
    set.setAnswer(":MEAS:WCDMA:RFRX:BER?", "0");
    onLine = [this, level](const std::string& line) {
      // The 26 skipped characters are the command and its blank, so the number is read from its
      // minus sign on. The handler sees the level before the following BER query, which therefore
      // gets the new answer.
      if (line.rfind(":CONFigure:WCDMA:NB:LEVel -", 0) == 0 && std::stod(line.substr(26)) <= level)
        set.setAnswer(":MEAS:WCDMA:RFRX:BER?", "5");
    };
  }
};

TEST_F(SensitivityTest, SearchReportsTheFirstFailingLevelAndRestoresTheCell) {
  failFrom(-108);
  svMeasureWcdmaSens(m, 1, 0.1, results);
  EXPECT_EQ(resultLines(), (Lines{"Sensitivity (0.1%),-120.0,-106.0,-108.0,dBm,PASS"}));
  // Nine levels are measured but the first needs no setting: eight settings plus the restore make
  // 9.
  EXPECT_EQ(sentStartingWith(":CONFigure:WCDMA:NB:LEVel").size(), 9u);  // -101 .. -108 and the restore
  EXPECT_EQ(sentStartingWith(":CONFigure:WCDMA:NB:LEVel").back(), ":CONFigure:WCDMA:NB:LEVel -100.0");
  EXPECT_EQ(sentStartingWith(":MEAS:WCDMA:RFRX:STOP").size(), 9u);
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{1000}));  // the failing reading confirmed once
  const Lines progress = events->withPrefix("CURRENT");
  EXPECT_EQ(progress.front(), "CURRENT 1 Sensitivity @-100.0dBm");
  EXPECT_EQ(progress[8], "CURRENT 9 Sensitivity @-108.0dBm");
  EXPECT_EQ(progress.back(), "CURRENT -1 ");
  // The prefix keeps its own level and the result is added as a field, followed by the error
  // limit. The 1.00 comes from the confirming wait.
  EXPECT_EQ(results, (Lines{"WCDMA_SENSITIVITY,-60.0,21,9612/10562,1.00,-108.0,0.1"}));
  EXPECT_EQ(m.failureCodes, "");
}

TEST_F(SensitivityTest, SearchEndsAtTheFloorOnStopAndOnNoResult) {
  // Never failing: the search stops at -120 dBm.
  failFrom(-200);
  svMeasureWcdmaSens(m, 7, 0.1, results);
  // With a step of 7 the search passes -120 and ends at -121. That value is reported as it is and
  // fails the lower limit.
  EXPECT_EQ(sentStartingWith(":CONFigure:WCDMA:NB:LEVel").size(), 4u);  // -107, -114, -121, restore
  EXPECT_EQ(resultLines(), (Lines{"Sensitivity (0.1%),-120.0,-106.0,-121.0,dBm,FAIL"}));
  EXPECT_EQ(m.failureCodes, "1-6,");

  // A stop ends the search without a verdict; the cell is restored.
  resetRecords();
  m.Sv_Pfc = 0;
  failFrom(-200);
  int levels = 0;
  // Replaces the handler installed by failFrom, so of that call only the answer 0 remains. The
  // stop comes with the second level, which leaves two settings and the restore.
  onLine = [&](const std::string& line) {
    if (line.rfind(":CONFigure:WCDMA:NB:LEVel -", 0) == 0 && ++levels == 2) m.stopFlag = true;
  };
  svMeasureWcdmaSens(m, 1, 0.1, results);
  EXPECT_EQ(sentStartingWith(":CONFigure:WCDMA:NB:LEVel"),
            (Lines{":CONFigure:WCDMA:NB:LEVel -101.0", ":CONFigure:WCDMA:NB:LEVel -102.0",
                   ":CONFigure:WCDMA:NB:LEVel -100.0"}));
  EXPECT_TRUE(resultLines().empty());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(m.Sv_Pfc, 0);

  // "-9999" ends the search with -9999.
  resetRecords();
  m.stopFlag = false;
  // Removes the handler, which refers to the local counter and could raise the stop again.
  onLine = nullptr;
  set.setAnswer(":MEAS:WCDMA:RFRX:BER?", "-9999");
  svMeasureWcdmaSens(m, 1, 0.1, results);
  EXPECT_EQ(resultLines(), (Lines{"Sensitivity (0.1%),-120.0,-106.0,-9999.0,dBm,FAIL"}));
}

TEST_F(SensitivityTest, AStepOfZeroOrLessIsRefused) {
  // A step of 0 would never lower the level and a negative one would raise it, so the search could
  // not reach its floor. The routine refuses before it sends a command.
  for (int step : {0, -2}) {
    resetRecords();
    m.Sv_Pfc = 0;
    svMeasureWcdmaSens(m, step, 0.1, results);
    EXPECT_TRUE(set.commands().empty()) << step;
    EXPECT_EQ(resultLines(), (Lines{"Sensitivity (0.1%),,,,dBm,FAIL"})) << step;
    EXPECT_EQ(m.Sv_Pfc, 1) << step;
    EXPECT_EQ(errorRecords(), 1u) << step;
  }
}

// ---- HSDPA throughput and block error rate ----

std::string ackNack(int fields, const std::string& throughput, const std::string& bler) {
  std::string text;
  for (int n = 1; n <= fields; ++n) {
    // The other fields hold their own number, so a routine that reads the wrong field shows which
    // one it took.
    std::string value = n == 18 ? throughput : n == 19 ? bler : std::to_string(n);
    text += (n > 1 ? "," : "") + value;
  }
  return text;
}

TEST_F(RxTest, ThroughputLimitsFollowTheUeCategory) {
  for (int pair = 0; pair < 8; ++pair) {
    // The lower limit equals the index of the pair, so the printed limit names the pair chosen:
    // category 8 uses pair 3 and category 10 uses pair 5. Category 13 has none and prints zeros.
    m.hsdpaThroughputLimits[pair][0] = pair;
    m.hsdpaThroughputLimits[pair][1] = 20;
  }
  // The answer is a thousand times the reported unit: 3600 becomes 3.600 MBit/s.
  answer(":MEAS:WCDM:RFRX:ACKNacktest?", ackNack(19, "3600", "1.5"));
  answer(":CALL:WCDMa:UE:Category?", "8");
  struct Case {
    int category;  // 0: asked of the test set
    const char* line;
  };
  const Case cases[] = {
      {0, "Throughput,3.000,20.000,3.600,MBit/s,PASS"},  // 8: "7 & 8"
      {10, "Throughput,5.000,20.000,3.600,MBit/s,FAIL"},
      {13, "Throughput,0.000,0.000,3.600,MBit/s,FAIL"},
  };
  for (const Case& c : cases) {
    resetRecords();
    m.UeCategory = c.category;
    svMeasureThroughput(m, 1, results);
    EXPECT_EQ(resultLines(), Lines{c.line}) << c.category;
    EXPECT_EQ(results, Lines{"THROUGHPUT,-60.0,21,9612/10562,0.00,3.600"}) << c.category;
    EXPECT_EQ(sentStartingWith(":CALL:WCDMa:UE:Category?").size(), c.category == 0 ? 1u : 0u);
  }
  m.UeCategory = 0;
  svMeasureThroughput(m, 1, results);
  EXPECT_EQ(m.UeCategory, 8);  // learned once
  EXPECT_EQ(m.failureCodes, "4-6,");
  // Categories 10 and 13 failed in separate calls. Both are counted, but the code they share
  // stands in the list once.
  EXPECT_EQ(m.Sv_Pfc, 2);

  // 18 fields measure nothing: 0.000.
  resetRecords();
  m.UeCategory = 10;
  // Field 18 is present, yet the answer counts as incomplete without field 19, so even the
  // throughput is not used.
  answer(":MEAS:WCDM:RFRX:ACKNacktest?", ackNack(18, "3600", ""));
  svMeasureThroughput(m, 1, results);
  EXPECT_EQ(resultLines(), (Lines{"Throughput,5.000,20.000,0.000,MBit/s,FAIL"}));
  EXPECT_EQ(set.commands(),
            (Lines{":FORM:RES 3", ":MEAS:WCDM:RFRX:ACKNacktest?", ":FORM:RES 2", ":SYSTem:ERRor:COUNt?"}));
}

TEST_F(RxTest, HsdpaBlockErrorRate) {
  // 12.5 exceeds the limit of 10 and is measured again after 2 s; 4.5 passes. The command list
  // shows no synchronisation query for this measurement.
  answerInTurn(":MEAS:WCDM:RFRX:ACKNacktest?", {ackNack(19, "1", "12.5"), ackNack(19, "1", "4.5")});
  svMeasureHsdpaBler(m, 2, -95.5, results);
  EXPECT_EQ(set.commands(),
            (Lines{"CONFigure:WCDMA:NB:LEVel?", ":CONFigure:WCDMA:NB:LEVel -95.50", ":MEAS:WCDM:RFRX:ACKNacktest?",
                   ":MEAS:WCDM:RFRX:ACKNacktest?", ":CONFigure:WCDMA:NB:LEVel -60.00", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{2000}));
  EXPECT_EQ(resultLines(), (Lines{"BLER at -95.5dBm,0.00,10.00,4.5,%,PASS"}));
  EXPECT_EQ(results, (Lines{"HSDPA_BLER,-95.5,21,9612/10562,2.00,4.5"}));
  EXPECT_EQ(m.resultPrefix, "-60.0,21,9612/10562,");

  // Not measured (no 19 fields): -999.99, FAIL, counted and tagged.
  for (int band : {1, 10}) {
    resetRecords();
    m.Sv_Pfc = 0;
    m.WCDMA_Band = band;
    answer(":MEAS:WCDM:RFRX:ACKNacktest?", "1,2,3");
    svMeasureHsdpaBler(m, 2, -95.5, results);
    EXPECT_EQ(resultLines(), (Lines{"BLER at -95.5dBm,0.00,10.00,-999.99,%,FAIL"}));
    // Takes the last field only, because the clock runs on between the cases and the run time
    // differs.
    EXPECT_EQ(results.front().substr(results.front().rfind(',')), ",-999.99");
    EXPECT_EQ(m.Sv_Pfc, 1);
  }
  // Both bands add a code, as failureCodes is not cleared inside the loop.
  EXPECT_EQ(m.failureCodes, "6-6,6-15,");
}

// ---- The operations ----

TEST_F(RxTest, OperationsConvertTheirArguments) {
  answer("CALC:MAV?", "0.05");
  // Each argument is read up to the first character that is not part of a number. The level
  // -106.75 is then printed with one decimal as -106.8.
  m.WCDMA_WcdmaBer({"64abc", "-106.75dBm"}, results);
  EXPECT_EQ(sentStartingWith(":MEAS:WCDMA:ARR"), (Lines{":MEAS:WCDMA:ARR:RFRX:BER? 64"}));
  EXPECT_EQ(resultLines(), (Lines{"BER at -106.8dBm,0.00,0.10,0.05,%,PASS"}));

  resetRecords();
  answer(":MEASure:WCDMa:ARRay:RFSP:ACLR?", "OK");
  m.WCDMA_Aclr("12x", results);
  EXPECT_EQ(set.commands().front(), ":MEASure:WCDMa:ARRay:RFSP:ACLR? 12");

  // A missing second argument reads as the level 0; no transport: 10103 before anything is sent.
  resetRecords();
  m.WCDMA_HsdpaBler({"1"}, results);
  EXPECT_EQ(sentStartingWith(":CONFigure:WCDMA:NB:LEVel").front(), ":CONFigure:WCDMA:NB:LEVel 0.00");
  resetRecords();
  // Kept so that the transport can be put back before the fixture is torn down.
  TransportInterface* saved = m.transport;
  m.transport = nullptr;
  EXPECT_EQ(drivertest::codeOf([&] { m.WCDMA_HsdpaThroughput(1, results); }), 10103);
  m.transport = saved;
  EXPECT_TRUE(set.commands().empty());
}

}  // namespace
