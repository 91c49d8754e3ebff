#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDMATechnology;
class CommonTechnology;
class CouplingWizardHost;
class GSMTechnology;
class RunController;
class TDSCDMATechnology;
class TETRATechnology;
class WCDMATechnology;

// What the latest measurement left for a later one with the same selection: the results after its
// last good band, its selection (emptied after a success), the phone's identity and the power class
// the module had then.
struct FormerCouplingMeasurement {
  std::string results;
  std::string bands;
  std::string imei;
  int carried = 0;
};

// The number of non-empty tokens of a selection, less one when it holds "AGPS".
int CouplingStepCount(const std::string& selection);
// The selection without the bands whose downlink (or GSM RX) key stands in the results: every
// occurrence of the band's token is removed with its comma.
std::string PruneMeasuredBands(std::string bands, const std::string& results);

// The automatic coupling-factor measurement that the coupling-factor wizard starts at its step 7:
// a script-less run of the current product module that finds the coupler position, measures the
// coupling losses of every selected band (and the A-GPS cable loss) and hands the results to the
// wizard's averaging page. It runs on the UI thread inside the wizard's button handler; the
// module's waits pump the window, so the wizard's Cancel and the technician's Stop reach it between
// and inside steps. One object for the life of the run controller: the former-measurement memory
// outlives every measurement.
class CouplingMeasurement {
 public:
  explicit CouplingMeasurement(RunController& run);

  // The wizard's step 7: "Calculate CPL", the measurement, then the run state stopped. A product
  // module exception of the measurement is passed on (by pointer) to the wizard, which cancels.
  void CalculateCouplingLoss();
  void MeasureCouplingFactors();
  // The wizard's Cancel while the measurement runs: the measurement is marked broken off and
  // notices the user break (which the caller reports) at its next poll; unhook, disconnect and
  // reset follow once it has returned. False when no measurement runs.
  bool CancelCouplingMeasurement();
  // Save Values: the phone whose values could be added to is forgotten.
  void ClearFormerCouplingImei() { former.imei.clear(); }

  // The wizard's choices as the selection text; none outside modes 1, 2 and 4 or without a run.
  std::optional<std::string> BuildCouplingSelection();
  // Empties the Running tab's result list, the failed-result counter and the overall result.
  void ResetRunDisplay();
  // Hands a measurement's results to the wizard's averaging page (and the CPL tab's log).
  void HandOverCouplingResults(const std::string& results);
  // "GETCDMAPARAMETEREVENT": the Model Editor wizard's five CDMA texts (nothing in other modes).
  void GetCdmaCouplingParameters(std::vector<std::string>& answer);

  // The T790 side of the measurement: installed by the T790 session, none until it exists (the
  // initialisation then leaves the T790 uninitialised, so LTE bands end with the connection box).
  struct T790Routines {
    std::function<void()> readSettingsAndInitialize;
    std::function<bool(const std::string& selection)> ltePositionFinder;
    std::function<void(std::string& identity)> registerLteUe;
    std::function<void()> detachAndDeleteCell;
  } t790;

  FormerCouplingMeasurement former;
  // The position set by hand in the wizard.
  int manualPositionNumber = 0;
  std::string manualPositionLetter;
  bool positionFindingRequested = false;
  // The LTE band of the current step, another LTE band follows, the UE stays registered.
  int lteCplBand = 0;
  int moreLteBands = 0;
  int lteUeKept = 0;

 private:
  // ---- The frame ----
  void measure();
  bool connectionChecked(const std::string& selection);
  void continueFormerMeasurement(std::vector<std::string>& tokens, int& stepCount, std::string& identity);
  // The position finding row of the selection; false when the band loop is to be skipped.
  bool findPosition(const std::string& selection, int& stepCount, bool& straightToSecondHalf);
  void endSteps(const std::string& identity);
  void closeWizardOnFailedConnection();
  void setLteOutputMode();
  void writeUserFilesIfMissing();
  void finishCancel();
  void disconnectQuietly();

  // ---- The band sequence ----
  void runBandSequence(const std::vector<std::string>& tokens, int stepCount, std::string& identity,
                       bool fromSecondHalf);
  // One band of the first half; false ends the sequence.
  bool measureFirstHalfBand(const std::vector<std::string>& tokens, int index, int stepCount, std::string& identity,
                            bool& repeat, bool& leaveLoop);
  void runSecondHalf(const std::string& selection, std::string& identity);
  void rememberGoodBand(const std::string& identity, bool withCarried);

  // ---- A-GPS cable-loss calibration ----
  void calibrateAgps();

  bool wizardOpen() const;
  CommonTechnology& common() const;

  RunController& run_;
  int mode_ = 0;
  bool refused_ = false;
  bool cancelPending_ = false;
  // The phone identity the measurement ended with.
  std::string lastIdentity_;
  GSMTechnology* gsm_ = nullptr;
  WCDMATechnology* wcdma_ = nullptr;
  TDSCDMATechnology* tdscdma_ = nullptr;
  CDMATechnology* cdma_ = nullptr;
  TETRATechnology* tetra_ = nullptr;
};
