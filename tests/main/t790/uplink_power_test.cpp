// The session-free pieces of the T790's uplink power control: TPC sequence texts, the split into
// 128-command blocks, the HARQ statistics parser and the statistical decision table.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Analyser.h"
#include "UplinkPower.h"

namespace t790 {
namespace {

TEST(TpcSequence, TextHoldsFieldsCountAndValuesWithoutBlankBeforeBrace) {
  EXPECT_EQ(tpcSequenceText("forw te PhySendUlTpcSequence ", 0, 1, 4, tpcCommandValue(1)),
            "forw te PhySendUlTpcSequence 0 1 4{2, 2, 2, 2}");
  EXPECT_EQ(tpcSequenceText("FORW TE PhySendUlTpcSequence ", 7, 12, 1, tpcCommandValue(-1)),
            "FORW TE PhySendUlTpcSequence 7 12 1{0}");
  // Steps and their command values; a step without a command value is refused.
  const int steps[][2] = {{-1, 0}, {0, 1}, {1, 2}, {3, 3}, {2, -1}, {-3, -1}};
  for (const auto& [step, value] : steps) EXPECT_EQ(tpcCommandValue(step), value) << step;
}

TEST(TpcSequence, BlocksSplitAbsoluteCountInto128s) {
  struct Case {
    long commands;
    int full, rest;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{127, 0, 127}, Case{128, 1, 0}, Case{129, 1, 1}, Case{301, 2, 45},
                        Case{300, 2, 44}, Case{-381, 2, 125}}) {
    const TpcBlocks b = splitTpcBlocks(c.commands);
    EXPECT_EQ(b.full, c.full) << c.commands;
    EXPECT_EQ(b.rest, c.rest) << c.commands;
  }
}

std::string indication(int processes, const std::string& counts) {
  std::string text = "HARQSTATSINDICATION cell 0 ";
  for (int i = 0; i < processes; ++i) text += "HARQ Process " + std::to_string(i) + ": " + counts;
  return text;
}

TEST(HarqStatistics, SumsEightProcesses) {
  HarqCounts counts;
  EXPECT_EQ(ParseHarqStatistics(indication(8, "10, 0, 0, "), counts), 0);
  EXPECT_EQ(counts.acks, 80);
  EXPECT_EQ(counts.nacks, 0);
  EXPECT_EQ(counts.dtxs, 0);
  ParseHarqStatistics(indication(8, "7, 2, 1, "), counts);
  EXPECT_EQ(counts.acks, 56);
  EXPECT_EQ(counts.nacks, 16);
  EXPECT_EQ(counts.dtxs, 8);
}

TEST(HarqStatistics, ReadsNoFurtherThanTheText) {
  HarqCounts counts;
  // Ten processes: only the first eight count.
  ParseHarqStatistics(indication(10, "1, 1, 1, "), counts);
  EXPECT_EQ(counts.acks, 8);
  // Three processes, the last one cut inside its counts.
  ParseHarqStatistics(indication(2, "5, 1, 2, ") + "HARQ Process 2: 4, 3", counts);
  EXPECT_EQ(counts.acks, 14);
  EXPECT_EQ(counts.nacks, 5);
  EXPECT_EQ(counts.dtxs, 4);
  // Cut right after the name: nothing more is read.
  ParseHarqStatistics("HARQ Process 0: 3, 0, 0, HARQ Process", counts);
  EXPECT_EQ(counts.acks, 3);
  ParseHarqStatistics("no statistics", counts);
  EXPECT_EQ(counts.acks + counts.nacks + counts.dtxs, 0);
}

// Numbers no count holds: each is read up to 999,999,999 (its further digits skipped) or as far as
// its digits go, a negative one counts as 0, and a column's sum stops at the largest int instead of
// wrapping to a negative count.
TEST(HarqStatistics, WildNumbersNeitherWrapNorGoNegative) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* counts;
    int acks, nacks, dtxs;
  };
  const Case cases[] = {
      {"9.91E+37, 0, 0, ", 72, 0, 0},
      {"inf, 5, 1, ", 0, 40, 8},
      {"NaN, -1, 2, ", 0, 0, 16},
      {"1e308, 1, 1, ", 8, 8, 8},
      {"-5, 3, 0, ", 0, 24, 0},
      {"99999999999, 0, 0, ", kMax, 0, 0},
      {"999999999, 999999999, 268435456, ", kMax, kMax, kMax},
      {"268435455, 0, 0, ", 2147483640, 0, 0},
  };
  for (const Case& c : cases) {
    HarqCounts counts;
    ParseHarqStatistics(indication(8, c.counts), counts);
    EXPECT_EQ(counts.acks, c.acks) << c.counts;
    EXPECT_EQ(counts.nacks, c.nacks) << c.counts;
    EXPECT_EQ(counts.dtxs, c.dtxs) << c.counts;
  }
  EXPECT_EQ(addCounts(kMax - 1, 1), kMax);
  EXPECT_EQ(addCounts(kMax, kMax), kMax);
  EXPECT_EQ(addCounts(40, 2), 42);
}

TEST(HarqDecision, TableBoundsAndEnds) {
  struct Case {
    int errors, samples, verdict;
  };
  for (const Case& c :
       {Case{0, 66, kHarqContinue}, Case{0, 67, kHarqPass}, Case{0, 0, kHarqContinue}, Case{1, 95, kHarqPass},
        Case{2, 2, kHarqFail}, Case{2, 3, kHarqContinue}, Case{105, 1611, kHarqFail}, Case{105, 1612, kHarqContinue},
        Case{105, 1772, kHarqPass}, Case{77, 1131, kHarqFail}, Case{77, 1351, kHarqPass}, Case{153, 2469, kHarqFail},
        Case{153, 2470, kHarqPass}, Case{154, 100000, kHarqContinue}, Case{154, 1, kHarqContinue}}) {
    EXPECT_EQ(passFailDecision(c.errors, c.samples), c.verdict) << c.errors << " errors in " << c.samples;
  }
}

TEST(InBandEmission, MiddleOfTheFreeBlocksAgainstTheAllocationMean) {
  std::vector<double> power(25, -30.0);
  for (int i = 0; i < 8; ++i) power[static_cast<size_t>(i)] = 10.0 + i;  // mean 13.5
  power[16] = -40.0;
  ASSERT_TRUE(nonAllocatedEmission(power, 2, 0, 8).has_value());
  EXPECT_DOUBLE_EQ(*nonAllocatedEmission(power, 2, 0, 8), -53.5);
  // The position wraps behind the end: allocation 20-24 of 25 -> (25 + 10) mod 25 = block 10.
  power[10] = -20.0;
  EXPECT_DOUBLE_EQ(*nonAllocatedEmission(power, 2, 20, 5), -20.0 - (-30.0));
  // No value when the allocation leaves the bandwidth, the index is unknown or the trace is short.
  EXPECT_FALSE(nonAllocatedEmission(power, 2, 20, 6).has_value());
  EXPECT_FALSE(nonAllocatedEmission(power, 6, 0, 8).has_value());
  EXPECT_FALSE(nonAllocatedEmission(std::vector<double>(10, 0.0), 2, 0, 8).has_value());
}

TEST(SpectrumFlatness, EdgeRangeByBandAndMode) {
  // Band 1 from 1920 MHz: at 1922 MHz the points below 1923 MHz (mode 0) are near the edge.
  const std::vector<double> x{-40.0, 60.0, 100.0}, y{2.5, -1.5, 1.25};
  FlatnessRipple r = flatnessRipple(x, y, 1922e6, 1, 0);
  EXPECT_DOUBLE_EQ(r.normalMax, 1.25);
  EXPECT_DOUBLE_EQ(r.normalMin, 0.0);
  EXPECT_DOUBLE_EQ(r.edgeMax, 2.5);
  EXPECT_DOUBLE_EQ(r.edgeMin, -1.5);
  // Mode 1 widens the margin to 5 MHz: every point is near the edge.
  r = flatnessRipple(x, y, 1922e6, 1, 1);
  EXPECT_DOUBLE_EQ(r.normalMax, 0.0);
  EXPECT_DOUBLE_EQ(r.edgeMax, 2.5);
  // A band without an uplink row has both edges at 0: all points near the edge.
  r = flatnessRipple(x, y, 3500e6, 22, 0);
  EXPECT_DOUBLE_EQ(r.normalMax, 0.0);
  EXPECT_DOUBLE_EQ(r.edgeMin, -1.5);
  EXPECT_EQ(lteUplinkBandRange(40), (std::pair<double, double>{2300e6, 2400e6}));
  EXPECT_EQ(lteUplinkBandRange(12), (std::pair<double, double>{698e6, 716e6}));
}

}  // namespace
}  // namespace t790
