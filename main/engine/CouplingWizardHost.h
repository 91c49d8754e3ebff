#pragma once
#include <array>
#include <string>

// What the run engine and the interpreter touch of the coupling-factor wizard: the one wizard that
// is open (the CPL tab's or the Model Editor's; only one can be open at a time). The windows
// implement it over the wizard and its pages; engine tests with a fake. Every call refers to the
// open wizard; while none is open CouplingWizardMode gives 0 and the engine touches nothing else.
// Texts are bytes in the station's code page (Windows-1252).
//
// The wizard reaches the engine through the run controller: CalculateCouplingLoss at step 7,
// CancelCouplingMeasurement when Cancel is pressed while that measurement runs, and
// ClearFormerCouplingImei from Save Values.
class CouplingWizardHost {
 public:
  virtual ~CouplingWizardHost() = default;

  // ---- Which wizard is open ----
  // 1 the CPL tab's, 2 the Model Editor's (CDMA, LTE), 3 its hand entry, 4 the Model Editor's TETRA
  // measurement, 5 its hand entry; 0 while no wizard is open (also once a wizard has closed).
  virtual int CouplingWizardMode() = 0;

  // ---- Band and feature page ----
  // The ticked bands, comma-joined, upper case, no blanks ("WCDMABANDI,GSM900"); "" or
  // "NOCDMABANDS" when the selection is refused.
  virtual std::string GetSelectedBands() = 0;
  // The ticked features (data modes), comma-joined, upper case ("AGPS,CDMA"); "" when none.
  virtual std::string GetSelectedDataModes() = 0;

  // ---- Coupling-method page (each read exchanges the page's controls into its values first) ----
  // The position mode: 0 "Automatic Position Finding", 1 "Manual Position Setting".
  virtual int positionMode() = 0;
  // Selection index of the position number box: 0 "No positioning used", 1 to 5.
  virtual int positionNumberIndex() = 0;
  // Selection index of the X-position box: 0 to 4 for "A" to "E".
  virtual int positionLetterIndex() = 0;
  // The coupler kind (coupling method) 0 to 9, in the page's radio order.
  virtual int couplerKind() = 0;
  // The remembered GSM voice capability: false while "Tablet with no GSM voice Capability" is ticked.
  virtual bool gsmVoiceCapable() = 0;
  // Makes the remembered voice capability voice-capable again (the measurement's end).
  virtual void resetGsmVoiceCapable() = 0;

  // ---- Calculation-type page (each read exchanges the page's controls into its values first) ----
  // 0 "Coupler only", 1 "Cable + Coupler".
  virtual int calculationType() = 0;
  // The six MAX TX Power values in dBm, order US800, USPCS, NMT 450, KPCS, AWS, IMT2000.
  virtual std::array<double, 6> maxTxPower() = 0;
  // The six Channel Sensitivity values in dBm, same order.
  virtual std::array<double, 6> channelSensitivity() = 0;

  // ---- The Model Editor that opened the wizard ----
  // Its ticked carriers or channel set-ups, comma-joined; "" when none.
  virtual std::string modelEditorSelectedBands() = 0;
  // The text of the entry selected in its phone-model box (the second box of "Select Phone Model").
  virtual std::string modelEditorPhoneModel() = 0;
  // The text of the coupling page's field that GETCDMAPARAMETER ends with (controls saved first).
  virtual std::string couplingPageFieldText() = 0;

  // ---- Continue-average page ----
  // Runs in the average (the main window's averaging run count): 1 for the first run, raised by
  // Continue Average.
  virtual int averagingRunCount() = 0;
  // The TACs of the phones measured so far, each followed by ",".
  virtual std::string collectedTacs() = 0;
  // The phone identity the measurement recorded last; AddMeasurement and Save take its TAC.
  virtual void setPhoneIdentity(const std::string& identity) = 0;
  // The value lines of a result text (the lines without a comma taken out as header lines).
  virtual std::string SplitResultText(const std::string& text) = 0;
  // Shows a run's value lines (a new run gets its number and TAC); false when a value is out of range.
  virtual bool AddMeasurement(const std::string& values, bool newRun) = 0;
  // Appends a run's value lines to the page's list of run texts.
  virtual void addRunText(const std::string& values) = 0;
  // Stores a run's values and updates the averages and their colours.
  virtual void AccumulateValues(const std::string& values) = 0;
  // Undoes the count of the run that gave no result (or was refused).
  virtual void DropLastMeasurement() = 0;

  // ---- Coupling text, factors page and progress page ----
  // The coupling text the wizard keeps for Save Values (header lines, then the averaged lines).
  virtual std::string couplingText() = 0;
  virtual void setCouplingText(const std::string& text) = 0;
  // Fills the coupling-factors grid from key=value lines; false when a value is out of range.
  virtual bool ShowCouplingFactors(const std::string& text) = 0;
  // The progress page: the current measurement's bar and the total bar (0..100) and the label.
  virtual void setMeasurementProgress(int current, int total, const std::string& label) = 0;

  // ---- Frame ----
  // Shows the page of a step (8 continue average, 9 coupling factors); 7 starts the measurement.
  virtual void SetWizardStep(int step) = 0;
  // Ends the wizard with Cancel, nothing else (the measurement gives up).
  virtual void Cancel() = 0;
  // The wizard's Cancel button (at step 7 it breaks the running measurement off) and close.
  virtual void OnBnClickedCancel() = 0;
};
