#pragma once
// The T640's reference-coupling searches as steps fed to the CDMA search machine: the search
// window, the paced base-level ramps, the sensitivity search (crefDir, crefFindSens) and the
// maximum-power measurement (crefPowDir). The instrument work comes in through SearchSteps, so the
// searches run on the test set and, with scripted readings, without one.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CdmaSensitivitySearch.h"

namespace t640cpl {

// The levels the T640's base-level setting applies.
constexpr cplsearch::LevelRange kBaseLevels{-125.0, -23.0};

// The window of a path (1 cable, any other the coupler) and start level: -102 (cable) searches in
// [-115, -80] and -85 (coupler) in [-115, -50], both halving at once; any other start in start +- 15,
// moving at most 1 dB per round until it turns.
cplsearch::Window searchWindow(int path, double start);

// The levels each ramp sets, in order, each followed by a 250 ms wait. Each is computed from the
// level the ramp starts at, so a refused level cannot make it run on.
// To target in 10 dB steps, ending exactly on target (none when already there).
std::vector<double> rampTo(double current, double target);
// Before a search: at least one 20 dB step down, until the level is at most 20 dB above start.
std::vector<double> coarseRampDown(double current, double start);
// After a recovered call: 10 dB steps down to the window's top, ending on it.
std::vector<double> recoveryRamp(double current, double top);
// After a search: at least one 10 dB step up, until the level is -70 dBm or more.
std::vector<double> raiseAfterSearch(double current);
// Before the maximum power: at least one 10 dB step down, until the level is at most 10 dB above level.
std::vector<double> powerRampDown(double current, double level);
// After the maximum power: at least one 10 dB step up, until the level is -75 dBm or more.
std::vector<double> raiseAfterPower(double current);

// The instrument work of a search.
struct SearchSteps {
  // The base level the test set has applied.
  std::function<double()> currentLevel;
  // Sets a base level and waits; false when the test set did not apply it.
  std::function<bool(double level)> setLevel;
  // One FER measurement at the current level: FER in percent, a dropped call or no line.
  std::function<cplsearch::Reading(double level)> measureFer;
  // After a dropped call: the recovery level, a new page when the call is gone and the hand-in to
  // the channel; false when the phone could not be paged again (already reported).
  std::function<bool()> recoverCall;
  // Steers the phone's power towards its working window (raiseOnly: only up).
  std::function<void(bool raiseOnly)> steerPower;
  // Power control "UP" before each step down to the maximum-power level, "ALT" after the reading.
  std::function<void(const char* mode)> setPowerControl;
  // The phone's transmit power, three readings averaged; nothing when no line came back.
  std::function<std::optional<double>()> measurePower;
  // True when the technician has stopped the run or the coupling has failed.
  std::function<bool()> stopped;
  // Tells the technician the measurement was aborted.
  std::function<void()> couplingError;
};

// The sensitivity search from start within window: the lowest level at which the FER stays within
// (0, 5] %. Nothing when it was stopped, a re-page failed, a level was refused or no result came
// within the rounds the machine allows (the last two report through couplingError).
std::optional<double> crefFindSens(const SearchSteps& steps, double start, cplsearch::Window window);

// Sets the levels of a ramp in order; false (reported through couplingError) when one is refused.
bool setLevels(const SearchSteps& steps, const std::vector<double>& levels);

// Brings the level to start from the current level: the coarse ramp down, the phone's power
// steered, start set. False when stopped or a level was refused (reported).
bool approachStart(const SearchSteps& steps, double start);

// The search of a path from the current level: approachStart, then crefFindSens in the path's window.
std::optional<double> crefDir(const SearchSteps& steps, int path, double start);

// A band class the reference coupling measures: its text ("US 800", "US PCS", "Korean PCS"), the
// reference-coupling band, its entry in the technician's per-band lists (US800, USPCS, NMT450, KPCS,
// AWS, IMT2000), the test set's traffic band (also the band of its channel look-ups) and the band
// word that hands a call in to a reference channel.
struct CouplingBand {
  const char* text;
  const char* band;
  size_t index;
  const char* testSet;
  const char* handIn;
};
// The band class of a text, or null.
const CouplingBand* couplingBandOfText(const std::string& text);
// The hand-in word and the test set's traffic band of a reference-coupling band; "" for any other.
std::string handInBand(const std::string& crefBand);
std::string testSetBand(const std::string& crefBand);

// The phone's maximum power at level: power control up while the level is brought down, the reading
// after a 3 s settle, power control alternating again, then the level raised. Nothing when stopped,
// when a level was refused (reported) or no reading came back.
std::optional<double> crefPowDir(const SearchSteps& steps, double level);

}  // namespace t640cpl
