// The CDMA power, FER, TX-quality and AMPS tables, and the measurement routines on a recording
// transport: limits by band, class and VZW, the FER item masks, the cuts of the averages, the
// evaluator's forms, and the edges of power control and maximum power.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CdmaRoutines.h"
#include "event_log.h"
#include "fake_transport.h"
#include "tests/support/decimalcomma.h"

namespace {

using vs = std::vector<std::string>;

// The number depends on the prefix as well as the band: AWS gives 21 after "0-" but 20 after "1-".
// A name that matches no band, in spelling or in case, yields an empty string, so joining it to
// the failure codes adds nothing.
TEST(CdmaMeasureTables, BandFailureCodesByGroup) {
  EXPECT_EQ(cdma::bandFailureCode("0-", "US800"), "0-16,");
  EXPECT_EQ(cdma::bandFailureCode("0-", "AWS"), "0-21,");
  EXPECT_EQ(cdma::bandFailureCode("1-", "AWS"), "1-20,");
  EXPECT_EQ(cdma::bandFailureCode("5-", "IMT2000"), "5-26,");
  EXPECT_EQ(cdma::bandFailureCode("0-", "TACS"), "");
  EXPECT_EQ(cdma::bandFailureCode("0-", "us800"), "");  // exact names only
}

// Class 7 of US800 gets the range 10.5 to 36.5, which joins class 3's lower limit to the upper
// limit class 1 has here. The VZW row for class 1 shows a raised lower limit of 16.0.
TEST(CdmaMeasureTables, OpenLoopClassLimits) {
  struct Case {
    const char* band;
    int mobileClass;
    bool vzw;
    double upper, lower;
  };
  for (Case c :
       {Case{"US800", 3, false, 29.5, 10.5}, Case{"US800", 1, true, 36.5, 16.0}, Case{"US800", 7, false, 36.5, 10.5},
        Case{"USPC", 5, true, 14.5, -6.5}, Case{"IMT2000", 4, false, 19.5, 0.5}, Case{"NMT450", 9, true, 34.5, 5.5}}) {
    // No row expects 0, so a limit that the call leaves unset shows up as a mismatch.
    double upper = 0, lower = 0;
    cdma::openLoopClassLimits(c.band, c.mobileClass, c.vzw, upper, lower);
    EXPECT_EQ(upper, c.upper) << c.band << " " << c.mobileClass;
    EXPECT_EQ(lower, c.lower) << c.band << " " << c.mobileClass;
  }
}

// In these rows the code behaves as a sum of bits. 1 keeps the lower ten items of the mask (2047
// becomes 1023), 2 and 4 bring in item 1024, and the power mode is the code halved. Code 3 with
// mask 5 thus gives 1024 + 5 = 1029, "UP" and mode 1. With both 2 and 4 set, as in 6 and 7, the
// mode is 3 and no direction word is given.
TEST(CdmaMeasureTables, FerCodesChooseTheItemMaskPowerControlAndMode) {
  struct Case {
    int code, mask;
    int newMask;
    const char* powerControl;
    int mode;
  };
  for (Case c : {Case{1, 2047, 1023, "", 0}, Case{2, 2047, 1024, "UP", 1}, Case{3, 5, 1029, "UP", 1},
                 Case{4, 5, 1024, "DOWN", 2}, Case{7, 5, 1029, "", 3}, Case{6, 2047, 1024, "", 3}}) {
    const cdma::FerTxqPlan plan = cdma::ferTxqPlan(c.code, c.mask);
    EXPECT_EQ(plan.mask, c.newMask) << c.code;
    // The word is a C string, so its text is compared; EXPECT_EQ would compare the addresses.
    EXPECT_STREQ(plan.powerControl, c.powerControl) << c.code;
    EXPECT_EQ(plan.powerMode, c.mode) << c.code;
  }
}

// The cut goes toward zero for negative values too: -12.36 at one decimal becomes -12.3, where
// rounding or a floor would give -12.4.
TEST(CdmaMeasureTables, AveragesAreCutNotRounded) {
  EXPECT_DOUBLE_EQ(cdma::cutAverage(0.87654, 4), 0.8765);
  EXPECT_DOUBLE_EQ(cdma::cutAverage(12.3456, 2), 12.34);
  EXPECT_DOUBLE_EQ(cdma::cutAverage(-12.36, 1), -12.3);
  EXPECT_DOUBLE_EQ(cdma::cutAverage(6, 2), 6);
  EXPECT_DOUBLE_EQ(cdma::ampsCut(-12.7, 0), -12);
  EXPECT_DOUBLE_EQ(cdma::ampsCut(27.456, 2), 27.45);
  EXPECT_DOUBLE_EQ(cdma::ampsCut(3.456, 2), 3.45);
  EXPECT_DOUBLE_EQ(cdma::ampsCut(26, 2), 26);
  // The same in the desktop's decimal-comma locale, which the program runs with.
  testsupport::DecimalCommaNumbers numbers;
  // GTEST_SKIP returns from the test at this point. The checks above have run by then, but a
  // machine without such a locale reports the test as skipped, not as passed.
  if (!numbers.active()) GTEST_SKIP() << "no decimal-comma locale installed";
  EXPECT_DOUBLE_EQ(cdma::ampsCut(27.456, 2), 27.45);
  EXPECT_DOUBLE_EQ(cdma::ampsCut(-12.7, 0), -12);
}

// The routines under test talk to the fake transport, whose log holds commands and queries in one
// sequence. The log, the events and the results grow through a whole test, so counts taken after a
// second call include the first unless the test clears the log.
class CdmaMeasureRoutineTest : public drivertest::ModuleTest {
 protected:
  CdmaMeasureRoutineTest() {
    fake.answer(":SYST:ERR?", "0,\"No error\"");
    // The AMPS item bits as every script's start sets them.
    const int masks[] = {13, 1, 2, 4, 8};
    // The array in the module must have room for at least these five entries, as the copy is
    // bounded by the source only.
    std::copy(std::begin(masks), std::end(masks), m.ampsTxItemMasks);
    m.ampsCountFactor = 2;
  }
  // Queries are left out, so an empty list means that nothing was set or started, not that the
  // test set was left alone.
  vs commands() const {
    vs out;
    for (const std::string& e : fake.log)
      if (e.rfind("CMD ", 0) == 0) out.push_back(e.substr(4));
    return out;
  }
  // The whole log entry must match, including a leading colon and the case of the letters.
  size_t asked(const std::string& query) const {
    return static_cast<size_t>(std::count(fake.log.begin(), fake.log.end(), "ASK " + query));
  }
  // Built after the base class and destroyed before it, so the module it listens to exists for its
  // whole life.
  drivertest::HookedEventLog events{m};
  vs results;
};

// Known classes take their limits from the module's fields; an unknown class or band takes a fixed
// range and says so in the trace. VZW changes only some bands here: US800 class 2 goes from 21 to
// 30 - 8.5 = 21.5, USPC class 3 from 18 to 16, while KPCS class 1 keeps its 22 and 31.
TEST_F(CdmaMeasureRoutineTest, MaximumPowerLimitsByBandClassAndVzw) {
  MT610& limits = m;
  limits.Li_cdma_US800_PC2_L = 21;
  limits.Li_cdma_US800_PC2_H = 30;
  limits.Li_cdma_USPCS_PC3_L = 18;
  limits.Li_cdma_USPCS_PC3_H = 25;
  limits.Li_cdma_KPCS_PC1_L = 22;
  limits.Li_cdma_KPCS_PC1_H = 31;
  struct Case {
    const char* bandName;
    int powerClass;
    bool vzw;
    double upper, lower;
    vs traces;
  };
  // The rows are taken by reference because each carries a vector of traces. Those traces are
  // compared to the character, including the blank before 25 in the PCS line.
  for (const Case& c : {
           Case{"US800", 2, false, 30, 21, {"US800 PC 2 Upper Limit,,,30", "US800 PC 2 Lower Limit,,,21"}},
           // VZW: whatever the file says, the US800 lower limit is 8.5 below the upper one
           Case{"US800",
                2,
                true,
                30,
                21.5,
                {"US800 Lower,,21.5,30", "US800 PC 2 Upper Limit,,,30", "US800 PC 2 Lower Limit,,,21.5"}},
           Case{"US800",
                5,
                false,
                38,
                23,
                {"US800 PC 'Unknown' Upper Limit,,,38", "US800 PC 'Unknown' Lower Limit,,,23"}},
           Case{"USPC", 3, true, 25, 16, {"PCS PC 3 Upper Limit,,, 25", "PCS PC 3 Lower Limit,,,16"}},
           Case{"USPC", 6, true, 30, 21, {"PCS PC 'Unknown',,21,30"}},
           Case{"KPCS", 1, true, 31, 22, {"KPCS PC 1 Upper Limit,,,31", "KPCS PC 1 Lower Limit,,,22"}},
           Case{"IMT2000", 9, true, 30, 23, {"IMT2000 PC 'Unknown',,23,30"}},
           Case{"TACS", 1, false, 40, 8, {"Band 'Unknown' PC 'Unknown',,8,40"}},
       }) {
    // The band name is translated first, and the limits are looked up by the translated name.
    const std::string band = cdma::maxPowerBand(c.bandName);
    const cdma::MaxPowerLimits got = cdma::maxPowerLimits(limits, band, c.powerClass, c.vzw);
    EXPECT_EQ(got.upper, c.upper) << c.bandName << " " << c.powerClass;
    EXPECT_EQ(got.lower, c.lower) << c.bandName << " " << c.powerClass;
    EXPECT_EQ(got.traces, c.traces) << c.bandName << " " << c.powerClass;
  }
  EXPECT_EQ(cdma::maxPowerBand("IMT2000"), "IMT2000");
  // The query's spelling ends in a small s; the maximum power test below sets its class answer
  // under the same text.
  EXPECT_EQ(cdma::maxPowerClassQuery("USPC"), ":call:cdma:msin:mscl? USPCs");
}

// All four rows pass, each for its own reason. Rho 0.999 exceeds 0.95, but its upper limit is not
// applied or printed. VZW replaces the feedthrough limit -20 by 0, so -10 passes, and the phase
// error limit 10 by 90, so 80 passes. The pair 999 and -999 means no limits, and both fields stay
// blank.
TEST_F(CdmaMeasureRoutineTest, EvaluatorFormsVzwReplacementsAndTheLimitlessMarker) {
  const std::vector<cdma::TxqItem>& items = cdma::cdmaTxqItems();
  // The row keeps a pointer to the item, so the item list has to outlive the rows.
  auto row = [](const cdma::TxqItem& item, double lower, double upper) {
    return cdma::TxqRow{&item, lower, upper, "", "", NAN, NAN, "", true, false, ""};
  };
  // Values are found by the item's own index, not by the row's position: the first row reads entry
  // 9. The twelve entries match the twelve fields of the :FETCH:CDMA:RFTX:GRO? answers used below.
  std::vector<double> averages(12, 0.0);
  averages[9] = 0.999;  // rho above an upper limit that is not used
  averages[10] = -10;   // carrier feedthrough
  averages[0] = 7;      // peak phase error without limits
  averages[1] = 80;     // RMS phase error
  m.vzwLimits = 1;
  const std::vector<cdma::TxqRow> rows = {row(items[0], 0.9, 0.95), row(items[3], 0, -20), row(items[5], 999, -999),
                                          row(items[6], 0, 10)};
  // False means that no row failed.
  EXPECT_FALSE(cdma::judgeTxQuality(m, rows, 2047, averages, results));
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT MS Waveform Quality ,0.9,,0.999,,PASS", "RESULT Carrier Feedthru ,,0,-10,dBc,PASS",
                "RESULT Peak Phase Error ,,,7,deg,PASS", "RESULT Phase Error ,,90,80,deg,PASS"}));
  ASSERT_EQ(results.size(), 4u);
  // Only the start and the end of the entry are checked; what lies between is left open.
  EXPECT_EQ(results[0].substr(0, 14), "CDMA_WQUAlity,");
  EXPECT_EQ(results[0].substr(results[0].size() - 12), " ,0.9,,0.999");  // mark, lower, upper, value
  EXPECT_EQ(m.Sv_Pfc, 0);
}

// The band on record selects both the frequency limits and the number in the failure code. The
// fifth field, -150, lies below -100 and gives "1-20,". In the second call two items fail, yet the
// code "0-21," is added once.
TEST_F(CdmaMeasureRoutineTest, FrequencyFailureAddsOnlyItsOwnCodeAndTwoFailuresOneBandCode) {
  m.record(cdma::kTrafficBand) = "AWS";
  m.Li_cdma_Freq_AWS_L = -100;
  m.Li_cdma_Freq_AWS_H = 100;
  m.Li_cdma_TimeError_H = 1;
  m.Li_cdma_IQimbalance_H = -30;
  fake.answer(":STAT:OPER:SIGN:CDMA:COND?", "8");
  fake.answer(":FETCH:CDMA:RFTX:GRO?", "2,1.5,5,3,-150,12,4,2,1.5,0.99,-40,-20");
  m.evCdmaMeasVectorErrorEmbedded("", "2", 0, "0", results);  // frequency only
  EXPECT_EQ(m.failureCodes, "1-20,");
  m.failureCodes.clear();
  m.evCdmaMeasVectorErrorEmbedded("", "20", 0, "0", results);  // time error and I/Q imbalance fail
  EXPECT_EQ(m.failureCodes, "0-21,");
  // Only the codes were cleared between the calls, so the counter holds one failure from the first
  // and two from the second.
  EXPECT_EQ(m.Sv_Pfc, 3);
}

// The heading is the only result line, and no failure code is added although rho, the tenth field,
// is just 0.1.
TEST_F(CdmaMeasureRoutineTest, MaskZeroMeasuresButReportsNothingAndLowRhoRebootsTheTestSet) {
  fake.answer(":STAT:OPER:SIGN:CDMA:COND?", "8");
  fake.answer(":FETCH:CDMA:RFTX:GRO?", "45,1,200,3,0,12,4,2,0.5,0.1,-40,-20");
  m.evCdmaMeasVectorErrorEmbedded("2", "0", 0, "0", results);
  const vs sent = commands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ":MEAS:CDMA:ARR:RFTX:GRO 1"), 2);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT TX Quality Tests"}));
  // Nothing may be sent after this command, which is why the last entry is compared.
  EXPECT_EQ(commands().back(), "SOUR:CDMA:DEB:FORC:LCR");
  EXPECT_EQ(m.failureCodes, "");
}

// The call state is checked before the answer is fetched, so the log holds no fetch. The drop sets
// the stop flag, and its code "1-0," carries 0 in place of a band number.
TEST_F(CdmaMeasureRoutineTest, ADroppedCallStopsTheTxQualityWithoutFurtherLines) {
  fake.answer(":STAT:OPER:SIGN:CDMA:COND?", "2");  // idle: no call
  m.evCdmaMeasVectorErrorEmbedded("1", "2047", 0, "0", results);
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT TX Quality Tests", "RESULT Dropped Call during Vector Error,,,,,FAIL"}));
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.failureCodes, "1-0,");
  EXPECT_EQ(asked(":FETCH:CDMA:RFTX:GRO?"), 0u);
}

// The first four words are refused without a command. A reset is sent only while the selection
// reads ALT; the routine then polls the event register until 16384 appears, here at the third
// reading.
TEST_F(CdmaMeasureRoutineTest, PowerControlWordsAndTheResetOfTheAlternatingPattern) {
  for (const char* mode : {"0", "101", "-101", "up"}) m.evCdmaSetPowerControl(mode, results);
  EXPECT_TRUE(commands().empty());
  fake.answer(":CONF:CDMA:BS:TCH:PCON:SEL?", "\"ACT\"");
  m.evCdmaSetPowerControl("RESET", results);
  EXPECT_TRUE(commands().empty());  // only the selection is asked
  fake.answer(":CONF:CDMA:BS:TCH:PCON:SEL?", "\"ALT\"");
  fake.queue(":STAT:OPER:SIGN:CDMA:EVENT?", {"0", "0", "16384"});
  m.evCdmaSetPowerControl("RESET", results);
  EXPECT_EQ(commands(), (vs{":CONF:CDMA:BS:TCH:PCON:RESET"}));
  EXPECT_EQ(asked(":STAT:OPER:SIGN:CDMA:EVENT?"), 3u);
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
  fake.answer(":STAT:OPER:SIGN:CDMA:EVENT?", "0");
  m.evCdmaSetPowerControl("RESET", results);
  // The log still holds the three earlier polls. With the event missing, the routine gives up
  // after 51 more and counts one failure.
  EXPECT_EQ(asked(":STAT:OPER:SIGN:CDMA:EVENT?"), 3u + 51u);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT POWER CONTROL RESET FAILED,,,, ,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 1);
}

TEST_F(CdmaMeasureRoutineTest, MaximumPowerLevelsAndTheCutOfItsAnswer) {
  fake.answer("CONF:CSYS?", "\"CDMA\"");
  fake.answer(":STAT:OPER:SIGN:CDMA:COND?", "8");
  fake.answer(":CALC:MAV?", "24.987");
  m.record(cdma::kTrafficBand) = "USPC";
  fake.answer(":call:cdma:msin:mscl? USPCs", "2");
  m.Li_cdma_USPCS_PC2_L = 23;
  m.Li_cdma_USPCS_PC2_H = 30;
  m.record(cdma::kBaseLevel) = "-60";
  m.evCdmaMeasMaxMobilePower("", "MIN", results);  // cdmaMinimumBasePower 0.0 is accepted
  const vs sent = commands();
  EXPECT_TRUE(std::find(sent.begin(), sent.end(), ":CONF:CDMA:MEAS:RFTX:MAX:SPOW 0") != sent.end());
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT MS Max Power,23,30,24.9,dBm,PASS"}));
  EXPECT_EQ(m.record(cdma::kBaseLevel), "-60");  // put back
  m.evCdmaMeasMaxMobilePower("", "-130", results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.record(cdma::kErrorParamName), "strLevel");
  // The one line comes from the first call; the rejected level leaves its trace in the results
  // list instead.
  EXPECT_EQ(events.withPrefix("RESULT").size(), 1u);  // no line for the rejected level
  EXPECT_EQ(results.back().substr(0, 15), "CDMA_BAD_PARAM,");
}

// The limits -32 and -14 are the fields -9 and 9 laid around -23, the power expected at a base
// level of -50. A single measurement is read through FETC (-20), ten through the average (-25). A
// count of 0 is still sent but yields no result line, hence three commands and two lines.
TEST_F(CdmaMeasureRoutineTest, OpenLoopLimitsFromTheBaseLevelAndTheCountOfMeasurements) {
  m.Li_cdma_OpenLoopEst_L = -9;
  m.Li_cdma_OpenLoopEst_H = 9;
  m.record(cdma::kBaseLevel) = "-50";
  fake.answer(":STAT:OPER:SIGN:CDMA:COND?", "8");
  fake.answer("FETC:CDMA:RFTX:POW?", "-20");
  fake.answer("CALC:MAV?", "-25");
  m.evCdmaMeasCurrentPower(results, "");
  m.evCdmaMeasCurrentPower(results, "10");
  m.evCdmaMeasCurrentPower(results, "0");
  EXPECT_EQ(commands(), (vs{"MEAS:CDMA:ARR:RFTX:POW 1", "MEAS:CDMA:ARR:RFTX:POW 10", "MEAS:CDMA:ARR:RFTX:POW 0"}));
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT MS Open Loop Power,-32,-14,-20,dBm,PASS", "RESULT MS Open Loop Power,-32,-14,-25,dBm,PASS"}));
  EXPECT_EQ(asked(":call:cdma:msin:mscl? US800"), 0u);  // the class table is not used
}

// The phone's class can override the requested level: level 1 uses the level 2 limits for class 3,
// but its own for class 2. Levels 8 and -9999 get the wide range 2.5 to 36.5, and VZW puts 23.5 to
// 37.5 in place of the level 2 fields.
TEST_F(CdmaMeasureRoutineTest, AmpsPowerLimitsByMacClassAndVzw) {
  m.Li_amps_Pow_1_L = 28;
  m.Li_amps_Pow_1_H = 34;
  m.Li_amps_Pow_2_L = 26;
  m.Li_amps_Pow_2_H = 32;
  struct Case {
    const char* mac;
    const char* powerClass;
    int vzw;
    double upper, lower;
  };
  for (Case c : {Case{"1", "3", 0, 32, 26}, Case{"1", "2", 0, 34, 28}, Case{"8", "2", 0, 36.5, 2.5},
                 Case{"-9999", "1", 0, 36.5, 2.5}, Case{"2", "1", 1, 37.5, 23.5}}) {
    // The class is set anew for each row because the routine asks the test set for it.
    fake.answer(":call:cdma:msin:mscl? US800", c.powerClass);
    m.vzwLimits = c.vzw;
    double upper = 0, lower = 0;
    m.evAmpsGetPowerLimits(c.mac, upper, lower);
    EXPECT_EQ(upper, c.upper) << c.mac << " class " << c.powerClass;
    EXPECT_EQ(lower, c.lower) << c.mac << " class " << c.powerClass;
  }
}

// The answer has three fields where the four items of the next test need four. The measurement is
// started afresh for each attempt, and the final failure raises the counter without adding a code.
TEST_F(CdmaMeasureRoutineTest, AmpsShortAnswerAfterFourAttemptsFailsWithoutAverages) {
  m.cdmaPhoneBands = "AMPS,";
  fake.answer(":STAT:OPER:SIGN:CDMA:COND?", "64");
  fake.answer("FETC:AMPS:RFTX:GRO?", "-120,26.5,7900");
  m.evAmpsMeasTxStd("1", "", results);
  const vs sent = commands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ":MEAS:AMPS:ARR:RFTX:GRO 1"), 4);
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT AMPS TX Tests", "RESULT AMPS STANDARD TX MEASUREMENT FAILED,,,,,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "");
}

// Values are cut before they are printed: frequency and deviation to whole numbers, power and SAT
// frequency to two decimals. Power 26.45 exceeds 24 and SAT frequency 3.45 exceeds 1, so the
// counter reaches 2 while the code is added once.
TEST_F(CdmaMeasureRoutineTest, AmpsItemsAreJudgedInTheirOrderWithOneFailureCode) {
  m.cdmaPhoneBands = "AMPS,";
  m.record(cdma::kAmpsMac) = "4";
  m.record(cdma::kAmpsSat) = "1";
  m.Li_amps_Freq_L = -100;
  m.Li_amps_Freq_H = 100;
  m.Li_amps_Pow_4_L = 20;
  m.Li_amps_Pow_4_H = 24;
  m.Li_amps_SAT_Freq_H = 1;
  m.Li_amps_SAT_Dev_L = 7000;
  m.Li_amps_SAT_Dev_H = 9000;
  fake.answer(":STAT:OPER:SIGN:CDMA:COND?", "64");
  fake.answer(":call:cdma:msin:mscl? US800", "1");
  fake.answer("FETC:AMPS:RFTX:GRO?", "-12.7,26.456,7900.9,3.456");
  m.evAmpsMeasTxStd("1", "0", results);
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT AMPS TX Tests", "RESULT AMPS Freq Error,-100,100,-12,Hz,PASS",
                "RESULT AMPS PL 4,20,24,26.45,dBm,FAIL", "RESULT AMPS SAT Freq Error 6000,0,1,3.45,Hz,FAIL",
                "RESULT AMPS SAT Deviation  6000,7000,9000,7900,Hz,PASS"}));
  EXPECT_EQ(m.failureCodes, "0-20,");
  EXPECT_EQ(m.Sv_Pfc, 2);
}

// The order of the words does not matter: RESET comes first here, but the selection is sent before
// the reset. Two words without RESET are refused with a prompt.
TEST_F(CdmaMeasureRoutineTest, OperationsFillInTheirDefaultsAndCountTheirWords) {
  fake.answer(":CONF:CDMA:BS:TCH:PCON:SEL?", "\"ALT\"");
  fake.answer(":STAT:OPER:SIGN:CDMA:EVENT?", "16384");
  m.CDMA_cdmaPowerControl("CDMA_POWER_CONTROL", {"RESET", "ALT"}, results);
  EXPECT_EQ(commands(), (vs{":CONF:CDMA:BS:TCH:PCON:SEL ALT", ":CONF:CDMA:BS:TCH:PCON:RESET"}));
  m.CDMA_cdmaPowerControl("CDMA_POWER_CONTROL", {"ALT", "ACT"}, results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(events.withPrefix("CONTINUE"),
            (vs{"CONTINUE When using 2 parameters in \nCDMA_POWER_CONTROL\ncommand, one must be RESET\n"}));
  // The refused step leaves the flag set, so it is cleared by hand before the next operations.
  m.stopFlag = false;

  // MIN POWER ignores a third word; the selection saved first is put back, with a reset for ALT.
  fake.log.clear();
  fake.answer(":STAT:OPER:SIGN:CDMA:COND?", "8");
  fake.answer(":FETC:CDMA:RFTX:POW?", "-50");
  m.CDMA_cdmaPow("CDMA_POW", {"5", "MIN POWER", "x"}, results);
  const vs sent = commands();
  // Reading the old selection is a query and not in this list, so DOWN comes first. The closing
  // reset follows from the saved selection being ALT.
  EXPECT_EQ(sent.front(), ":CONF:CDMA:BS:TCH:PCON:SEL DOWN");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ":MEAS:CDMA:ARR:RFTX:POW 1"), 5);
  EXPECT_EQ(sent.back(), ":CONF:CDMA:BS:TCH:PCON:RESET");
  // No limits were set in this test, so they print as 0 and -50 fails.
  EXPECT_EQ(events.withPrefix("RESULT MS Min Power"), (vs{"RESULT MS Min Power,0,0,-50,dBm,FAIL"}));

  // CDMA_FER with three words measures nothing; a TX-quality step without words is refused.
  fake.log.clear();
  m.CDMA_cdmaFerVerr("CDMA_FER", {"1", "SKIP", "SKIP"}, results);
  // Stricter than an empty command list: not even a query may have gone out.
  EXPECT_TRUE(fake.exchanges().empty());
  m.CDMA_cdmaTxw({}, "CDMA_TX_WQU", results);
  EXPECT_EQ(events.withPrefix("RESULT Parameter Error"), (vs{"RESULT Parameter Error,,,,,FAIL"}));
  EXPECT_TRUE(commands().empty());
}

}  // namespace
