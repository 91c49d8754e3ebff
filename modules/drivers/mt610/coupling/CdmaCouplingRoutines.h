#pragma once
// The CDMA and EV-DO coupler operations of the T610 family: paging and the one-position power
// measurement (CdmaCallProcessing.cpp), the sensitivity searches and their prompts
// (CdmaSensitivityRoutines.cpp, EvdoSensitivityRoutines.cpp), the reference couplings
// (CdmaReferenceCoupling.cpp, EvdoReferenceCoupling.cpp), the auto positions (CdmaAutoPosition.cpp,
// EvdoAutoPosition.cpp), the reference-coupling entry (CdmaReferenceEntry.cpp) and the position
// finders combined with the main program's LTE search (CdmaPositionFinders.cpp). They keep their
// state in the run data (CdmaCouplingState.h) and run on the caller's thread.
#include <functional>
#include <string>
#include <vector>

#include "CdmaCouplingState.h"
#include "CdmaCouplingTables.h"

namespace cplcdma {

using vs = std::vector<std::string>;

// ---- Shared steps ----
// Clears stopFlag for the coupling's next step. When the technician has stopped the run it gives
// up instead: stopFlag stays set, couplingAbortFlag becomes 1 and the result is false.
bool resumeAfterStep(MT610& m);
// SETAUTOCOUPLINGPROGRESSEVENT with the step, the caption and the truncated overall progress.
void couplingProgress(MT610& m, int step, const std::string& caption);
// Adds autoCouplingStep to autoCouplingProgress.
void couplingStep(MT610& m);
// The CDMA signalling condition as a number (bit 8: traffic channel, bit 2: idle).
int cdmaSignalCondition(MT610& m);
// Sets the CDMA base level to a level with one decimal.
void setCdmaBaseLevel(MT610& m, double level, vs& results);
// The low, mid and high test channel of a band class (canonical name or "USPCS"), CDMA or EV-DO.
void bandChannels(MT610& m, const std::string& band, bool evdo, double channels[3]);
// The service options of a loopback call: 2, 9 and 55.
bool loopbackServiceOption(int serviceOption);

// ---- Paging and the one-position measurement ----
// Tells the technician and abandons the running coupling (stopFlag, couplingAbortFlag 1).
void crefCallProcFail(MT610& m, const std::string& message);
// Pages the phone on the primary band's control channel, checks band capability, hands the call
// off to the band and channel; pageOk 1 when the phone is on that traffic channel.
void crefPage(MT610& m, int& pageOk, std::string band, std::string channel);
// The phone's maximum transmit power (dBm) in a band at the current position; -9999 on failure.
void evMeasCdmaAutoPos(MT610& m, const std::string& band, double channel, const std::string& caption, double& power);

// ---- CDMA sensitivity search and prompts ----
void crefDir(MT610& m, int path, double start, double& sensitivity);
void crefFindSens(MT610& m, double start, double low, double high, bool wideStart, double& sensitivity);
void crefPowDir(MT610& m, double level, double& maxPower);
void lowerMobilePower(MT610& m, bool raiseOnly);
void crefConnect(MT610& m, const std::string& text);
void cdmaCouplingError(MT610& m);

// ---- The start of the coupling operations ----
// The operator's coupling settings (GETCDMAPARAMETEREVENT): calculation type and the per-band-class
// lists of cable-path maximum TX power and sensitivity.
struct CouplingSettings {
  std::string calculationType;
  std::vector<std::string> maxTxPowers;
  std::vector<std::string> sensitivities;
};
// Technology flags, progress, the operator's settings, the carrier and the call parameters.
void prepareCouplingRun(MT610& m, CouplingSettings& settings);
// The working set of a band class: its channels and the stored cable-path values.
void fillWorkingSet(MT610& m, const BandChoice& choice, const CouplingSettings& settings);

// ---- One coupler position ----
// The call set-up of the CDMA position searches: control channel, sector, traffic band and mid
// channel, loopback service option, registration and paging. False when the search must end.
bool setUpCdmaPositionCall(MT610& m, vs& results);
// Measures the phone's maximum power in every band class that the set-up text names and the phone
// supports (the CDMA mid channel, or the EV-DO mid channel for a test without "CDMA"); powers and
// measured by the order of kPositionBands. False when the coupling was abandoned.
bool measureCdmaPosition(MT610& m, const std::string& caption, double powers[6], bool measured[6]);

// ---- The auto positions' scan (CdmaAutoPosition.cpp) ----
// Measures the powers of the band classes at one position (0 for one not measured); false when the
// search must end.
using PositionMeasure = std::function<bool(const std::string& caption, double powers[6])>;
// The Y scan over five slider positions and, for a "CouplerXY" test, the X scan of the best row; the
// position with the highest sum is reported as "POSITION=" in couplingText. Every X position refused
// gives "Test Not Possible" and couplingAbortFlag 1.
enum class ScanEnd { kReported, kRefused, kAbandoned };
ScanEnd autoPositionScan(MT610& m, const PositionMeasure& measure);
// "Set Slider Position to", "1C" ("CouplerXY") or "1", " please.", each followed by a line break.
std::string autoPositionSliderText(MT610& m);

// ---- CDMA reference coupling, auto position and entry ----
void evMeasRefCpl(MT610& m, const std::string& bands, int couplerOnly);
void evCdmaAutoPos(MT610& m);
void evSetCRefCpl(MT610& m, const std::string& bandText, unsigned char autoPosition);

}  // namespace cplcdma
