// The CDMA and EV-DO coupling tables and sensitivity searches without an instrument: a search is fed
// readings and must answer with the next level, a recovery or its result.
#include <gtest/gtest.h>

#include "CdmaCouplingTables.h"
#include "CdmaSensitivitySearch.h"

namespace {

using cplsearch::Next;
using cplsearch::Reading;

// Runs a search over a phone whose reading follows the level; returns the levels measured and the end.
template <class Search, class Phone>
std::vector<double> measuredLevels(Search& search, Phone phone, Next& end) {
  std::vector<double> levels;
  for (;;) {
    levels.push_back(search.level());
    end = search.feed(phone(search.level()));
    if (end.kind == Next::kDone || end.kind == Next::kExhausted) return levels;
  }
}

TEST(CdmaCouplingSearch, FirstStepsOfAWideCableSearch) {
  const cplsearch::Window window = cplsearch::cdmaWindow(1, -102.0);
  {
    cplsearch::CdmaSearch search(-102.0, window);
    Next next = search.feed(Reading::of(0));
    EXPECT_EQ(next.kind, Next::kMeasure);
    EXPECT_DOUBLE_EQ(next.level, -108.5);
    EXPECT_TRUE(next.steer);
    EXPECT_FALSE(next.raiseOnly);
    EXPECT_DOUBLE_EQ(search.high(), -102.0);
  }
  {
    cplsearch::CdmaSearch search(-102.0, window);
    Next next = search.feed(Reading::of(8));
    EXPECT_DOUBLE_EQ(next.level, -91.0);
    EXPECT_TRUE(next.raiseOnly);
    EXPECT_DOUBLE_EQ(search.low(), -102.0);
  }
}

TEST(CdmaCouplingSearch, DropMovesUpWidensAndTakesTheTimeOutLevelAsLow) {
  cplsearch::CdmaSearch search(-104.0, {-110.0, -98.0, false});
  Next next = search.feed(Reading::dropped());
  EXPECT_EQ(next.kind, Next::kRecover);
  EXPECT_DOUBLE_EQ(next.level, -101.0);
  EXPECT_DOUBLE_EQ(search.low(), -104.0);
  EXPECT_DOUBLE_EQ(search.high(), -92.0);

  // A time-out just before the drop makes its level the new low.
  cplsearch::CdmaSearch timedOut(-100.0, {-110.0, -90.0, true});
  EXPECT_DOUBLE_EQ(timedOut.feed(Reading::of(100)).level, -95.0);
  timedOut.feed(Reading::dropped());
  EXPECT_DOUBLE_EQ(timedOut.low(), -100.0);
  EXPECT_DOUBLE_EQ(timedOut.level(), -92.5);

  // The widened window stays within the base levels the test set takes.
  cplsearch::CdmaSearch nearTop(-4.0, {-19.0, -2.0, false});
  nearTop.feed(Reading::dropped());
  EXPECT_DOUBLE_EQ(nearTop.high(), 0.0);
}

TEST(CdmaCouplingSearch, CreepsOneDecibelUntilItTurnsThenHalves) {
  cplsearch::CdmaSearch search(-95.0, cplsearch::cdmaWindow(0, -95.0));
  Next end;
  // The phone passes down to -99.3 dBm.
  const auto levels = measuredLevels(
      search, [](double level) { return Reading::of(level >= -99.3 ? 0 : 40); }, end);
  ASSERT_GE(levels.size(), 7u);
  EXPECT_EQ(std::vector<double>(levels.begin(), levels.begin() + 7),
            (std::vector<double>{-95.0, -96.0, -97.0, -98.0, -99.0, -100.0, -99.5}));
  EXPECT_EQ(end.kind, Next::kDone);
  EXPECT_NEAR(end.level, -99.3, 0.11);
}

TEST(CdmaCouplingSearch, FourthNearReadingInARowEnds) {
  cplsearch::CdmaSearch search(-100.0, {-115.0, -85.0, false});
  EXPECT_EQ(search.feed(Reading::of(3)).kind, Next::kMeasure);
  EXPECT_EQ(search.feed(Reading::of(3)).kind, Next::kMeasure);
  // A reading above 5 % in between resets the count.
  Next up = search.feed(Reading::of(9));
  EXPECT_DOUBLE_EQ(up.level, -99.0);
  for (int i = 0; i < 3; ++i) {
    Next again = search.feed(Reading::of(2.5));
    EXPECT_EQ(again.kind, Next::kMeasure);
    EXPECT_DOUBLE_EQ(again.level, -99.0);
    EXPECT_TRUE(again.raiseOnly);
  }
  Next end = search.feed(Reading::of(2.5));
  EXPECT_EQ(end.kind, Next::kDone);
  EXPECT_DOUBLE_EQ(end.level, -99.0);
}

TEST(CdmaCouplingSearch, StepOfATenthEndsWithTheUnmeasuredLevel) {
  cplsearch::CdmaSearch search(-100.0, {-100.2, -90.0, true});
  Next end = search.feed(Reading::of(0));
  EXPECT_EQ(end.kind, Next::kDone);
  EXPECT_DOUBLE_EQ(end.level, -100.1);
}

TEST(CdmaCouplingSearch, GivesUpAfterSixtyPasses) {
  cplsearch::CdmaSearch cdma(-100.0, {-115.0, -85.0, false});
  cplsearch::EvdoSearch evdo(-100.0, {-115.0, -85.0, false});
  Next cdmaEnd, evdoEnd;
  EXPECT_EQ(measuredLevels(
                cdma, [](double) { return Reading::none(); }, cdmaEnd)
                .size(),
            60u);
  EXPECT_EQ(cdmaEnd.kind, Next::kExhausted);
  EXPECT_EQ(measuredLevels(
                evdo, [](double) { return Reading::none(); }, evdoEnd)
                .size(),
            60u);
  EXPECT_EQ(evdoEnd.kind, Next::kExhausted);
}

TEST(CdmaCouplingSearch, EvdoSearchSteps) {
  // A first reading within 5 % of a wide search is measured again; the second ends the search.
  cplsearch::EvdoSearch wide(-102.0, cplsearch::evdoWindow(1, -102.0));
  EXPECT_EQ(wide.feed(Reading::of(2)).level, -102.0);
  Next end = wide.feed(Reading::of(2));
  EXPECT_EQ(end.kind, Next::kDone);
  EXPECT_DOUBLE_EQ(end.level, -102.0);
  // From an earlier result a single near reading ends it at once.
  cplsearch::EvdoSearch narrow(-95.0, cplsearch::evdoWindow(1, -95.0));
  EXPECT_EQ(narrow.feed(Reading::of(2)).kind, Next::kDone);
  // A first reading above 5 % repeats the level once, then moves up.
  cplsearch::EvdoSearch high(-102.0, cplsearch::evdoWindow(1, -102.0));
  EXPECT_DOUBLE_EQ(high.feed(Reading::of(30)).level, -102.0);
  EXPECT_DOUBLE_EQ(high.feed(Reading::of(30)).level, -91.0);
  // A PER that is negative ends the search like one within 5 %.
  cplsearch::EvdoSearch negative(-95.0, cplsearch::evdoWindow(1, -95.0));
  EXPECT_EQ(negative.feed(Reading::of(-1)).kind, Next::kDone);
}

TEST(CdmaCouplingSearch, EvdoDropsAndMissingLines) {
  // A drop on the first pass keeps the level.
  cplsearch::EvdoSearch first(-102.0, cplsearch::evdoWindow(1, -102.0));
  Next next = first.feed(Reading::dropped());
  EXPECT_EQ(next.kind, Next::kRecover);
  EXPECT_DOUBLE_EQ(next.level, -102.0);
  // Later, two drops in a row both move up, the second because the previous pass dropped.
  EXPECT_DOUBLE_EQ(first.feed(Reading::of(0)).level, -108.5);
  EXPECT_DOUBLE_EQ(first.feed(Reading::dropped()).level, -105.2);  // -105.25 as its one-decimal text
  EXPECT_DOUBLE_EQ(first.feed(Reading::dropped()).level, -103.6);
  EXPECT_DOUBLE_EQ(first.high(), -102.0);  // the window is never widened
  // A pass without a line evaluates the previous pass's reading again.
  cplsearch::EvdoSearch again(-95.0, cplsearch::evdoWindow(1, -95.0));
  EXPECT_DOUBLE_EQ(again.feed(Reading::of(0)).level, -96.0);
  EXPECT_DOUBLE_EQ(again.feed(Reading::none()).level, -97.0);
  // On the first pass a missing line just measures the level again.
  cplsearch::EvdoSearch empty(-95.0, cplsearch::evdoWindow(1, -95.0));
  EXPECT_DOUBLE_EQ(empty.feed(Reading::none()).level, -95.0);
}

TEST(CdmaCouplingSearch, WindowsRampsAndPowerSteering) {
  struct WindowCase {
    bool evdo;
    int path;
    double start, low, high;
    bool wide;
  };
  for (WindowCase c : {WindowCase{false, 1, -102, -115, -80, true}, WindowCase{false, 0, -85, -115, -50, true},
                       WindowCase{false, 1, -95, -110, -80, false}, WindowCase{false, 7, -110, -120, -95, false},
                       WindowCase{true, 1, -102, -115, -80, true}, WindowCase{true, 0, -80, -105, -50, true},
                       WindowCase{true, 0, -20, -35, -13, false}}) {
    const cplsearch::Window w =
        c.evdo ? cplsearch::evdoWindow(c.path, c.start) : cplsearch::cdmaWindow(c.path, c.start);
    EXPECT_EQ(w.low, c.low) << c.start;
    EXPECT_EQ(w.high, c.high) << c.start;
    EXPECT_EQ(w.wideStart, c.wide) << c.start;
  }
  using L = std::vector<double>;
  EXPECT_EQ(cplsearch::cdmaRampDown(-50, -99), (L{-70, -90}));
  EXPECT_EQ(cplsearch::cdmaRampDown(-80, -99), (L{-100}));    // always one step
  EXPECT_EQ(cplsearch::cdmaRampDown(-105, -110), (L{-120}));  // never below -120 dBm
  EXPECT_EQ(cplsearch::cdmaRampUp(-90), (L{-70}));
  EXPECT_EQ(cplsearch::cdmaRampUp(-100), (L{-80, -60}));
  EXPECT_EQ(cplsearch::cdmaRampUp(-5), (L{0}));
  EXPECT_EQ(cplsearch::evdoRampDown(-70, -99), (L{-90}));
  EXPECT_EQ(cplsearch::evdoRampDown(-85, -99), L{});
  EXPECT_EQ(cplsearch::evdoRampDown(-30, -99), (L{-50, -70, -90}));
  EXPECT_EQ(cplsearch::evdoRampUp(-125), (L{-105, -85}));
  EXPECT_EQ(cplsearch::evdoRampUp(-90), L{});
  EXPECT_EQ(cplsearch::evdoRampUp(-95), (L{-75}));

  EXPECT_EQ(cplsearch::steerSteps(-10, false), -15);
  EXPECT_EQ(cplsearch::steerSteps(-10, true), std::nullopt);
  EXPECT_EQ(cplsearch::steerSteps(-42.6, true), 18);
  EXPECT_EQ(cplsearch::steerSteps(-42.6, false), 18);
  EXPECT_EQ(cplsearch::steerSteps(-25, false), std::nullopt);
  EXPECT_EQ(cplsearch::steerSteps(-99.9, false), std::nullopt);
  EXPECT_EQ(cplsearch::steerSteps(-130, false), std::nullopt);  // 105 steps are not sent
}

TEST(CdmaCouplingTables, BandTextsAndSetupWords) {
  struct Case {
    const char* text;
    const char* band;
    int index;
  };
  for (Case c : {Case{"US 800", "US800", 0}, Case{"US PCS", "USPC", 1}, Case{"Korean PCS", "KPCS", 3},
                 Case{"450 MHz", "NMT450", 2}, Case{"AWS", "AWS", 4}, Case{"IMT2000", "IMT2000", 5}}) {
    const auto choice = coupling::bandOfText(c.text);
    ASSERT_TRUE(choice) << c.text;
    EXPECT_EQ(choice->band, c.band);
    EXPECT_EQ(choice->index, c.index);
  }
  for (const char* wrong : {"us 800", "US  800", "US800", ""}) EXPECT_FALSE(coupling::bandOfText(wrong)) << wrong;

  EXPECT_EQ(coupling::bandInSetupText("CDMA USPCS US800")->band, "US800");
  EXPECT_EQ(coupling::bandInSetupText("CDMA USPCS")->index, 1);
  EXPECT_EQ(coupling::bandInSetupText("NMT450 KPCS")->band, "KPCS");
  EXPECT_EQ(coupling::bandInSetupText("NMT450 KPCS")->index, 3);
  EXPECT_FALSE(coupling::bandInSetupText("CDMA LTE"));
}

TEST(CdmaCouplingTables, NominalPowersSlotsKeysAndMeasuredLines) {
  EXPECT_EQ(coupling::nominalMaxPower(1, 3), 37);
  EXPECT_EQ(coupling::nominalMaxPower(4, 0), 0);
  EXPECT_EQ(coupling::nominalMaxPower(5, 5), 16);
  EXPECT_EQ(coupling::nominalMaxPower(6, 1), 0);

  // Lowest loss or highest sum among the accepted slots; a tie keeps the earlier slot.
  EXPECT_EQ(coupling::bestSlot({5, 3, 3, 9, 4}, {true, true, true, true, true}, true), 1);
  EXPECT_EQ(coupling::bestSlot({5, 3, 3, 9, 4}, {true, false, true, true, true}, true), 2);
  EXPECT_EQ(coupling::bestSlot({-5, 0, -3, -9, -4}, {true, false, true, true, true}, false), 2);
  EXPECT_EQ(coupling::bestSlot({1, 1}, {false, false}, false), std::nullopt);

  const double losses[3] = {-80.2 - -104.0, -81.0 - -104.0, -79.5 - -104.0};
  EXPECT_EQ(coupling::lossKeyLine("RX" + coupling::lossKeyBand("US800") + "= ", losses), "RXUS800= 23.8,23,24.5\n");
  EXPECT_EQ(coupling::lossKeyBand("USPC"), "USPCS");
  EXPECT_EQ(coupling::lossKeyBand("USPCS"), "");

  const std::vector<std::string> results = {"CDMA_FER,a,,0", "CDMA_FER,b,,3.5", "SYST_ERROR,-113,Undefined header"};
  auto fer = coupling::measuredLine(results, {"CDMA_FER"}, "CDMA_DROPPED");
  ASSERT_TRUE(fer);
  EXPECT_EQ(fer->back(), "3.5");
  auto dropped = coupling::measuredLine({"CDMA_FER,a,1", "CDMA_DROPPED,x,FER"}, {"CDMA_FER"}, "CDMA_DROPPED");
  EXPECT_EQ(dropped->front(), "CDMA_DROPPED");
  EXPECT_FALSE(coupling::measuredLine({"SYST_ERROR,1"}, {"CDMA_POWer"}, "CDMA_DROPPED"));
}

}  // namespace
