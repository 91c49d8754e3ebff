#pragma once
// The receive-coupling search of the coupling wizard as a state machine over one "set a level,
// read the radio's output power -> value or failed reading" step. The radio raises its power as the
// base-station level falls below what it needs; the search finds that level from above to 0.5 dB
// in four stages: coarse 5 dB steps down until the power has risen by 3 dB over the reference P0,
// 1 dB steps up until it has fallen back by 3 dB, 1 dB steps down again from there, and 0.5 dB
// steps up. The wizard routine sends the levels and reads the power (TetraCouplingWizard.cpp).
#include <optional>

namespace tetracpl {

// No stage sets a level below this, and none runs more than kMaxRounds readings.
constexpr double kLowestLevel = -130.0;
constexpr int kMaxRounds = 50;

// One power reading: a value in dBm, or a failed reading (the test set printed 99.99).
struct Reading {
  bool failed = false;
  double power = 0.0;
  static Reading of(double p) { return {false, p}; }
  static Reading failure() { return {true, 99.99}; }
};

// What follows: set level (after setting `before` first, when given) and read the power; or the
// search has ended with the level found; or it ran past its bounds.
struct Step {
  enum Kind { kMeasure, kDone, kOutOfBounds } kind = kMeasure;
  double level = 0.0;
  std::optional<double> before;
};

class RxSearch {
 public:
  // startLevel: the level the coarse stage steps down from; p0: the power read there.
  RxSearch(double startLevel, double p0) : level_(startLevel), p0_(p0) {}
  Step first();
  Step feed(const Reading& reading);
  // The level the search ended on (valid after kDone).
  double level() const { return level_; }

 private:
  enum Stage { kCoarseDown, kUp, kBackDown, kFineUp };
  Step measure(double level, std::optional<double> before = std::nullopt);
  Step nextRound(double level, std::optional<double> before = std::nullopt);
  Stage stage_ = kCoarseDown;
  double level_;
  double p0_;
  double pref_ = 0.0;
  double l1_ = 0.0;
  int rounds_ = 0;
};

}  // namespace tetracpl
