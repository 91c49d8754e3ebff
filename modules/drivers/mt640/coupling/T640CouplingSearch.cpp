#include "T640CouplingSearch.h"

#include <memory>

#include "CdmaCommon.h"
#include "CdmaCouplingData.h"
#include "CdmaCouplingRoutines.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Routines.h"
#include "platform/text/numtext.h"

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

}  // namespace

bool setLevels(const SearchSteps& s, const std::vector<double>& levels) {
  return setRamp(s, levels, [] {});
}

std::optional<double> crefFindSens(const SearchSteps& s, double start, cplsearch::Window window) {
  cplsearch::CdmaSearch search(start, window, kBaseLevels, cplsearch::kT640Rules);
  for (;;) {
    if (s.stopped()) return std::nullopt;
    const double level = search.level();
    if (!setLevels(s, rampTo(s.currentLevel(), level))) return std::nullopt;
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
        if (!setLevels(s, recoveryRamp(s.currentLevel(), search.high()))) return std::nullopt;
        s.steerPower(false);
        if (next.endsAfterRecovery) return next.level;
        break;
      case Next::kMeasure:
        if (next.steer) s.steerPower(next.raiseOnly);
        break;
    }
  }
}

bool approachStart(const SearchSteps& s, double start) {
  if (!setLevels(s, coarseRampDown(s.currentLevel(), start))) return false;
  s.steerPower(false);
  if (s.stopped()) return false;
  return setLevels(s, {onGrid(start)});
}

std::optional<double> crefDir(const SearchSteps& s, int path, double start) {
  if (!approachStart(s, start)) return std::nullopt;
  return crefFindSens(s, start, searchWindow(path, start));
}

namespace {

constexpr CouplingBand kCouplingBands[] = {
    {"US 800", "US800", 0, "CELL", "CELL"},
    {"US PCS", "USPC", 1, "PCS", "USPC"},
    {"Korean PCS", "KPCS", 3, "KOR", "KOR"},
};

const CouplingBand* couplingBandOf(const std::string& crefBand) {
  for (const CouplingBand& b : kCouplingBands)
    if (crefBand == b.band) return &b;
  return nullptr;
}

}  // namespace

const CouplingBand* couplingBandOfText(const std::string& text) {
  for (const CouplingBand& b : kCouplingBands)
    if (text == b.text) return &b;
  return nullptr;
}

std::string handInBand(const std::string& crefBand) {
  const CouplingBand* b = couplingBandOf(crefBand);
  return b != nullptr ? b->handIn : "";
}

std::string testSetBand(const std::string& crefBand) {
  const CouplingBand* b = couplingBandOf(crefBand);
  return b != nullptr ? b->testSet : "";
}

std::optional<double> crefPowDir(const SearchSteps& s, double level) {
  if (!setRamp(s, powerRampDown(s.currentLevel(), level), [&] { s.setPowerControl("UP"); })) return std::nullopt;
  runhooks::pauseMs(3000);
  if (!setLevels(s, {onGrid(level)})) return std::nullopt;
  const std::optional<double> power = s.measurePower();
  s.setPowerControl("ALT");
  if (s.stopped() || !power) return std::nullopt;
  if (!setLevels(s, raiseAfterPower(s.currentLevel()))) return std::nullopt;
  return power;
}

}  // namespace t640cpl

// ---- The searches on the T640 ----

namespace {

double recordedLevel(MT640& m) { return platform::atofC(cdma::record(m, cdma::kBaseLevel).c_str()); }

// When a search step may go on: the module's own stop (a dropped call, a failed step) is cleared,
// a stop the technician asked for and a failed coupling end the search.
bool searchGoesOn(MT640& m) { return coupling::resumeAfterStep(m) && m.couplingAbortFlag != 1; }

// The test set's side of a search on channel of path (1 cable, 0 coupler); results is the routine's
// result vector, stopped tells when the search has to end.
t640cpl::SearchSteps instrumentSteps(MT640& m, std::vector<std::string>& results, int path, double channel,
                                     std::function<bool()> stopped) {
  t640cpl::SearchSteps s;
  s.currentLevel = [&m] { return recordedLevel(m); };
  s.setLevel = [&m, &results](double level) {
    m.evCdmaSetBaseLevel(doubleToFixedString(level, 1), results);
    runhooks::pauseMs(250);
    return cplsearch::onGrid(recordedLevel(m)) == cplsearch::onGrid(level);
  };
  auto tick = std::make_shared<int>(0);
  s.measureFer = [&m, &results, tick](double level) {
    const std::string text = doubleToFixedString(level, 1);
    coupling::progressEvent(m, *tick, "FER @" + text);
    results.clear();
    m.evCdmaMeasFer("1", text, doubleToFixedString(coupling::crefTrafficLevel(m), 1), "0", "FALSE", "0", 10, results);
    *tick += 4;
    if (*tick > 100) *tick = 0;
    return coupling::searchReading(results, "CDMA_FER", "CDMA_DROPPED");
  };
  s.recoverCall = [&m, &results, path, channel] {
    m.evCdmaSetBaseLevel(path == 1 ? "-65" : "-50", results);
    runhooks::pauseMs(3000);
    if (!coupling::resumeAfterStep(m)) return false;
    if (m.evCdmaGetSignCondition(2, "", results) != t640::kCdmaCall) {
      int paged = 0;
      m.crefPage(paged);
      if (paged == 0) return false;
    }
    m.evCdmaPerformHandoff(t640cpl::handInBand(coupling::crefBand(m)), doubleToFixedString(channel, 0), "SAME", "SAME",
                           results);
    return true;
  };
  s.steerPower = [&m](bool raiseOnly) { coupling::lowerMobilePower(m, raiseOnly); };
  s.setPowerControl = [&m, &results](const char* mode) { m.evCdmaSetPowerControl(mode, results); };
  s.measurePower = [&m, &results]() -> std::optional<double> {
    results.clear();
    m.evCdmaMeasCurrentPower(results, "3");
    const auto line = coupling::measuredLine(results, {"CDMA_POWer"}, "CDMA_DROPPED");
    if (!line || line->front() == "CDMA_DROPPED") return std::nullopt;
    return stringToDouble(line->back(), 0);
  };
  s.stopped = std::move(stopped);
  s.couplingError = [&m] {
    coupling::cdmaCouplingError(m);
    m.couplingAbortFlag = 1;
    m.crefErrorShown = true;
  };
  return s;
}

}  // namespace

void MT640::crefDir(int path, double start, double& sensitivity, double channel) {
  MT610_WRAP(WrapForm::CatchOnly, "crefDir", [&] {
    crefErrorShown = false;
    std::vector<std::string> results;
    const cplsearch::Window window = t640cpl::searchWindow(path, start);
    const t640cpl::SearchSteps steps =
        instrumentSteps(*this, results, path, channel, [this] { return !searchGoesOn(*this); });
    if (!t640cpl::approachStart(steps, start)) return;
    crefFindSens(start, window.low, window.high, sensitivity, channel, path, window.wideStart);
  });
}

void MT640::crefFindSens(double start, double low, double high, double& sensitivity, double channel, int path,
                         bool fixedWindow) {
  MT610_WRAP(WrapForm::CatchOnly, "crefFindSens", [&] {
    crefErrorShown = false;
    std::vector<std::string> results;
    if (!coupling::resumeAfterStep(*this)) return;
    evCdmaSetFerParameters("100", "100", "0.5", "ON", "0", results);
    if (!coupling::resumeAfterStep(*this)) return;
    coupling::progressEvent(*this, 0, "Starting FER");
    evCdmaSetSectorOne("SAME", "SAME", "SAME", "SAME", "SAME",
                       doubleToFixedString(coupling::crefTrafficLevel(*this), 1), "SAME");
    runhooks::pauseMs(250);
    const t640cpl::SearchSteps steps =
        instrumentSteps(*this, results, path, channel, [this] { return !searchGoesOn(*this); });
    const std::optional<double> found = t640cpl::crefFindSens(steps, start, {low, high, fixedWindow});
    if (!found) return;
    sensitivity = *found;
    if (!t640cpl::setLevels(steps, t640cpl::raiseAfterSearch(recordedLevel(*this)))) return;
    evCdmaSetSectorOne("SAME", "SAME", "SAME", "SAME", "SAME", "-7.4", "SAME");
    coupling::progressEvent(*this, 0, "Stopping FER");
  });
}

void MT640::crefPowDir(double level, double& maxPower) {
  MT610_WRAP(WrapForm::CatchOnly, "crefPowDir", [&] {
    crefErrorShown = false;
    std::vector<std::string> results;
    auto stopped = [this] { return stopFlag || couplingAbortFlag == 1 || runhooks::stopRequested(); };
    const std::optional<double> power = t640cpl::crefPowDir(instrumentSteps(*this, results, 1, 0.0, stopped), level);
    if (power) {
      maxPower = *power;
      return;
    }
    // The coupling cannot go on without this channel's power: a stop the technician asked for ends
    // it as a failure, and so does a missing reading.
    if (runhooks::stopRequested()) {
      stopFlag = true;
      couplingAbortFlag = 1;
    } else if (!stopFlag) {
      couplingAbortFlag = 1;
    }
  });
}
