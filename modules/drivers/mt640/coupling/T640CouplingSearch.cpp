#include "T640CouplingSearch.h"

#include "RunHooks.h"

namespace t640cpl {

using cplsearch::Next;
using cplsearch::onGrid;

cplsearch::Window searchWindow(int path, double start) {
  if (path == 1 && start == -102.0) return {-115.0, -80.0, true};
  if (path != 1 && start == -85.0) return {-115.0, -50.0, true};
  return {onGrid(start - 15.0), onGrid(start + 15.0), false};
}

std::vector<double> rampTo(double current, double target) {
  std::vector<double> levels;
  target = onGrid(target);
  current = onGrid(current);
  while (current != target) {
    const double next = current < target ? current + 10.0 : current - 10.0;
    const bool passes = current < target ? next >= target : next <= target;
    current = passes ? target : onGrid(next);
    levels.push_back(current);
  }
  return levels;
}

namespace {

// Steps of step dB from current (at least one) while more(level) holds for the level just set.
template <class More>
std::vector<double> steps(double current, double step, More more) {
  std::vector<double> levels;
  // A level range of 150 dB bounds every ramp, whatever more says.
  for (int i = 0; i < 16; ++i) {
    current = onGrid(current + step);
    levels.push_back(current);
    if (!more(current)) break;
  }
  return levels;
}

}  // namespace

std::vector<double> coarseRampDown(double current, double start) {
  return steps(current, -20.0, [&](double v) { return v - start > 20.0; });
}

std::vector<double> recoveryRamp(double current, double top) {
  std::vector<double> levels;
  top = onGrid(top);
  if (onGrid(current) == top) return levels;
  for (const double v : steps(current, -10.0, [&](double v) { return v > top; })) {
    levels.push_back(v < top ? top : v);
    if (v <= top) break;
  }
  return levels;
}

std::vector<double> raiseAfterSearch(double current) {
  return steps(current, 10.0, [](double v) { return v < -70.0; });
}

std::vector<double> powerRampDown(double current, double level) {
  return steps(current, -10.0, [&](double v) { return v - level > 10.0; });
}

std::vector<double> raiseAfterPower(double current) {
  return steps(current, 10.0, [](double v) { return v < -75.0; });
}

namespace {

// Sets the levels of a ramp, before each calling before(); false (reported) on a refused level.
template <class Before>
bool setRamp(const SearchSteps& s, const std::vector<double>& levels, Before before) {
  for (const double level : levels) {
    before();
    if (!s.setLevel(level)) {
      s.couplingError();
      return false;
    }
  }
  return true;
}
bool setRamp(const SearchSteps& s, const std::vector<double>& levels) {
  return setRamp(s, levels, [] {});
}

}  // namespace

std::optional<double> crefFindSens(const SearchSteps& s, double start, cplsearch::Window window) {
  cplsearch::CdmaSearch search(start, window, kBaseLevels, cplsearch::kT640Rules);
  for (;;) {
    if (s.stopped()) return std::nullopt;
    const double level = search.level();
    if (!setRamp(s, rampTo(s.currentLevel(), level))) return std::nullopt;
    const cplsearch::Reading reading = s.measureFer(level);
    if (s.stopped()) return std::nullopt;
    const Next next = search.feed(reading);
    switch (next.kind) {
      case Next::kDone:
        return next.level;
      case Next::kExhausted:
        s.couplingError();
        return std::nullopt;
      case Next::kRecover:
        if (!s.recoverCall()) return std::nullopt;
        if (!setRamp(s, recoveryRamp(s.currentLevel(), search.high()))) return std::nullopt;
        s.steerPower(false);
        if (next.endsAfterRecovery) return next.level;
        break;
      case Next::kMeasure:
        if (next.steer) s.steerPower(next.raiseOnly);
        break;
    }
  }
}

std::optional<double> crefDir(const SearchSteps& s, int path, double start) {
  const cplsearch::Window window = searchWindow(path, start);
  if (!setRamp(s, coarseRampDown(s.currentLevel(), start))) return std::nullopt;
  s.steerPower(false);
  if (s.stopped()) return std::nullopt;
  if (!setRamp(s, {onGrid(start)})) return std::nullopt;
  return crefFindSens(s, start, window);
}

std::optional<double> crefPowDir(const SearchSteps& s, double level) {
  if (!setRamp(s, powerRampDown(s.currentLevel(), level), [&] { s.setPowerControl("UP"); })) return std::nullopt;
  runhooks::sleepMs(3000);
  if (!setRamp(s, {onGrid(level)})) return std::nullopt;
  const std::optional<double> power = s.measurePower();
  s.setPowerControl("ALT");
  if (s.stopped() || !power) return std::nullopt;
  if (!setRamp(s, raiseAfterPower(s.currentLevel()))) return std::nullopt;
  return power;
}

}  // namespace t640cpl
