// Between the coupling-factor wizard and the measurement: the selection text, the Running tab
// cleared before and after, the results handed to the averaging page (with the CPL tab's loss log)
// and the CDMA parameters of the Model Editor's wizard.
#include <cstdio>
#include <fstream>

#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "CouplingWizardHost.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "numberhelpers.h"
#include "platform/profile/inplacefile.h"
#include "platform/text/numtext.h"
#include "stringhelpers.h"

namespace cplhandover {

constexpr const char* kDifferentPhoneQuestion =
    "There is a different phone connected\n as for the measurement before.\n Are you sure to continue the "
    "measurement?";

// The six values of a calculation-type page group, "%.1f," each and ";" at the end (C locale).
std::string sixValues(const std::array<double, 6>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) text += platform::formatC("%.1f", values[i]) + (i < 5 ? "," : ";");
  return text;
}

// Three lines per accepted CPL-tab measurement in the current folder: date and time, the phone's
// identity and the value lines. A log that cannot be opened is skipped.
void appendLossLog(const std::string& imei, const std::string& values) {
  platform::FileWriteStream log("CPL_Loss_Log.Log", std::ios::binary | std::ios::app);
  if (!log) return;
  char date[16] = {};
  GetDateOrTimeString(date, 0);
  log << date << " " << GetTimeString() << "\n";
  log << "IMEI: " << imei << "\n";
  log << values;
  if (values.empty() || values.back() != '\n') log << "\n";
}

}  // namespace cplhandover

std::optional<std::string> CouplingMeasurement::BuildCouplingSelection() {
  CouplingWizardHost* wizard = run_.couplingWizard;
  if (run_.state.scriptRunState != 1 || wizard == nullptr) return std::nullopt;
  const int mode = wizard->CouplingWizardMode();
  std::string text;
  if (mode == 2 || mode == 4)
    text = wizard->GetSelectedBands() + "," + wizard->GetSelectedDataModes();
  else if (mode == 1)
    text = wizard->GetSelectedBands();
  else
    return std::nullopt;
  if (wizard->positionMode() == 0) {
    text += ",AUTO";
  } else {
    manualPositionNumber = wizard->positionNumberIndex();
    manualPositionLetter = std::string(1, static_cast<char>('A' + wizard->positionLetterIndex()));
  }
  const int kind = wizard->couplerKind();
  if (kind != 0 && kind != 2 && kind != 4) text += ",CouplerXY";
  return text;
}

void CouplingMeasurement::ResetRunDisplay() {
  if (run_.state.scriptRunState != 1) return;
  run_.display.clearResultList();
  run_.state.failedResultCount = 0;
  run_.display.setResultText("");
}

void CouplingMeasurement::HandOverCouplingResults(const std::string& results) {
  // The wizard may have closed under the measurement: then there is nothing to hand over to.
  if (run_.state.scriptRunState != 1 || !wizardOpen()) return;
  CouplingWizardHost& wizard = *run_.couplingWizard;
  const std::string& identity = run_.state.phoneSerialNumber;
  if (mode_ != 1 && mode_ != 2 && mode_ != 4) return;

  bool rejected = results.empty();
  if (!rejected && mode_ == 1 && wizard.averagingRunCount() > 1 &&
      wizard.collectedTacs().find(StrLeft(identity, 8)) == std::string::npos)
    rejected = !run_.op.yesNoQuestion(cplhandover::kDifferentPhoneQuestion);
  if (rejected) {
    wizard.DropLastMeasurement();
    wizard.SetWizardStep(8);
    return;
  }
  const std::string values = wizard.SplitResultText(results);
  if (mode_ == 1 && run_.currentCommon != nullptr) {
    // The module's identity of the phone; where its coupling leaves none, the identity the band
    // measurements gave.
    const std::string& measured = rundatanames::measuredImei(*run_.currentCommon);
    cplhandover::appendLossLog(measured.empty() ? lastIdentity_ : measured, values);
  }
  wizard.setPhoneIdentity(identity);
  wizard.AddMeasurement(values, true);
  wizard.addRunText(values);
  wizard.AccumulateValues(values);
  wizard.SetWizardStep(8);
}

void CouplingMeasurement::GetCdmaCouplingParameters(std::vector<std::string>& answer) {
  CouplingWizardHost* wizard = run_.couplingWizard;
  if (run_.state.scriptRunState != 1 || wizard == nullptr) return;
  const int mode = wizard->CouplingWizardMode();
  if (mode != 2 && mode != 4) return;
  answer.push_back(wizard->modelEditorSelectedBands());
  answer.push_back(wizard->calculationType() == 1 ? "Cable + Coupler" : "Coupler only");
  answer.push_back(cplhandover::sixValues(wizard->maxTxPower()));
  answer.push_back(cplhandover::sixValues(wizard->channelSensitivity()));
  answer.push_back(wizard->modelEditorPhoneModel());
}
