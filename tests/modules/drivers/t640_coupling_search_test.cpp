// The T640's reference-coupling searches on a scripted test set: the levels they set, the readings
// they are fed, the recoveries, refused levels and the technician's Stop.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "RunHooks.h"
#include "T640CouplingSearch.h"

namespace {

using cplsearch::Reading;

// A test set that applies levels (except a refused one), answers FER readings from a script (or,
// past its end, from a phone whose sensitivity is given) and records what the search did.
struct ScriptedSet {
  double level = -50.0;
  std::deque<Reading> fer;
  double sensitivity = -104.0;
  double refused = 1.0;  // a level the test set does not apply (1.0: none)
  bool repage = true;
  int stopAfterRounds = -1;
  std::optional<double> power = 23.5;

  std::vector<double> set;
  std::vector<double> measured;
  std::vector<std::string> events;
  int errors = 0;

  t640cpl::SearchSteps steps() {
    t640cpl::SearchSteps s;
    s.currentLevel = [this] { return level; };
    s.setLevel = [this](double v) {
      set.push_back(v);
      if (v == refused) return false;
      level = v;
      return true;
    };
    s.measureFer = [this](double v) {
      measured.push_back(v);
      if (!fer.empty()) {
        const Reading r = fer.front();
        fer.pop_front();
        return r;
      }
      return Reading::of(v >= sensitivity + 0.5 ? 0.0 : v >= sensitivity ? 2.0 : 30.0);
    };
    s.recoverCall = [this] {
      events.push_back("recover");
      level = -65.0;
      return repage;
    };
    s.steerPower = [this](bool raiseOnly) { events.push_back(raiseOnly ? "raise" : "steer"); };
    s.setPowerControl = [this](const char* mode) { events.push_back(mode); };
    s.measurePower = [this] {
      events.push_back("power");
      return power;
    };
    s.stopped = [this] { return stopAfterRounds >= 0 && static_cast<int>(measured.size()) >= stopAfterRounds; };
    s.couplingError = [this] { ++errors; };
    return s;
  }
};

class T640CouplingSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    runhooks::setSleeper([](int) {});
  }
  void TearDown() override { runhooks::setSleeper(nullptr); }
};

TEST_F(T640CouplingSearch, WindowsAndRamps) {
  const cplsearch::Window cable = t640cpl::searchWindow(1, -102.0);
  EXPECT_EQ((std::vector<double>{cable.low, cable.high}), (std::vector<double>{-115.0, -80.0}));
  EXPECT_TRUE(cable.wideStart);
  const cplsearch::Window coupler = t640cpl::searchWindow(0, -85.0);
  EXPECT_EQ((std::vector<double>{coupler.low, coupler.high}), (std::vector<double>{-115.0, -50.0}));
  const cplsearch::Window other = t640cpl::searchWindow(1, -98.7);
  EXPECT_DOUBLE_EQ(other.low, -113.7);
  EXPECT_DOUBLE_EQ(other.high, -83.7);
  EXPECT_FALSE(other.wideStart);

  using V = std::vector<double>;
  EXPECT_EQ(t640cpl::rampTo(-50.0, -72.5), (V{-60.0, -70.0, -72.5}));
  EXPECT_EQ(t640cpl::rampTo(-108.5, -91.0), (V{-98.5, -91.0}));
  EXPECT_TRUE(t640cpl::rampTo(-91.0, -91.0).empty());
  EXPECT_EQ(t640cpl::coarseRampDown(-50.0, -102.0), (V{-70.0, -90.0}));
  EXPECT_EQ(t640cpl::coarseRampDown(-100.0, -102.0), (V{-120.0}));  // at least one step
  EXPECT_EQ(t640cpl::recoveryRamp(-65.0, -80.0), (V{-75.0, -80.0}));
  EXPECT_EQ(t640cpl::recoveryRamp(-65.0, -90.0), (V{-75.0, -85.0, -90.0}));
  EXPECT_EQ(t640cpl::raiseAfterSearch(-104.3), (V{-94.3, -84.3, -74.3, -64.3}));
  EXPECT_EQ(t640cpl::powerRampDown(-50.0, -99.5), (V{-60.0, -70.0, -80.0, -90.0}));
  EXPECT_EQ(t640cpl::raiseAfterPower(-99.5), (V{-89.5, -79.5, -69.5}));
}

TEST_F(T640CouplingSearch, CableSearchFromMinusFifty) {
  ScriptedSet t;
  t.fer = {Reading::of(0)};
  const auto s = t.steps();
  const std::optional<double> found = t640cpl::crefDir(s, 1, -102.0);
  // Down in 20 dB steps, then the start level, then the first move of the fixed window.
  ASSERT_GE(t.set.size(), 4u);
  EXPECT_EQ(std::vector<double>(t.set.begin(), t.set.begin() + 3), (std::vector<double>{-70.0, -90.0, -102.0}));
  ASSERT_GE(t.measured.size(), 2u);
  EXPECT_DOUBLE_EQ(t.measured[0], -102.0);
  EXPECT_DOUBLE_EQ(t.measured[1], -108.5);
  ASSERT_TRUE(found);
  EXPECT_NEAR(*found, -104.0, 0.5);
  EXPECT_EQ(t.errors, 0);

  // Any other start creeps 1 dB per round until the search turns.
  ScriptedSet creep;
  creep.level = -98.7;
  creep.fer = {Reading::of(0), Reading::of(0), Reading::of(30.0)};
  const auto cs = creep.steps();
  t640cpl::crefFindSens(cs, -98.7, t640cpl::searchWindow(1, -98.7));
  ASSERT_GE(creep.measured.size(), 4u);
  EXPECT_EQ(std::vector<double>(creep.measured.begin(), creep.measured.begin() + 4),
            (std::vector<double>{-98.7, -99.7, -100.7, -100.2}));
}

TEST_F(T640CouplingSearch, ThirdNearReadingEndsAtThatLevel) {
  ScriptedSet t;
  t.level = -98.7;
  t.fer = {Reading::of(0.3), Reading::of(0.3), Reading::of(0.3)};
  const auto s = t.steps();
  const std::optional<double> found = t640cpl::crefFindSens(s, -98.7, t640cpl::searchWindow(1, -98.7));
  ASSERT_TRUE(found);
  EXPECT_DOUBLE_EQ(*found, -98.7);
  EXPECT_EQ(t.measured, (std::vector<double>{-98.7, -98.7, -98.7}));
  EXPECT_EQ(t.events, (std::vector<std::string>{"raise", "raise"}));

  // A reading above 5 % in between moves up by 1 dB and starts the count again.
  ScriptedSet u;
  u.level = -98.7;
  u.fer = {Reading::of(0.3), Reading::of(7.0)};
  const auto us = u.steps();
  t640cpl::crefFindSens(us, -98.7, t640cpl::searchWindow(1, -98.7));
  ASSERT_GE(u.measured.size(), 3u);
  EXPECT_DOUBLE_EQ(u.measured[2], -97.7);
}

TEST_F(T640CouplingSearch, LostCallResumesHalfWayToTheTop) {
  ScriptedSet t;
  t.level = -100.0;
  t.fer = {Reading::dropped()};
  const auto s = t.steps();
  t640cpl::crefFindSens(s, -100.0, {-115.0, -80.0, true});
  ASSERT_GE(t.events.size(), 2u);
  EXPECT_EQ(t.events[0], "recover");
  EXPECT_EQ(t.events[1], "steer");
  // From the recovery level down to the window's top, then on to -90.0.
  EXPECT_EQ(std::vector<double>(t.set.begin(), t.set.begin() + 3), (std::vector<double>{-75.0, -80.0, -90.0}));
  ASSERT_GE(t.measured.size(), 2u);
  EXPECT_DOUBLE_EQ(t.measured[1], -90.0);

  // A failed re-page ends the search without a result and without another message.
  ScriptedSet lost;
  lost.level = -100.0;
  lost.fer = {Reading::dropped()};
  lost.repage = false;
  const auto ls = lost.steps();
  EXPECT_FALSE(t640cpl::crefFindSens(ls, -100.0, {-115.0, -80.0, true}));
  EXPECT_EQ(lost.errors, 0);
}

TEST_F(T640CouplingSearch, EmptyLinesRepeatThreeTimesThenCountAsADrop) {
  ScriptedSet t;
  t.level = -100.0;
  t.fer = {Reading::none(), Reading::none(), Reading::none(), Reading::none()};
  const auto s = t.steps();
  t640cpl::crefFindSens(s, -100.0, {-115.0, -80.0, true});
  ASSERT_GE(t.measured.size(), 5u);
  EXPECT_EQ(std::vector<double>(t.measured.begin(), t.measured.begin() + 5),
            (std::vector<double>{-100.0, -100.0, -100.0, -100.0, -90.0}));
  EXPECT_EQ(t.events.front(), "recover");
}

TEST_F(T640CouplingSearch, BoundedEndings) {
  // A refused level inside a ramp ends the search with the error message instead of looping.
  ScriptedSet refused;
  refused.level = -100.0;
  refused.fer = {Reading::of(30.0)};
  refused.refused = -99.0;
  const auto rs = refused.steps();
  EXPECT_FALSE(t640cpl::crefFindSens(rs, -100.0, {-115.0, -85.0, false}));
  EXPECT_EQ(refused.errors, 1);
  EXPECT_EQ(refused.set, (std::vector<double>{-99.0}));

  // Stop ends the search, the cable search before its first reading and the power measurement.
  ScriptedSet stopped;
  stopped.stopAfterRounds = 2;
  const auto ss = stopped.steps();
  EXPECT_FALSE(t640cpl::crefDir(ss, 1, -102.0));
  EXPECT_EQ(stopped.measured.size(), 2u);
  EXPECT_EQ(stopped.errors, 0);
  ScriptedSet early;
  early.stopAfterRounds = 0;
  const auto es = early.steps();
  EXPECT_FALSE(t640cpl::crefDir(es, 1, -102.0));
  EXPECT_TRUE(early.measured.empty());
  EXPECT_FALSE(t640cpl::crefPowDir(es, -99.5));

  // A phone whose readings never settle: 50 rounds, then the error message.
  ScriptedSet endless;
  endless.level = -100.0;
  for (int i = 0; i < 60; ++i) endless.fer.push_back(Reading::of(i % 2 ? 7.0 : 0.3));
  const auto ns = endless.steps();
  EXPECT_FALSE(t640cpl::crefFindSens(ns, -100.0, {-200.0, 100.0, false}));
  EXPECT_EQ(endless.measured.size(), 50u);
  EXPECT_EQ(endless.errors, 1);
}

TEST_F(T640CouplingSearch, MaximumPower) {
  ScriptedSet t;
  const auto s = t.steps();
  const std::optional<double> power = t640cpl::crefPowDir(s, -99.5);
  ASSERT_TRUE(power);
  EXPECT_DOUBLE_EQ(*power, 23.5);
  EXPECT_EQ(t.set, (std::vector<double>{-60.0, -70.0, -80.0, -90.0, -99.5, -89.5, -79.5, -69.5}));
  EXPECT_EQ(t.events, (std::vector<std::string>{"UP", "UP", "UP", "UP", "power", "ALT"}));

  // No reading: no power and the level stays down.
  ScriptedSet none;
  none.power = std::nullopt;
  const auto ns = none.steps();
  EXPECT_FALSE(t640cpl::crefPowDir(ns, -99.5));
  EXPECT_DOUBLE_EQ(none.level, -99.5);
  EXPECT_EQ(none.events.back(), "ALT");
}

}  // namespace
