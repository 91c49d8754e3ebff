// The wizard's step sequence, its coupling-method and calculation-type pages, Save Values and the
// texts the measurement and the interpreter read.
#include <algorithm>

#include "CouplingWizardModel.h"
#include "stringhelpers.h"

namespace cplsteps {

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
bool isXy(int kind) { return kind == 1 || kind == 3 || kind == 5 || kind == 6 || kind == 7; }

StepOutcome goTo(int step) {
  StepOutcome outcome;
  outcome.step = step;
  return outcome;
}
StepOutcome refuse(const std::string& text) {
  StepOutcome outcome;
  outcome.refusal = text;
  return outcome;
}

}  // namespace

}  // namespace cplsteps

const std::array<CouplerKindInfo, 10>& CouplerKinds() {
  static const std::array<CouplerKindInfo, 10> kinds = {{
      {1142, "C716 Antenna Coupler (Standard Shuttle)", "C716 Antenna Coupler (Standard Shuttle)", "C716 Position",
       false},
      {1147, "C716 Antenna Coupler (XY Shuttle)", "C716 Antenna Coupler (XY Shuttle)", "C716 Position", true},
      {1143, "C716 + C721/31/32 RF Shield (Standard)", "C716 + C721 RF Shield (Standard Shuttle)", "C716 Position",
       false},
      {1148, "C716 + C721/31/32 RF Shield (XY Shuttle)", "C716 + C721 RF Shield (XY Shuttle)", "C716 Position", true},
      {1144, "User Defined Connection", "User Connection", "User Defined Connection Position", false},
      {1149, "C714 Antenna Coupler (XY Shuttle)", "C714 Antenna Coupler (XY Shuttle)", "C714 Position", true},
      {1150, "C714 + C721/31/32 RF Shield (XY Shuttle)", "C714 + C721 RF Shield (XY Shuttle)", "C714 Position", true},
      {1151, "C718 + C721/31/32 RF Shield (XY Shuttle)", "C718 + C721 RF Shield (XY Shuttle)", "C718 Position", true},
      {1152, "C733 RF Shield", "C733 RF Shield", "", false},
      {1209, "C716 + C731/32 RF Shield (Tablet Coupling Kit)", "C716 + C731/32 RF Shield (Tablet Coupling Kit)", "",
       false},
  }};
  return kinds;
}

CouplingWizardModel::CouplingWizardModel() = default;

bool CouplingWizardModel::bandsContainGsm() { return cplsteps::contains(GetSelectedBands(), "GSM"); }

void CouplingWizardModel::InitCouplerPage() {
  coupler.tetraKinds = mode == 4 || mode == 5;
  if (coupler.tetraKinds) {
    coupler.groupCaption = "C714 Position";
    coupler.question =
        "Do you wants to perform an automatic position finding for the C714 or define the coupler position yourself?";
  } else {
    coupler.groupCaption = "C716 Position";
    coupler.question =
        "Do you wants to perform an automatic position finding for the C716/C718 or define the coupler position "
        "yourself?";
  }
  coupler.tabletOptionShown = false;
  // The opener's instruction stays unless a coupler choice empties it.
  coupler.instructionText = instructions;
  nameText = modelName;
  pictureText = pictureName;
  nameEnabled = !addValues;
}

void CouplingWizardModel::ShowPositionControls(bool show) {
  coupler.positionControlsShown = show;
  coupler.tabletOptionShown = false;
  coupler.instructionText = instructions;
  coupler.instructionShown = !show;
}

bool CouplingWizardModel::AutomaticOffered(int kind) {
  switch (kind) {
    case 0:
    case 2:
      return (mode == 1 && bandsContainGsm()) || mode == 2;
    case 1:
    case 3:
    case 7:
      return mode == 1 || mode == 2;
    case 5:
    case 6:
      return mode == 4;
    default:
      return false;
  }
}

void CouplingWizardModel::ClickKind(int kind) {
  if (kind < 0 || kind > 9) return;
  ShowPositionControls(kind < 8);
  if (kind >= 8) coupler.tabletOptionShown = true;
  if (AutomaticOffered(kind)) {
    coupler.automaticEnabled = true;
    coupler.positionListEnabled = false;
    coupler.positionMode = 0;
    if (cplsteps::isXy(kind)) {
      coupler.letterListShown = true;
      coupler.letterListEnabled = false;
    }
  } else {
    coupler.positionMode = 1;
    coupler.automaticEnabled = false;
    coupler.positionListEnabled = true;
    if (cplsteps::isXy(kind)) {
      coupler.letterListShown = true;
      coupler.letterListEnabled = true;
    }
  }
  if (kind == 0 || kind == 2 || kind == 4) coupler.letterListShown = false;
  coupler.instructionText.clear();
  coupler.kind = kind;
  if (kind < 8) coupler.groupCaption = CouplerKinds()[static_cast<size_t>(kind)].positionCaption;
}

void CouplingWizardModel::ClickAutomatic() {
  coupler.positionListEnabled = false;
  coupler.letterListEnabled = false;
  coupler.tabletOptionShown = false;
  coupler.positionMode = 0;
}

void CouplingWizardModel::ClickManual() {
  if (coupler.positionMode == 1) return;
  coupler.positionListEnabled = true;
  coupler.letterListEnabled = true;
  coupler.positionMode = 1;
}

void CouplingWizardModel::PrepareCouplerPage() {
  if (addValues) {
    coupler.kind = presetCoupler;
    coupler.positionIndex = presetPosition;
    coupler.letterIndex = presetLetter < 0 ? 2 : presetLetter;
    coupler.letterListShown = presetLetter != -1 && coupler.kind != 8;
    if (presetCoupler == -1) {
      coupler.kind = 4;
      coupler.positionListEnabled = true;
      coupler.positionIndex = 0;
    } else {
      coupler.positionListEnabled = false;
    }
    coupler.letterListEnabled = false;
    coupler.automaticEnabled = false;
    coupler.positionMode = 1;
    return;
  }
  const std::string configured = configuredCoupler ? configuredCoupler() : std::string();
  const bool tetra = mode == 4 && cplsteps::startsWith(Technology(), "TETRA");
  bool matched = false;
  for (int kind : {0, 2, 1, 3, 4, 5, 6, 7, 8, 9}) {
    if ((kind == 5 || kind == 6) && !tetra) continue;
    if (configured != CouplerKinds()[static_cast<size_t>(kind)].configName) continue;
    coupler.kind = kind;
    ClickKind(kind);
    matched = true;
    break;
  }
  if (!matched) coupler.kind = 2;
  coupler.positionIndex = 3;
  coupler.letterIndex = 2;
  if (mode == 1 && bandsContainGsm()) {
    coupler.positionMode = coupler.kind == 8 || coupler.kind == 9 ? 1 : 0;
    coupler.automaticEnabled = true;
    coupler.positionListEnabled = false;
  } else if (mode == 2 || mode == 4) {
    coupler.positionMode = 0;
    coupler.automaticEnabled = true;
    coupler.positionListEnabled = false;
    if (mode == 4) {
      coupler.letterListShown = true;
      coupler.letterListEnabled = false;
    }
  } else {
    coupler.kind = 4;
    coupler.positionMode = 1;
    coupler.automaticEnabled = false;
    coupler.positionListEnabled = true;
  }
}

void CouplingWizardModel::reapplyUserDefinedOrAutomatic() {
  if (coupler.kind == 4)
    ClickKind(4);
  else
    coupler.positionMode = 0;
}

void CouplingWizardModel::EnableBandClassFields() {
  static const char* const kClasses[] = {"US800", "USPCS", "NMT", "KPCS", "AWS", "IMT2000"};
  const std::string bands = GetSelectedBands();
  for (size_t i = 0; i < 6; ++i)
    if (cplsteps::contains(bands, kClasses[i])) calculation.editable[i] = true;
}

void CouplingWizardModel::ChooseCouplerOnly() {
  EnableBandClassFields();
  calculation.calculationType = 0;
}

void CouplingWizardModel::ChooseCableAndCoupler() {
  calculation.editable.fill(false);
  calculation.calculationType = 1;
}

bool CouplingWizardModel::ShowCouplingFactors(const std::string& text) {
  factors = CouplingGridRows(text, factorsUpperLimit, factorsOutOfRange);
  return !factorsOutOfRange;
}

StepOutcome CouplingWizardModel::Back() const {
  switch (step) {
    case 2:
      return cplsteps::goTo(0);
    case 4:
      return cplsteps::goTo(2);
    case 5:
      return cplsteps::goTo(4);
    case 6:
      return cplsteps::goTo(cplsteps::startsWith(Technology(), "CDMA / LTE") ? 5 : 4);
    default:
      return StepOutcome();
  }
}

StepOutcome CouplingWizardModel::Next() {
  switch (step) {
    case 0: {
      const std::string bands = GetSelectedBands();
      if (bands.empty()) return cplsteps::refuse("Please select a band!");
      if (bands == "NOCDMABANDS") return cplsteps::refuse("Please select a CDMA band alongwith LTE Band!");
      return cplsteps::goTo(2);
    }
    case 2: {
      const std::string bands = GetSelectedBands();
      if (mode == 1 && cplsteps::contains(bands, "GSM")) {
        reapplyUserDefinedOrAutomatic();
      } else {
        if (cdma) {
          const std::string features = GetSelectedDataModes();
          if (features.find_first_of("CVA") == std::string::npos) return cplsteps::refuse("Please select a datamode!");
        }
        if (mode == 3 || mode == 5 || (mode == 4 && addValues))
          coupler.positionMode = 1;
        else
          reapplyUserDefinedOrAutomatic();
      }
      const std::string features = GetSelectedDataModes();
      if (mode == 1 && cplsteps::contains(features, "WCDMALOOPBACKMODE1") &&
          cplsteps::contains(features, "WCDMASPEECHCALL"))
        return cplsteps::refuse("Please don't select both WCDMA LOOPBACK MODE 1 and WCDMA SPEECH CALL!");
      return cplsteps::goTo(4);
    }
    case 4:
      instructions = coupler.instructionText;
      if (mode == 1) {
        if (cplsteps::contains(GetSelectedDataModes(), "WCDMASPEECHCALL") && !coupler.gsmVoice)
          return cplsteps::refuse("GSM NO VOICE CAPABILITY CAN NOT BE EXECUTED WITH WCDMA SPEECH CALL MODE!");
        return cplsteps::goTo(6);
      }
      if (mode == 3 || mode == 5) {
        couplingText = GetDefaultCouplingValues();
        ShowCouplingFactors(couplingText);
        StepOutcome outcome = cplsteps::goTo(9);
        outcome.showFactors = true;
        return outcome;
      }
      if (mode == 4) return cplsteps::goTo(7);
      if (mode == 2) return cplsteps::goTo(5);
      return StepOutcome();
    case 5:
      return cplsteps::goTo(cplsteps::startsWith(Technology(), "CDMA / LTE") ? 6 : 7);
    case 6:
      if (nameText.empty()) return cplsteps::refuse("Please insert a name!");
      return cplsteps::goTo(7);
    default: {
      StepOutcome outcome;
      outcome.endOk = true;
      return outcome;
    }
  }
}

StepOutcome CouplingWizardModel::Enter() {
  if (step == 5 || step == 7 || step == 8) return StepOutcome();
  return Next();
}

StepOutcome CouplingWizardModel::Repeat() const { return cplsteps::goTo(cdma ? 5 : 6); }

WizardSnapshot CouplingWizardModel::Snapshot() {
  WizardSnapshot record;
  record.wizardMode = mode;
  record.technology = Technology();
  record.cdma = cdma;
  record.tac = phoneIdentity.substr(0, 8);
  record.modelName = nameText.empty() ? modelName : nameText;
  record.group = group;
  record.subgroup = subgroup;
  record.bands = GetSelectedBands();
  record.dataModes = GetSelectedDataModes();
  record.instructions = instructions;
  record.comment = comment;
  record.picture = pictureText;
  record.couplerKind = coupler.kind;
  record.manualPosition = coupler.positionMode == 1;
  record.positionNumber = coupler.positionIndex;
  record.positionLetter = coupler.letterIndex;
  for (size_t start = 0; start < averager.headerText.size();) {
    size_t end = averager.headerText.find('\n', start);
    if (end == std::string::npos) end = averager.headerText.size();
    record.singleValueLines.push_back(averager.headerText.substr(start, end - start));
    start = end + 1;
  }
  record.couplingText = couplingText;
  return record;
}

StepOutcome CouplingWizardModel::SaveValues(CouplingRecordWriter& writer) {
  if (saveCaptionRepeat) return Repeat();
  const bool grouped = mode >= 2 && mode <= 5;
  const bool cdmaLte = (mode == 2 || mode == 3) && cplsteps::startsWith(Technology(), "CDMA / LTE");
  const bool tacChecked = !grouped || (!addValues && cdmaLte);
  if (tacChecked) {
    if (phoneIdentity.substr(0, 8).empty()) {
      StepOutcome outcome = cplsteps::refuse("No TAC available!");
      outcome.endCancel = true;
      return outcome;
    }
    if (averager.tacList.size() >= 10) {
      nameText = AsciiUpper(nameText);
      averager.AssignCollectedTacs(tacFile, nameText);
    }
  }
  WizardSnapshot record = Snapshot();
  const CouplingWriteResult result = addValues ? writer.AddValues(record) : writer.SaveValues(record);
  StepOutcome outcome;
  if (result.written) {
    savedModelName = record.modelName;
    outcome.endOk = true;
    return outcome;
  }
  // A refused addition closes the wizard; a failed write keeps it open so nothing is lost.
  outcome.refusal = result.message;
  outcome.endCancel = addValues || result.message.empty();
  return outcome;
}

void CouplingWizardModel::KeepAveragedText() {
  if (mode == 1 || mode == 2 || mode == 4) couplingText = averager.AveragedText();
}

void CouplingWizardModel::ContinueAverage() {
  averager.ContinueAverage();
  averagingRunCount = averager.runCount;
  coupler.positionMode = 1;
}

bool CouplingWizardModel::DeleteMeasurement(int entry) {
  if (!averager.DeleteMeasurement(entry)) return false;
  KeepAveragedText();
  return true;
}
