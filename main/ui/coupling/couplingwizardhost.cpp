// The wizard as the engine and the interpreter see it: every read takes the pages' controls first,
// every change shows itself on its page.
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"

// Answers the engine's and interpreter's calls on a wizard from its model. Values that a page's
// controls may have changed are read after retrieveData; values kept by the model alone, such as
// the run count, the collected TACs and the coupling text, are returned directly. A setter stores
// its value first, and where a page displays that value it then calls pushData on the page, if the
// page exists. A wizard that is not the open one reports mode 0, whatever its model holds.
int CCouplingWizard::CouplingWizardMode() { return openWizard() == this ? model_.mode : 0; }

std::string CCouplingWizard::GetSelectedBands() {
  retrieveData();
  return model_.GetSelectedBands();
}

std::string CCouplingWizard::GetSelectedDataModes() {
  retrieveData();
  return model_.GetSelectedDataModes();
}

int CCouplingWizard::positionMode() {
  retrieveData();
  return model_.coupler.positionMode;
}

// The list index equals the position number: 0 is "No positioning used" and 3 is position "3".
int CCouplingWizard::positionNumberIndex() {
  retrieveData();
  return model_.coupler.positionIndex;
}

int CCouplingWizard::positionLetterIndex() {
  retrieveData();
  return model_.coupler.letterIndex;
}

int CCouplingWizard::couplerKind() {
  retrieveData();
  return model_.coupler.kind;
}

// Needs no retrieveData: the tablet check box reports each click straight to the model, and its
// page's retrieveData does not read it.
bool CCouplingWizard::gsmVoiceCapable() { return model_.coupler.gsmVoice; }

void CCouplingWizard::resetGsmVoiceCapable() {
  model_.coupler.gsmVoice = true;
  if (pages().child2) pages().child2->pushData();
}

int CCouplingWizard::calculationType() {
  retrieveData();
  return model_.calculation.calculationType;
}

std::array<double, 6> CCouplingWizard::maxTxPower() {
  retrieveData();
  return model_.calculation.maxTxPower;
}

std::array<double, 6> CCouplingWizard::channelSensitivity() {
  retrieveData();
  return model_.calculation.sensitivity;
}

// Calling an empty std::function throws, so an unset link is answered with an empty string here
// and in the next two methods.
std::string CCouplingWizard::modelEditorSelectedBands() {
  return links.modelEditorSelectedBands ? links.modelEditorSelectedBands() : std::string();
}

std::string CCouplingWizard::modelEditorPhoneModel() {
  return links.modelEditorPhoneModel ? links.modelEditorPhoneModel() : std::string();
}

std::string CCouplingWizard::couplingPageFieldText() {
  return links.couplingPageFieldText ? links.couplingPageFieldText() : std::string();
}

int CCouplingWizard::averagingRunCount() { return model_.averager.runCount; }

std::string CCouplingWizard::collectedTacs() { return model_.averager.tacList; }

void CCouplingWizard::setPhoneIdentity(const std::string& identity) { model_.phoneIdentity = identity; }

std::string CCouplingWizard::SplitResultText(const std::string& text) { return model_.averager.SplitResultText(text); }

bool CCouplingWizard::AddMeasurement(const std::string& values, bool newRun) {
  // The identity last given to setPhoneIdentity goes in with the values, so it has to be set
  // before the measurement is added.
  const bool inRange = model_.averager.AddMeasurement(values, newRun, model_.phoneIdentity);
  if (pages().child7) pages().child7->pushData();
  return inRange;
}

void CCouplingWizard::addRunText(const std::string& values) { model_.averager.runTexts.push_back(values); }

void CCouplingWizard::AccumulateValues(const std::string& values) {
  model_.averager.AccumulateValues(values);
  // Runs after the accumulation and before the redraw, so both work on an averager that already
  // includes the new values.
  model_.KeepAveragedText();
  if (pages().child7) pages().child7->pushData();
}

void CCouplingWizard::DropLastMeasurement() {
  model_.averager.DropLastMeasurement();
  if (pages().child7) pages().child7->pushData();
}

std::string CCouplingWizard::couplingText() { return model_.couplingText; }

void CCouplingWizard::setCouplingText(const std::string& text) { model_.couplingText = text; }

bool CCouplingWizard::ShowCouplingFactors(const std::string& text) {
  // The call goes through the page when there is one, so that its grid shows the lines; otherwise
  // the model alone judges the text.
  if (pages().child6) return pages().child6->ShowCouplingFactors(text);
  return model_.ShowCouplingFactors(text);
}

void CCouplingWizard::setMeasurementProgress(int current, int total, const std::string& label) {
  model_.progressCurrent = current;
  model_.progressTotal = total;
  model_.progressLabel = label;
  if (pages().child5) pages().child5->pushData();
}
