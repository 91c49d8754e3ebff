// GSM receiver measurements and measurement reports against the simulated test set. Answer fields
// of these measurements count from 1 (field 1 of a measurement report is RXLEV, field 2 RXQUAL).
#include <gtest/gtest.h>

#include <string>

#include "gsm_measure_rig.h"
#include "platform/text/numtext.h"

namespace {

using drivertest::MeasureSimTest;
using drivertest::Lines;

// Sets the limits that the result lines are judged by. Class II has two upper limits, 2.44 and
// 0.5, so a line's limit field reveals which pair was used. The level -85 selects the wider pair
// unless a test changes it.
struct GsmRxTest : MeasureSimTest {
  GsmRxTest() {
    m.bsLevel() = -85;
    m.Li_rber_II_L = 0;
    m.Li_rber_II_H = 2.44;
    m.Li_rber_II_L_80 = 0;
    m.Li_rber_II_H_80 = 0.5;
    m.Li_rber_Ib_L = 0;
    m.Li_rber_Ib_H = 1;
    m.Li_rber_fer_L = 0;
    m.Li_rber_fer_H = 1;
  }
};

// ---- Fast BER ----

TEST_F(GsmRxTest, FastBerAboveTheLimitIsFetchedAgainAndOnlyTheSecondAnswerCounts) {
  // 2.5 is above the limit 2.44 and causes a second fetch; 1.0 is within it and is the value
  // reported. The number format is raised to 3 for the measurement and put back to 2 at the end.
  answerInTurn(":FETCH:RFRX:FBER?", {"2.5", "1.0"});
  svMeasureFber(m, results);
  EXPECT_EQ(set.commands(), (Lines{":FORM:RES 3", ":FETCH:RFRX:FBER?", ":FETCH:RFRX:FBER?", ":SYSTem:ERRor:COUNt?",
                                   ":FORM:RES 2"}));
  EXPECT_EQ(resultLines(), (Lines{"FBER", "Class II error,0.000,2.440,1.0,%,PASS"}));
  EXPECT_EQ(results, (Lines{"FBER_ALL,-85.0,5,5,62,0.00,1.0"}));
}

TEST_F(GsmRxTest, BitErrorLimitsSwitchAtMinus80Dbm) {
  // 0.3 passes under both limit pairs, so the expected lines differ only in the upper limit.
  answer(":FETCH:RFRX:FBER?", "0.3");
  for (double level : {-80.0, -79.0}) {
    resetRecords();
    m.bsLevel() = level;
    svMeasureFber(m, results);
    EXPECT_EQ(itemLines(), (Lines{"Class II error,0.000,0.500,0.3,%,PASS"})) << level;
  }
  resetRecords();
  // Just below the boundary. -80 itself still uses the 0.5 limit, and -80.5 uses 2.44.
  m.bsLevel() = -80.5;
  svMeasureFber(m, results);
  EXPECT_EQ(itemLines(), (Lines{"Class II error,0.000,2.440,0.3,%,PASS"}));
}

TEST_F(GsmRxTest, FastBerAnswerShapes) {
  // "-9999": measured as 100 %, the error queue emptied each time, fetched again, failed.
  answer(":FETCH:RFRX:FBER?", "-9999");
  svMeasureFber(m, results);
  EXPECT_EQ(set.commands(), (Lines{":FORM:RES 3", ":FETCH:RFRX:FBER?", ":SYSTEM:ERROR?", ":FETCH:RFRX:FBER?",
                                   ":SYSTEM:ERROR?", ":SYSTem:ERRor:COUNt?", ":FORM:RES 2"}));
  EXPECT_EQ(itemLines(), (Lines{"Class II error,0.000,2.440,100,%,FAIL"}));
  EXPECT_EQ(m.failureCodes, "2-3,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  // Empty or not a number: a failed item with the text as received.
  for (const char* text : {"", "NAN"}) {
    resetRecords();
    answer(":FETCH:RFRX:FBER?", text);
    svMeasureFber(m, results);
    EXPECT_EQ(itemLines(), (Lines{std::string("Class II error,0.000,2.440,") + text + ",%,FAIL"})) << text;
    EXPECT_EQ(sentStartingWith(":FETCH").size(), 1u);
  }
  // resetRecords does not touch Sv_Pfc, so the three failures of this test add up: one for -9999
  // and one for each text.
  EXPECT_EQ(m.Sv_Pfc, 3);
}

TEST_F(GsmRxTest, ADroppedCallResetsTheTestSetAndStopsTheRun) {
  // A rate within its limits, so the one failure counted below comes from the queued error and not
  // from the measurement.
  answer(":FETCH:RFRX:FBER?", "0.1");
  set.pushError("-310,\"L2L3 connection lost\"");
  svMeasureFber(m, results);
  // The format goes back to 2 after the reset command, so the dropped call does not skip the end
  // of the measurement.
  EXPECT_EQ(set.commands(), (Lines{":FORM:RES 3", ":FETCH:RFRX:FBER?", ":SYSTem:ERRor:COUNt?", ":SYSTem:ERRor:NEXT?",
                                   ":SYSTEM:ERROR?", "*RST;*OPC?", ":FORM:RES 2"}));
  EXPECT_EQ(resultLines().back(), "CALL_DROPPED,,,,,FAIL");
  // An ASSERT, because the checks below read the second entry.
  ASSERT_EQ(results.size(), 2u);
  // The line is padded to a fixed width: 14 characters of text, 47 blanks and 7 characters of
  // verdict make 68.
  EXPECT_EQ(results[1], "  Call Dropped" + std::string(47, ' ') + "FAIL **");
  EXPECT_EQ(results[1].size(), 68u);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);

  // Another queued error is no dropped call.
  resetRecords();
  // Lowered by hand, since resetRecords leaves the flag as the dropped call set it.
  m.stopFlag = false;
  answer(":FETCH:RFRX:RBER:ALL?", "0.1,0.2,0.3");
  set.pushError("-222,\"Data out of range\"");
  svMeasureRber(m, 0, results);
  EXPECT_EQ(sentStartingWith("*RST"), Lines{});
  EXPECT_EQ(set.commands().back(), ":FORM:RES 2");
  EXPECT_FALSE(m.stopFlag);
}

// ---- Residual BER ----

TEST_F(GsmRxTest, ResidualBerSelectionAndFieldOrder) {
  // Fields from 1: class Ib, class II, frame erasure rate.
  answer(":FETCH:RFRX:RBER:ALL?", "0.1,0.2,0.3");
  struct Case {
    int selection;
    Lines lines;
    const char* selectionText;
  };
  // The selection adds up bits: 1 for class II, 2 for class Ib and 4 for the frame erasure rate,
  // so 3 gives the first two. 0 stands for all and is written as 7. The summary carries all three
  // rates whatever was selected.
  const Case cases[] = {
      {0,
       {"Class II error,0.000,2.440,0.2,%,PASS", "Class Ib error,0.000,1.000,0.1,%,PASS",
        "Frame Erasure Rate,0.000,1.000,0.3,%,PASS"},
       "7"},
      {4, {"Frame Erasure Rate,0.000,1.000,0.3,%,PASS"}, "4"},
      {3, {"Class II error,0.000,2.440,0.2,%,PASS", "Class Ib error,0.000,1.000,0.1,%,PASS"}, "3"},
  };
  for (const Case& c : cases) {
    resetRecords();
    svMeasureRber(m, c.selection, results);
    EXPECT_EQ(resultLines()[0], "RBER");
    EXPECT_EQ(itemLines(), c.lines) << c.selection;
    EXPECT_EQ(results, (Lines{"RBER_ALL,-85.0,5,5,62,0.00,0.1,0.2,0.3," + std::string(c.selectionText)}));
  }
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(GsmRxTest, ResidualBerRefetchesAClassTwoRateAboveItsLimitAtMostTwice) {
  // The answer stays at 5, above 2.44, so the first fetch is followed by two more and the last
  // value is reported as failed.
  answer(":FETCH:RFRX:RBER:ALL?", "0.1,5,0.3");
  svMeasureRber(m, 1, results);
  EXPECT_EQ(sentStartingWith(":FETCH").size(), 3u);
  EXPECT_EQ(itemLines(), (Lines{"Class II error,0.000,2.440,5,%,FAIL"}));
  EXPECT_EQ(m.failureCodes, "2-3,");

  resetRecords();
  // The second answer, 0.5, is within the limit and ends the fetching, so the third attempt is not
  // used.
  answerInTurn(":FETCH:RFRX:RBER:ALL?", {"0.1,5,0.3", "0.1,0.5,0.3"});
  svMeasureRber(m, 1, results);
  EXPECT_EQ(sentStartingWith(":FETCH").size(), 2u);
  EXPECT_EQ(itemLines(), (Lines{"Class II error,0.000,2.440,0.5,%,PASS"}));

  // Stop during the fetches ends them.
  resetRecords();
  answer(":FETCH:RFRX:RBER:ALL?", "0.1,5,0.3");
  // Runs on the simulator's thread while the module waits for the reply, so the flag is already up
  // when the module decides about another fetch, which the rate of 5 would otherwise cause.
  onLine = [&](const std::string& line) {
    if (line == ":FETCH:RFRX:RBER:ALL?") m.stopFlag = true;
  };
  svMeasureRber(m, 1, results);
  EXPECT_EQ(sentStartingWith(":FETCH").size(), 1u);
}

TEST_F(GsmRxTest, AnUnusableResidualBerAnswerFailsWithoutItems) {
  // Too few fields are treated like -9999: the error queue is read once, nothing is fetched again,
  // and one RBER line replaces the items. The summary gets 100 for each rate.
  for (const char* text : {"", "0.1,0.2", "-9999"}) {
    resetRecords();
    // Count and tags are cleared for each text, so each one has to produce exactly one failure of
    // its own.
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    answer(":FETCH:RFRX:RBER:ALL?", text);
    svMeasureRber(m, 0, results);
    EXPECT_EQ(resultLines(), (Lines{"RBER", "RBER,,,,,FAIL"})) << text;
    EXPECT_EQ(results, (Lines{"RBER_ALL,-85.0,5,5,62,0.00,100,100,100,7"}));
    EXPECT_EQ(sentStartingWith(":SYSTEM:ERROR?").size(), 1u);
    EXPECT_EQ(sentStartingWith(":FETCH").size(), 1u);
    EXPECT_EQ(m.failureCodes, "2-3,");
    EXPECT_EQ(m.Sv_Pfc, 1);
  }
  // A field that is not a number is a failed item.
  resetRecords();
  // Here the number of fields is right, so just the class II item fails, showing the text as
  // received.
  answer(":FETCH:RFRX:RBER:ALL?", "0.1,x,0.3");
  svMeasureRber(m, 1, results);
  EXPECT_EQ(itemLines(), (Lines{"Class II error,0.000,2.440,x,%,FAIL"}));
}

// ---- Measurement report ----

struct MsReportTest : GsmRxTest {
  // The limit tables are indexed by the magnitude of the BS level, so -85 dBm uses entry 85. RXLEV
  // 25 corresponds to 25 - 110 = -85 dBm, exactly the level sent, which makes the default report
  // plausible.
  MsReportTest() {
    m.Li_rx_lev_L[85] = -90;
    m.Li_rx_lev_H[85] = -80;
    m.Li_rx_qual_L = 0;
    m.Li_rx_qual_H = 3;
    answer(":CALL:MSINFO:RXLevel?", "25");
    answer(":CALL:MSINFO:RXQual?", "0");
  }
};

TEST_F(MsReportTest, APlausibleReportIsJudgedAtOnce) {
  // The third argument selects the items: 0 gives level and quality, 1 the level alone. The second
  // one is the highest quality accepted without asking again; it is separate from the limit 3 in
  // the result line.
  svGetMsReport(m, 2, 0, results);
  EXPECT_EQ(set.commands(), (Lines{":CALL:MSINFO:RXLevel?;RXQual?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(resultLines(), (Lines{"MS REPORT", "RX Level,-90,-80,-85,dBm,PASS", "RX Qual,0,3,0,code,PASS"}));
  EXPECT_EQ(results, (Lines{"MS_REPORT,-85.0,5,5,62,0.00,25,0,3"}));
  // -85.5 dBm uses the -85 dBm item too.
  resetRecords();
  // The fraction is dropped and not rounded up, so entry 85 is used, the one entry this fixture
  // fills.
  m.bsLevel() = -85.5;
  svGetMsReport(m, 2, 1, results);
  EXPECT_EQ(itemLines(), (Lines{"RX Level,-90,-80,-85,dBm,PASS"}));
}

TEST_F(MsReportTest, AnImplausibleReportIsAskedFourTimesAndTheLastOneJudged) {
  struct Case {
    const char* rxlev;
    const char* rxqual;
    double highestQuality;
  };
  // RXLEV 30 and 20 mean -80 and -90 dBm, 5 dB away from the level sent: still inside the limits,
  // but not plausible. In the last case the level fits and quality 5 exceeds the accepted 4.
  for (const Case& c : {Case{"30", "0", 2}, Case{"20", "0", 2}, Case{"25", "5", 4}}) {
    resetRecords();
    drivertest::FakeTime::sleeps.clear();
    answer(":CALL:MSINFO:RXLevel?", c.rxlev);
    answer(":CALL:MSINFO:RXQual?", c.rxqual);
    svGetMsReport(m, c.highestQuality, 1, results);
    EXPECT_EQ(sentStartingWith(":CALL:MSINFO").size(), 4u) << c.rxlev << " " << c.rxqual;
    // Four questions have three pauses of 200 between them, with none after the last.
    EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{200, 200, 200}));
  }
  // The last answer (RXLEV 25, too poor a quality) is judged.
  EXPECT_EQ(itemLines(), (Lines{"RX Level,-90,-80,-85,dBm,PASS"}));

  // Stop ends the asking.
  resetRecords();
  answer(":CALL:MSINFO:RXLevel?", "30");
  int asked = 0;
  onLine = [&](const std::string& line) {
    // The flag goes up while the second question is being handled, so the third and fourth are not
    // sent.
    if (line.rfind(":CALL:MSINFO", 0) == 0 && ++asked == 2) m.stopFlag = true;
  };
  svGetMsReport(m, 2, 1, results);
  EXPECT_EQ(sentStartingWith(":CALL:MSINFO").size(), 2u);
}

TEST_F(MsReportTest, ForcedPassFailsOnlyAMissingLevel) {
  // With this flag quality 5 passes although the limit is 3, and the limit fields stay empty. The
  // level answer -9999 is shown as 0 and is the one failure counted.
  m.RPT_FLG_HLTH_CHCK = true;
  answer(":CALL:MSINFO:RXLevel?", "-9999");
  answer(":CALL:MSINFO:RXQual?", "5");
  svGetMsReport(m, 7, 0, results);
  EXPECT_EQ(itemLines(), (Lines{"RX Level,,,0,dBm,FAIL", "RX Qual,,,5,code,PASS"}));
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "1-3,");
}

TEST_F(MsReportTest, ReportAnswerShapesAndLevelsWithoutLimits) {
  // RXQUAL missing: RX Level judged, RX Qual failed without a value.
  answer(":CALL:MSINFO:RXQual?", "");
  // A missing quality makes the report incomplete, so it is asked for four times even though the
  // level is plausible. The quality item keeps its limits and leaves the value empty.
  svGetMsReport(m, 2, 0, results);
  EXPECT_EQ(itemLines(), (Lines{"RX Level,-90,-80,-85,dBm,PASS", "RX Qual,0,3,,code,FAIL"}));
  EXPECT_EQ(sentStartingWith(":CALL:MSINFO").size(), 4u);

  // Nothing answered: both items fail without values, the tag once.
  resetRecords();
  m.failureCodes.clear();
  m.Sv_Pfc = 0;
  answer(":CALL:MSINFO:RXLevel?", "");
  // Both items fail and count, giving 2, while their common tag is stored once. Without a level
  // the limits of that item stay empty too.
  svGetMsReport(m, 2, 0, results);
  EXPECT_EQ(itemLines(), (Lines{"RX Level,,,,dBm,FAIL", "RX Qual,0,3,,code,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_EQ(m.failureCodes, "1-3,");

  // A BS level whose magnitude has no "RX Level" item fails the level with empty limits.
  for (double level : {-30.0, -111.0}) {
    resetRecords();
    m.Sv_Pfc = 0;
    m.bsLevel() = level;
    answer(":CALL:MSINFO:RXLevel?", "25");
    answer(":CALL:MSINFO:RXQual?", "0");
    svGetMsReport(m, 2, 1, results);
    EXPECT_EQ(itemLines(), (Lines{"RX Level,,,-85,dBm,FAIL"})) << level;
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(errorRecords(), 1u);
  }
}

// ---- Sensitivity ----

struct SensitivityTest : GsmRxTest {
  // The fixture imitates a phone that loses reception: each level command it sees switches the BER
  // answers to 5 at or below this level and to 1 above it. Tests move the threshold before they
  // start the search.
  double failBelow = -106;  // the BER exceeds the limit from this level down
  SensitivityTest() {
    m.Li_GSM_SENS_L = -110;
    m.Li_GSM_SENS_H = -100;
    answer(":CONFigure:GSM:BER:LOOP?", "\"RBER\"");
    answer(":CONFigure:GSM:BS:LEVel?", "-100.0");
    answer(":FETCH:RFRX:RBER:CII?", "1");
    answer(":FETCH:RFRX:FBER?", "1");
    onLine = [this](const std::string& line) {
      // The blank at the end separates the setting command from the query
      // ":CONFigure:GSM:BS:LEVel?", which must not change the answers.
      const std::string set_level = ":CONFigure:GSM:BS:LEVel ";
      if (line.rfind(set_level, 0) != 0) return;
      const bool over = platform::atofC(line.substr(set_level.size()).c_str()) <= failBelow;
      // Both answers are changed together, so the same fixture serves the residual and the fast
      // BER loop.
      answer(":FETCH:RFRX:RBER:CII?", over ? "5" : "1");
      answer(":FETCH:RFRX:FBER?", over ? "5" : "1");
    };
  }
};

TEST_F(SensitivityTest, LowersTheLevelUntilTheBerExceedsTheLimit) {
  drivertest::FakeTime::sleeps.clear();
  // Starting at the -100 read from the set, steps of 2 give a BER of 1 down to -104. At -106 it is
  // 5, above 2.4, and a second fetch confirms it before -106 is reported. The start level is then
  // restored.
  svMeasureGsmSens(m, 2, 2.4, results);
  EXPECT_EQ(set.commands(),
            (Lines{":CONFigure:GSM:BER:LOOP?", ":CONFigure:GSM:BS:LEVel?", ":MEAS:RFRX:RBER:CII", ":FORM:RES 3",
                   ":FETCH:RFRX:RBER:CII?", ":CONFigure:GSM:BS:LEVel -102.0", ":FETCH:RFRX:RBER:CII?",
                   ":CONFigure:GSM:BS:LEVel -104.0", ":FETCH:RFRX:RBER:CII?", ":CONFigure:GSM:BS:LEVel -106.0",
                   ":FETCH:RFRX:RBER:CII?", ":FETCH:RFRX:RBER:CII?", ":CONFigure:GSM:BS:LEVel -100.0",
                   ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{2000, 2000}));
  EXPECT_EQ(resultLines(), (Lines{"Sensitivity (2.4%),-110.0,-100.0,-106.0,dBm,PASS"}));
  // Progress is shown once per level, not per fetch, and position -1 with empty text ends it.
  EXPECT_EQ(events->withPrefix("CURRENT "),
            (Lines{"CURRENT 1 Sensitivity @-100.0dBm", "CURRENT 2 Sensitivity @-102.0dBm",
                   "CURRENT 3 Sensitivity @-104.0dBm", "CURRENT 4 Sensitivity @-106.0dBm", "CURRENT -1 "}));
  EXPECT_EQ(results, (Lines{"GSM_SENSITIVITY,-85.0,5,5,62,4.00,-106.0,2.4"}));
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(SensitivityTest, TheFastLoopAndASearchThatEndsBelowMinus120) {
  // Out of reach, so the BER stays at 1 and only the lower end stops the search. Steps of 3 from
  // -100 lead through -118 to -121, the first level below -120, which is reported and fails the
  // limit -110.
  failBelow = -200;
  answer(":CONFigure:GSM:BER:LOOP?", "\"FAST\"");
  svMeasureGsmSens(m, 3, 2.4, results);
  const Lines sent = set.commands();
  // Skips the loop and level queries. For the fast loop the running measurement is stopped and the
  // BER loop switched off and on again before the first fetch.
  EXPECT_EQ(Lines(sent.begin() + 2, sent.begin() + 8),
            (Lines{":MEAS:RFRX:STOP;*OPC?", ":CALL:BERLOOP OFF;*OPC?", ":CALL:BERLOOP ON;*OPC?", ":MEAS:RFRX:FBER",
                   ":FORM:RES 3", ":FETCH:RFRX:FBER?"}));
  EXPECT_EQ(resultLines(), (Lines{"Sensitivity (2.4%),-110.0,-100.0,-121.0,dBm,FAIL"}));
  EXPECT_EQ(m.failureCodes, "2-3,");
  EXPECT_EQ(sent[sent.size() - 2], ":CONFigure:GSM:BS:LEVel -100.0");
}

TEST_F(SensitivityTest, AnswerShapes) {
  // "-9999": no valid BER, reported as -9999 and judged.
  answer(":FETCH:RFRX:RBER:CII?", "-9999");
  // The handler would replace the fixed answer as soon as a level is set, so it is removed for the
  // rest of this test.
  onLine = nullptr;
  svMeasureGsmSens(m, 2, 2.4, results);
  EXPECT_EQ(resultLines(), (Lines{"Sensitivity (2.4%),-110.0,-100.0,-9999.0,dBm,FAIL"}));
  // The one level command is the return to the start level; the search took no step down.
  EXPECT_EQ(sentStartingWith(":CONFigure:GSM:BS:LEVel "), (Lines{":CONFigure:GSM:BS:LEVel -100.0"}));

  // No BER answer: no level is found, the item fails without a value.
  resetRecords();
  answer(":FETCH:RFRX:RBER:CII?", "");
  svMeasureGsmSens(m, 2, 2.4, results);
  EXPECT_EQ(resultLines(), (Lines{"Sensitivity (2.4%),-110.0,-100.0,,dBm,FAIL"}));

  // No start level: nothing is searched or set.
  resetRecords();
  // Without a start level there is nothing to step from or return to, so no level command and no
  // fetch appear.
  answer(":CONFigure:GSM:BS:LEVel?", "");
  svMeasureGsmSens(m, 2, 2.4, results);
  EXPECT_EQ(resultLines(), (Lines{"Sensitivity (2.4%),-110.0,-100.0,,dBm,FAIL"}));
  EXPECT_EQ(set.commands(), (Lines{":CONFigure:GSM:BER:LOOP?", ":CONFigure:GSM:BS:LEVel?", ":SYSTem:ERRor:COUNt?"}));
}

TEST_F(SensitivityTest, AStepThatDoesNotLowerTheLevelIsRefused) {
  struct Case {
    std::vector<std::string> args;
  };
  // "abc" has no leading integer and counts as 0. None of these steps would lower the level and so
  // end the search, hence the refusal before any command, with empty limits and one failure.
  for (const Case& c : {Case{{"0", "2.4"}}, Case{{"-2", "2.4"}}, Case{{"abc", "2.4"}}}) {
    resetRecords();
    m.Sv_Pfc = 0;
    m.GSM_gsmSens(c.args, results);
    EXPECT_EQ(resultLines(), (Lines{"Sensitivity (2.4%),,,,dBm,FAIL"})) << c.args[0];
    EXPECT_EQ(set.commands(), Lines{});
    EXPECT_EQ(m.Sv_Pfc, 1);
  }
  // A step from the operation's first argument (leading integer).
  resetRecords();
  m.GSM_gsmSens({"2dB", "2.4"}, results);
  EXPECT_EQ(resultLines(), (Lines{"Sensitivity (2.4%),-110.0,-100.0,-106.0,dBm,PASS"}));
}

// Sets the module's stop flag when the progress counter reaches a value.
struct StopAtProgress {
  MT610* module;
  int at;
  void on(int counter, std::string) {
    if (counter == at) module->stopFlag = true;
  }
};

TEST_F(SensitivityTest, StopEndsTheSearchAndRestoresTheStartLevel) {
  // Counter 3 belongs to -104, the second step down. That level has been set when the flag goes
  // up, so -106 does not follow and the next level command restores -100.
  StopAtProgress stopper{&m, 3};
  m.hook_SETCURRENTPROGRESSEVENT(&stopper, &StopAtProgress::on);
  svMeasureGsmSens(m, 2, 2.4, results);
  // The stopper lives on this function's stack and the module outlives it, so the hook has to be
  // removed before the test ends.
  m.unhook_SETCURRENTPROGRESSEVENT(&stopper, &StopAtProgress::on);
  EXPECT_EQ(sentStartingWith(":CONFigure:GSM:BS:LEVel "),
            (Lines{":CONFigure:GSM:BS:LEVel -102.0", ":CONFigure:GSM:BS:LEVel -104.0",
                   ":CONFigure:GSM:BS:LEVel -100.0"}));
  // A stopped search gives neither a result line nor a summary, but the progress display is still
  // closed with -1.
  EXPECT_EQ(resultLines(), Lines{});
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(events->withPrefix("CURRENT ").back(), "CURRENT -1 ");
}

}  // namespace
