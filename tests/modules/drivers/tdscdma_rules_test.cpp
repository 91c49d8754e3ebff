// The pure rules of the TD-SCDMA routines, as tables: failure codes by band and group, UL target by
// power class, RSCP index and limit choice, the band-34 minimum-power correction, the ACLR field
// order, the emission-mask ranges and limit, the handover's GSM band, the modulation item selection
// and the inner-loop step statistics.
#include <gtest/gtest.h>

#include <cmath>

#include "TdscdmaRoutines.h"

namespace {

using namespace tdscdma;

TEST(TdscdmaRules, FailureCodesByBandAndGroup) {
  struct Case {
    int band;
    const char* transmitter;
    const char* bler;
  };
  for (const Case& c :
       {Case{33, "0-25,", "2-25,"}, Case{36, "0-28,", "2-28,"}, Case{37, "0-29,", "2-29,"}, Case{38, "0-30,", "8-30,"},
        Case{39, "0-31,", "8-31,"}, Case{40, "0-32,", "8-32,"}, Case{32, "", ""}, Case{41, "", ""}, Case{0, "", ""}}) {
    EXPECT_EQ(bandCode(0, c.band), c.transmitter) << c.band;
    EXPECT_EQ(blerCode(c.band), c.bler) << c.band;
  }
  EXPECT_EQ(bandCode(8, 39), "8-31,");
  EXPECT_EQ(bandCode(1, 33), "1-25,");
}

TEST(TdscdmaRules, UlTargetByPowerClass) {
  const double expected[6] = {99, 30, 24, 21, 10, 99};
  for (int c = 0; c <= 5; ++c) EXPECT_EQ(ulTargetOfClass(c), expected[c]) << c;
}

TEST(TdscdmaRules, RscpIndexAndLimitChoice) {
  EXPECT_EQ(rscpDbm(52), -64);
  EXPECT_EQ(rscpDbm(0), -116);
  EXPECT_EQ(rscpDbm(91), -25);
  struct Case {
    double level;
    int magnitude;
    bool extreme;
  };
  for (const Case& c : {Case{-70, 70, false}, Case{-69.6, 70, false}, Case{-69.4, 69, true}, Case{-60, 60, true},
                        Case{-85, 85, false}}) {
    EXPECT_EQ(levelMagnitude(c.level), c.magnitude) << c.level;
    EXPECT_EQ(rscpExtreme(c.level), c.extreme) << c.level;
  }
}

TEST(TdscdmaRules, Band34MinimumPowerCorrection) {
  struct Case {
    double coupling, correction;
  };
  for (const Case& c : {Case{14.9, 0}, Case{15.0, 0.35}, Case{17.5, 1.05}, Case{22, 2.8}, Case{30, 2.8}, Case{0, 0}})
    EXPECT_NEAR(band34Correction(c.coupling), c.correction, 1e-9) << c.coupling;
  // Stored channels all 0: any channel above 0 takes the high value.
  EXPECT_EQ(couplingIndex(10087, 0, 0, 0), 2);
  EXPECT_EQ(couplingIndex(100, 200, 300, 400), 0);
  EXPECT_EQ(couplingIndex(250, 200, 300, 400), 0);  // below mid and high: low first
  EXPECT_EQ(couplingIndex(350, 200, 300, 400), 1);
  EXPECT_EQ(couplingIndex(450, 200, 300, 400), 2);
  EXPECT_EQ(couplingIndex(0, 0, 0, 0), -1);
}

TEST(TdscdmaRules, AclrFieldsInReportOrder) {
  const double answer[5] = {-40, -38, 0, -39, -41};
  const double expected[4] = {-38, -39, -40, -41};  // -1.6, +1.6, -3.2, +3.2 MHz
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(answer[kAclrFields[i]], expected[i]) << i;
}

struct Visits {
  std::vector<size_t> indices;
  const std::vector<float>* trace;
};
void record(void* context, float value) {
  auto* v = static_cast<Visits*>(context);
  // The points carry their own index as value.
  v->indices.push_back(static_cast<size_t>(value));
}

TEST(TdscdmaRules, EmissionMaskRangeChecksItsPointsAgainstTheLimitLine) {
  // 700 points valued by their index, limits far above: every point of range 1 is visited.
  std::vector<float> trace(700);
  for (size_t i = 0; i < trace.size(); ++i) trace[i] = static_cast<float>(i);
  Visits v{{}, &trace};
  EXPECT_TRUE(semRangePasses(trace, 800000, 1800000, 1000, 1000, record, &v));
  std::vector<size_t> expected;
  for (size_t i = 170; i < 270; ++i) expected.push_back(i);
  for (size_t i = 430; i < 530; ++i) expected.push_back(i);
  EXPECT_EQ(v.indices, expected);

  // The line runs from the outer limit (-50) at the outermost lower point to the inner limit (-30).
  std::vector<float> flat(700, -60.0f);
  EXPECT_TRUE(semRangePasses(flat, 800000, 1800000, -30, -50, nullptr, nullptr));
  flat[170] = -50.0f;  // equal to its limit: fails
  EXPECT_FALSE(semRangePasses(flat, 800000, 1800000, -30, -50, nullptr, nullptr));
  flat[170] = -50.01f;
  EXPECT_TRUE(semRangePasses(flat, 800000, 1800000, -30, -50, nullptr, nullptr));
  flat[430] = -30.0f;  // innermost upper point at the inner limit
  EXPECT_FALSE(semRangePasses(flat, 800000, 1800000, -30, -50, nullptr, nullptr));
  // A trace without points passes every range.
  EXPECT_TRUE(semRangePasses({}, 2400000, 3500000, -30, -50, nullptr, nullptr));
  // Range 3 ends at the trace's edge.
  std::vector<float> edge(700, -60.0f);
  edge[0] = 0.0f;
  EXPECT_FALSE(semRangePasses(edge, 2400000, 3500000, -30, -50, nullptr, nullptr));
  edge[0] = -60.0f;
  edge[699] = 0.0f;
  EXPECT_FALSE(semRangePasses(edge, 2400000, 3500000, -30, -50, nullptr, nullptr));
}

TEST(TdscdmaRules, CalcPowerSegments) {
  EXPECT_EQ(calcPowerLimit(799), -999.0f);
  EXPECT_NEAR(calcPowerLimit(800), -35.0f, 1e-4);
  EXPECT_NEAR(calcPowerLimit(1800), -49.0f, 1e-4);
  EXPECT_NEAR(calcPowerLimit(2399), -59.183f, 1e-3);
  EXPECT_EQ(calcPowerLimit(2400), -999.0f);
}

TEST(TdscdmaRules, HandoverGsmBandSearch) {
  struct Case {
    const char* type;
    int band;
  };
  for (const Case& c : {Case{"GSM9001800", 900}, Case{"GSM850", 850}, Case{"GSM1900", 1900}, Case{"GSM1800", 1800},
                        Case{"GSM8501900", 850}, Case{"E-GSM9001900", 1900}, Case{"DCS", 0}, Case{"", 0}})
    EXPECT_EQ(gsmBandOf(c.type), c.band) << c.type;
}

TEST(TdscdmaRules, ModulationSelections) {
  struct Case {
    int selection;
    std::vector<size_t> items;
  };
  for (const Case& c : {Case{0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{33, {0, 4}}, Case{3, {4, 5}}, Case{1024, {}},
                        Case{128 + 512, {7, 9}}})
    EXPECT_EQ(selectedModulationItems(c.selection), c.items) << c.selection;
}

TEST(TdscdmaRules, InnerLoopStatistics) {
  // A: pairs from the second on; all steps negative keep the maximum at 0.
  InnerLoopStats a = innerLoopStats('A', {1, 2, 10, 0.1, 11, -0.2}, {});
  EXPECT_DOUBLE_EQ(a.maximum, 0.1);
  EXPECT_DOUBLE_EQ(a.minimum, -0.2);
  a = innerLoopStats('A', {1, 5, 10, -0.1, 11, -0.2}, {});
  EXPECT_DOUBLE_EQ(a.maximum, 0.0);
  // C: every pair.
  InnerLoopStats c = innerLoopStats('C', {20, 1.0, 21, 1.1, 22, 0.9}, {});
  EXPECT_DOUBLE_EQ(c.maximum, 1.1);
  EXPECT_DOUBLE_EQ(c.minimum, 0.9);
  EXPECT_NEAR(c.mean, 1.0, 1e-12);
  EXPECT_EQ(c.used, 3u);
  // E: the pairs before the first at the final power (21).
  InnerLoopStats e = innerLoopStats('E', {24, -1.0, 23, -1.2, 22, -0.8, 21, -1.0, 21, 0, 21, 0}, {});
  EXPECT_EQ(e.used, 3u);
  EXPECT_DOUBLE_EQ(e.firstPower, 24);
  EXPECT_DOUBLE_EQ(e.lastPower, 21);
  EXPECT_NEAR(e.mean, -1.0, 1e-12);
  EXPECT_DOUBLE_EQ(e.maximum, -0.8);
  EXPECT_DOUBLE_EQ(e.minimum, -1.2);
  // An unpaired last field is dropped: the last power is that of the last pair.
  InnerLoopStats odd = innerLoopStats('D', {10, 1, 11, 1, 12, 1, 99}, {});
  EXPECT_DOUBLE_EQ(odd.lastPower, 12);
  EXPECT_EQ(odd.used, 2u);
  // A first pair already at the final level uses none.
  EXPECT_EQ(innerLoopStats('F', {21, 1, 21, 0, 21, 0}, {}).used, 0u);
  // Two fields or fewer keep the previous statistics.
  InnerLoopStats kept = innerLoopStats('B', {1, 2}, c);
  EXPECT_DOUBLE_EQ(kept.mean, c.mean);
  EXPECT_DOUBLE_EQ(innerLoopStats('B', {}, {}).minimum, -9999.99);
}

}  // namespace
