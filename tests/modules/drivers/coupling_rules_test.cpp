// The rules of the coupler operations: GSM scores and the truncating choice, channel orders, losses
// and their clamps, nominal powers, band lists and key lines.
#include <gtest/gtest.h>

#include "CouplingRoutines.h"

namespace {

using coupling::vs;

// Calls the free functions of the coupling namespace directly with literal inputs and hand-worked
// results, so no module, transport or instrument takes part. Most tests walk a small case table
// and stream an input or index into the failure message. The ordering functions change the
// caller's array in place, while the others return their result. Where arithmetic in tenths leaves
// binary residue, the comparison allows 1e-9.
TEST(CouplingRules, GsmScoreAddsDistancesAndSpreads) {
  // (60 - 45) + (33 - 31) + |32 - 30| + |50 - 40|
  EXPECT_DOUBLE_EQ(coupling::gsmScore(32, 30, 50, 40, 33), 15 + 2 + 2 + 10);
  // The 45 and 31 above are the means of each pair. Here both pairs are equal and 30 matches its
  // target, so 60 - 45 is all that remains.
  EXPECT_DOUBLE_EQ(coupling::gsmScore(30, 30, 45, 45, 30), 15.0);
}

TEST(CouplingRules, BestPositionKeepsItsBoundAsAWholeNumber) {
  struct Case {
    // Slot 0 is a placeholder: its 0 would beat 12.7 in the first case if it were compared.
    // Positions run from 1 to 5, and the result 0 means no score got below the starting bound, as
    // with five times 1000.
    double scores[6];
    int best;
  };
  const Case cases[] = {{{0, 20, 12.7, 20, 12.5, 20}, 2},  // 12.5 shares 12.7's integer part: position 2 stays
                        {{0, 13.0, 20, 13.0, 20, 20}, 1},  // equal scores keep the lower position
                        {{0, 20, 14.2, 13.9, 20, 20}, 3},  // a lower integer part replaces
                        {{0, -3.7, -2.5, 20, 20, 20}, 1},  // -3.7 gives the bound -3, which -2.5 does not beat
                        {{0, -3.7, -3.2, 20, 20, 20}, 2},  // ... and -3.2 does
                        {{0, 0, 0, 0, 0, 0}, 1},           // nothing measured: position 1
                        {{0, 1000, 1000, 1000, 1000, 1000}, 0}};
  for (const Case& c : cases) EXPECT_EQ(coupling::bestTruncatedPosition(c.scores), c.best) << c.scores[1];
}

// Without the extension, slot 0 is compared with slot 1 and then with slot 2: 124,62,1 becomes
// 62,124,1 and then 1,124,62. The smallest ends up first, but the last two are not sorted. With
// the extension, 1000 moves to the front and 1,62 keep their order.
TEST(CouplingRules, GsmChannelsTakeTwoCompareExchangesAndTheExtensionFirst) {
  struct Case {
    double in[3];
    bool extended;
    double out[3];
  };
  const Case cases[] = {{{975, 40, 120}, true, {975, 40, 120}},    {{124, 62, 1}, false, {1, 124, 62}},
                        {{1, 62, 1000}, true, {1000, 1, 62}},      {{1000, 62, 124}, true, {1000, 62, 124}},
                        {{885, 698, 512}, false, {512, 885, 698}}, {{1, 62, 1000}, false, {1, 62, 1000}}};
  for (const Case& c : cases) {
    double slots[3] = {c.in[0], c.in[1], c.in[2]};
    coupling::orderGsmChannels(slots, c.extended);
    EXPECT_EQ(vs({std::to_string(slots[0]), std::to_string(slots[1]), std::to_string(slots[2])}),
              vs({std::to_string(c.out[0]), std::to_string(c.out[1]), std::to_string(c.out[2])}))
        << c.in[0] << "," << c.in[1] << "," << c.in[2];
  }
}

TEST(CouplingRules, GsmLossesRoundTenthsAndClampNearZero) {
  struct Case {
    double measured, splitter, loss, unclamped;
  };
  // Tenths are cut toward zero: 33 - 34.76 = -1.76 gives -1.7. A negative result down to and
  // including -1 is returned as 0, while the out parameter still receives it.
  const Case tx[] = {{31.25, 0, 1.7, 1.7}, {33.5, 0, 0.0, -0.5},  {34.76, 0, -1.7, -1.7}, {35.0, 0, -2.0, -2.0},
                     {34.0, 0, 0.0, -1.0}, {31.0, 2.0, 0.0, 0.0}, {30.0, 2.0, 1.0, 1.0}};
  for (const Case& c : tx) {
    // The start value 99 matches no expected result, so a call that left the out parameter
    // untouched would fail.
    double unclamped = 99;
    EXPECT_NEAR(coupling::gsmTxLoss(33, c.measured, c.splitter, &unclamped), c.loss, 1e-9) << c.measured;
    EXPECT_NEAR(unclamped, c.unclamped, 1e-9) << c.measured;
  }
  // The loss is 50 - measured - splitter, so 51 gives -1, which becomes 0, and 52 gives -2, which
  // stays.
  EXPECT_DOUBLE_EQ(coupling::gsmRxLoss(51, 0), 0.0);
  EXPECT_DOUBLE_EQ(coupling::gsmRxLoss(52, 0), -2.0);
  EXPECT_DOUBLE_EQ(coupling::gsmRxLoss(45, 2.0), 3.0);
  EXPECT_DOUBLE_EQ(coupling::gsmRxLoss(49, 2.0), 0.0);  // -1 after the splitter loss
}

TEST(CouplingRules, UplinkAndDownlinkLossesClampDifferently) {
  EXPECT_DOUBLE_EQ(coupling::uplinkLoss(24, 24.4, 0), 0.0);     // -0.4
  EXPECT_NEAR(coupling::uplinkLoss(24, 25.25, 0), -1.2, 1e-9);  // -12.5 tenths truncated: stays
  // The GSM transmit loss turns -1 into 0; the uplink clamp stops just short of it.
  EXPECT_NEAR(coupling::uplinkLoss(24, 25.0, 0), -1.0, 1e-9);   // -1 itself stays
  EXPECT_NEAR(coupling::uplinkLoss(0, 5.26, 0), 5.3, 1e-9);     // no class: the measured power alone
  EXPECT_NEAR(coupling::uplinkLoss(21, 10.0, 1.5), 9.5, 1e-9);
  // roundToInt(-70 + 115 + C) - R - S
  EXPECT_DOUBLE_EQ(coupling::downlinkLoss(-70, -10, 36, 0), 0.0);  // exactly -1
  EXPECT_DOUBLE_EQ(coupling::downlinkLoss(-70, -10, 20, 0), 15.0);
  // 34.5 becomes 34, so 34 - 35 - 0.5 = -1.5. Rounding up to 35 would give -0.5 instead.
  EXPECT_DOUBLE_EQ(coupling::downlinkLoss(-70, -10.5, 35, 0.5), -1.5);
  EXPECT_DOUBLE_EQ(coupling::downlinkLoss(-70, -9.6, 30, 0), 5.0);  // 35.4 rounds to 35
}

TEST(CouplingRules, NominalPowersByClass) {
  // The index is the power class; 0 and 5 have no nominal power here and must return 0.
  const double wcdma[] = {0, 33, 27, 24, 21, 0};
  const double tdscdma[] = {0, 29, 23, 21, 10, 0};
  for (int c = 0; c <= 5; ++c) {
    EXPECT_EQ(coupling::wcdmaNominalPower(c), wcdma[c]) << c;
    EXPECT_EQ(coupling::tdscdmaNominalPower(c), tdscdma[c]) << c;
  }
}

TEST(CouplingRules, BandListsTakeWholeFieldsInTheirOrder) {
  EXPECT_EQ(coupling::wcdmaBandList("CouplerXY,WCDMABANDI,GSM900,WCDMABANDX,WCDMABANDI"), (std::vector<int>{1, 10, 1}));
  // The trailing blank keeps the second field from matching, and the empty field is skipped.
  EXPECT_EQ(coupling::wcdmaBandList("WCDMABANDIXX,WCDMABANDII ,,WCDMABANDV"), (std::vector<int>{5}));
  EXPECT_TRUE(coupling::wcdmaBandList("GSM900").empty());
  EXPECT_EQ(coupling::tdscdmaBandList("TDSCDMABAND39,TDSCDMABAND34,TDSCDMABAND41"), (std::vector<int>{39, 34}));
}

TEST(CouplingRules, ReferenceChannelsAreOrderedPerDirection) {
  double ul[3] = {9612, 9888, 9750};
  coupling::orderUplinkChannels(ul);  // mid above high: swapped
  EXPECT_EQ(std::vector<double>(ul, ul + 3), (std::vector<double>{9612, 9750, 9888}));
  double ul2[3] = {9800, 9750, 9888};
  coupling::orderUplinkChannels(ul2);  // low above mid: low takes mid's value
  // 9800 is lost, since the uplink order copies where the downlink order swaps.
  EXPECT_EQ(std::vector<double>(ul2, ul2 + 3), (std::vector<double>{9750, 9750, 9888}));
  double dl[3] = {10650, 10600, 10700};
  coupling::orderDownlinkChannels(dl);  // the downlink list swaps
  EXPECT_EQ(std::vector<double>(dl, dl + 3), (std::vector<double>{10600, 10650, 10700}));
}

TEST(CouplingRules, KeysAndKeyLines) {
  EXPECT_EQ(coupling::wcdmaKey(true, 1), "DLWCDMA=");
  EXPECT_EQ(coupling::wcdmaKey(false, 2), "ULWCDMA2=");
  EXPECT_EQ(coupling::wcdmaKey(true, 10), "DLWCDMA10=");
  // Band 11 is outside the numbered bands and falls back to the key without a number, the same as
  // band 1.
  EXPECT_EQ(coupling::wcdmaKey(false, 11), "ULWCDMA=");
  EXPECT_EQ(coupling::tdscdmaKey(true, 33), "DLTDSCDMA33=");
  EXPECT_EQ(coupling::tdscdmaKey(false, 40), "ULTDSCDMA40=");
  EXPECT_EQ(coupling::tdscdmaKey(true, 32), "DLTDSCDMA=");
  const double values[3] = {1.25, -0.04, 17};
  // One decimal is written: the tie 1.25 goes to 1.2, and -0.04 keeps its sign as -0.0.
  EXPECT_EQ(coupling::keyLine("RX900=", values), "RX900=1.2,-0.0,17.0\n");
}

}  // namespace
