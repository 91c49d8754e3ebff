// The shared run data: defaults, the print program's name table and the limit item catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "LimitCatalogue.h"
#include "MT610.h"
#include "RunDataTable.h"

namespace {

// Other code relies on these start values without setting them first, so a changed default shows
// up here and not as a strange test run.
TEST(RunDataDefaults, ProductObjectStartsWithTheListedDefaults) {
  MT610 m;
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(m.WCDMA_Band, 1);
  EXPECT_EQ(m.Gsm_triple, -1);
  EXPECT_EQ(m.prt_cpl, 1);
  EXPECT_EQ(m.bandNumber, -1);
  EXPECT_EQ(m.stopWatchState, 1);
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_TRUE(m.runFlags[11]);
  EXPECT_TRUE(m.runFlags[13]);
  // Flag 12 lies between the two flags that start set and must itself start clear.
  EXPECT_FALSE(m.runFlags[0] || m.runFlags[1] || m.runFlags[2] || m.runFlags[3] || m.runFlags[12]);
  EXPECT_DOUBLE_EQ(m.couplingHostValue, 40.0);
  EXPECT_EQ(m.bandName, "-1");
  EXPECT_EQ(m.ESN, "12345678");
  // Two blanks, not an empty text.
  EXPECT_EQ(m.Dialed_no, "  ");
  EXPECT_EQ(m.CM_Line, "CDMA network activated");
  EXPECT_EQ(m.sectorId, "00000000008005800000000ACC820000");
  // 51 elements give the valid indexes 0 to 50.
  EXPECT_EQ(m.resultsBuffer.size(), 51u);
  EXPECT_EQ(m.wifiCounts[0], 1);
  EXPECT_EQ(m.wifiCounts[1], 10);
  EXPECT_TRUE(m.failureCodes.empty());
  // The folders are checked by a fragment, so the path in front of it is left open.
  EXPECT_NE(m.cplDbFolder.find("Data\\CPL_DB\\"), std::string::npos);
  EXPECT_NE(m.pictureFolder.find("Data\\CPL_DB\\Pictures\\"), std::string::npos);
}

// Values are written straight to the members and read back through the table, which proves that a
// print name leads to the right member even where the two names differ.
TEST(RunDataTable, PrintNamesReachTheirMembers) {
  MT610 m;
  m.Sv_Pfc = 3;
  m.failureCodes = "9-0,";
  m.Imei = "350000000000001";
  m.RX900[2] = -1.5;
  m.Li_acpm_mod_L[40] = -30.0;
  m.Li_ph_rms_H = 5.0;
  m.RPT_FLG_HLTH_CHCK = true;
  m.testStartTimes[3] = 12.5;
  m.Start_measurement_time = 1.25;

  double v = 0;
  std::string s;
  ASSERT_NE(rundata::find("Sv_Pfc"), nullptr);
  // The lookup ignores case, and an integer member comes back as a double.
  EXPECT_TRUE(rundata::getNumber(m, *rundata::find("sv_pfc"), v));
  EXPECT_EQ(v, 3);
  // The print name of failureCodes. The C++ name itself is not found, as the end of this test
  // shows.
  EXPECT_TRUE(rundata::getText(m, *rundata::find("reason_code$"), s));
  EXPECT_EQ(s, "9-0,");
  EXPECT_TRUE(rundata::getText(m, *rundata::find("Imei$"), s));
  EXPECT_EQ(s, "350000000000001");
  EXPECT_TRUE(rundata::getNumber(m, *rundata::find("RX900"), v, 2));
  EXPECT_EQ(v, -1.5);
  // For this member the index is a frequency offset and not an element number: 400 kHz / 10 is
  // element 40.
  EXPECT_TRUE(rundata::getNumber(m, *rundata::find("Li_acpm_mod_L"), v, 400));  // offset in kHz
  EXPECT_EQ(v, -30.0);
  EXPECT_TRUE(rundata::getNumber(m, *rundata::find("Li_ph_rms_H"), v));
  EXPECT_EQ(v, 5.0);
  // A bool is read as a number, 1.0 for true.
  EXPECT_TRUE(rundata::getNumber(m, *rundata::find("RPT_FLG_HLTH_CHCK"), v));
  EXPECT_EQ(v, 1.0);
  // One print name serves two members: with an index it reads the start time of that slot, without
  // one the common start time.
  EXPECT_TRUE(rundata::getNumber(m, *rundata::find("Start_measurement_time"), v, 3));
  EXPECT_EQ(v, 12.5);
  EXPECT_TRUE(rundata::getNumber(m, *rundata::find("Start_measurement_time"), v));
  EXPECT_EQ(v, 1.25);

  // The run start's millisecond count keeps all 64 bits (an uptime beyond 2^32 ms).
  m.runStartTicks = (int64_t{1} << 32) + 7;
  EXPECT_TRUE(rundata::getNumber(m, *rundata::find("runStartTicks"), v));
  // 2^32 + 7. A cut to 32 bits would give 7. A double holds whole numbers exactly up to 2^53, so
  // nothing is lost on the way out.
  EXPECT_EQ(v, 4294967303.0);
  EXPECT_TRUE(rundata::setNumber(m, *rundata::find("runStartTicks"), 2592000000.0));
  // The write path needs the same width: this value is above 2^31 - 1.
  EXPECT_EQ(m.runStartTicks, 2592000000);

  EXPECT_EQ(rundata::find("Imei"), nullptr);  // the print program's name keeps its '$'
  EXPECT_EQ(rundata::find("failureCodes"), nullptr);
  EXPECT_EQ(rundata::find("hostWords"), nullptr);  // working storage has no print name
}

// A refused access returns false, so a wrong index in a print program cannot read or write memory
// beside the member.
TEST(RunDataTable, IndexesOutsideTheMemberOrOfTheWrongShapeAreRefused) {
  MT610 m;
  double v = 0;
  const rundata::Field& rx = *rundata::find("RX900");
  // RX900 takes the indexes 0 to 2. Index 3, a missing index and a negative one are refused.
  EXPECT_FALSE(rundata::getNumber(m, rx, v, 3));
  EXPECT_FALSE(rundata::getNumber(m, rx, v));
  EXPECT_FALSE(rundata::getNumber(m, rx, v, -2));
  // A single value takes no index, not even 0.
  EXPECT_FALSE(rundata::getNumber(m, *rundata::find("Sv_Pfc"), v, 0));
  // 2560 kHz would be element 256, which is past the end.
  EXPECT_FALSE(rundata::getNumber(m, *rundata::find("Li_acpm_mod_L"), v, 2560));
  // NaN has no integer value, and converting it to int is undefined behaviour in C++, so it has to
  // be refused before the cast.
  EXPECT_FALSE(rundata::setNumber(m, *rundata::find("Sv_Pfc"), std::nan("")));
  std::string s;
  // Number and text fields do not stand in for each other: the text getter refuses a number field,
  // and the number getter refuses a text field.
  EXPECT_FALSE(rundata::getText(m, rx, s, 0));
  EXPECT_FALSE(rundata::getNumber(m, *rundata::find("Imei$"), v));
  // A two-dimensional member needs both indexes. The same call with one index is refused.
  EXPECT_TRUE(rundata::getNumber(m, *rundata::find("gsmLevelTables"), v, 2, 31));
  EXPECT_FALSE(rundata::getNumber(m, *rundata::find("gsmLevelTables"), v, 2));
}

TEST(RunDataTable, WritesGoToTheMembersAndPrintNamesAreUnique) {
  MT610 m;
  // Writing to an integer member drops the fraction: 4.9 is stored as 4, not rounded to 5.
  EXPECT_TRUE(rundata::setNumber(m, *rundata::find("Sv_Pfc"), 4.9));
  EXPECT_EQ(m.Sv_Pfc, 4);
  EXPECT_TRUE(rundata::setText(m, *rundata::find("Group$"), "G1"));
  EXPECT_EQ(m.Group, "G1");
  EXPECT_TRUE(rundata::setText(m, *rundata::find("phoneTableA"), "MPUSER.DAT", 99));
  EXPECT_EQ(m.phoneTableA[99], "MPUSER.DAT");
  std::set<std::string> names;
  for (const auto& f : rundata::fields()) {
    std::string lower(f.printName);
    // Names are compared in lower case because find() ignores case: two names that differ only in
    // case could not be told apart. The cast matters because tolower() is undefined for negative
    // char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(names.insert(lower).second) << f.printName;
  }
}

TEST(RunDataTable, ThroughputLimitsFollowTheHsdpaCategory) {
  MT610 m;
  // Gives each pair an upper limit that tells its index, so the value read shows which pair was
  // chosen.
  for (int p = 0; p < 8; ++p) m.hsdpaThroughputLimits[p][1] = 100 + p;
  struct Case {
    int category;
    double upper;
  };
  // The rows for 1 to 8 fit two categories per pair, (category - 1) / 2: category 4 gives pair 1,
  // category 8 pair 3. From 9 to 12 each has its own pair, category - 5: 12 gives pair 7.
  // Categories 0 and 13 read as 0, yet the call succeeds.
  for (Case c :
       {Case{1, 100}, Case{2, 100}, Case{4, 101}, Case{8, 103}, Case{9, 104}, Case{12, 107}, Case{13, 0}, Case{0, 0}}) {
    m.UeCategory = c.category;
    // Starts at -1, so a 0 in the result must have been written by the call.
    double v = -1;
    EXPECT_TRUE(rundata::getNumber(m, *rundata::find("Li_HSDPA_THROUGHPUT_H"), v));
    EXPECT_EQ(v, c.upper) << c.category;
  }
}

struct LimitCatalogueTest : ::testing::Test {
  MT610 m;
  // Applies one limit line to the module. The result tells whether the item name is in the
  // catalogue.
  bool apply(const std::string& item, std::vector<std::string> values) {
    return limitcatalogue::applyItem(m, item, values);
  }
};

TEST_F(LimitCatalogueTest, HasTheItemsInTheirGroups) {
  auto names = limitcatalogue::itemNames();
  EXPECT_EQ(names.size(), 397u);
  // A set drops repeats, so the same count here proves that no name occurs twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 397u);
  EXPECT_EQ(names.front(), "WiFi TX Power");
  EXPECT_EQ(names.back(), "TDSCDMA SEM Range3");
}

TEST_F(LimitCatalogueTest, StoresPairsAndArrayElementsByExactName) {
  // The values arrive as text, low limit first. A blank in front of the number does no harm.
  EXPECT_TRUE(apply("Phase Error RMS", {"-5", " 5.5"}));
  EXPECT_EQ(m.Li_ph_rms_L, -5);
  EXPECT_EQ(m.Li_ph_rms_H, 5.5);
  // The level in the name gives the element without its sign: -75 dBm is element 75.
  EXPECT_TRUE(apply("RX Level (-75dBm)", {"-80", "-70"}));
  EXPECT_EQ(m.Li_rx_lev_L[75], -80);
  EXPECT_EQ(m.Li_rx_lev_H[75], -70);
  // Stored by offset / 10, so 250 kHz is element 25, the same scale that the run data table uses
  // for reading.
  EXPECT_TRUE(apply("ACPM Modulation (250kHz)", {"1", "2"}));
  EXPECT_EQ(m.Li_acpm_mod_H[25], 2);
  EXPECT_TRUE(apply("Power Level 19 (GSM850,GSM900)", {"3", "7"}));
  EXPECT_EQ(m.Li_pow_900_L[19], 3);
  EXPECT_TRUE(apply("Uplink Power MAX (Class 3)", {"21", "25"}));
  EXPECT_EQ(m.UL_pow_MAX_H[3], 25);
  // This array is flat: the low value goes to element 4 and the high value to the one after it.
  EXPECT_TRUE(apply("Inner Loop (Sequence H)", {"-1", "1"}));
  EXPECT_EQ(m.innerLoopValues[4], -1);
  EXPECT_EQ(m.innerLoopValues[5], 1);
  // Category 9 lands in pair 4, the pair that the run data table reads for category 9.
  EXPECT_TRUE(apply("HSDPA Throughput Category 9", {"10", "20"}));
  EXPECT_EQ(m.hsdpaThroughputLimits[4][1], 20);
  EXPECT_TRUE(apply("LTE Power MAX (Class 3)", {"20", "26"}));
  EXPECT_EQ(m.Li_LTE_Pow_Max_H, 26);
  EXPECT_TRUE(apply("Frame Erasure Rate(>-80dBm)", {"0", "0.1"}));
  EXPECT_EQ(m.Li_rber_fer_H_80, 0.1);
  EXPECT_TRUE(apply("AMPS Power Level 7", {"1", "9"}));
  EXPECT_EQ(m.Li_amps_Pow_7_H, 9);
}

TEST_F(LimitCatalogueTest, NamesOutsideTheCatalogueChangeNothing) {
  // Names must match exactly: a level, offset or case outside the catalogue is refused, and so is
  // a blank at the end.
  for (const char* item : {"Power Level 4 (GSM850,GSM900)", "Power Level 16 (GSM1800,GSM1900)",
                           "ACPM Modulation (300kHz)", "RX Level (-111dBm)", "phase error rms", "Phase Error RMS "}) {
    EXPECT_FALSE(apply(item, {"1", "2"})) << item;
  }
  // The arrays do have elements for these levels and offsets. They must stay 0 because the
  // catalogue has no such item.
  EXPECT_EQ(m.Li_pow_900_L[4], 0.0);
  EXPECT_EQ(m.Li_pow_1800_H[16], 0.0);
  EXPECT_EQ(m.Li_acpm_mod_L[30], 0.0);
  EXPECT_EQ(m.Li_ph_rms_L, 0.0);
}

// The combined line writes all band groups, a band line just its own. The last line read wins, so
// a later combined line also replaces an earlier value for band VII.
TEST_F(LimitCatalogueTest, CombinedFrequencyErrorLinesAndTheirBandLinesOverrideInFileOrder) {
  apply("WCDMA Frequency Error", {"-0.1", "0.1"});
  apply("WCDMA Frequency Error Band VII", {"-0.2", "0.2"});
  EXPECT_EQ(m.Li_wcdma_Freq_L1_2, -0.1);
  EXPECT_EQ(m.Li_wcdma_Freq_H3_4_9_10, 0.1);
  EXPECT_EQ(m.Li_wcdma_Freq_L5_6_8, -0.1);
  EXPECT_EQ(m.Li_wcdma_Freq_H7, 0.2);
  apply("WCDMA Frequency Error", {"-0.3", "0.3"});
  EXPECT_EQ(m.Li_wcdma_Freq_H7, 0.3);
  EXPECT_EQ(m.Li_wcdma_Freq_L1_2, -0.3);
}

TEST_F(LimitCatalogueTest, SingleValueItems) {
  // The first value alone is used, cut to a whole number. The 99 must not reach wifiCounts[1],
  // which keeps its default of 10.
  apply("WiFi Ping", {"3.9", "99"});
  EXPECT_EQ(m.wifiCounts[0], 3);
  EXPECT_EQ(m.wifiCounts[1], 10);
  apply("WiFi Ping", {"-2.5", "1"});
  // Cut towards zero: -2.5 becomes -2 and not -3.
  EXPECT_EQ(m.wifiCounts[0], -2);
  // Here the second value is the one that counts, since the item is an upper limit.
  apply("LTE Spectrum Ripple1 Upperlimit RP1", {"1", "2"});
  EXPECT_EQ(m.Li_LTE_RIPPLE_RP1_H, 2);
  apply("Phase Error Peak", {"abc"});  // no number and a missing value read as 0
  EXPECT_EQ(m.Li_ph_peak_L, 0.0);
  EXPECT_EQ(m.Li_ph_peak_H, 0.0);
}

TEST_F(LimitCatalogueTest, DefaultLimitInitializationZeroesLimitsAndCouplingLosses) {
  apply("Phase Error RMS", {"1", "2"});
  apply("WiFi Ping", {"5", "0"});
  m.RX900[1] = 3;
  m.ULTDSCDMA_39[2] = 4;
  // Sets the limits and the coupling losses to 0, but the two WiFi counts go back to their
  // defaults 1 and 10.
  m.defaultLimitInitialization();
  EXPECT_EQ(m.Li_ph_rms_H, 0.0);
  EXPECT_EQ(m.RX900[1], 0.0);
  EXPECT_EQ(m.ULTDSCDMA_39[2], 0.0);
  EXPECT_EQ(m.wifiCounts[0], 1);
  EXPECT_EQ(m.wifiCounts[1], 10);
}

}  // namespace
