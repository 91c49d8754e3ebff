// Runs on a T650 station that measure the phone during a call: TX all, timing advance, residual
// BER and the phone's measurement report, judged against the limit file.
#include <gtest/gtest.h>

#include <array>

#include "t650_station.h"

namespace enginetest {
namespace {

// Fixture for the runs that need a call in progress. Its helpers look at the two places a verdict
// ends up: the rows on the display and the text of the result file. The error codes looked for in
// that file end in a digit that follows the band: 3 on 900, 4 on 1800, 5 on 1900.
class T650Measure : public T650Run {
 protected:
  // With 64 as the signalling status the module finds the call up. The end of a run resets the
  // test set, so a test that runs several scripts with a call has to set the status again before
  // each one.
  T650Measure() { set.setState("STAT:OPER:SIGN", "64"); }
  // The result row of an item (item, lower, upper, value, unit, verdict); empty when not shown.
  std::vector<std::string> rowOf(const std::string& item) const {
    // Only the first row of an item is returned. A test that runs more than one script must
    // therefore clear the display in between, or it would judge the row of an earlier run.
    for (const auto& r : display.rows)
      if (r[0] == item) return std::vector<std::string>(r.begin(), r.end());
    // An empty result means the item was not shown, which tests check with empty(). Indexing a
    // column, as in rowOf(item)[5], presupposes that the row exists.
    return {};
  }
  // The text may stand anywhere in the file, so a match proves that a code or value was written
  // but not which command wrote it.
  bool inFile(const std::string& text) const { return resultFileText().find(text) != std::string::npos; }
};

// ---- Transmitter ----

TEST_F(T650Measure, TxAllJudgesTheGroupAnswerAndWritesItsDataLine) {
  // The band list is part of a limit's key, and the number in "Power Level 10" is the power level
  // given as the second CONFIG_CH value. A key that differs in either is a different limit.
  writeLimits({"Phase Error RMS=0,5", "Phase Error Peak=0,20", "Frequency Error (GSM850,GSM900)=-90,90",
               "Power Level 10 (GSM850,GSM900)=28,34", "Timing Advance=-1,1", "Power Time Template=0,0"});
  runScript({"GSM_TYPE,900", "CONFIG_CH,-60,10,60", "TX_ALL,25,0", "FIXTEXT,After"});
  // The script asks for 25 bursts but 10 go out in the query, while smaller counts such as the 5
  // of the slot tests are passed on unchanged.
  EXPECT_EQ(sentCount("MEAS:ARR:RFTR:GRO:ALL:MAV? 10"), 1u);
  EXPECT_EQ(rowOf("Phase Error RMS"), (vs{"Phase Error RMS", "0", "5.00", "0.50", "deg", "PASS"}));
  EXPECT_EQ(rowOf("Phase Error Peak"), (vs{"Phase Error Peak", "0", "20.00", "1.23", "deg", "PASS"}));
  EXPECT_EQ(rowOf("Frequency Error"), (vs{"Frequency Error", "-90.00", "90.00", "-12.35", "Hz", "PASS"}));
  EXPECT_EQ(rowOf("TX-Power"), (vs{"TX-Power", "28.00", "34.00", "31.70", "dBm", "PASS"}));
  // \xB5 is the single-byte Latin-1 micro sign, not UTF-8. The escape ends before the "s" because
  // that is no hexadecimal digit; a unit starting with a to f would be swallowed by it.
  EXPECT_EQ(rowOf("Timing Advance"), (vs{"Timing Advance", "-1.00", "1.00", "0.800", "\xB5s", "PASS"}));
  EXPECT_EQ(rowOf("Template Check"), (vs{"Template Check", "0", "0", "0", "stat", "PASS"}));
  // The FIXTEXT line closing many of these scripts is a marker: its row shows that the script went
  // on after the measurement, and its absence that the run stopped there.
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
  // The data line has its own order: peak 1.23 before RMS 0.50, then the frequency error -12.35,
  // with the timing advance 0.800 ahead of the power 31.70.
  EXPECT_TRUE(inFile("1.23,0.50,-12.35,0.00,0.800,31.70,0,0,9,18,27,36,45,54,63,72,81,90,99,900,63"))
      << resultFileText();
}

TEST_F(T650Measure, TxAllOnADcsChannelUsesTheHighBandItemsAndFailsWithTheBandCode) {
  writeLimits({"Frequency Error (GSM1800)=-10,10", "Power Level 5 (GSM1800,GSM1900)=19,23"});
  // The last TX_ALL value is a mask of items, and 0 measures them all. Here 5 is 4 for the
  // frequency error plus 1 for the power; further down, 9 is 8 for the RMS phase error plus 1.
  runScript({"GSM_TYPE,1800", "CONFIG_CH,-60,5,700", "TX_ALL,3,5", "FIXTEXT,After"});
  EXPECT_EQ(rowOf("Frequency Error"), (vs{"Frequency Error", "-10.00", "10.00", "-12.35", "Hz", "FAIL"}));
  EXPECT_EQ(rowOf("TX-Power"), (vs{"TX-Power", "19.00", "23.00", "31.70", "dBm", "FAIL"}));
  EXPECT_TRUE(rowOf("Phase Error RMS").empty());
  // Two failed values add the band's code once; the timing advance is not measured.
  const std::string file = resultFileText();
  // The code must be found before the two searches are compared: if it were missing, find and
  // rfind would both return npos and the check for a single occurrence would pass.
  EXPECT_NE(file.find("0-4,"), std::string::npos) << file;
  EXPECT_EQ(file.find("0-4,"), file.rfind("0-4,")) << file;
  EXPECT_EQ(sentCount("MEAS:RFTR:UTIMe?"), 0u);
}

TEST_F(T650Measure, ADroppedCallOnlyReportsTheDrop) {
  // Replaces the 64 set by the fixture, so the call counts as gone when TX_ALL checks it, before
  // any measuring command is sent.
  set.setState("STAT:OPER:SIGN", "32");
  runScript({"GSM_TYPE,900", "CONFIG_CH,-60,10,60", "TX_ALL,1,0", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Call dropped!|FAIL"));
  EXPECT_FALSE(shown("TX ALL|"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_TRUE(sentFrom("MEAS:ARR:RFTR").empty());
  EXPECT_TRUE(inFile("1-0,")) << resultFileText();
  EXPECT_FALSE(inFile("TX_ALL,"));
}

TEST_F(T650Measure, APowerLevelWithoutLimitsFailsAndNamesTheLimit) {
  // Level 25 has no entry in the limits, and mask 1 keeps the run to the power alone. The missing
  // key is named with a slash between the bands, where the limit file has a comma.
  runScript({"GSM_TYPE,900", "CONFIG_CH,-60,25,60", "TX_ALL,1,1", "FIXTEXT,After"});
  EXPECT_TRUE(shown("TX-Power|FAIL"));
  EXPECT_TRUE(shown("No limit for Power Level 25 (GSM850/GSM900)|FAIL"));
  EXPECT_TRUE(inFile("0-3,")) << resultFileText();
}

TEST_F(T650Measure, AShortGroupAnswerFailsTheMissingValues) {
  // Only two values arrive. The RMS phase error is among them and is judged normally; the power is
  // not, so its value column stays blank and the row fails instead of being judged as zero.
  set.setAnswer("MEAS:ARR:RFTR:GRO:ALL:MAV?", "1.0,0.4");
  runScript({"GSM_TYPE,900", "CONFIG_CH,-60,10,60", "TX_ALL,1,9", "FIXTEXT,After"});
  EXPECT_EQ(rowOf("Phase Error RMS")[5], "PASS");
  EXPECT_EQ(rowOf("TX-Power")[3], "");
  EXPECT_EQ(rowOf("TX-Power")[5], "FAIL");
  EXPECT_TRUE(inFile("0-3,")) << resultFileText();
}

TEST_F(T650Measure, TheTimingAdvanceIsReadUntilItLiesWithinABit) {
  writeLimits({"Timing Advance Bits=0,0.5"});
  struct Case {
    const char* readings;
    size_t queries;
    const char* bits;
    const char* verdict;
  };
  // Readings separated by bars are handed out one per query, and the last one repeats. A bit is
  // about 3.69 µs, so 4.1 and 5.0 lie beyond one bit and 0.8 ends the reading as 0.8 / 3.69 = 0.22
  // bits; 3.0 is never asked for. A constant 3.69 is not accepted as within a bit, and after six
  // queries it is judged as 1.00.
  for (const Case& c : {Case{"4.1|5.0|0.8|3.0", 3, "0.22", "PASS"}, Case{"3.69", 6, "1.00", "FAIL"}}) {
    SCOPED_TRACE(c.readings);
    set.clearCommands();
    display = RecordingDisplay();
    set.setState("MEAS:RFTR:UTIMe", c.readings);
    runScript({"GSM_TYPE,900", "MES_TADV"});
    EXPECT_EQ(sentCount(":MEAS:RFTR:UTIMe?"), c.queries);
    EXPECT_EQ(rowOf("Timing Advance"), (vs{"Timing Advance", "0", "0.5", c.bits, "bits", c.verdict}));
  }
  // The data line keeps the reading in microseconds, while the row shows it in bits.
  EXPECT_TRUE(inFile(",3.690,0")) << resultFileText();
}

TEST_F(T650Measure, ThePhaseMaximumIsTheLargestBurst) {
  // The maximum has no limit of its own: it is judged against the RMS phase error's limit, so 3.40
  // fails against 3.
  writeLimits({"Phase Error RMS=0,3"});
  runScript({"GSM_TYPE,900", "PHASE_MAX,5"});
  EXPECT_EQ(sentCount(":MEAS:ARR:RFTR:PRMS? 5"), 1u);
  EXPECT_EQ(rowOf("Phase MAX"), (vs{"Phase MAX", "0.0", "3.0", "3.40", "deg", "FAIL"}));
  EXPECT_TRUE(inFile("0-3,")) << resultFileText();
}

// ---- Receiver ----

TEST_F(T650Measure, AFlaggedBerReadingIsTheMissingResult) {
  writeLimits({"Bit Error Rate Class 2=0,2.4", "Bit Error Rate Class 2(>-80dBm)=0,1.5", "Frame Erasure Rate=0,1",
               "Frame Erasure Rate(>-80dBm)=0,0.5"});
  // A status of 512 after the measurement marks the reading as unusable. Both rates are then
  // reported as 99.990, which lies above their limits and fails.
  set.setState("STAT:QUES:EVEN", "512");
  // At -80.5 dBm the plain limits apply, 2.40 and 1.00. The next test uses exactly -80, which
  // already takes the tighter "(>-80dBm)" pair, 1.50 and 0.50.
  runScript({"GSM_TYPE,900", "CONFIG_CH,-80.5,5,62", "RBER_ALL,0", "FIXTEXT,After"});
  // The status is read after the measurement it qualifies, and the serial setting is switched off
  // again before the second measurement switches it on anew.
  EXPECT_TRUE(sentInOrder({"SYST:COMM:SER:TIM:STAT ON", "MEASure:RFR:RBER:C2?", "STAT:QUES:EVEN?",
                           "SYST:COMM:SER:TIM:STAT OFF", "SYST:COMM:SER:TIM:STAT ON", "MEASure:RFR:RBER:FER?"}));
  EXPECT_EQ(rowOf("Class II error"), (vs{"Class II error", "0.00", "2.40", "99.990", "%", "FAIL"}));
  EXPECT_EQ(rowOf("Frame Erasure Rate"), (vs{"Frame Erasure Rate", "0.000", "1.000", "99.990", "%", "FAIL"}));
  EXPECT_TRUE(inFile(",-88,99.990,99.990,5")) << resultFileText();
  EXPECT_TRUE(inFile("2-3,")) << resultFileText();
}

TEST_F(T650Measure, TheBerItemsAboveMinusEightyDbm) {
  writeLimits({"Bit Error Rate Class 2=0,2.4", "Bit Error Rate Class 2(>-80dBm)=0,1.5", "Frame Erasure Rate=0,1",
               "Frame Erasure Rate(>-80dBm)=0,0.5"});
  runScript({"GSM_TYPE,900", "CONFIG_CH,-80,5,62", "RBER_ALL,0", "FIXTEXT,After"});
  EXPECT_EQ(rowOf("Class II error"), (vs{"Class II error", "0.00", "1.50", "0.500", "%", "PASS"}));
  EXPECT_EQ(rowOf("Frame Erasure Rate"), (vs{"Frame Erasure Rate", "0.000", "0.500", "0.100", "%", "PASS"}));
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T650Measure, TheMsReportIsAskedUntilTheLevelMatches) {
  writeLimits({"RX Level (-85dBm)=-88,-82", "RX Quality=0,3"});
  struct Case {
    const char* levels;
    size_t attempts;
    const char* level;
    const char* verdict;
  };
  // The phone's level is converted by subtracting 110: 20 gives -90 and 30 gives -80, both outside
  // -88 to -82, and 25 gives -85, which ends the asking at the third query. The unusable -9999 is
  // shown as 0 and fails; with 3 in MS_REPORT, four queries go out before the module gives up.
  for (const Case& c : {Case{"20|30|25|40", 3, "-85", "PASS"}, Case{"-9999", 4, "0", "FAIL"}}) {
    SCOPED_TRACE(c.levels);
    set.clearCommands();
    display = RecordingDisplay();
    set.setState("CALL:MSINFO:RXLevel", c.levels);
    // The end of a run resets the test set: the call is up again for the next one.
    set.setState("STAT:OPER:SIGN", "64");
    runScript({"GSM_TYPE,900", "CONFIG_CH,-85,5,62", "MS_REPORT,3,1"});
    EXPECT_EQ(sentCount(":CALL:MSINFO:RXLevel?"), c.attempts);
    EXPECT_EQ(rowOf("RX Level"), (vs{"RX Level", "-88", "-82", c.level, "dBm", c.verdict}));
    EXPECT_TRUE(rowOf("RX Qual").empty());
  }
}

TEST_F(T650Measure, AnRxLevelWithoutItsItemFailsAndNamesIt) {
  // The limit's key is built from the configured level, so each level used in a script needs its
  // own "RX Level" entry.
  runScript({"GSM_TYPE,900", "CONFIG_CH,-120,5,62", "MS_REPORT,7,0"});
  EXPECT_TRUE(shown("RX Level|FAIL"));
  EXPECT_TRUE(shown("No limit for RX Level (-120dBm)|FAIL"));
  EXPECT_TRUE(inFile("1-3,")) << resultFileText();
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// ---- Phone information and speech loop-back ----

TEST_F(T650Measure, TheInformationMaskSelectsTheLinesButEveryQueryGoesOut) {
  runScript({"GSM_TYPE,900", "MS_INFO_ALL,3", "FIXTEXT,After"});
  for (const char* query :
       {":CALL:MSIN:IMSI?", ":CALL:MSIN:IMEI?", ":CALL:MSIN:MSCL?", ":CALL:MSIN:EFR?", ":CALL:MSIN:RLEV?",
        ":CALL:MSIN:SMS?", ":CALL:MSIN:A5?", ":CALL:MSIN:MBAN?", ":CALL:MSIN:NUMB?"})
    EXPECT_EQ(sentCount(query), 1u) << query;
  EXPECT_TRUE(shown("IMSI|"));
  EXPECT_TRUE(shown("IMEI|"));
  // Both verdicts of the dialled number are listed because the number must not be judged at all
  // when its mask bit, 512, is not set.
  for (const char* item :
       {"PowerClass|", "Ext.Freq.|", "Rev. Level|", "SMS|", "Dual Band|", "Dialed No.|PASS", "Dialed No.|FAIL"})
    EXPECT_FALSE(shown(item)) << item;
  EXPECT_TRUE(inFile("MS_INFO_ALL,")) << resultFileText();
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T650Measure, TheReceivedNumberIsCheckedInTheDialledForm) {
  // The test set reports the star key as A and the hash key as B. The answer 12A34B therefore has
  // to become 12*34# before it is compared with the number given to CALL_BY_MS.
  set.setAnswer("CALL:MSIN:NUMB?", "12A34B");
  runScript({"GSM_TYPE,900", "CALL_BY_MS,12*34#", "MS_INFO_ALL,512", "FIXTEXT,After"});
  EXPECT_EQ(rowOf("Dialed No."), (vs{"Dialed No.", "12*34#", "", "12*34#", "", "PASS"}));
  EXPECT_FALSE(inFile("3-0,")) << resultFileText();
}

TEST_F(T650Measure, AWrongReceivedNumberTwiceAddsItsCodeOnce) {
  set.setAnswer("CALL:MSIN:NUMB?", "999");
  runScript({"GSM_TYPE,900", "CALL_BY_MS,12*34#", "MS_INFO_ALL,512", "MS_INFO_ALL,512", "FIXTEXT,After"});
  // The rows are counted over the whole display because rowOf would stop at the first. Each
  // failure gets its row, but the code goes into the file once.
  const vs items = display.rowItems();
  EXPECT_EQ(std::count(items.begin(), items.end(), "Dialed No.|FAIL"), 2);
  const std::string file = resultFileText();
  EXPECT_NE(file.find("3-0,"), std::string::npos) << file;
  EXPECT_EQ(file.find("3-0,"), file.rfind("3-0,")) << file;
}

// The answers as received in the data line; the phone's IMEI completed with its check digit.
TEST_F(T650Measure, TheShortInformationChecksTheNumberAndCompletesTheImei) {
  set.setAnswer("CALL:MSIN:NUMB?", "999");
  runScript({"GSM_TYPE,900", "MS_INFO", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Dialed No.|FAIL"));
  EXPECT_TRUE(inFile(",001010123456789,354321987654320,4,999")) << resultFileText();
  // The check digit is the Luhn digit of the first 14 digits. For 35432198765432 the doubled
  // digits add 31 and the others 33, together 64, so 6 completes it to 70 and replaces the 0 the
  // phone sent. The data line above keeps the number as received.
  EXPECT_TRUE(inFile("TEST REPORT 354321987654326")) << resultFileText();
}

TEST_F(T650Measure, TheSpeechLoopbackIsSwitchedAroundTheQuestion) {
  // The answer has to be queued before the run, since the question comes up inside it. Answer 1
  // gives the value 0 and a pass, answer 2 the value 1 and a failure.
  op.expect({"decision", "speak into the microphone", 1});
  runScript({"GSM_TYPE,1800", "AUDIO,LOOPBACK", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"CONF:PCN:AUD:LOOP ON", "CONF:PCN:AUD:LOOP OFF"}));
  EXPECT_EQ(rowOf("Speech Test"), (vs{"Speech Test", "0", "0", "0", "stat", "PASS"}));
  EXPECT_TRUE(inFile("AUDIO,")) << resultFileText();
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T650Measure, NoEchoFailsTheSpeechTestWithTheBandCode) {
  op.expect({"decision", "speak into the microphone", 2});
  runScript({"GSM_TYPE,900", "TCH_TYPE,EFR", "AUDIO,LOOPBACK", "FIXTEXT,After"});
  // The loop is opened again even when the technician hears no echo. The command path follows the
  // band and the channel type: GSM on 900, PCN on 1800, with EFR added by TCH_TYPE.
  EXPECT_TRUE(sentInOrder({"CONF:GSM:AUD:EFR:LOOP ON", "CONF:GSM:AUD:EFR:LOOP OFF"}));
  EXPECT_EQ(rowOf("Speech Test"), (vs{"Speech Test", "0", "0", "1", "stat", "FAIL"}));
  const std::string file = resultFileText();
  EXPECT_NE(file.find("3-3,"), std::string::npos) << file;
  EXPECT_NE(file.find(",0\r"), std::string::npos) << file;
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// ---- GPRS on one uplink slot ----

TEST_F(T650Measure, TxAllUsfMeasuresTheSlotWithItsOwnLevel) {
  writeLimits({"Phase Error RMS=0,5", "Phase Error Peak=0,20", "Frequency Error (GSM850,GSM900)=-90,90",
               "Power Level 5 (GSM850,GSM900)=30,34"});
  runScript({"GPRS_TYPE,900", "CONFIG_GPRS_CH,-60,5,62", "TX_ALL_USF,5,2", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"CALL:GPRS:TXSL 2", "MEAS:ARR:RFTR:GRO:ALL:MAV? 5"}));
  EXPECT_TRUE(shown("TX-ALL-USF; Slot 2|"));
  for (const char* item : {"Phase Error RMS|PASS", "Phase Error Peak|PASS", "Frequency Error|PASS"})
    EXPECT_TRUE(shown(item)) << item;
  // The second slot's level is where the set-up keeps the traffic channel: no limit for it.
  EXPECT_TRUE(shown("TX-Power|FAIL"));
  // The level looked up is 62, the channel from CONFIG_GPRS_CH, and not the 5 given there as power
  // level. The limit written for level 5 therefore does not help this slot.
  EXPECT_TRUE(shown("No limit for Power Level 62 (GSM850/GSM900)|FAIL"));
  EXPECT_TRUE(rowOf("Timing Advance").empty());
  EXPECT_TRUE(rowOf("Template Check").empty());
  // Timing advance and template check are not measured for a slot. Their fields stay empty but
  // keep their commas, so the later values hold their positions.
  EXPECT_TRUE(inFile(",2,1.23,0.50,-12.35,0.00,,31.70,,0,9,18,27,36,45,54,63,72,81,90,99,900,29")) << resultFileText();
  EXPECT_TRUE(inFile("4-3,")) << resultFileText();
}

TEST_F(T650Measure, TxAllUsfOnTheFirstSlotJudgesThePhonesLevel) {
  writeLimits({"Power Level 5 (GSM850,GSM900)=30,34"});
  // Slot 0 is sent as slot 1. There the configured level 5 is judged, so 31.70 lies within 30 to
  // 34.
  runScript({"GPRS_TYPE,900", "CONFIG_GPRS_CH,-60,5,62", "TX_ALL_USF,5,0,1", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"CALL:GPRS:TXSL 1", "MEAS:ARR:RFTR:GRO:ALL:MAV? 5"}));
  EXPECT_EQ(rowOf("TX-Power"), (vs{"TX-Power", "30.00", "34.00", "31.70", "dBm", "PASS"}));
  EXPECT_TRUE(rowOf("Phase Error RMS").empty());
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(T650Measure, AFailedSlotOn1900AddsItsCodeOnce) {
  // On 1900 the frequency error has a key of its own while the power shares one with 1800. Both
  // values fail, -12.35 against ±10 and 31.70 against 23, yet they add one code.
  writeLimits({"Frequency Error (GSM1900)=-10,10", "Power Level 5 (GSM1800,GSM1900)=19,23"});
  runScript({"GPRS_TYPE,1900", "CONFIG_GPRS_CH,-60,5,600", "TX_ALL_USF,1,1,5", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Frequency Error|FAIL"));
  EXPECT_TRUE(shown("TX-Power|FAIL"));
  const std::string file = resultFileText();
  EXPECT_NE(file.find("4-5,"), std::string::npos) << file;
  EXPECT_EQ(file.find("4-5,"), file.rfind("4-5,")) << file;
}

TEST_F(T650Measure, TheBlerUsfRunsFromItsStartToItsStop) {
  writeLimits({"Block Error Rate USF=0,3"});
  // 5 exceeds the limit of 3 and is read again; 2.5 passes. The 9 is there to show up if a third
  // reading were ever taken.
  set.setState(":MEASURE:GPRS:BLER:USF", "5|2.5|9");
  runScript({"GPRS_TYPE,1800", "START_BLER_USF,50,3", "BLER_USF", "STOP_BLER_USF", "FIXTEXT,After"});
  // The block count of 50 in the script goes out as 100, and the 3 after it is the uplink slot.
  EXPECT_TRUE(sentInOrder({"CONF:PCN:GPRS:ULSL 3", "CONF:PCN:GPRS:BLER:USF:COUN 100", ":CALL:GPRS:BLER:USF ON",
                           ":MEASURE:GPRS:BLER:USF?", ":MEASURE:GPRS:BLER:USF?", ":CALL:GPRS:BLER:USF OFF"}));
  // A first rate above the limit is read once more; the second one is judged.
  EXPECT_EQ(sentCount(":MEASURE:GPRS:BLER:USF?"), 2u);
  EXPECT_EQ(rowOf("Block error rate USF"), (vs{"Block error rate USF", "0.00", "3.00", "2.50", "%", "PASS"}));
  EXPECT_TRUE(inFile("BLER_USF,")) << resultFileText();
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T650Measure, SlotMeasurementsNeedTheGprsOption) {
  set.setAnswer("SYST:TYPE:OPT?", "8");
  // The missing option is reported before the slot is selected, so neither the slot command nor a
  // measurement reaches the test set.
  op.expect({"option", "GPRS_MEAS"});
  runScript({"TX_ALL_USF,5,2", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Missing Option|FAIL"));
  EXPECT_EQ(sentCount("CALL:GPRS:TXSL 2"), 0u);
  EXPECT_TRUE(sentFrom("MEAS:ARR").empty());
}

// ---- Numbers no integer holds ----

// Test-set status words and slot fields that are no whole number an int holds: a status counts as 0
// (the call is gone, a BER reading is not flagged), a slot is a parameter error and nothing goes out.
class T650WildNumbers : public T650Measure {
 protected:
  // The values differ in how they fail: 7e9 is an ordinary number above a 32-bit int's 2147483647,
  // 1e308 still fits a double, and 1e999 exceeds even that. Converting an out-of-range double to
  // int is undefined in C++, so the range has to be checked before the conversion.
  static constexpr const char* kWild[] = {"9.91E+37", "1e999", "-1e999", "1e308", "7e9", "-9.91E+37", "-1e308"};
  void fresh() {
    display = RecordingDisplay();
    set.clearCommands();
  }
};

TEST_F(T650WildNumbers, ACallStatusBeyondAnIntegerIsADroppedCall) {
  for (const std::string wild : kWild) {
    SCOPED_TRACE(wild);
    fresh();
    set.setState("STAT:OPER:SIGN", wild);
    runScript({"GSM_TYPE,900", "CONFIG_CH,-60,10,60", "TX_ALL,1,0", "FIXTEXT,After"});
    EXPECT_TRUE(shown("Call dropped!|FAIL"));
    EXPECT_FALSE(shown("After|"));
    EXPECT_TRUE(sentFrom("MEAS:ARR:RFTR").empty());
  }
}

TEST_F(T650WildNumbers, AQuestionableStatusBeyondAnIntegerFlagsNoBerReading) {
  writeLimits({"Bit Error Rate Class 2=0,2.4", "Bit Error Rate Class 2(>-80dBm)=0,1.5", "Frame Erasure Rate=0,1",
               "Frame Erasure Rate(>-80dBm)=0,0.5"});
  for (const std::string wild : kWild) {
    SCOPED_TRACE(wild);
    fresh();
    set.setState("STAT:OPER:SIGN", "64");  // the end of the run before reset the test set
    set.setState("STAT:QUES:EVEN", wild);
    runScript({"GSM_TYPE,900", "CONFIG_CH,-80,5,62", "RBER_ALL,0", "FIXTEXT,After"});
    // One status query belongs to each of the two measurements. Both readings then keep their
    // measured values, 0.500 and 0.100, instead of turning into 99.990.
    EXPECT_EQ(sentCount("STAT:QUES:EVEN?"), 2u);
    EXPECT_EQ(rowOf("Class II error"), (vs{"Class II error", "0.00", "1.50", "0.500", "%", "PASS"}));
    EXPECT_EQ(rowOf("Frame Erasure Rate"), (vs{"Frame Erasure Rate", "0.000", "0.500", "0.100", "%", "PASS"}));
    EXPECT_TRUE(shown("After|"));
  }
}

TEST_F(T650WildNumbers, ATestSlotBeyondAnIntegerIsAParameterError) {
  // The loop variable is a std::string made from each C string, which lets the expected box text
  // and the script line be joined with +.
  for (const std::string wild : kWild) {
    SCOPED_TRACE(wild);
    fresh();
    // The box quotes the parameter exactly as the script wrote it, not a converted number.
    op.expect({"decision", "wrong parameter in START_GPRS_TEST: " + wild, 1});
    runScript({"GPRS_TYPE,1800", "START_GPRS_TEST," + wild, "FIXTEXT,After"});
    EXPECT_TRUE(shown("Parameter Error|FAIL"));
    EXPECT_FALSE(shown("After|"));
    EXPECT_TRUE(sentFrom("CONF:PCN:GPRS:ULSL").empty());
    EXPECT_EQ(sentCount(":CALL:GPRS:BLER:USF ON"), 0u);
  }
  // A slot an int holds still starts the measurement, its whole part.
  fresh();
  runScript({"GPRS_TYPE,1800", "START_GPRS_TEST,3.7", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"CONF:PCN:GPRS:ULSL 3", "CONF:PCN:GPRS:BLER:USF:COUN 100", ":CALL:GPRS:BLER:USF ON"}));
  EXPECT_TRUE(shown("After|"));
}

}  // namespace
}  // namespace enginetest
