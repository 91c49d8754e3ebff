#pragma once
// The CDMA and EV-DO receive-sensitivity searches of the reference coupling as state machines over
// one "measure at a level -> value or drop" step, with their search windows, base-level ramps and
// the CDMA phone-power steering. They decide what to do next; the coupling routines send the levels,
// run the measurements and the recoveries (CdmaReferenceCoupling.cpp, EvdoReferenceCoupling.cpp).
#include <optional>
#include <vector>

namespace cplsearch {

// Base levels the searches may send: the CDMA base level takes -120 to 0 dBm, the EV-DO base
// level -120 to -13 dBm (a level outside them would be ignored, or would reset the EV-DO test).
struct LevelRange {
  double lowest;
  double highest;
  double clamp(double level) const { return level < lowest ? lowest : level > highest ? highest : level; }
};
constexpr LevelRange kCdmaLevels{-120.0, 0.0};
constexpr LevelRange kEvdoLevels{-120.0, -13.0};

// A search gives up after this many measurements without a result.
constexpr int kMaxPasses = 60;

// A level on the 0.1 dB grid, as the level text with one decimal reads back.
double onGrid(double level);

// The window of a search: the highest level known to fail, the lowest known to pass, and whether
// the search starts wide (halving at once) or creeps 1 dB at a time until it has turned.
struct Window {
  double low;
  double high;
  bool wideStart;
};
// The CDMA window of a path (1 cable, any other the coupler) and start level: -102 (cable) and -85
// (coupler) are the defaults with fixed windows, any other start gets start +- 15.
Window cdmaWindow(int path, double start);
// The EV-DO window: -102 (cable) and -80 (coupler, window -105 to -50) are the defaults.
Window evdoWindow(int mode, double start);

// The levels a ramp sets, in order, each followed by a 250 ms wait.
// CDMA down: at least one 20 dB step, until the level lies at most 20 dB above the target.
std::vector<double> cdmaRampDown(double current, double target);
// CDMA up: at least one 20 dB step, until the level is -70 dBm or higher.
std::vector<double> cdmaRampUp(double current);
// EV-DO down: 20 dB steps only while the level is more than 20 dB above the target.
std::vector<double> evdoRampDown(double current, double target);
// EV-DO up: a level of -90 dBm or more stays; a lower one rises in 20 dB steps to -90 .. -70 dBm.
std::vector<double> evdoRampUp(double current);

// The power-control steps that bring a phone at power p (dBm) back towards -25 dBm: positive up,
// negative down; none for a phone between -30 and -20 dBm, one reading -99.9, a step count of 100
// or more, or (raiseOnly) a phone that is too strong.
std::optional<int> steerSteps(double power, bool raiseOnly);

// One reading of a pass: no line at all, a dropped call or connection, or a value in percent.
struct Reading {
  enum Kind { kNoLine, kDropped, kValue } kind = kNoLine;
  double value = 0.0;
  static Reading none() { return {}; }
  static Reading dropped() { return {kDropped, 0.0}; }
  static Reading of(double v) { return {kValue, v}; }
};

// The rules that tell the models' CDMA searches apart.
struct CdmaRules {
  int confirmations = 3;          // readings within 5 % at one level before the one that ends the search
  double dropWiden = 6.0;         // a drop raises the window's top by this much (within the level range)
  bool dropSetsLow = true;        // a drop makes the dropped level the window's bottom
  bool dropMayEnd = false;        // a drop whose step up is 0.1 dB or less ends the search after the recovery
  bool timeOutAsLow = true;       // a FER of 100 (time-out) before a drop becomes the window's bottom
  int emptyLinesBeforeDrop = -1;  // readings without a line repeated in a row before one counts as a drop
  int maxPasses = kMaxPasses;
};
// The T610's search.
constexpr CdmaRules kT610Rules{};
// The T640's search: the third reading within 5 % ends it, a drop only moves up (and ends it when the
// step is 0.1 dB or less), three readings without a line in a row are repeated, the fourth is a drop,
// and it gives up after 50 rounds.
constexpr CdmaRules kT640Rules{2, 0.0, false, true, false, 3, 50};

// What follows a reading.
struct Next {
  enum Kind {
    kMeasure,    // measure at level (the same level, or a new one)
    kRecover,    // the call dropped: recover it, then measure at level
    kDone,       // the search ends with level as the sensitivity
    kExhausted,  // kMaxPasses measurements without a result
  } kind = kMeasure;
  double level = 0.0;
  // CDMA: steer the phone's power after this reading (raise only, or both ways).
  bool steer = false;
  bool raiseOnly = false;
  // kRecover only: after the recovery the search ends with level as the sensitivity.
  bool endsAfterRecovery = false;
};

// The CDMA search: the sensitivity is the lowest level at which the FER stays at or below 5 %.
// A FER of 0 moves down, above 5 % (or below 0) moves up, bisecting the window on that side; a
// reading within 5 % is measured again and the one after the rules' confirmations ends the search.
// A drop moves up (T610: widening the window by 6 dB) and recovers the call.
class CdmaSearch {
 public:
  CdmaSearch(double start, Window window, LevelRange range = kCdmaLevels, CdmaRules rules = kT610Rules);
  double level() const { return level_; }
  double low() const { return low_; }
  double high() const { return high_; }
  int passes() const { return passes_; }
  Next feed(const Reading& reading);

 private:
  Next measure(double level, bool steer, bool raiseOnly);
  Next limited(Next next);
  double level_, low_, high_;
  bool wideStart_;
  LevelRange range_;
  CdmaRules rules_;
  int emptyLines_ = 0;
  bool movedUp_ = false, movedDown_ = false;
  int nearCount_ = 0;
  bool lastTimedOut_ = false;
  double timeoutLevel_ = 0.0;
  int passes_ = 0;
};

// The EV-DO search: the sensitivity is the lowest level at which the PER stays at or below 5 %.
// A PER of 0 moves down and above 5 % up as in the CDMA search; one reading within 5 % ends it
// (the first pass of a wide search is measured again). A pass without a line reuses the previous
// reading; a drop counts as PER 200 and moves up when the search was not moving up already or the
// previous pass dropped too.
class EvdoSearch {
 public:
  EvdoSearch(double start, Window window);
  double level() const { return level_; }
  double low() const { return low_; }
  double high() const { return high_; }
  int passes() const { return passes_; }
  Next feed(const Reading& reading);

 private:
  Next endPass(Next next);
  double level_, low_, high_;
  bool wideStart_;
  bool movedUp_ = false, movedDown_ = false;
  double per_ = 0.0, previousPer_ = 0.0;
  std::optional<Reading> lastReading_;
  int passes_ = 0;
};

}  // namespace cplsearch
