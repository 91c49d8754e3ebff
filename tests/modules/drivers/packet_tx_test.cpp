// GPRS and EGPRS transmitter measurements and the EGPRS output RF spectrum against the simulated
// test set. Answer positions of these measurements count from 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PacketMeasurements.h"
#include "gsm_measure_rig.h"

namespace {

using drivertest::MeasureSimTest;
using drivertest::Lines;

// A multislot set-up on GSM 900 channel 62: slots 1/3 at level 5, slots 2/4 at level 7.
struct PacketTxTest : MeasureSimTest {
  // GPRS positions: peak, RMS, frequency error, (unused), timing advance, power, template.
  const std::string gprsAnswer = "11.5,2.25,-30,77,0.4,33.12,0";
  // EGPRS positions: EVM RMS, EVM peak, EVM 95th, origin offset, frequency error, burst length,
  // (unused), power, template, 8 unused, phase peak (17), phase RMS (18).
  const std::string egprsAnswer = "2.5,7.25,4.5,-40.2,-30,542.8,0,33.12,0,9,9,9,9,9,9,9,9,1.5,0.75";

  // Gives the fixture a state in which the default answers pass each selected item, so a test
  // changes just what it wants to see fail. tchChannel() holds the power control level of slots 2
  // and 4 here; the channel that picks the limits is mslTchChannel.
  PacketTxTest() {
    m.msPowerLevel() = 5;
    m.tchChannel() = 7;
    m.mslTchChannel = 62;
    // A printed limit names its source: 907 to 1007 is the 900 table at level 7, and 1805 to 2005
    // is the 1800 table at level 5. None of these ranges admits the answer's 33.12, so reading the
    // wrong entry shows up as a FAIL.
    for (int p = 0; p < 20; ++p) {
      m.Li_pow_900_L[p] = 900 + p;  // limits that tell the table and the level apart
      m.Li_pow_900_H[p] = 1000 + p;
      m.Li_pow_1800_L[p] = 1800 + p;
      m.Li_pow_1800_H[p] = 2000 + p;
    }
    // Level 5 of the 900 table is the one entry that admits 33.12. It has to be set after the
    // loop, which would otherwise overwrite it with 905 and 1005.
    m.Li_pow_900_L[5] = 31;
    m.Li_pow_900_H[5] = 35;
    m.Li_ph_rms_L = 0;
    m.Li_ph_rms_H = 5;
    m.Li_ph_peak_L = 0;
    m.Li_ph_peak_H = 20;
    m.Li_fr900_error_L = -90;
    m.Li_fr900_error_H = 90;
    m.Li_fr1800_error_L = -180;
    m.Li_fr1800_error_H = 180;
    m.Li_fr1900_error_L = -190;
    m.Li_fr1900_error_H = 190;
    m.Li_time_advance_L = -0.5;
    m.Li_time_advance_H = 1;
    m.Ptt_checkL = 0;
    m.Ptt_checkH = 1;
    m.Li_edge_rms_L = 0;
    m.Li_edge_rms_H = 10;
    m.Li_edge_peak_L = 0;
    m.Li_edge_peak_H = 20;
    m.Li_edge_evm95_L = 0;
    m.Li_edge_evm95_H = 15;
    m.Li_edge_offset_L = -100;
    m.Li_edge_offset_H = -30;
    m.Li_edge_burst_sec_L = 540;
    m.Li_edge_burst_sec_H = 545;
    // The raw 542.8 us lies far above 147.5, while 542.8 / 3.6928 gives 146.99 bits and fits.
    m.Li_edge_burst_bit_L = 146;  // passes only the burst length converted to bits
    m.Li_edge_burst_bit_H = 147.5;
    m.Li_edge_phase_rms_L = 0;
    m.Li_edge_phase_rms_H = 5;
    m.Li_edge_phase_peak_L = 0;
    m.Li_edge_phase_peak_H = 20;
    // The measurement queries get a plain "0" that appears in no expected data line; the judged
    // values come from the reply to ":CALC:MAV?". The text is registered without the count, though
    // the query is sent with one, such as "ALL? 5".
    answer(":MEASure:GPRS:ARRay:RFTX:ALL?", "0");
    answer(":MEASure:EGPRs:ARRay:RFTX:ALL?", "0");
    answer(":CALC:MAV?", gprsAnswer);
  }
  // Needed between cases because the failure count and the failure codes add up from one
  // measurement to the next. Limits, registered answers, levels, channel and band survive it, so a
  // case that changes one of them passes it on to the next case.
  void restart() {
    resetRecords();
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
  }
};

// ---- GPRS ----

TEST_F(PacketTxTest, GprsSendsItsSequenceAndJudgesAllItemsInOrder) {
  // The arguments after the device are count, slot and item mask. Slot 0 becomes slot 1, and mask
  // 0 becomes 63, which is the six item bits 1 + 2 + 4 + 8 + 16 + 32.
  svMeasureGprs(m, 5, 0, 0, results);
  EXPECT_EQ(set.commands(), (Lines{":CONF:MEAS:PHAS:TBDE ON", "CONFigure:GPRS:MSLot:RESult 1",
                                   ":MEASure:GPRS:ARRay:RFTX:ALL? 5", ":CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  // The line order follows neither the answer nor the mask bits: RMS is printed before peak,
  // although peak is position 0 and RMS is position 1.
  EXPECT_EQ(resultLines(), (Lines{"TX-ALL; Slot 1", "Phase Error RMS,0.00,5.00,2.25,deg,PASS",
                                  "Phase Error Peak,0.00,20.00,11.5,deg,PASS",
                                  "Frequency Error,-90.00,90.00,-30,Hz,PASS", "TX-Power,31.00,35.00,33.12,dBm,PASS",
                                  "Timing Advance,-0.5,1,0.4,\xB5s,PASS", "Template Check,0,1,0,stat,PASS"}));
  // The data line carries the answer unchanged, the unused 77 included, and ends with the band and
  // the mask in effect, so 63 and not the 0 that was passed.
  EXPECT_EQ(results, (Lines{"TX_ALL_GPRS,-85.0,5,5,62,0.00,1,11.5,2.25,-30,77,0.4,33.12,0,900,63"}));
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(m.failureCodes, "");
}

// Bit 1 is power, 2 template, 4 frequency error, 8 phase RMS, 16 phase peak and 32 timing advance.
// Mask 64 has none of these bits and selects nothing; unlike 0, it does not turn into "all".
TEST_F(PacketTxTest, GprsItemMaskSelectsLines) {
  struct Case {
    int mask;
    Lines items;
  };
  const Case cases[] = {
      {1, {"TX-Power"}},
      {24, {"Phase Error RMS", "Phase Error Peak"}},
      {36, {"Frequency Error", "Timing Advance"}},
      {2, {"Template Check"}},
      {64, {}},
  };
  for (const Case& c : cases) {
    restart();
    svMeasureGprs(m, 5, 1, c.mask, results);
    EXPECT_EQ(itemsOf(itemLines()), c.items) << c.mask;
    // The text after the last comma is the mask, which is written as passed even when it selects
    // no item.
    EXPECT_EQ(results.back().substr(results.back().rfind(',') + 1), std::to_string(c.mask));
  }
}

// Channels 512 to 954 take the 1800 power table, and there the band chooses the frequency limits:
// 180 for 1800, 190 for 850 and 1900. Outside that range the 900 limits apply whatever the band
// says, as 511 and 955 show. Slots 1 and 3 use the first level, slots 2, 4 and 5 the second, and a
// level of 5.9 is cut to 5.
TEST_F(PacketTxTest, GprsLimitsFollowChannelBandAndTheSlotsLevel) {
  struct Case {
    double channel;
    int band;
    int slot;
    double level13;
    Lines lines;  // frequency error and power
  };
  const Case cases[] = {
      {512, 1800, 1, 5, {"Frequency Error,-180.00,180.00,-30,Hz,PASS", "TX-Power,1805.00,2005.00,33.12,dBm,FAIL"}},
      {954, 1900, 1, 5, {"Frequency Error,-190.00,190.00,-30,Hz,PASS", "TX-Power,1805.00,2005.00,33.12,dBm,FAIL"}},
      {700, 850, 1, 5, {"Frequency Error,-190.00,190.00,-30,Hz,PASS", "TX-Power,1805.00,2005.00,33.12,dBm,FAIL"}},
      {511, 1800, 1, 5, {"Frequency Error,-90.00,90.00,-30,Hz,PASS", "TX-Power,31.00,35.00,33.12,dBm,PASS"}},
      {955, 1900, 1, 5, {"Frequency Error,-90.00,90.00,-30,Hz,PASS", "TX-Power,31.00,35.00,33.12,dBm,PASS"}},
      {62, 900, 3, 5, {"Frequency Error,-90.00,90.00,-30,Hz,PASS", "TX-Power,31.00,35.00,33.12,dBm,PASS"}},
      {62, 900, 2, 5, {"Frequency Error,-90.00,90.00,-30,Hz,PASS", "TX-Power,907.00,1007.00,33.12,dBm,FAIL"}},
      {62, 900, 4, 5, {"Frequency Error,-90.00,90.00,-30,Hz,PASS", "TX-Power,907.00,1007.00,33.12,dBm,FAIL"}},
      {62, 900, 5, 5, {"Frequency Error,-90.00,90.00,-30,Hz,PASS", "TX-Power,907.00,1007.00,33.12,dBm,FAIL"}},
      {62, 900, 1, 5.9, {"Frequency Error,-90.00,90.00,-30,Hz,PASS", "TX-Power,31.00,35.00,33.12,dBm,PASS"}},
  };
  for (const Case& c : cases) {
    restart();
    m.mslTchChannel = c.channel;
    m.bandNumber = c.band;
    m.msPowerLevel() = c.level13;
    // Mask 5 is 1 + 4, power and frequency error, the two items whose limits depend on channel,
    // band or level.
    svMeasureGprs(m, 5, c.slot, 5, results);
    EXPECT_EQ(itemLines(), c.lines) << c.channel << " " << c.band << " slot " << c.slot;
  }
}

TEST_F(PacketTxTest, GprsVerdictsCountAndAddTheBandCodeOnce) {
  // A value on its upper limit passes.
  m.Li_ph_rms_H = 2.25;
  // Phase RMS is 2.25 in the answer and now equals its upper limit, so a strict comparison would
  // turn this line into a FAIL.
  svMeasureGprs(m, 5, 1, 8, results);
  EXPECT_EQ(itemLines(), (Lines{"Phase Error RMS,0.00,2.25,2.25,deg,PASS"}));

  // Every item fails: six counted, the band code once across two measurements.
  answer(":CALC:MAV?", "99,99,99,99,99,99,99");
  // The channel stays at 62, so the 900 limits hold for each band and 99 Hz fails against 90; with
  // a channel such as 512 and band 1800 it would pass against 180. Band 450 has no code, but its
  // failures still count.
  for (const auto& band : std::vector<std::pair<int, std::string>>{
           {900, "4-3,"}, {850, "4-2,"}, {1800, "4-4,"}, {1900, "4-5,"}, {450, ""}}) {
    restart();
    m.bandNumber = band.first;
    svMeasureGprs(m, 5, 1, 0, results);
    // There is no restart before this second call: the count grows from 6 to 12, while the code
    // that is already in the list is not added again.
    svMeasureGprs(m, 5, 1, 0, results);
    EXPECT_EQ(m.Sv_Pfc, 12) << band.first;
    EXPECT_EQ(m.failureCodes, band.second) << band.first;
  }
}

// GPRS needs at least two values before it judges single items. Below that, one failure stands for
// the whole measurement, and the mask has no influence on it.
TEST_F(PacketTxTest, GprsAnswerShapes) {
  // Fewer than two values: the data line and heading, one failure line, one count, the band code;
  // also with a mask that selects no item.
  for (const char* text : {"", "-9999", "12.5"}) {
    for (int mask : {0, 64}) {
      restart();
      answer(":CALC:MAV?", text);
      svMeasureGprs(m, 5, 1, mask, results);
      EXPECT_EQ(resultLines(), (Lines{"TX-ALL; Slot 1", "TX-ALL,,,,,FAIL"})) << text << " " << mask;
      EXPECT_EQ(m.Sv_Pfc, 1);
      EXPECT_EQ(m.failureCodes, "4-3,");
      ASSERT_EQ(results.size(), 1u);
      // rfind with start 0 can match just at the beginning, so this is a prefix check on the data
      // line.
      EXPECT_EQ(results[0].rfind("TX_ALL_GPRS,", 0), 0u);
    }
  }
  // Two values: the phase errors are judged; an item past the end fails with an empty value and
  // its limits.
  restart();
  answer(":CALC:MAV?", "11.5,2.25");
  svMeasureGprs(m, 5, 1, 24, results);
  EXPECT_EQ(itemLines(),
            (Lines{"Phase Error RMS,0.00,5.00,2.25,deg,PASS", "Phase Error Peak,0.00,20.00,11.5,deg,PASS"}));
  EXPECT_EQ(m.failureCodes, "");
  restart();
  // The two-value answer is still registered after the restart. Mask 3 asks for power at position
  // 5 and the template at position 6, both past its end.
  svMeasureGprs(m, 5, 1, 3, results);
  EXPECT_EQ(itemLines(), (Lines{"TX-Power,31.00,35.00,,dBm,FAIL", "Template Check,0,1,,stat,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_EQ(m.failureCodes, "4-3,");

  // A power control level outside 0 to 19 has no limits: the item fails with empty limits.
  answer(":CALC:MAV?", gprsAnswer);
  // 20 and -1 lie directly beyond the ends of the 20-entry tables. 1e12 does not fit a 32-bit int,
  // so the range has to be checked on the double, before any conversion to an index.
  for (double level : {20.0, -1.0, 1e12}) {
    restart();
    m.msPowerLevel() = level;
    svMeasureGprs(m, 5, 1, 1, results);
    EXPECT_EQ(itemLines(), (Lines{"TX-Power,,,33.12,dBm,FAIL"})) << level;
    EXPECT_EQ(m.Sv_Pfc, 1);
  }
}

// ---- EGPRS ----

TEST_F(PacketTxTest, EgprsSendsItsSequenceAndJudgesElevenItems) {
  // The constructor registers the GPRS answer for ":CALC:MAV?", which both measurements send, so
  // an EGPRS test has to replace it to get the EGPRS positions.
  answer(":CALC:MAV?", egprsAnswer);
  // Mask 0 becomes 2047 here, eleven item bits. The slot command differs from the GPRS one in its
  // leading colon, and no ":CONF:MEAS:PHAS:TBDE ON" is sent.
  svMeasureEgprs(m, 5, 0, 0, results);
  EXPECT_EQ(set.commands(), (Lines{":CONFigure:EGPRs:MSLot:RESult 1", ":MEASure:EGPRs:ARRay:RFTX:ALL? 5", ":CALC:MAV?",
                                   ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(
      resultLines(),
      (Lines{"TX-ALL; Slot 1", "TX-Power,31.00,35.00,33.12,dBm,PASS", "Frequency Error,-90.00,90.00,-30,Hz,PASS",
             "Template Check,0,1,0,stat,PASS", "TX-EVM RMS,0.0,10.0,2.5,%,PASS", "TX-EVM Peak,0.0,20.0,7.25,%,PASS",
             "TX-EVM 95th%,0.0,15.0,4.5,%,PASS", "Origin Offset,-100.0,-30.0,-40.2,dBc,PASS",
             "Burst Length,540.0,545.0,542.8,\xB5s,PASS", "Burst Length Bits,146.0,147.5,146.99,bits,PASS",
             "Phase Error RMS,0.0,5.0,0.75,deg,PASS", "Phase Error Peak,0.0,20.0,1.5,deg,PASS"}));
  // The data line keeps the burst length in microseconds; the value in bits appears just in the
  // result lines.
  EXPECT_EQ(results, (Lines{"TX_ALL_EDGE,-85.0,5,5,62,0.00,1," + egprsAnswer + ",900,2047"}));
  EXPECT_EQ(m.Sv_Pfc, 0);
}

// The channel range and the frequency limits work as for GPRS, but slot 5 takes the first level
// here and the second one there. Bits 1, 2 and 4 mean the same items as in the GPRS mask; 128 and
// 256 are the burst length in us and in bits, 512 and 1024 phase RMS and peak. Mask 2048 lies
// above the eleven bits and selects nothing.
TEST_F(PacketTxTest, EgprsItemMaskLevelsAndLimits) {
  answer(":CALC:MAV?", egprsAnswer);
  struct Case {
    int slot;
    int mask;
    double channel;
    int band;
    Lines lines;
  };
  const Case cases[] = {
      {1, 5, 62, 900, {"TX-Power,31.00,35.00,33.12,dBm,PASS", "Frequency Error,-90.00,90.00,-30,Hz,PASS"}},
      {5, 1, 62, 900, {"TX-Power,31.00,35.00,33.12,dBm,PASS"}},
      {3, 1, 62, 900, {"TX-Power,31.00,35.00,33.12,dBm,PASS"}},
      {2, 1, 62, 900, {"TX-Power,907.00,1007.00,33.12,dBm,FAIL"}},
      {4, 1, 62, 900, {"TX-Power,907.00,1007.00,33.12,dBm,FAIL"}},
      {1, 5, 700, 850, {"TX-Power,1805.00,2005.00,33.12,dBm,FAIL", "Frequency Error,-190.00,190.00,-30,Hz,PASS"}},
      {1, 4, 700, 1800, {"Frequency Error,-180.00,180.00,-30,Hz,PASS"}},
      {1, 4, 955, 1800, {"Frequency Error,-90.00,90.00,-30,Hz,PASS"}},
      {1,
       384,
       62,
       900,
       {"Burst Length,540.0,545.0,542.8,\xB5s,PASS", "Burst Length Bits,146.0,147.5,146.99,bits,PASS"}},
      {1, 1536, 62, 900, {"Phase Error RMS,0.0,5.0,0.75,deg,PASS", "Phase Error Peak,0.0,20.0,1.5,deg,PASS"}},
      {1, 2048, 62, 900, {}},
  };
  for (const Case& c : cases) {
    restart();
    m.mslTchChannel = c.channel;
    m.bandNumber = c.band;
    svMeasureEgprs(m, 5, c.slot, c.mask, results);
    EXPECT_EQ(itemLines(), c.lines) << "slot " << c.slot << " mask " << c.mask << " channel " << c.channel;
    EXPECT_EQ(results.back().substr(results.back().rfind(',') + 1), std::to_string(c.mask));
  }
}

TEST_F(PacketTxTest, EgprsBurstLengthInBits) {
  // One bit per 3.6928 us in whole hundredths: truncated toward zero, plus one when the fraction
  // is above one half (so a negative value never rounds away from zero); the line shows and judges
  // the converted value.
  struct Case {
    const char* micro;
    const char* bits;
  };
  // The limits are wide enough for each converted value below to pass, so a difference can come
  // from the conversion alone.
  m.Li_edge_burst_bit_L = -3000;
  m.Li_edge_burst_bit_H = 1000;
  // 0.0185 us is 0.50097 hundredths of a bit: truncated to 0, plus one, gives 0.01. 0.0184 us is
  // 0.498 hundredths and stays 0.00. -0.02585 us is -0.70 hundredths, which truncates to 0.00
  // where rounding to nearest would give -0.01.
  for (const Case& c : {Case{"542.8", "146.99"}, Case{"3.6928", "1.00"}, Case{"0.0185", "0.01"}, Case{"0.0184", "0.00"},
                        Case{"-0.02585", "0.00"}, Case{"-9999", "-2707.70"}}) {
    restart();
    // The burst length is position 5. With nine values the answer reaches power and template but
    // not the phase errors, which mask 256 does not ask for.
    answer(":CALC:MAV?", "1,1,1,1,1," + std::string(c.micro) + ",1,1,1");
    svMeasureEgprs(m, 5, 1, 256, results);
    EXPECT_EQ(itemLines(), (Lines{"Burst Length Bits,-3000.0,1000.0," + std::string(c.bits) + ",bits,PASS"}))
        << c.micro;
  }
  // An unreadable burst length fails with an empty value.
  restart();
  answer(":CALC:MAV?", "1,1,1,1,1,ERR,1,1,1");
  svMeasureEgprs(m, 5, 1, 256, results);
  EXPECT_EQ(itemLines(), (Lines{"Burst Length Bits,-3000.0,1000.0,,bits,FAIL"}));
}

TEST_F(PacketTxTest, EgprsAnswerShapes) {
  // "-9999" alone: no data line, one failure line, one count, the band code.
  m.bandNumber = 1900;
  // GPRS still writes a data line for this answer, EGPRS does not. The EGPRS codes start with 5
  // where the GPRS codes start with 4; the digit after the dash is the band, 5 for 1900.
  answer(":CALC:MAV?", "-9999");
  svMeasureEgprs(m, 5, 1, 0, results);
  EXPECT_EQ(resultLines(), (Lines{"TX-ALL; Slot 1", "TX-ALL,,,,,FAIL"}));
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "5-5,");

  // "-9999" among 19 values is judged item by item.
  restart();
  m.bandNumber = 900;
  // The two -9999 stand at position 0, EVM RMS, and position 17, phase peak, the items of bits 8
  // and 1024. Both fail as ordinary values below their lower limit of 0.
  answer(":CALC:MAV?", "-9999,7.25,4.5,-40.2,-30,542.8,0,33.12,0,9,9,9,9,9,9,9,9,-9999,0.75");
  svMeasureEgprs(m, 5, 1, 8 + 1024, results);
  EXPECT_EQ(itemLines(), (Lines{"TX-EVM RMS,0.0,10.0,-9999,%,FAIL", "Phase Error Peak,0.0,20.0,-9999,deg,FAIL"}));
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_EQ(m.failureCodes, "5-3,");

  // Fewer than 19 values: the phase errors are not tested and fail nothing.
  restart();
  answer(":CALC:MAV?", "2.5,7.25,4.5,-40.2,-30,542.8,0,33.12,0");
  svMeasureEgprs(m, 5, 1, 512, results);
  EXPECT_EQ(itemLines(), (Lines{"Phase Error RMS,,,not tested"}));
  // Called without a restart, so the lines of both calls are expected. The second heading shows up
  // among them because itemLines() leaves out just the first line.
  svMeasureEgprs(m, 5, 1, 1536, results);
  EXPECT_EQ(itemLines(), (Lines{"Phase Error RMS,,,not tested", "TX-ALL; Slot 1", "Phase Error RMS,,,not tested",
                                "Phase Error Peak,,,not tested"}));
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(m.failureCodes, "");

  // The empty answer is no "-9999": the data line is written and every selected item fails with
  // an empty value and its limits.
  restart();
  answer(":CALC:MAV?", "");
  // The mask adds up to 835, the last field of the data line. Of the five items four fail and
  // count; the phase error is not tested and adds nothing.
  svMeasureEgprs(m, 5, 1, 1 + 2 + 64 + 256 + 512, results);
  EXPECT_EQ(itemLines(), (Lines{"TX-Power,31.00,35.00,,dBm,FAIL", "Template Check,0,1,,stat,FAIL",
                                "Origin Offset,-100.0,-30.0,,dBc,FAIL", "Burst Length Bits,146.0,147.5,,bits,FAIL",
                                "Phase Error RMS,,,not tested"}));
  EXPECT_EQ(results, (Lines{"TX_ALL_EDGE,-85.0,5,5,62,0.00,1,,900,835"}));
  EXPECT_EQ(m.Sv_Pfc, 4);
  EXPECT_EQ(m.failureCodes, "5-3,");

  // A power control level without limits fails TX-Power with empty limits.
  restart();
  answer(":CALC:MAV?", egprsAnswer);
  // Slot 2 reads its level from tchChannel(), and 25 is beyond the last table entry, 19.
  m.tchChannel() = 25;
  svMeasureEgprs(m, 5, 2, 1, results);
  EXPECT_EQ(itemLines(), (Lines{"TX-Power,,,33.12,dBm,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 1);
}

// ---- EGPRS output RF spectrum ----

struct AcpmEgprsTest : MeasureSimTest {
  std::string modulation;  // -100 (position 0) .. -122: the position shows in the text
  std::string transient;   // -200 (position 0) .. -226
  // All limits used by these tests start wide open, -300 to 0, so each generated value passes
  // until a test narrows an entry. sv_option_acpm must be nonzero, or nothing is measured.
  AcpmEgprsTest() {
    m.sv_option_acpm = 1;
    m.mslTchChannel = 62;
    m.tchChannel() = 700;  // the level of slots 2 and 4: never read as a channel here
    // Value and position convert directly: -112 in a result line came from position 12. The
    // transient values work the same way from -200, so -215 is position 15.
    for (int i = 0; i < 23; ++i) modulation += (i ? "," : "") + std::to_string(-100 - i);
    for (int i = 0; i < 27; ++i) transient += (i ? "," : "") + std::to_string(-200 - i);
    answer(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation?", modulation);
    answer(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:TRANsient?", transient);
    // The roles are swapped against the transmitter tests: the reply to the measurement query
    // itself is judged and written to the data line, and the "0" of the CALC query goes into
    // neither.
    answer(":CALC:MAV?", "0");
    answer(":CALC:MMAX?", "0");
    for (int i = 0; i < 256; ++i) {
      m.Li_edge_acpm_mod_L[i] = -300;
      m.Li_edge_acpm_mod_H[i] = 0;
      m.Li_edge_acpm_trans_L[i] = -300;
      m.Li_edge_acpm_trans_H[i] = 0;
      m.Li_edge_acpm_trans_1800_L[i] = -300;
      m.Li_edge_acpm_trans_1800_H[i] = 0;
      // With a lower limit of -1, values from -100 down would fail, so a lookup in the GSM arrays
      // instead of the EGPRS ones cannot go unnoticed.
      m.Li_acpm_mod_L[i] = m.Li_acpm_trans_L[i] = m.Li_acpm_trans_1800_L[i] = -1;  // the GSM limits fail all
      m.Li_acpm_mod_H[i] = m.Li_acpm_trans_H[i] = m.Li_acpm_trans_1800_H[i] = 0;
    }
  }
  // The narrowed limits and replaced answers of a test stay in force; just the records, the count
  // and the codes start afresh.
  void restart() {
    resetRecords();
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
  }
  // The INFO records other than the SCPI trace.
  Lines infoNotes() const {
    Lines out;
    for (const auto& text : log.messages("T610", "INFO"))
      if (text.find("SCPI") == std::string::npos) out.push_back(text);
    return out;
  }
};

TEST_F(AcpmEgprsTest, ModulationSendsItsQueriesDataLineAndAllLines) {
  // Count 0 becomes 10 and mask 0 becomes 2047, as the sent query and the end of the data line
  // show.
  svMeasureAcpmEgprs(m, "AVG", 0, 0, results);
  EXPECT_EQ(set.commands(),
            (Lines{":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation? 10", ":CALC:MAV?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(results, (Lines{"ACPM_EGPRS_AVG,-85.0,5,5,62,0.00,AVG," + modulation + ",2047"}));
  const Lines lines = resultLines();
  // One heading and 22 lines come from 23 values: position 11, between -100 kHz at 10 and +100 kHz
  // at 12, has no line.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "ACPM-MODULATION");
  EXPECT_EQ(lines[1], "+100 kHz,-300.0,0.0,-112,dBc,PASS");
  EXPECT_EQ(lines[2], "-100 kHz,-300.0,0.0,-110,dBc,PASS");
  EXPECT_EQ(lines[22], "-1800 kHz,-300.0,0.0,-100,dBc,PASS");
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(infoNotes(), (Lines{"*** EGPRS-ACPM-Test running ! ***", "*** EGPRS-ACPM-Test ended ! ***"}));
}

TEST_F(AcpmEgprsTest, SwitchingSendsItsQueriesAndAllLines) {
  // "MAX" selects the switching spectrum with its own measurement query and reads ":CALC:MMAX?"
  // instead of ":CALC:MAV?". A nonzero count, here 7, is sent as it is.
  svMeasureAcpmEgprs(m, "MAX", 7, 0, results);
  EXPECT_EQ(set.commands(),
            (Lines{":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:TRANsient? 7", ":CALC:MMAX?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(results, (Lines{"ACPM_EGPRS_MAX,-85.0,5,5,62,0.00,MAX," + transient + ",2047"}));
  const Lines lines = resultLines();
  // One heading and 24 lines: four offsets, two sides and three points each, at -30 kHz, the
  // centre and +30 kHz. The 27 values hold three more, positions 12 to 14 between the -400 and
  // +400 kHz groups.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "ACPM-TRANSIENT");
  EXPECT_EQ(lines[24], "-1800 kHz +30 kHz,-300.0,0.0,-202,dBm,PASS");
}

TEST_F(AcpmEgprsTest, OffsetMaskSelectsLinesOfEachMode) {
  struct Case {
    const char* mode;
    int mask;
    Lines lines;
  };
  const Case cases[] = {
      {"AVG", 8, {"ACPM-MODULATION", "+400 kHz,-300.0,0.0,-115,dBc,PASS", "-400 kHz,-300.0,0.0,-107,dBc,PASS"}},
      {"MAX",
       8,
       {"ACPM-TRANSIENT", "+400 kHz -30 kHz,-300.0,0.0,-215,dBm,PASS", "+400 kHz,-300.0,0.0,-216,dBm,PASS",
        "+400 kHz +30 kHz,-300.0,0.0,-217,dBm,PASS", "-400 kHz -30 kHz,-300.0,0.0,-209,dBm,PASS",
        "-400 kHz,-300.0,0.0,-210,dBm,PASS", "-400 kHz +30 kHz,-300.0,0.0,-211,dBm,PASS"}},
      {"AVG", 1024, {"ACPM-MODULATION", "+1800 kHz,-300.0,0.0,-122,dBc,PASS", "-1800 kHz,-300.0,0.0,-100,dBc,PASS"}},
      {"MAX", 2, {"ACPM-TRANSIENT"}},
  };
  for (const Case& c : cases) {
    restart();
    svMeasureAcpmEgprs(m, c.mode, 0, c.mask, results);
    EXPECT_EQ(resultLines(), c.lines) << c.mode << " " << c.mask;
  }
  // Offsets without switching points never fail, whatever the limits.
  restart();
  // An upper limit of -1000 would fail each judged value. The mask leaves out 8, 16, 128 and 1024,
  // the offsets that do have switching points, so nothing may be judged.
  for (int i = 0; i < 256; ++i) m.Li_edge_acpm_trans_H[i] = -1000;
  svMeasureAcpmEgprs(m, "MAX", 0, 1 + 2 + 4 + 32 + 64 + 256 + 512, results);
  EXPECT_EQ(resultLines(), (Lines{"ACPM-TRANSIENT"}));
  EXPECT_EQ(m.failureCodes, "");
}

// The 1800 range ends at 949 for the switching limits, while the transmitter power and frequency
// limits use it up to 954. The two bounds must not be merged into one.
TEST_F(AcpmEgprsTest, LimitsVerdictsAndTheBandCode) {
  // The 1800/1900 switching limits for channels 512 to 949.
  m.Li_edge_acpm_trans_1800_H[40] = -250;
  struct Channel {
    double channel;
    bool dcs;
  };
  for (const Channel& c : {Channel{512, true}, Channel{949, true}, Channel{511, false}, Channel{950, false}}) {
    restart();
    m.mslTchChannel = c.channel;
    svMeasureAcpmEgprs(m, "MAX", 0, 8, results);
    EXPECT_EQ(itemLines()[0],
              c.dcs ? "+400 kHz -30 kHz,-300.0,-250.0,-215,dBm,FAIL" : "+400 kHz -30 kHz,-300.0,0.0,-215,dBm,PASS")
        << c.channel;
  }
  // A value on the limit side of -30.5 passes, one beyond it fails.
  m.Li_edge_acpm_mod_L[20] = -100;
  // Entry 20 belongs to -200 kHz. -30.7 lies below this upper limit and passes, -30.4 lies above
  // it and fails, which also shows that the fraction takes part in the comparison.
  m.Li_edge_acpm_mod_H[20] = -30.5;
  m.bandNumber = 1800;
  for (const char* value : {"-30.7", "-30.4"}) {
    restart();
    std::string text = modulation;
    text.replace(text.find("-113"), 4, "-50");  // position 13: +200 kHz, inside the limits
    // The search runs again on the changed text, because the replacement before it is one
    // character shorter and has moved the later positions.
    text.replace(text.find("-109"), 4, value);  // position 9: -200 kHz
    answer(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation?", text);
    svMeasureAcpmEgprs(m, "AVG", 0, 2, results);
    svMeasureAcpmEgprs(m, "AVG", 0, 2, results);
    const bool fails = std::string(value) == "-30.4";
    // Index 1 is the -200 kHz line of the first of the two calls; index 0 is +200 kHz.
    EXPECT_EQ(itemLines()[1], "-200 kHz,-100.0,-30.5," + std::string(value) + ",dBc," + (fails ? "FAIL" : "PASS"));
    EXPECT_EQ(m.Sv_Pfc, fails ? 2 : 0);
    EXPECT_EQ(m.failureCodes, fails ? "5-4," : "");  // two failing calls, one code
  }
}

TEST_F(AcpmEgprsTest, ShortAnswersFailTheMissingPointsOnly) {
  // 16 values end at position 15. The +400 kHz group needs 15, 16 and 17, so its first point is
  // judged and the other two fail empty; the -400 kHz group at 9 to 11 is complete.
  answer(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:TRANsient?", "-1,-2,-3,-4,-5,-6,-7,-8,-9,-10,-11,-12,-13,-14,-15,-16");
  svMeasureAcpmEgprs(m, "MAX", 0, 8, results);
  EXPECT_EQ(itemLines(), (Lines{"+400 kHz -30 kHz,-300.0,0.0,-16,dBm,PASS", "+400 kHz,-300.0,0.0,,dBm,FAIL",
                                "+400 kHz +30 kHz,-300.0,0.0,,dBm,FAIL", "-400 kHz -30 kHz,-300.0,0.0,-10,dBm,PASS",
                                "-400 kHz,-300.0,0.0,-11,dBm,PASS", "-400 kHz +30 kHz,-300.0,0.0,-12,dBm,PASS"}));
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_EQ(m.failureCodes, "5-3,");

  restart();
  // An empty answer gets no summary failure as in the GPRS test: each of the 22 points fails and
  // counts by itself.
  answer(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation?", "");
  svMeasureAcpmEgprs(m, "AVG", 0, 0, results);
  EXPECT_EQ(itemLines().size(), 22u);
  EXPECT_EQ(m.Sv_Pfc, 22);
  EXPECT_EQ(m.failureCodes, "5-3,");
}

TEST_F(AcpmEgprsTest, MissingOptionReportsAndMeasuresNothing) {
  m.sv_option_acpm = 0;
  svMeasureAcpmEgprs(m, "MAX", 0, 0, results);
  // Both records are written whichever mode was asked for, and the mode field of each repeats the
  // requested "MAX".
  EXPECT_EQ(results, (Lines{"ACPM_EGPRS_AVG,-85.0,5,5,62,0.00,MAX,No option",
                            "ACPM_EGPRS_MAX,-85.0,5,5,62,0.00,MAX,No option"}));
  EXPECT_EQ(set.commands(), (Lines{":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(resultLines(), (Lines{"Missing Option,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(infoNotes(), (Lines{"Missing Option: ACPM"}));
}

TEST_F(AcpmEgprsTest, AnUnknownModeFailsWithoutMeasuring) {
  // The mode is compared with case, so "avg" and "Max" are as unknown as the empty text. The error
  // count is still queried, but no measurement is sent and no data line is written.
  for (const char* mode : {"avg", "", "Max"}) {
    restart();
    svMeasureAcpmEgprs(m, mode, 0, 0, results);
    EXPECT_EQ(set.commands(), (Lines{":SYSTem:ERRor:COUNt?"})) << mode;
    EXPECT_EQ(resultLines(), (Lines{"ACPM mode " + std::string(mode) + " invalid,,,,,FAIL"}));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(m.failureCodes, "5-3,");
  }
}

// ---- The operations ----

TEST_F(PacketTxTest, OperationsConvertTheirArguments) {
  // The operations take strings: count, slot, item mask. "12.7" becomes 12 and "4x" becomes 4. A
  // missing slot or a 0 means slot 1, and a missing or non-numeric mask such as "ALL" or "x" means
  // all items. A negative count is passed on unchanged.
  struct Case {
    std::function<void(MT610&, Lines&)> call;
    Lines sent;          // the slot command and the measurement query
    std::string ending;  // of the data line: slot, answer, band and item mask
  };
  using A = Lines;
  const Case cases[] = {
      {[](MT610& mod, Lines& r) { mod.GPRS_TxAllGprs(A{"5"}, r); },
       {"CONFigure:GPRS:MSLot:RESult 1", ":MEASure:GPRS:ARRay:RFTX:ALL? 5"},
       ",1," + gprsAnswer + ",900,63"},
      {[](MT610& mod, Lines& r) {
         mod.GPRS_TxAllGprs(A{"12.7", "2", "ALL"}, r);
       },
       {"CONFigure:GPRS:MSLot:RESult 2", ":MEASure:GPRS:ARRay:RFTX:ALL? 12"},
       ",2," + gprsAnswer + ",900,63"},
      {[](MT610& mod, Lines& r) {
         mod.GPRS_TxAllGprs(A{"3", "4x", "9"}, r);
       },
       {"CONFigure:GPRS:MSLot:RESult 4", ":MEASure:GPRS:ARRay:RFTX:ALL? 3"},
       ",4," + gprsAnswer + ",900,9"},
      {[](MT610& mod, Lines& r) {
         mod.EDGE_TxAllEgprs(A{"5", "3", "x"}, r);
       },
       {":CONFigure:EGPRs:MSLot:RESult 3", ":MEASure:EGPRs:ARRay:RFTX:ALL? 5"},
       ",3," + gprsAnswer + ",900,2047"},
      {[](MT610& mod, Lines& r) {
         mod.EDGE_TxAllEgprs(A{"-2", "0", "6"}, r);
       },
       {":CONFigure:EGPRs:MSLot:RESult 1", ":MEASure:EGPRs:ARRay:RFTX:ALL? -2"},
       ",1," + gprsAnswer + ",900,6"},
  };
  for (const Case& c : cases) {
    restart();
    c.call(m, results);
    const Lines sent = set.commands();
    // The two commands are searched for, not compared by position, because GPRS sends another
    // command ahead of them and EGPRS does not.
    EXPECT_NE(std::find(sent.begin(), sent.end(), c.sent[0]), sent.end()) << c.sent[0];
    EXPECT_NE(std::find(sent.begin(), sent.end(), c.sent[1]), sent.end()) << c.sent[1];
    ASSERT_FALSE(results.empty());
    const std::string& line = results.back();
    // The size is checked first because the subtraction below is unsigned: with a shorter line it
    // would wrap around and substr would throw.
    ASSERT_GE(line.size(), c.ending.size());
    EXPECT_EQ(line.substr(line.size() - c.ending.size()), c.ending) << line;
  }

  // The spectrum step: mode, count and (third argument) offset mask.
  m.sv_option_acpm = 1;
  // This fixture registers no spectrum replies in its constructor, so they are added here. The
  // single value "1" keeps the expected endings short.
  answer(":CALC:MMAX?", "0");
  answer(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation?", "1");
  answer(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:TRANsient?", "1");
  struct Spectrum {
    Lines args;
    const char* query;
    const char* ending;
  };
  for (const Spectrum& s :
       {Spectrum{{"AVG", "0"}, ":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation? 10", ",AVG,1,2047"},
        Spectrum{{"MAX", "7", "8"}, ":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:TRANsient? 7", ",MAX,1,8"},
        Spectrum{{"AVG", "3", "x"}, ":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation? 3", ",AVG,1,2047"}}) {
    restart();
    // Here the first argument is the mode, so count and mask follow as second and third. Count "0"
    // again gives 10, and the mask "x" gives 2047.
    m.EDGE_AcpmEgprs(s.args, results);
    EXPECT_EQ(set.commands().at(0), s.query);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].substr(results[0].size() - std::string(s.ending).size()), s.ending) << results[0];
  }
}

}  // namespace
