#include "PrintProgramHost.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "DeviceSettings.h"
#include "HtmlExportGenerator.h"
#include "PhoneModelDatabases.h"
#include "ReportSummary.h"
#include "RunController.h"
#include "RunHooks.h"
#include "SectionVerdicts.h"
#include "TetraCommon2Record.h"
#include "basicinterpreter.h"
#include "filehelpers.h"

PrintProgramHost::PrintProgramHost(RunController& run) : run_(run) {
  const RunState& s = run.state;
  facts_.runResults = s.runResults;
  facts_.calibrationText = s.calibrationDate;
  facts_.currentScriptName = s.scriptName;
  facts_.runElapsedSeconds = s.elapsedSeconds;
  facts_.headerUserName = s.headerUserName;
  facts_.headerCompany = s.headerCompany;
  facts_.headerAdditional = s.headerAdditional;
  facts_.printCplInfo = s.headerCplInfo;
  facts_.printCplFactors = s.headerCplFactors;
  facts_.printCalData = s.headerCalibration;
  facts_.printDataFormat = s.headerDateFormat;
  // The LTE coupling variables read bands 1-41; offsets and splitter losses are the run's own.
  RunState::LteCoupling lte;
  if (s.lteCoupling) lte = s.lteCoupling();
  for (size_t band = 1; band < 42; ++band) {
    for (size_t i = 0; i < 3; ++i) {
      facts_.lteUplinkCoupling[band][i] = lte.uplink[band][i];
      facts_.lteDownlinkCoupling[band][i] = lte.downlink[band][i];
    }
    facts_.lteUplinkCouplingOffset[band] = s.lteUlCouplingOffset[band];
    facts_.lteDownlinkCouplingOffset[band] = s.lteDlCouplingOffset[band];
    facts_.lteUplinkSplitterLoss[band] = s.lteUlSplitterLoss[band];
    facts_.lteDownlinkSplitterLoss[band] = s.lteDlSplitterLoss[band];
  }
  facts_.lteUplinkLoss = lte.uplinkLoss;
  facts_.lteDownlinkLoss = lte.downlinkLoss;
}

void PrintProgramHost::showErrorBox(const std::string& text) {
  run_.op.messageBox(text, RunOperator::Icon::Information);
}
// The print program's output file is the run's result file: the technician is told which file is
// lost and why, where the interpreter's box would name the program line and an error number.
bool PrintProgramHost::showUnwrittenFile(const std::string& path, int error) {
  const std::string reason = error == ENOSPC ? std::string("no space left on the device") : std::strerror(error);
  std::error_code ec;
  const std::filesystem::path named = std::filesystem::absolute(path, ec);
  run_.op.messageBox("The result file " + (ec ? path : named.string()) + " cannot be written: " + reason + ".",
                     RunOperator::Icon::Error);
  return true;
}
void PrintProgramHost::pumpMessages() { PumpPendingMessages(); }
int PrintProgramHost::takePendingEvent() {
  int value = pendingEvent_;
  pendingEvent_ = 0;
  return value;
}
// INKEY's moment and the pause before the reset of a stopped program: pumped, and not shortened by
// the Stop that the reset follows.
void PrintProgramHost::sleepMs(uint32_t milliseconds) { runhooks::resetPauseMs(static_cast<int>(milliseconds)); }
bool PrintProgramHost::waitMs(uint32_t milliseconds) { return runhooks::scriptWaitMs(static_cast<int>(milliseconds)); }
void PrintProgramHost::clearUserBreak() { run_.state.userBreakRequested = 0; }
bool PrintProgramHost::userBreakSet() { return run_.state.userBreakRequested != 0; }
void PrintProgramHost::resetTestSetBeforeProgram() { run_.ResetTestSetAfterStoppedProgram(); }

// The run panel's Stop can be pressed while the dialog is up: it ends the program (its run state is
// no longer running), and the dialog with it.
std::optional<std::string> PrintProgramHost::inputDialog(const std::string& prompt, bool password) {
  RunOperator::Input input = run_.op.programInputBox(prompt, password, [] { return g_scriptRunState != 1; });
  if (input.button != RunOperator::Input::Button::Ok) return std::nullopt;
  return input.text;
}

void PrintProgramHost::showDecision(const std::string& question, const std::string& firstCaption,
                                    const std::string& secondCaption, bool informationForm) {
  pendingEvent_ = run_.op.decisionBox(question, informationForm, firstCaption, secondCaption);
}

void PrintProgramHost::showPicture(const std::string& picturePath, const std::string& text) {
  RunOperator::Pictures request;
  request.picture = picturePath;
  request.text = text;
  run_.op.pictureBox(request);
}

bool PrintProgramHost::showListBox(const std::string& title, const std::vector<std::string>& entries, int& index,
                                   std::string& entry) {
  int chosen = run_.op.listBox(title, entries);
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return false;
  index = chosen;
  entry = entries[chosen];
  return true;
}

bool PrintProgramHost::showImeiCompare(const std::string& phoneImei, const std::string& scannedImei,
                                       const std::string& message) {
  return run_.op.imeiCompareBox(phoneImei, scannedImei, message) == 1;
}

std::string PrintProgramHost::chooseFolder(const std::string& initialFolder) {
  return run_.op.folderBox("Select Path", initialFolder);
}

void PrintProgramHost::showInfoScreen(const std::string& text) { run_.display.showInfo(text); }
void PrintProgramHost::closeInfoScreen() { run_.display.closeInfo(); }
void PrintProgramHost::clearResultList() { run_.display.clearResultList(); }
void PrintProgramHost::resetFailCounter() { run_.state.failedResultCount = 0; }
void PrintProgramHost::clearResultText() { run_.display.setResultText(""); }
void PrintProgramHost::addResult(const std::array<std::string, 6>& fields) { run_.AddResult(fields); }
void PrintProgramHost::setResultText(const std::string& text) { run_.display.setResultText(text); }
void PrintProgramHost::setStepProgress(int position, int maximum) { run_.display.setStepProgress(position, maximum); }
void PrintProgramHost::resetStepProgress() { run_.display.resetStepProgress(); }
void PrintProgramHost::setStepProgressText(const std::string& text) { run_.display.setStepProgressText(text); }
void PrintProgramHost::setCompleteProgress(int position, int maximum) {
  run_.display.setCompleteProgress(position, maximum);
}
void PrintProgramHost::resetCompleteProgress() { run_.display.resetCompleteProgress(); }
void PrintProgramHost::setCompleteProgressText(const std::string& text) { run_.display.setCompleteProgressText(text); }
void PrintProgramHost::setCurrentImei(const std::string& text) { run_.SetCurrentImei(text); }
void PrintProgramHost::setPhoneInfoText(const std::string& text) { run_.display.setPhoneInfoText(text); }
void PrintProgramHost::setPhonePicture(const std::string& path) { run_.display.setPhonePicture(path); }
void PrintProgramHost::setStopwatchName(const std::string& text) { run_.SetStoragePath(text); }

void PrintProgramHost::setFailureCodes(const std::string& text) {
  run_.state.failureCodeText = reportsummary::RowFailureCodes(text);
}

// The window shows the list in its Failure Reasons dialog.
void PrintProgramHost::showFailureCodes(const std::string& text) { run_.display.showFailureCodes(text); }

void PrintProgramHost::printTextFile(const std::string& folder, const std::string& fileName) {
  std::string path = (folder + "\\" + fileName).substr(0, 1003);
  // The stopwatch marks are completed before the file is printed; the run's end then leaves them.
  if (run_.state.stopwatchInUse) {
    WriteSectionVerdicts(path, run_.op);
    run_.state.printoutEvaluated = true;
  }
  run_.display.printTextFile(path, fileName);
}

void PrintProgramHost::generateHtmlExport(const HtmlExport& r) {
  CHtmlExportGenerator generator(r.picturePath, r.alignment, r.headlineText, r.headlineFontSize, r.textFontSize, r.slim,
                                 r.headerText, r.headerFontSize, r.footerText, r.footerFontSize, r.inputTextFile,
                                 r.htmlPagePath, r.slimPagePath);
  generator.Generate();
}

std::string PrintProgramHost::runSelection() { return run_.display.runSelection(); }

std::string PrintProgramHost::specialUserEntry(const std::string& section, const std::string& key,
                                               const std::string& defaultValue) {
  return GetSpecialUserEntry(section, key, defaultValue);
}

std::string PrintProgramHost::deviceSetting(const std::string& key) { return DeviceSettings().Get(key); }

std::optional<std::string> PrintProgramHost::readPhoneDatabase(const std::string& name) {
  std::string text;
  if (!ReadPhoneDatabaseText(run_, name, text)) return std::nullopt;
  return text;
}

CommonTechnology* PrintProgramHost::commonTechnology() { return run_.currentCommon; }

const TetraRecord* PrintProgramHost::tetraRecord() {
  const auto* record = static_cast<const TetraCommon2Record*>(run_.common2());
  if (record == nullptr) return nullptr;
  std::memcpy(tetra_.coupling, record->coupling, sizeof tetra_.coupling);
  double(*const limits[])[2] = {
      &tetra_.pagingSensitivity, &tetra_.ber0,        &tetra_.ber1,        &tetra_.ber2,       &tetra_.mer,
      &tetra_.ber0Above80,       &tetra_.ber1Above80, &tetra_.ber2Above80, &tetra_.merAbove80, &tetra_.t1Ber,
      &tetra_.t1BerAbove80};
  for (size_t i = 0; i < std::size(limits); ++i) {
    (*limits[i])[0] = record->rxItems[i][0];
    (*limits[i])[1] = record->rxItems[i][1];
  }
  return &tetra_;
}

CouplingWizardHost* PrintProgramHost::openWizard() const {
  CouplingWizardHost* wizard = run_.couplingWizard;
  return wizard != nullptr && wizard->CouplingWizardMode() != 0 ? wizard : nullptr;
}

int PrintProgramHost::couplingMode() {
  CouplingWizardHost* wizard = openWizard();
  return wizard != nullptr ? wizard->CouplingWizardMode() : 0;
}

std::string PrintProgramHost::couplingPageBands(int mode) {
  CouplingWizardHost* wizard = openWizard();
  return wizard != nullptr && wizard->CouplingWizardMode() == mode ? wizard->GetSelectedBands() : std::string();
}

int PrintProgramHost::couplingSecondPageFlag() {
  CouplingWizardHost* wizard = openWizard();
  return wizard != nullptr ? wizard->positionMode() : 1;
}

std::string PrintProgramHost::modelEditorSelectedBands() {
  CouplingWizardHost* wizard = openWizard();
  return wizard != nullptr ? wizard->modelEditorSelectedBands() : std::string();
}

int PrintProgramHost::couplingCableOption() {
  CouplingWizardHost* wizard = openWizard();
  return wizard != nullptr ? wizard->calculationType() : 0;
}

std::array<double, 12> PrintProgramHost::couplingCdmaValues() {
  std::array<double, 12> values{};
  CouplingWizardHost* wizard = openWizard();
  if (wizard == nullptr) return values;
  const std::array<double, 6> power = wizard->maxTxPower();
  const std::array<double, 6> sensitivity = wizard->channelSensitivity();
  for (size_t i = 0; i < 6; ++i) {
    values[i] = power[i];
    values[i + 6] = sensitivity[i];
  }
  return values;
}

std::string PrintProgramHost::couplingPageFieldText() {
  CouplingWizardHost* wizard = openWizard();
  return wizard != nullptr ? wizard->couplingPageFieldText() : std::string();
}

void PrintProgramHost::setAutoCouplingData(int mode, const std::string& text) {
  CouplingWizardHost* wizard = openWizard();
  if (wizard == nullptr || wizard->CouplingWizardMode() != mode) return;
  wizard->ShowCouplingFactors(text);
  wizard->setCouplingText(text);
  wizard->SetWizardStep(9);
}

void PrintProgramHost::setAutoCouplingProgress(int current, const std::string& text, int total) {
  run_.SetMeasurementProgress(current, text, total);
}
