#pragma once
// The coupler operations of the T610 family: position finders that lead the technician through the
// coupler slots and choose the best one, and reference couplings that measure the losses between
// the test set and a reference phone and hand them to the main program as key lines in
// couplingText. The rules they apply are free functions (CouplingRules.cpp); the operations'
// routines are listed at the end of this header.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CdmaCouplingState.h"
#include "CdmaCouplingTables.h"
#include "CdmaSensitivitySearch.h"
#include "MT610.h"
#include "TechnologyRoutines.h"
#include "platform/profile/inplacefile.h"

namespace coupling {

using vs = std::vector<std::string>;

// ---- Shared by every coupler operation (CouplingProgress.cpp; progressStep and progressEvent in
// CdmaCouplingData.h) ----
// Clears stopFlag for the coupling's own steps; when the technician has stopped the run it gives
// up instead (couplingAbortFlag set, false).
bool clearStopForCoupling(MT610& m);

// A position log in the program folder ("PosLog.Log", "Combined_PosLog.Log"): every line is written
// with its line end and flushed at once, so a second writer of the same file follows in order.
class PositionLog {
 public:
  // Opens the file anew (append false: earlier content dropped) or for appending.
  void open(const std::string& name, bool append);
  void line(const std::string& text);
  void close();
  bool isOpen() const { return out_.is_open(); }

 private:
  platform::FileWriteStream out_;
};

// A number as the log's text stream writes a double by default (six significant digits).
std::string streamNumber(double value);

// GSM, WCDMA and TD-SCDMA

// ---- GSM rules (CouplingRules.cpp) ----
// The score of one band at one position (smaller is better): distance of the mean RX level from 60
// and of the mean TX power from the nominal power, plus the spread of both.
double gsmScore(double txMax, double txMin, double rxMax, double rxMin, double nominalPower);
// The best of positions 1 to 5 (scores[1..5]; scores[0] unused): the running bound is kept as a
// whole number, so a later score sharing the best one's integer part does not replace it.
int bestTruncatedPosition(const double scores[6]);
// The three test channels LOW, MID, HIGH put in measuring order: two compare-exchange steps, then
// for E-GSM 900 the extension channels above 974 moved to the front.
void orderGsmChannels(double slots[3], bool extendedGsm);
// The TX loss for a measured power against the nominal power: tenths rounded by roundToInt, less
// the splitter loss; a loss from -1 to 0 becomes 0 (unclamped, when given, receives it before that).
double gsmTxLoss(double nominalPower, double measured, double splitterLoss, double* unclamped = nullptr);
// The RX loss for an RX level reported at -60 dBm: 50 - RXLEV less the splitter loss; exactly -1
// becomes 0.
double gsmRxLoss(double rxLevel, double splitterLoss, double* unclamped = nullptr);
// A key line: the key and three values with one decimal separated by ",", then "\n".
std::string keyLine(const std::string& key, const double values[3]);

// ---- WCDMA and TD-SCDMA rules (CouplingRules.cpp) ----
// The nominal maximum power of a UE power class (0 for a class outside 1 to 4).
double wcdmaNominalPower(int powerClass);
double tdscdmaNominalPower(int powerClass);
// The band numbers named by whole fields of a set-up text ("WCDMABANDI" .. "WCDMABANDX" give 1 to 10;
// "TDSCDMABAND33" .. "TDSCDMABAND40" give 33 to 40), in the text's order, repeats kept.
std::vector<int> wcdmaBandList(const std::string& setupText);
std::vector<int> tdscdmaBandList(const std::string& setupText);
// The uplink loss: tenths of (M - T) rounded by roundToInt less the splitter loss (T alone when the
// nominal power M is 0); a loss above -1 up to 0 becomes 0.
double uplinkLoss(double nominalPower, double measured, double splitterLoss, double* unclamped = nullptr);
// The downlink loss: roundToInt(level + 115 + pilot offset) - report - splitter loss; exactly -1
// becomes 0.
double downlinkLoss(double level, double pilotOffset, double report, double splitterLoss, double* unclamped = nullptr);
// The reference channels put in order: when mid > high they swap; then when low > mid the uplink
// list's low takes mid's value and the downlink list's low and mid swap.
void orderUplinkChannels(double channels[3]);
void orderDownlinkChannels(double channels[3]);
// The key pair of a band: "DLWCDMA=" / "ULWCDMA=" for band 1 and any band outside 1 to 10, else with
// the band number; "DLTDSCDMA33=" .. for 33 to 40, "DLTDSCDMA=" for any other band.
std::string wcdmaKey(bool downlink, int band);
std::string tdscdmaKey(bool downlink, int band);

// ---- GSM position finders (GsmPositionFinder.cpp, GsmPositionFinderXY.cpp) ----
bool gsmPositionFinder(MT610& m);
bool gsmPositionFinderXY(MT610& m, int row);
// ---- GSM reference coupling (GsmReferenceCoupling.cpp) ----
// The six variants by their bands: "9001800", "900", "1800", "8501900", "850", "1900".
void gsmReferenceCoupling(MT610& m, const std::string& variant, std::string& imei);

// ---- WCDMA and TD-SCDMA position finders (RadioPositionFinder.cpp) ----
enum class FinderKind { Full, YOnly, BestXY };
bool wcdmaPositionFinder(MT610& m, const std::string& setupText, FinderKind kind);
bool tdscdmaPositionFinder(MT610& m, const std::string& setupText);
// ---- WCDMA and TD-SCDMA reference coupling (RadioReferenceCoupling.cpp) ----
void wcdmaReferenceCoupling(MT610& m, std::string& imei);
void tdscdmaReferenceCoupling(MT610& m, std::string& imei);

// CDMA and EV-DO
// Paging and the one-position power measurement (CdmaCallProcessing.cpp), the sensitivity searches
// and their prompts (CdmaSensitivityRoutines.cpp), the reference coupling (CdmaReferenceCoupling.cpp),
// the auto position (CdmaAutoPosition.cpp), the reference-coupling entry (CdmaReferenceEntry.cpp)
// and the position finders combined with the LTE search (CdmaPositionFinders.cpp). Their working
// set lives in the run data (CdmaCouplingState.h); their tables and search machines are free
// functions (CdmaCouplingTables.h, CdmaSensitivitySearch.h).

// ---- Shared steps ----
// Adds autoCouplingStep to autoCouplingProgress without a progress event.
void couplingStep(MT610& m);
// The CDMA signalling condition as a number (bit 8: traffic channel, bit 2: idle).
int cdmaSignalCondition(MT610& m);
// Sets the CDMA base level to a level with one decimal.
void setCdmaBaseLevel(MT610& m, double level, vs& results);
// The low, mid and high test channel of a band class (canonical name or "USPCS"), CDMA or EV-DO.
void bandChannels(MT610& m, const std::string& band, bool evdo, double channels[3]);

// ---- Paging and the one-position measurement ----
// Pages the phone on the primary band's control channel, checks band capability, hands the call
// off to the band and channel; pageOk 1 when the phone is on that traffic channel.
void crefPage(MT610& m, int& pageOk, std::string band, std::string channel);
// The phone's maximum transmit power (dBm) in a band at the current position; -9999 on failure.
void evMeasCdmaAutoPos(MT610& m, const std::string& band, double channel, const std::string& caption, double& power);

// ---- CDMA sensitivity search and prompts ----
void crefDir(MT610& m, int path, double start, double& sensitivity);
void crefFindSens(MT610& m, double start, double low, double high, bool wideStart, double& sensitivity);
void crefPowDir(MT610& m, double level, double& maxPower);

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

// ---- EV-DO sensitivity search and TX power (EvdoSensitivityRoutines.cpp) ----
// The EV-DO state answers "CONNECTED" in double quotes.
bool evdoConnected(MT610& m);
// Connected, or connected again after one re-establishment.
bool evdoConnectionKept(MT610& m, vs& results);
void crefDirEVDO(MT610& m, int mode, double start, double& sensitivity);
void crefFindSensEVDO(MT610& m, double start, double low, double high, bool wideStart, double& sensitivity);
void crefEVDOPowDir(MT610& m, double level, double& power);

// ---- EV-DO reference coupling (EvdoReferenceCoupling.cpp) and auto position (EvdoAutoPosition.cpp) ----
// The EV-DO network, control channel and traffic channel on the carrier's control channel.
void evdoCellSetup(MT610& m, vs& results);
// The session opened and the test-application connection set up; false (with the failure prompt and
// couplingAbortFlag 1) when the phone opens no session or does not connect.
bool openEvdoSession(MT610& m, vs& results);
bool connectEvdo(MT610& m, vs& results);
void evMeasEVDORefCpl(MT610& m, const std::string& bands, int couplerOnly);
void evEVDOAutoPos(MT610& m);
void evMeasEVDOAutoPos(MT610& m, const std::string& band, double channel, const std::string& caption, double& value);

// ---- Position finders combined with the LTE search (CdmaPositionFinders.cpp) ----
// The CDMA loss of each row of one column into cdmaPositionLosses; true when all five were measured.
bool cdmaPositionFinderYOnly(MT610& m, const std::string& setupArgument);
// The column of the chosen row with the smallest CDMA + LTE loss as "POSITION=" in couplingText.
bool cdmaPositionFinderBestXY(MT610& m, const std::string& setupArgument);

}  // namespace coupling

// The coupler operations (CouplingOperations.cpp; the CDMA and EV-DO ones in
// CdmaCouplingOperations.cpp).
#define MT610_COUPLING_OPERATION(op, result, ...)                    \
  template <>                                                        \
  struct TechRoutine<TechOp::op> {                                   \
    static result run(MT610& m, const char* operation, __VA_ARGS__); \
  };
// GSM, WCDMA and TD-SCDMA
MT610_COUPLING_OPERATION(CPL_GSM_positionFinder, bool, std::string arg)
MT610_COUPLING_OPERATION(CPL_GSM_positionFinderXY, bool, int row)
MT610_COUPLING_OPERATION(CPL_GSM_meas9001800, void, std::string& imei)
MT610_COUPLING_OPERATION(CPL_GSM_meas900, void, std::string& imei)
MT610_COUPLING_OPERATION(CPL_GSM_meas1800, void, std::string& imei)
MT610_COUPLING_OPERATION(CPL_GSM_meas8501900, void, std::string& imei)
MT610_COUPLING_OPERATION(CPL_GSM_meas850, void, std::string& imei)
MT610_COUPLING_OPERATION(CPL_GSM_meas1900, void, std::string& imei)
MT610_COUPLING_OPERATION(CPL_WCDMA_measWcdma, void, std::string& imei)
MT610_COUPLING_OPERATION(CPL_WCDMA_positionFinder, bool, std::string arg)
MT610_COUPLING_OPERATION(CPL_WCDMA_positionFinderYOnly, bool, std::string arg)
MT610_COUPLING_OPERATION(CPL_WCDMA_positionFinderBestXY, bool, std::string arg)
MT610_COUPLING_OPERATION(CPL_TDSCDMA_measTdscdma, void, std::string& imei)
MT610_COUPLING_OPERATION(CPL_TDSCDMA_positionFinder, bool, std::string arg)
// CDMA and EV-DO
MT610_COUPLING_OPERATION(CPL_CDMA_evSetCRefCpl, bool, std::string arg, unsigned char value)
MT610_COUPLING_OPERATION(CPL_CDMA_positionFinderYOnly, bool, std::string arg)
MT610_COUPLING_OPERATION(CPL_CDMA_positionFinderBestXY, bool, std::string arg)
#undef MT610_COUPLING_OPERATION
