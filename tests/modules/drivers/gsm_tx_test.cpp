// GSM and GPRS transmitter measurements and the adjacent channel power against the simulated test
// set. Answer positions of these measurements count from 0.
#include <gtest/gtest.h>

#include "gsm_measure_rig.h"

namespace {

using drivertest::MeasureSimTest;
using drivertest::Lines;

// Runs the transmitter measurements against scripted test set answers and checks four traces of
// each run: the commands sent, the judged result lines, the data lines in results, and the fail
// counter with its failure codes. The constructor loads level, channel, limits and answers that
// make a plain power measurement pass, and each test then changes one input to move the outcome.
// The derived TxAllTest adds the limits and the seven-value answer for the combined measurement,
// while AcpmTest starts from the rig directly and scripts its own spectrum answers. Tests that
// loop call resetRecords between passes so that each expectation sees the records of one run.
struct GsmTxTest : MeasureSimTest {
  GsmTxTest() {
    m.msPowerLevel() = 5;
    m.tchChannel() = 62;
    for (int p = 0; p < 20; ++p) {
      m.Li_pow_900_L[p] = 900 + p;  // limits that tell the table and the level apart
      m.Li_pow_900_H[p] = 1000 + p;
      m.Li_pow_1800_L[p] = 1800 + p;
      m.Li_pow_1800_H[p] = 2000 + p;
    }
    // Level 5, the default, gets a window around the scripted 33.12, so the default run passes.
    // The other filler entries start at 900 or higher, so a wrong index or table shows up as a
    // FAIL with telling limits.
    m.Li_pow_900_L[5] = 31;
    m.Li_pow_900_H[5] = 35;
    // The array query is answered with a status and the value comes from the CALC query that
    // follows. "0" lets the run go on; the TX ALL tests use "-9999" here for a failed measurement.
    answer(":MEAS:ARR:RFTX:POWER?", "0");
    answer(":MEAS:ARR:RFTX:TEMPLATE?", "0");
    answer(":CALC:MAV?", "33.12");
  }
};

TEST_F(GsmTxTest, TxPowerSendsTheArrayMeasurementAndReportsOneJudgedLine) {
  svMeasureTxPower(m, 62, results);
  EXPECT_EQ(set.commands(), (Lines{":MEAS:ARR:RFTX:POWER? 62", ":CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(resultLines(), (Lines{"TX-Power,31.00,35.00,33.12,dBm,PASS"}));
  EXPECT_EQ(results, (Lines{"TX_POWER,-85.0,5,5,62,0.00,33.12"}));
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(m.failureCodes, "");
}

TEST_F(GsmTxTest, PowerLimitsFollowTheChannelRangeAndTheLevel) {
  struct Case {
    double channel;
    double level;
    const char* line;
  };
  // Channels 512 to 954 take the 1800 table and those on either side the 900 table, so both edges
  // are tried with their neighbours. Fractions are cut, not rounded: level 5.9 reads entry 5 (31
  // to 35), and channel 512.7 with level 0 reads 1800 and 2000.
  const Case cases[] = {
      {511, 7, "TX-Power,907.00,1007.00,33.12,dBm,FAIL"},   {512, 7, "TX-Power,1807.00,2007.00,33.12,dBm,FAIL"},
      {954, 7, "TX-Power,1807.00,2007.00,33.12,dBm,FAIL"},  {955, 7, "TX-Power,907.00,1007.00,33.12,dBm,FAIL"},
      {62, 5.9, "TX-Power,31.00,35.00,33.12,dBm,PASS"},     {512.7, 0, "TX-Power,1800.00,2000.00,33.12,dBm,FAIL"},
      {62, 19, "TX-Power,919.00,1019.00,33.12,dBm,FAIL"},
  };
  for (const Case& c : cases) {
    resetRecords();
    m.tchChannel() = c.channel;
    m.msPowerLevel() = c.level;
    // The channel argument stays 1 in every case while the limits change, which shows that the
    // table is picked from tchChannel() and not from the argument.
    svMeasureTxPower(m, 1, results);
    EXPECT_EQ(resultLines(), (Lines{c.line})) << c.channel << " " << c.level;
  }
  // Level 3 on a GSM 900 channel: the limit file has no item for it, so the pair is 0, 0.
  resetRecords();
  // Overwrites the filler values 903 and 1003. A 0, 0 pair is still a pair of limits: it is
  // printed as 0.00 and judged, so 33.12 fails, unlike a level outside the table, which prints
  // empty limits.
  m.Li_pow_900_L[3] = 0;
  m.Li_pow_900_H[3] = 0;
  m.tchChannel() = 62;
  m.msPowerLevel() = 3;
  svMeasureTxPower(m, 62, results);
  EXPECT_EQ(resultLines(), (Lines{"TX-Power,0.00,0.00,33.12,dBm,FAIL"}));
}

TEST_F(GsmTxTest, AFailAddsTheBandTagOnceAndCountsEveryFailingStep) {
  m.msPowerLevel() = 6;  // 906..1006: 33.12 fails
  // A code from an earlier step must survive: the band tag is appended behind it. The second
  // failing step finds "0-3," already in the text and adds nothing, while the counter still goes
  // up to 2.
  m.failureCodes = "9-0,";
  svMeasureTxPower(m, 62, results);
  svMeasureTxTemplate(m, 62, results);  // template limits 0, 0: fails as well
  EXPECT_EQ(m.failureCodes, "9-0,0-3,");
  EXPECT_EQ(m.Sv_Pfc, 2);

  struct Band {
    int band;
    const char* tag;
  };
  // The codes are cleared in each pass because a tag is added only if it is not there yet. Band
  // 450 has no tag, so the text stays empty even though the item fails.
  for (const Band& b : {Band{850, "0-2,"}, Band{1800, "0-4,"}, Band{1900, "0-5,"}, Band{450, ""}}) {
    m.failureCodes.clear();
    m.bandNumber = b.band;
    svMeasureTxPower(m, 62, results);
    EXPECT_EQ(m.failureCodes, b.tag) << b.band;
  }
}

TEST_F(GsmTxTest, ForcePassKeepsTheLimitsOfTheSingleMeasurements) {
  // With this flag set, 33.12 is reported as PASS against 906 to 1006 and the fail counter stays
  // at 0. The limits are still printed here; TX ALL blanks most of them in the same mode.
  m.RPT_FLG_HLTH_CHCK = true;
  m.msPowerLevel() = 6;
  svMeasureTxPower(m, 62, results);
  EXPECT_EQ(resultLines(), (Lines{"TX-Power,906.00,1006.00,33.12,dBm,PASS"}));
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(GsmTxTest, APowerLevelWithoutATableEntryFailsTheItemWithEmptyLimits) {
  // The table is filled for levels 0 to 19, so 20 and -1 are the nearest misses on each side.
  // 1e300 does not fit an int, and converting it would be undefined behaviour, so the range has to
  // be checked on the double before it becomes an index.
  for (double level : {20.0, -1.0, 1e300}) {
    resetRecords();
    m.failureCodes.clear();
    m.Sv_Pfc = 0;
    m.msPowerLevel() = level;
    svMeasureTxPower(m, 62, results);
    // The measured value is still reported although nothing can judge it. The item counts as one
    // failure, adds the band tag and leaves one error record.
    EXPECT_EQ(resultLines(), (Lines{"TX-Power,,,33.12,dBm,FAIL"})) << level;
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(m.failureCodes, "0-3,");
    EXPECT_EQ(errorRecords(), 1u);
  }
}

TEST_F(GsmTxTest, TemplateAndPhaseMaximumUseTheirQueriesLimitsAndErrorCheckPlace) {
  m.Ptt_checkL = 0;
  m.Ptt_checkH = 1;
  answer(":MEAS:ARR:RFTX:TEMPLATE?", "0");
  answer(":CALC:MAV?", "1");
  svMeasureTxTemplate(m, 975, results);
  EXPECT_EQ(set.commands(), (Lines{":MEAS:ARR:RFTX:TEMPLATE? 975", ":CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  // Template limits are printed as whole numbers, whereas the phase maximum further down prints
  // one decimal and power prints two. The value 1 equals the upper limit and passes, so the limit
  // is inclusive.
  EXPECT_EQ(resultLines(), (Lines{"Template Check,0,1,1,stat,PASS"}));
  EXPECT_EQ(results, (Lines{"TX_TEMPLATE,-85.0,5,5,62,0.00,1"}));

  resetRecords();
  m.Li_ph_rms_L = 0;
  m.Li_ph_rms_H = 5;
  answer(":MEAS:ARR:RFTX:PRMS?", "0");
  answer(":CALC:MMAX?", "5.01");
  // A queued error makes the count non-zero, which leads to the NEXT query and then the reset. The
  // measurement still finishes: 5.01 is judged against 5.0 and fails on its own line after the
  // system error line.
  set.pushError("-222,\"Data out of range\"");
  svPhaseMax(m, 62, results);
  // The error queue is read before the data line is written.
  EXPECT_EQ(set.commands(), (Lines{":MEAS:ARR:RFTX:PRMS? 62", ":CALC:MMAX?", ":SYSTem:ERRor:COUNt?",
                                   ":SYSTem:ERRor:NEXT?", "*RST;*OPC?"}));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].rfind("SYST_ERROR,", 0), 0u);
  EXPECT_EQ(results[1], "PHASE_MAX,-85.0,5,5,62,0.00,5.01");
  EXPECT_EQ(resultLines(), (Lines{"System Error - Test Aborted,,,,,FAIL", "Phase MAX,0.0,5.0,5.01,deg,FAIL"}));
}

TEST_F(GsmTxTest, SingleMeasurementAnswerShapesFailTheItem) {
  // Empty, not a number, and the instrument's invalid-result value: each is a failed item whose
  // value field is the answer as received.
  for (const char* text : {"", "INV", "-9999"}) {
    resetRecords();
    m.Sv_Pfc = 0;
    // Forced passing would hide the failures this loop expects, so the flag is put to false
    // explicitly.
    m.RPT_FLG_HLTH_CHCK = false;
    answer(":CALC:MAV?", text);
    svMeasureTxPower(m, 62, results);
    EXPECT_EQ(resultLines(), (Lines{std::string("TX-Power,31.00,35.00,") + text + ",dBm,FAIL"})) << text;
    EXPECT_EQ(m.Sv_Pfc, 1) << text;
  }
}

// ---- Timing advance ----

TEST_F(GsmTxTest, TimingAdvanceConvertsMicrosecondsToWholeHundredthsOfBits) {
  // These limits are in bits while the instrument answers in microseconds. One bit is 3.69
  // microseconds, so 1.85 becomes 0.50 and 3.0 becomes 0.81.
  m.Li_tadv_bits_L = -1;
  m.Li_tadv_bits_H = 0.5;
  struct Case {
    const char* reading;
    const char* bits;
  };
  for (const Case& c : {Case{"1.85", "0.50"}, Case{"3.0", "0.81"}, Case{"-1.0", "-0.27"}, Case{"0", "0.00"}}) {
    resetRecords();
    answer(":MEAS:RFTX:UTIMe?", c.reading);
    svMeasureTimingAdvance(m, results);
    // 1.85 / 3.69 is 0.5014, slightly above the 0.5 limit, yet PASS is expected: the value is
    // judged after it has been brought to hundredths, not before.
    const std::string verdict = std::string(c.bits) == "0.81" ? "FAIL" : "PASS";
    EXPECT_EQ(resultLines(), (Lines{"Timing Advance,-1,0.5," + std::string(c.bits) + ",bits," + verdict})) << c.reading;
    // The data line keeps the reading in microseconds exactly as received; the conversion to bits
    // shows only in the judged line.
    EXPECT_EQ(results, (Lines{"TADV,-85.0,5,5,62,0.00," + std::string(c.reading) + ",0"}));
  }
}

TEST_F(GsmTxTest, TimingAdvanceRepeatsReadingsOutsideOneBitPeriod) {
  m.Li_tadv_bits_L = -1;
  m.Li_tadv_bits_H = 1;
  // 3.69 and -3.69 are repeated just like 4.0, so a reading must lie strictly inside one bit
  // period to be accepted. The fourth answer, 1.0, ends the loop and gives 1.0 / 3.69 = 0.27 bits.
  answerInTurn(":MEAS:RFTX:UTIMe?", {"4.0", "3.69", "-3.69", "1.0"});
  svMeasureTimingAdvance(m, results);
  EXPECT_EQ(sentStartingWith(":MEAS:RFTX:UTIMe?").size(), 4u);
  EXPECT_EQ(resultLines(), (Lines{"Timing Advance,-1,1,0.27,bits,PASS"}));

  // Eleven readings outside: the last one is used.
  resetRecords();
  // The first ten answers are alike, so 7.4 in the eleventh place identifies the reading that was
  // kept: 7.4 / 3.69 = 2.005, shown as 2.01. The twelfth answer, 0.1, would pass, so one query too
  // many would turn the verdict round.
  answerInTurn(":MEAS:RFTX:UTIMe?", {"5.0", "5.0", "5.0", "5.0", "5.0", "5.0", "5.0", "5.0", "5.0", "5.0", "7.4",
                                      "0.1"});
  svMeasureTimingAdvance(m, results);
  EXPECT_EQ(sentStartingWith(":MEAS:RFTX:UTIMe?").size(), 11u);
  EXPECT_EQ(resultLines(), (Lines{"Timing Advance,-1,1,2.01,bits,FAIL"}));
}

TEST_F(GsmTxTest, TimingAdvanceAnswerShapesAndStop) {
  m.Li_tadv_bits_L = -1;
  m.Li_tadv_bits_H = 1;
  // Unreadable answers are no reading: asked eleven times and the item fails without a value.
  for (const char* text : {"", "ERR"}) {
    resetRecords();
    answer(":MEAS:RFTX:UTIMe?", text);
    svMeasureTimingAdvance(m, results);
    EXPECT_EQ(sentStartingWith(":MEAS:RFTX:UTIMe?").size(), 11u) << text;
    EXPECT_EQ(resultLines(), (Lines{"Timing Advance,-1,1,,bits,FAIL"})) << text;
  }
  resetRecords();
  // Unlike "ERR", this text is a number, so it counts as a reading outside the bit period. It is
  // converted and judged like any other, and the item fails with a value instead of an empty
  // field.
  answer(":MEAS:RFTX:UTIMe?", "-9999");
  svMeasureTimingAdvance(m, results);
  EXPECT_EQ(resultLines(), (Lines{"Timing Advance,-1,1,-2709.75,bits,FAIL"}));

  // Stop during the readings ends them.
  resetRecords();
  int asked = 0;
  // The stop flag is raised while the third query is being handled. The answer 9 lies outside the
  // bit period and would normally be asked for again, so exactly three queries prove that the flag
  // is looked at before each repeat.
  onLine = [&](const std::string& line) {
    if (line == ":MEAS:RFTX:UTIMe?" && ++asked == 3) m.stopFlag = true;
  };
  answer(":MEAS:RFTX:UTIMe?", "9");
  svMeasureTimingAdvance(m, results);
  EXPECT_EQ(sentStartingWith(":MEAS:RFTX:UTIMe?").size(), 3u);
}

// ---- TX ALL ----

struct TxAllTest : GsmTxTest {
  // The limits are chosen so that every item passes with the scripted answer. Timing advance uses
  // its own pair here, judged in microseconds, and not the pair in bits of the single measurement.
  TxAllTest() {
    m.Li_ph_rms_L = 0;
    m.Li_ph_rms_H = 5;
    m.Li_ph_peak_L = 0;
    m.Li_ph_peak_H = 20;
    m.Li_fr900_error_L = -90;
    m.Li_fr900_error_H = 90;
    m.Li_time_advance_L = -1;
    m.Li_time_advance_H = 1;
    m.Ptt_checkL = 0;
    m.Ptt_checkH = 1;
    answer(":MEAS:ARR:RFTX:ALL?", "0");
    // Positions from 0: peak, RMS, frequency error, (unused), timing advance, power, template.
    answer(":CALC:MAV?", "11.5,2.25,-30,77,0.4,33.12,0");
  }
};

TEST_F(TxAllTest, AllItemsInTheirOrderFromTheirPositions) {
  svMeasureTx(m, 62, 0, results);
  EXPECT_EQ(set.commands(), (Lines{":CONF:MEAS:PHAS:TBDE ON", ":MEAS:ARR:RFTX:ALL? 62", ":CALC:MAV?",
                                   ":SYSTem:ERRor:COUNt?"}));
  // The lines do not follow the answer's order: they read positions 1, 0, 2, 5, 4 and 6. The
  // unused position 3 (77) appears only in the data line.
  EXPECT_EQ(resultLines(), (Lines{"TX ALL", "Phase Error RMS,0.00,5.00,2.25,deg,PASS",
                                  "Phase Error Peak,0.00,20.00,11.5,deg,PASS", "Frequency Error,-90.00,90.00,-30,Hz,PASS",
                                  "TX-Power,31.00,35.00,33.12,dBm,PASS", "Timing Advance,-1.00,1.00,0.4,\xB5s,PASS",
                                  "Template Check,0,1,0,stat,PASS"}));
  // A mask of 0 selects every item and is recorded as 63, all six item bits set.
  EXPECT_EQ(results, (Lines{"TX_ALL,-85.0,5,5,62,0.00,11.5,2.25,-30,77,0.4,33.12,0,900,63"}));
}

TEST_F(TxAllTest, ItemMaskSelectsLines) {
  struct Case {
    int mask;
    Lines items;
  };
  // The masks add up from single bits: 1 is power, 2 the template, 4 the frequency error and 8 the
  // RMS phase error, so 9 gives RMS and power. Bits 16 and 32 stand for the peak phase error and
  // timing advance. The lines keep their fixed order whatever the mask.
  const Case cases[] = {
      {9, {"Phase Error RMS", "TX-Power"}},
      {2, {"Template Check"}},
      {48, {"Phase Error Peak", "Timing Advance"}},
      {4, {"Frequency Error"}},
  };
  for (const Case& c : cases) {
    resetRecords();
    svMeasureTx(m, 62, c.mask, results);
    EXPECT_EQ(itemsOf(itemLines()), c.items) << c.mask;
    EXPECT_EQ(results.back().substr(results.back().rfind(',') + 1), std::to_string(c.mask));
  }
}

TEST_F(TxAllTest, FrequencyErrorLimitsFollowChannelAndBand) {
  m.Li_fr1800_error_L = -180;
  m.Li_fr1800_error_H = 180;
  m.Li_fr1900_error_L = -190;
  m.Li_fr1900_error_H = 190;
  struct Case {
    double channel;
    int band;
    const char* limits;
  };
  // Channels outside 512 to 954 use the 900 pair whatever the band says, as 511 and 955 show.
  // Inside that range bands 1900 and 850 take the 1900 pair and the other bands tried, 1800 and
  // 900, take the 1800 pair.
  const Case cases[] = {{511, 1800, "-90.00,90.00"},   {512, 1800, "-180.00,180.00"}, {954, 900, "-180.00,180.00"},
                        {700, 1900, "-190.00,190.00"}, {700, 850, "-190.00,190.00"},  {955, 1900, "-90.00,90.00"}};
  for (const Case& c : cases) {
    resetRecords();
    m.tchChannel() = c.channel;
    m.bandNumber = c.band;
    svMeasureTx(m, 1, 4, results);
    EXPECT_EQ(itemLines(), (Lines{"Frequency Error," + std::string(c.limits) + ",-30,Hz,PASS"})) << c.channel;
  }
}

TEST_F(TxAllTest, ForcePassShowsEmptyLimitsForAllButTheRmsPhaseError) {
  m.RPT_FLG_HLTH_CHCK = true;
  // 99 lies outside every limit the fixture sets, so each PASS comes from the flag. Only the RMS
  // phase error keeps its limits in the line; the other five show empty fields.
  answer(":CALC:MAV?", "99,99,99,99,99,99,99");
  svMeasureTx(m, 62, 0, results);
  EXPECT_EQ(itemLines(), (Lines{"Phase Error RMS,0.00,5.00,99,deg,PASS", "Phase Error Peak,,,99,deg,PASS",
                                "Frequency Error,,,99,Hz,PASS", "TX-Power,,,99,dBm,PASS",
                                "Timing Advance,,,99,\xB5s,PASS", "Template Check,,,99,stat,PASS"}));
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(TxAllTest, FailingItemsAddTheTagOnceAndTheContextOfAGprsSetUp) {
  // The GPRS set-up changes the context at the front of the data line, which now carries the
  // multislot channel 30 and has one field fewer. The tag stays the GSM one, "0-3,"; "4-3,"
  // belongs to the timeslot measurement.
  m.Sv_network_type = "GPRS";
  m.bsLevel() = -85;
  m.mslTchChannel = 30;
  answer(":CALC:MAV?", "99,99,99,99,99,99,99");
  svMeasureTx(m, 62, 0, results);
  EXPECT_EQ(m.Sv_Pfc, 6);
  EXPECT_EQ(m.failureCodes, "0-3,");
  EXPECT_EQ(results, (Lines{"TX_ALL,-85.0,5,30,0.00,99,99,99,99,99,99,99,900,63"}));
}

TEST_F(TxAllTest, AFailedMeasurementResetsTheTestSetAndStopsTheRun) {
  // Here the array query itself reports the failure. No values are fetched: the error is asked
  // for, the set is reset and the stop flag is raised. The failure is counted, but no band tag is
  // added.
  answer(":MEAS:ARR:RFTX:ALL?", "-9999");
  svMeasureTx(m, 62, 0, results);
  EXPECT_EQ(set.commands(), (Lines{":CONF:MEAS:PHAS:TBDE ON", ":MEAS:ARR:RFTX:ALL? 62", ":SYSTEM:ERROR?",
                                   "*RST;*OPC?"}));
  EXPECT_EQ(resultLines(), (Lines{"TX ALL", "TX-ALL,,,,,FAIL"}));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].size(), 69u);
  // This failure line has a fixed width instead of comma-separated fields: 8 characters, 53 blanks
  // and 8 more make the 69 checked above.
  EXPECT_EQ(results[0], "  TX-ALL" + std::string(53, ' ') + "FAIL  **");
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "");
}

TEST_F(TxAllTest, ShortAnswersFailWithoutReadingPastTheEnd) {
  // Fewer than six values: no item, one failure line, the tag.
  for (const char* text : {"", "1,2,3,4,5", "-9999"}) {
    // "-9999" as the answer to the CALC query is simply a list of one value, so it takes the
    // short-answer path: the tag is added, in contrast to a failed array query.
    resetRecords();
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    answer(":CALC:MAV?", text);
    svMeasureTx(m, 62, 0, results);
    EXPECT_EQ(itemLines(), (Lines{"TX-ALL,,,,,FAIL"})) << text;
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(m.failureCodes, "0-3,");
  }
  // Six values with the template selected: the template item fails without a value, the others
  // are judged.
  resetRecords();
  m.Sv_Pfc = 0;
  // The template would be the seventh value, position 6, and is missing. Power at position 5 is
  // still there, so with mask 3 one item passes and the other fails with an empty value and one
  // error record.
  answer(":CALC:MAV?", "11.5,2.25,-30,77,0.4,33.12");
  svMeasureTx(m, 62, 3, results);
  EXPECT_EQ(itemLines(), (Lines{"TX-Power,31.00,35.00,33.12,dBm,PASS", "Template Check,0,1,,stat,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(errorRecords(), 1u);
}

TEST_F(TxAllTest, GprsTimeslotMeasurement) {
  m.mslTchChannel = 700;  // DCS table, 1800 frequency limits
  m.Li_fr1800_error_L = -180;
  m.Li_fr1800_error_H = 180;
  m.tchChannel() = 7;  // the level of slots 2 and 4
  m.Li_time_advance_L = -0.5;
  answer(":MEASure:GPRS:ARRay:RFTX:ALL?", "0");
  // The arguments after the channel are the slot, counted from 0 but shown and recorded from 1,
  // and the item mask. 37 is 32 + 4 + 1 and selects timing advance, frequency error and power.
  svMeasureTxAllUsf(m, 700, 0, 37, results);
  EXPECT_EQ(set.commands(), (Lines{":CONF:MEAS:PHAS:TBDE ON", "CONFigure:GPRS:MSLot:RESult 1",
                                   ":MEASure:GPRS:ARRay:RFTX:ALL? 700", ":CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(resultLines(), (Lines{"TX-ALL-USF; Slot 1", "Frequency Error,-180.00,180.00,-30,Hz,PASS",
                                  "TX-Power,1805.00,2005.00,33.12,dBm,FAIL", "Timing Advance,-0.5,1,0.4,\xB5s,PASS"}));
  EXPECT_EQ(results, (Lines{"TX_ALL_USF,-85.0,5,5,62,0.00,1,11.5,2.25,-30,77,0.4,33.12,0,900,37"}));
  EXPECT_EQ(m.failureCodes, "4-3,");

  resetRecords();
  // Slot index 4 takes its level from tchChannel(), set to 7 above, so the limits move from 1805
  // and 2005 to 1807 and 2007.
  svMeasureTxAllUsf(m, 700, 4, 1, results);
  EXPECT_EQ(itemLines(), (Lines{"TX-Power,1807.00,2007.00,33.12,dBm,FAIL"}));

  // Fewer than two values: no item, one failure line and the GPRS tag.
  resetRecords();
  m.failureCodes.clear();
  m.Sv_Pfc = 0;
  answer(":CALC:MAV?", "-9999");
  svMeasureTxAllUsf(m, 700, 2, 0, results);
  EXPECT_EQ(itemLines(), (Lines{"TX-ALL-USF,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "4-3,");
  EXPECT_EQ(m.Sv_Pfc, 1);
}

// ---- The operations ----

TEST_F(GsmTxTest, OperationsConvertTheirArguments) {
  // The text argument is read up to the first character that is not part of a number: "62abc"
  // gives 62, "-12" keeps its sign, and "x", with no digits at all, gives 0.
  m.GSM_txPower("62abc", results);
  // The commands are copied before the records are reset, so that the averaging operation can be
  // compared with them. Both operations must send and report the same.
  const Lines first = set.commands();
  const Lines firstResults = resultLines();
  resetRecords();
  m.GSM_txPowerAvg("62abc", results);
  EXPECT_EQ(set.commands(), first);
  EXPECT_EQ(resultLines(), firstResults);
  EXPECT_EQ(first.front(), ":MEAS:ARR:RFTX:POWER? 62");

  resetRecords();
  answer(":MEAS:ARR:RFTX:ALL?", "0");
  m.GSM_txAll("x", 1, results);
  EXPECT_EQ(sentStartingWith(":MEAS:ARR:RFTX:ALL?"), (Lines{":MEAS:ARR:RFTX:ALL? 0"}));

  resetRecords();
  answer(":MEAS:ARR:RFTX:PRMS?", "0");
  answer(":CALC:MMAX?", "1");
  m.GSM_phaseMax("-12", results);
  EXPECT_EQ(sentStartingWith(":MEAS:ARR:RFTX:PRMS?"), (Lines{":MEAS:ARR:RFTX:PRMS? -12"}));
}

// ---- Adjacent channel power ----

struct AcpmTest : MeasureSimTest {
  std::string modulation;  // -18.00 (position 0) .. -22.00: the position shows in the text
  std::string transient;
  AcpmTest() {
    m.sv_option_acpm = 1;
    m.tchChannel() = 62;
    // Each value names its own position: modulation position p reads -100 - p and switching
    // position p reads -200 - p. A result of -112 therefore came from modulation position 12, and
    // -215 from switching position 15.
    for (int i = 0; i < 23; ++i) modulation += (i ? "," : "") + std::to_string(-100 - i);
    for (int i = 0; i < 27; ++i) transient += (i ? "," : "") + std::to_string(-200 - i);
    answer(":CONF:GSM:BS:LEVEL?", "-85.0");
    answer(":CONF:GPRS:BS:LEVEL?", "-85.0");
    answer(":MEAS:GSM:ARRay:RFSPectrum:ACPM:MODulation?", modulation);
    answer(":MEAS:GSM:ARRay:RFSPectrum:ACPM:TRANsient?", transient);
    answer(":MEAS:GPRS:ARRay:RFSPectrum:ACPM:MODulation?", modulation);
    answer(":CALC:MAV?", "0");
    answer(":CALC:MMAX?", "0");
    // Limits of -300 to 0 let every scripted value pass, so a test can make chosen points fail by
    // changing one entry.
    for (int i = 0; i < 256; ++i) {
      m.Li_acpm_mod_L[i] = -300;
      m.Li_acpm_mod_H[i] = 0;
      m.Li_acpm_trans_L[i] = -300;
      m.Li_acpm_trans_H[i] = 0;
      m.Li_acpm_trans_1800_L[i] = -300;
      m.Li_acpm_trans_1800_H[i] = 0;
    }
  }
};

TEST_F(AcpmTest, ModulationHalfSendsItsQueriesAndDataLine) {
  svMeasureACPM(m, "AVG", 0, 0, results);
  // A count of 0 is sent as 10, and a mask of 0 is recorded as 2047, which is eleven offset bits.
  EXPECT_EQ(set.commands(), (Lines{":CONF:GSM:BS:LEVEL?", ":MEAS:GSM:ARRay:RFSPectrum:ACPM:MODulation? 10",
                                   ":CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(results, (Lines{"GSM_ACPM_AVG,-85.0,5,5,62,0.00,AVG," + modulation + ",2047"}));
  const Lines lines = resultLines();
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "ACPM-MODULATION");
  // The 23 values are centred on position 11, which gets no line. Position 12 is +100 kHz and 10
  // is -100 kHz, and the outermost, position 0, is -1800 kHz: 22 judged lines under one heading.
  EXPECT_EQ(lines[1], "+100 kHz,-300.0,0.0,-112,dBc,PASS");
  EXPECT_EQ(lines[2], "-100 kHz,-300.0,0.0,-110,dBc,PASS");
  EXPECT_EQ(lines[22], "-1800 kHz,-300.0,0.0,-100,dBc,PASS");
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(AcpmTest, OffsetMaskSelectsLinesOfEachHalf) {
  struct Case {
    const char* mode;
    int mask;
    Lines lines;
  };
  // Bit 8 is the 400 kHz offset and bits 1 and 2 are 100 and 200 kHz. Switching has no points at
  // 200 kHz, so mask 2 leaves just the heading. A switching offset gives six lines, three
  // neighbouring points on each side: positions 15 to 17 above the carrier and 9 to 11 below.
  const Case cases[] = {
      {"AVG", 8, {"ACPM-MODULATION", "+400 kHz,-300.0,0.0,-115,dBc,PASS", "-400 kHz,-300.0,0.0,-107,dBc,PASS"}},
      {"MAX",
       8,
       {"ACPM-TRANSIENT", "+400 kHz -30 kHz,-300.0,0.0,-215,dBm,PASS", "+400 kHz,-300.0,0.0,-216,dBm,PASS",
        "+400 kHz +30 kHz,-300.0,0.0,-217,dBm,PASS", "-400 kHz -30 kHz,-300.0,0.0,-209,dBm,PASS",
        "-400 kHz,-300.0,0.0,-210,dBm,PASS", "-400 kHz +30 kHz,-300.0,0.0,-211,dBm,PASS"}},
      {"MAX", 2, {"ACPM-TRANSIENT"}},
      {"AVG", 3, {"ACPM-MODULATION", "+100 kHz,-300.0,0.0,-112,dBc,PASS", "-100 kHz,-300.0,0.0,-110,dBc,PASS",
                  "+200 kHz,-300.0,0.0,-113,dBc,PASS", "-200 kHz,-300.0,0.0,-109,dBc,PASS"}},
      // A mode other than AVG and MAX measures nothing and fails the step.
      {"avg", 0, {"ACPM mode avg invalid,,,,,FAIL"}},
      {"", 0, {"ACPM mode  invalid,,,,,FAIL"}},
  };
  for (const Case& c : cases) {
    resetRecords();
    svMeasureACPM(m, c.mode, 25, c.mask, results);
    EXPECT_EQ(resultLines(), c.lines) << c.mode << " " << c.mask;
  }
  // All offsets: 22 modulation lines, 24 switching lines; -1 selects every offset too.
  for (int mask : {0, -1, 2047}) {
    resetRecords();
    svMeasureACPM(m, "MAX", 25, mask, results);
    EXPECT_EQ(itemLines().size(), 24u) << mask;
    resetRecords();
    svMeasureACPM(m, "AVG", 25, mask, results);
    EXPECT_EQ(itemLines().size(), 22u) << mask;
  }
  // An unknown mode measures nothing but still asks the level and reads the error queue.
  resetRecords();
  svMeasureACPM(m, "avg", 0, 0, results);
  EXPECT_EQ(set.commands(), (Lines{":CONF:GSM:BS:LEVEL?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_TRUE(results.empty());
}

TEST_F(AcpmTest, SwitchingLimitsFollowTheChannelAndTheNetworkPicksTheCommandForm) {
  // The limit index is the offset in kHz divided by 10, so entry 40 serves 400 kHz. The scripted
  // -215 is above -250 and fails there, while the other table still allows up to 0.
  m.Li_acpm_trans_1800_H[40] = -250;  // the 1800/1900 table fails every 400 kHz point
  struct Case {
    double channel;
    const char* verdict;
  };
  // The switching limits change tables at 512 and after 949, not after 954 as the power limits do,
  // so the two ranges must not be merged.
  for (const Case& c : {Case{512, "FAIL"}, Case{949, "FAIL"}, Case{511, "PASS"}, Case{950, "PASS"}, Case{975, "PASS"}}) {
    resetRecords();
    m.tchChannel() = c.channel;
    svMeasureACPM(m, "MAX", 0, 8, results);
    EXPECT_EQ(itemLines()[0], "+400 kHz -30 kHz,-300.0," + std::string(std::string(c.verdict) == "FAIL" ? "-250.0" : "0.0") +
                                  ",-215,dBm," + c.verdict)
        << c.channel;
  }
  // A GPRS set-up takes the multislot channel, the GPRS word and the GPRS tag.
  resetRecords();
  m.failureCodes.clear();
  m.Sv_network_type = "GPRS";
  m.tchChannel() = 62;
  m.mslTchChannel = 700;
  // Entry 10 is the 100 kHz offset. Both points, -112 and -110, exceed -200, so the step fails and
  // the tag of the network in use becomes visible.
  m.Li_acpm_mod_H[10] = -200;
  svMeasureACPM(m, "AVG", 0, 1, results);
  EXPECT_EQ(set.commands(), (Lines{":CONF:GPRS:BS:LEVEL?", ":MEAS:GPRS:ARRay:RFSPectrum:ACPM:MODulation? 10",
                                   ":CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(results[0].rfind("GPRS_ACPM_AVG,", 0), 0u);
  EXPECT_EQ(m.failureCodes, "4-3,");
  // Any other network: the GSM form and tag; a second failing step adds no second tag.
  for (const char* network : {"EGPRS", "GSM 850/900/1900"}) {
    resetRecords();
    m.failureCodes = "0-3,";
    m.Sv_network_type = network;
    svMeasureACPM(m, "AVG", 0, 1, results);
    EXPECT_EQ(set.commands()[0], ":CONF:GSM:BS:LEVEL?");
    EXPECT_EQ(m.failureCodes, "0-3,");
  }
}

TEST_F(AcpmTest, MissingOptionPushesNoOptionLinesAndSendsNoMeasurement) {
  m.sv_option_acpm = 0;
  svMeasureACPM(m, "AVG", 0, 0, results);
  // All three data lines are written whatever the mode, and each repeats the mode asked for. The
  // level query is skipped, but the error queue is still read at the end.
  EXPECT_EQ(results, (Lines{"ACPM_MIN,-85.0,5,5,62,0.00,AVG,No option", "ACPM_AVG,-85.0,5,5,62,0.00,AVG,No option",
                            "ACPM_MAX,-85.0,5,5,62,0.00,AVG,No option"}));
  EXPECT_EQ(set.commands(), (Lines{":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(resultLines(), (Lines{"Missing Option,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
}

TEST_F(AcpmTest, ShortAnswersFailTheMissingPointsOnly) {
  // Sixteen values fill positions 0 to 15. The first +400 kHz point, position 15, is the last one
  // available, and positions 16 and 17 are missing: two failures with empty values, but one error
  // record for the whole answer.
  answer(":MEAS:GSM:ARRay:RFSPectrum:ACPM:TRANsient?", "-1,-2,-3,-4,-5,-6,-7,-8,-9,-10,-11,-12,-13,-14,-15,-16");
  svMeasureACPM(m, "MAX", 0, 8, results);
  EXPECT_EQ(itemLines(), (Lines{"+400 kHz -30 kHz,-300.0,0.0,-16,dBm,PASS", "+400 kHz,-300.0,0.0,,dBm,FAIL",
                                "+400 kHz +30 kHz,-300.0,0.0,,dBm,FAIL", "-400 kHz -30 kHz,-300.0,0.0,-10,dBm,PASS",
                                "-400 kHz,-300.0,0.0,-11,dBm,PASS", "-400 kHz +30 kHz,-300.0,0.0,-12,dBm,PASS"}));
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_EQ(m.failureCodes, "0-3,");
  EXPECT_EQ(errorRecords(), 1u);

  // Empty and "-9999": every selected point fails, the tag is added once.
  for (const char* text : {"", "-9999"}) {
    resetRecords();
    m.Sv_Pfc = 0;
    answer(":MEAS:GSM:ARRay:RFSPectrum:ACPM:MODulation?", text);
    svMeasureACPM(m, "AVG", 0, 0, results);
    const Lines lines = itemLines();
    ASSERT_EQ(lines.size(), 22u) << text;
    for (const auto& l : lines) EXPECT_EQ(l.substr(l.size() - 5), ",FAIL") << l;
    EXPECT_EQ(m.Sv_Pfc, 22) << text;
  }
}

}  // namespace
