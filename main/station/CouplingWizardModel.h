#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "CouplingAverager.h"
#include "CouplingRecordWriter.h"

// What the wizard hands to the record writers on Save Values.
using WizardSnapshot = CouplingRecord;

// The band catalogue calculate.ini (Data\Init, plain text): "marker,entry" lines. The marker is the
// text before the first comma (blanks beside the comma do not count), the entry the rest without
// its leading blanks. Lines without a comma or with another marker are ignored.
enum class CatalogueBranch { GsmWcdmaLte, Cdma, Tetra };
struct CatalogueRow {
  std::string text;
  std::string toolTip;
  bool ticked = false;
};
struct BandCatalogue {
  bool loaded = false;
  CatalogueBranch branch = CatalogueBranch::GsmWcdmaLte;
  std::vector<CatalogueRow> bands, features;
};
// The marker and entry of a catalogue line; false when the line has no comma.
bool CatalogueLine(std::string line, std::string& marker, std::string& entry);
// Which bands the wizard offers in a mode with the Model Editor's technology text.
CatalogueBranch CatalogueBranchOf(int mode, const std::string& technology);
BandCatalogue ReadBandCatalogue(const std::string& text, int mode, const std::string& technology);
// The tool tip of a WCDMA band entry ("UMTS 2100" for "WCDMA BAND I"), empty for other entries.
std::string WcdmaBandToolTip(const std::string& entry);

// The coupler kinds of the coupling-method page, in radio order.
struct CouplerKindInfo {
  int id;
  const char* caption;
  const char* configName;  // the name in the configuration's Coupler setting
  const char* positionCaption;
  bool xy;  // letter list shown
};
const std::array<CouplerKindInfo, 10>& CouplerKinds();

// The coupling-method page's values and the state of its controls.
struct CouplerPage {
  int kind = 2;
  int positionMode = 0;   // 0 automatic position finding, 1 manual position setting
  int positionIndex = 0;  // "No positioning used", "1" .. "5"
  int letterIndex = 0;    // "A" .. "E"
  bool gsmVoice = true;   // cleared by the tablet option
  std::string instructionText;
  bool tetraKinds = false;  // kinds 5 and 6 shown in place of 0 to 3 and 7
  bool positionControlsShown = true;
  bool tabletOptionShown = false;
  bool instructionShown = false;
  bool automaticEnabled = true;
  bool positionListEnabled = true;
  bool letterListShown = false;
  bool letterListEnabled = false;
  std::string groupCaption = "C716 Position";
  std::string question;
};

// The calculation-type page: coupler only or cable + coupler, and per CDMA band class (US800,
// USPCS, NMT 450, KPCS, AWS, IMT2000) the maximum TX power and the channel sensitivity.
struct CalculationPage {
  int calculationType = 0;
  std::array<double, 6> maxTxPower{25.0, 25.0, 25.0, 25.0, 25.0, 25.0};
  std::array<double, 6> sensitivity{-109.0, -109.0, -109.0, -109.0, -109.0, -109.0};
  std::array<bool, 6> editable{};
};

// What a button of the wizard frame leads to.
struct StepOutcome {
  int step = -1;             // the step to switch to, -1 to stay
  std::string refusal;       // the error box to show; the wizard stays
  bool endOk = false;        // the dialog ends with OK
  bool endCancel = false;    // the dialog ends with Cancel
  bool showFactors = false;  // the factors page shows the coupling text first
};

// The state of the coupling factor wizard that its pages, its opener, the measurement and the
// interpreter share: mode, presets, the band and feature catalogue with their ticks, the pages'
// values, the step sequence, the factors page and the averager.
class CouplingWizardModel {
 public:
  CouplingWizardModel();

  // Read afresh whenever needed: the Model Editor's System choice (modes 2 to 5), the current
  // product module's name, the configuration's "Coupler&" text.
  std::function<std::string()> technologyText;
  std::function<std::string()> productName;
  std::function<std::string()> configuredCoupler;
  // Error boxes that the band selection shows itself.
  std::function<void(const std::string&)> errorBox;

  std::string Technology() const;

  // Fills the lists from a calculate.ini text (false when the file could not be read: nothing
  // loaded) and prepares the pages that depend on the branch.
  bool LoadBandLists(const std::string* catalogueText);
  std::string GetSelectedBands();
  std::string GetSelectedDataModes() const;
  std::string GetDefaultCouplingValues() const;
  // A click in the band list ticks row (after unticking the others for a TETRA model).
  void ClickBand(int row, bool ticked);
  // The picture page's and coupling-method page's initialisation.
  void InitCouplerPage();

  // Coupling-method page.
  void ShowPositionControls(bool show);
  bool AutomaticOffered(int kind);
  void ClickKind(int kind);
  void ClickAutomatic();
  void ClickManual();
  void ToggleTablet() { coupler.gsmVoice = !coupler.gsmVoice; }
  void PrepareCouplerPage();
  // Calculation-type page.
  void EnableBandClassFields();
  void ChooseCouplerOnly();
  void ChooseCableAndCoupler();
  // The factors page's rows of a coupling text; false when a value is out of range.
  bool ShowCouplingFactors(const std::string& text);

  // Frame buttons: the step to go to, a refusal, or the end of the dialog.
  StepOutcome Back() const;
  StepOutcome Next();
  StepOutcome Enter();
  StepOutcome Repeat() const;
  // Save Values / Repeat: with the "Repeat" caption back to the values; otherwise the TAC check,
  // the collected TACs and the writer for new or added values.
  StepOutcome SaveValues(CouplingRecordWriter& writer);
  // The record the writers take.
  WizardSnapshot Snapshot();
  // Continue Average: one more run follows at a kept (manual) position.
  void ContinueAverage();
  // Delete Measurement on a run-list entry.
  bool DeleteMeasurement(int entry);
  // The averaged text becomes the coupling text in the measuring modes.
  void KeepAveragedText();

  // The wizard state.
  int mode = 0;  // CouplingWizardMode: 1 CPL tab, 2/3 CDMA measured/by hand, 4/5 TETRA
  int step = 0;
  bool addValues = false;
  bool cdma = false;
  int presetCoupler = -1;
  int presetPosition = 0;
  int presetLetter = -1;
  std::string modelName, pictureName, couplingText, savedModelName, instructions, comment;
  std::string group, subgroup;  // the Model Editor's selection
  std::string tacFile;          // TAC6USER.DAT in the coupling database folder
  std::string phoneIdentity;    // the IMEI the measurement recorded last
  int averagingRunCount = 0;    // the main window's run count of the averaging
  bool saveCaptionRepeat = false;

  BandCatalogue catalogue;
  CouplerPage coupler;
  CalculationPage calculation;
  std::string pictureText, nameText;  // picture page
  bool nameEnabled = true;
  std::vector<CouplingGridRow> factors;  // coupling-factors page
  bool factorsOutOfRange = false;
  float factorsUpperLimit = 40.0f;
  CouplingAverager averager;
  // Progress page.
  std::string progressCaption = "Position Finding";
  std::string progressLabel = "Measure Pos 2";
  int progressCurrent = 0, progressTotal = 0;

 private:
  bool bandsContainGsm();
  void reapplyUserDefinedOrAutomatic();
};
