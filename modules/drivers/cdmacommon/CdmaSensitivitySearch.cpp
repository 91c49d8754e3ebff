#include "CdmaSensitivitySearch.h"

#include <cstdlib>

#include "DriverUtils.h"

namespace cplsearch {

namespace searchgrid {
// Level differences are compared on the 0.1 dB grid; the margin absorbs the binary fractions.
constexpr double kGridStep = 0.1 + 1e-9;
}  // namespace searchgrid

double onGrid(double level) { return stringToDouble(doubleToFixedString(level, 1), 0); }

Window cdmaWindow(int path, double start) {
  if (path == 1 && start == -102.0) return {-115.0, -80.0, true};
  if (path != 1 && start == -85.0) return {-115.0, -50.0, true};
  return {kCdmaLevels.clamp(start - 15.0), kCdmaLevels.clamp(start + 15.0), false};
}

Window evdoWindow(int mode, double start) {
  if (mode == 1 && start == -102.0) return {-115.0, -80.0, true};
  if (mode != 1 && start == -80.0) return {-105.0, -50.0, true};
  return {kEvdoLevels.clamp(start - 15.0), kEvdoLevels.clamp(start + 15.0), false};
}

std::vector<double> cdmaRampDown(double current, double target) {
  std::vector<double> levels;
  for (;;) {
    const double next = onGrid(kCdmaLevels.clamp(current - 20.0));
    levels.push_back(next);
    const bool more = (current - 20.0) - target > 20.0;
    current = next;
    if (!more) return levels;
  }
}

std::vector<double> cdmaRampUp(double current) {
  std::vector<double> levels;
  for (;;) {
    const double next = onGrid(kCdmaLevels.clamp(current + 20.0));
    levels.push_back(next);
    const bool more = current + 20.0 < -70.0;
    current = next;
    if (!more) return levels;
  }
}

std::vector<double> evdoRampDown(double current, double target) {
  std::vector<double> levels;
  while (current - 20.0 > target) {
    const bool more = (current - 20.0) - target > 20.0;
    current = onGrid(kEvdoLevels.clamp(current - 20.0));
    levels.push_back(current);
    if (!more) break;
  }
  return levels;
}

std::vector<double> evdoRampUp(double current) {
  std::vector<double> levels;
  for (;;) {
    const double next = current + 20.0;
    if (next < -70.0) {
      current = onGrid(kEvdoLevels.clamp(next));
      levels.push_back(current);
    }
    if (!(next < -90.0)) return levels;
  }
}

std::optional<int> steerSteps(double power, bool raiseOnly) {
  if (!(power > -20.0 || power < -30.0) || power == -99.9) return std::nullopt;
  const double correction = -25.0 - power;
  if (correction < 0.0 && raiseOnly) return std::nullopt;
  const int steps = std::atoi(doubleToFixedString(correction, 0).c_str());
  if (steps <= -100 || steps >= 100) return std::nullopt;
  return steps;
}

// ---- CDMA ----

CdmaSearch::CdmaSearch(double start, Window window, LevelRange range, CdmaRules rules)
    : level_(onGrid(start)),
      low_(window.low),
      high_(window.high),
      wideStart_(window.wideStart),
      range_(range),
      rules_(rules) {}

Next CdmaSearch::measure(double level, bool steer, bool raiseOnly) {
  Next next;
  next.kind = Next::kMeasure;
  next.level = level;
  next.steer = steer;
  next.raiseOnly = raiseOnly;
  return next;
}

Next CdmaSearch::limited(Next next) {
  if (next.kind != Next::kDone && !next.endsAfterRecovery && passes_ >= rules_.maxPasses) {
    next.kind = Next::kExhausted;
    next.steer = false;
  }
  return next;
}

Next CdmaSearch::feed(const Reading& reading) {
  ++passes_;
  const double old = level_;
  Reading::Kind kind = reading.kind;
  if (kind == Reading::kNoLine) {
    ++emptyLines_;
    if (rules_.emptyLinesBeforeDrop < 0 || emptyLines_ <= rules_.emptyLinesBeforeDrop)
      return limited(measure(old, false, false));
    kind = Reading::kDropped;
  }
  emptyLines_ = 0;
  if (kind == Reading::kDropped) {
    level_ = onGrid(old + (high_ - old) / 2.0);
    if (rules_.dropSetsLow) low_ = lastTimedOut_ ? timeoutLevel_ : old;
    lastTimedOut_ = false;
    high_ = range_.clamp(high_ + rules_.dropWiden);
    movedUp_ = true;
    Next next = measure(level_, true, false);
    next.kind = Next::kRecover;
    next.endsAfterRecovery = rules_.dropMayEnd && level_ - old <= searchgrid::kGridStep;
    return limited(next);
  }
  const double fer = reading.value;
  if (fer == 0.0) {
    double lower = low_ + (old - low_) / 2.0;
    if (!wideStart_ && !movedUp_ && old - lower > 1.0) lower = old - 1.0;
    lower = onGrid(lower);
    high_ = old;
    nearCount_ = 0;
    lastTimedOut_ = false;
    if (old - lower <= searchgrid::kGridStep) return {Next::kDone, lower, false, false};
    level_ = lower;
    movedDown_ = true;
    return limited(measure(lower, true, false));
  }
  if (fer > 0.0 && fer <= 5.0) {
    ++nearCount_;
    lastTimedOut_ = false;
    if (nearCount_ > rules_.confirmations) return {Next::kDone, old, false, false};
    return limited(measure(old, true, true));
  }
  lastTimedOut_ = rules_.timeOutAsLow && fer == 100.0;
  if (lastTimedOut_) timeoutLevel_ = old;
  double higher = onGrid(old + (high_ - old) / 2.0);
  if (!wideStart_ && !movedDown_ && higher - old > 1.0) higher = old + 1.0;
  low_ = old;
  nearCount_ = 0;
  if (higher - old <= searchgrid::kGridStep) return {Next::kDone, higher, false, false};
  level_ = higher;
  movedUp_ = true;
  return limited(measure(higher, true, true));
}

// ---- EV-DO ----

EvdoSearch::EvdoSearch(double start, Window window)
    : level_(onGrid(start)), low_(window.low), high_(window.high), wideStart_(window.wideStart) {}

Next EvdoSearch::endPass(Next next) {
  ++passes_;
  previousPer_ = per_;
  if (next.kind != Next::kDone && passes_ >= kMaxPasses) next.kind = Next::kExhausted;
  return next;
}

Next EvdoSearch::feed(const Reading& fresh) {
  Reading reading = fresh;
  if (reading.kind == Reading::kNoLine) {
    if (lastReading_) reading = *lastReading_;
  } else {
    lastReading_ = reading;
  }
  const bool first = passes_ == 0;
  const double old = level_;
  Next next;
  next.kind = Next::kMeasure;
  next.level = old;
  if (reading.kind == Reading::kNoLine) return endPass(next);
  if (reading.kind == Reading::kDropped) {
    per_ = 200.0;
    if (!first && (previousPer_ >= 200.0 || !movedUp_)) {
      level_ = onGrid(old + (high_ - old) / 2.0);
      low_ = old;
      movedUp_ = true;
      movedDown_ = false;
    }
    next.kind = Next::kRecover;
    next.level = level_;
    return endPass(next);
  }
  per_ = reading.value;
  if (per_ == 0.0) {
    double lower = low_ + (old - low_) / 2.0;
    if (!wideStart_ && !movedUp_ && old - lower > 1.0) lower = old - 1.0;
    lower = onGrid(lower);
    high_ = old;
    if (old - lower <= searchgrid::kGridStep) return {Next::kDone, lower, false, false};
    level_ = lower;
    movedDown_ = true;
    movedUp_ = false;
  } else if (per_ > 5.0) {
    if (!(first || (per_ > previousPer_ && movedUp_))) {
      double higher = onGrid(old + (high_ - old) / 2.0);
      if (!wideStart_ && !movedDown_ && higher - old > 1.0) higher = old + 1.0;
      low_ = old;
      if (higher - old <= searchgrid::kGridStep) return {Next::kDone, higher, false, false};
      level_ = higher;
      movedUp_ = true;
      movedDown_ = false;
    }
  } else if (!(first && wideStart_)) {
    return {Next::kDone, old, false, false};
  }
  next.level = level_;
  return endPass(next);
}

}  // namespace cplsearch
