// The event words of a run: the product module's events as the event handlers forward them, and
// the same words used by the run itself. Event lists are read from element 0 (field 1).
#include <cstdlib>

#include "CouplingMeasurement.h"
#include "PhoneModelDatabases.h"
#include "RunController.h"
#include "StepTables.h"
#include "stringhelpers.h"

namespace {

int numberAt(StepCall& c, size_t n) { return std::atoi(c.field(n).c_str()); }

void listBoxEntry(StepCall& c) {
  // A repeated automatic coupling measurement does not ask for the power class again: the wizard's
  // stored result already holds it.
  CouplingWizardHost* wizard = c.run.couplingWizard;
  if (c.field(1) == "Please enter WCDMA Power Class of the tested mobile: " && wizard != nullptr &&
      wizard->CouplingWizardMode() != 0 && wizard->averagingRunCount() > 1) {
    c.fields[2] = GetTextBetween("UEPWRCLS=", "\n", wizard->couplingText(), 0);
    return;
  }
  c.run.AskListChoice(c.field(1), c.field(2), &c.fields[2]);
}

void bitmap3(StepCall& c) {
  // During a CDMA or TETRA part the instruction shows the phone information in front of the text.
  std::string secondText = c.field(4);
  const std::string& technology = c.run.state.currentTechnology;
  if (technology == "CDMA" || technology == "TETRA")
    secondText = c.run.display.phoneInfoText() + std::string(26, ' ') + secondText;
  c.run.ShowInstructionPicture(c.field(1), c.field(2), c.field(3), secondText);
}

}  // namespace

const std::vector<StepEntry>& eventKeySteps() {
  static const std::vector<StepEntry> table = {
      {"ASSIGNDLGEVENT", 5,
       [](StepCall& c) { c.run.ShowListBoxPrompt(c.field(1), c.field(2), c.field(3), c.field(4), &c.fields[4]); }},
      {"LISTBOXENTRYEVENT", 3, listBoxEntry},
      {"SENDRESULTEVENT", 1, [](StepCall& c) { c.run.SendResultLine(c.field(1)); }},
      {"CLEANINFOEVENT", 0, [](StepCall& c) { c.run.clinInfo(); }},
      {"CONTINUEEVENT", 1, [](StepCall& c) { c.run.AskDecision(c.field(1), 1); }},
      // The module raises it with the instrument, its serial number and the option.
      {"MISSINGOPTIONEVENT", 3, [](StepCall& c) { c.run.ShowMissingOption(c.field(3), c.field(1), c.field(2)); }},
      {"PRINTINFOEVENT", 1, [](StepCall& c) { c.run.printInfo(c.field(1)); }},
      {"TESTOVEREVENT", 0, [](StepCall& c) { c.run.EndRunOnTestOver(); }},
      {"DECISIONEVENT", 1, [](StepCall& c) { c.result = c.run.AskDecision(c.field(1), 0); }},
      {"DECISIONEVENT3BTN", 4,
       [](StepCall& c) { c.result = c.run.AskDecision3Buttons(c.field(1), c.field(2), c.field(3), c.field(4)); }},
      {"SETCURRENTPROGRESSEVENT", 2, [](StepCall& c) { c.run.ShowStepProgress(numberAt(c, 1), c.field(2)); }},
      {"SETPROGRESSEVENT", 2, [](StepCall& c) { c.run.SetTestStepProgress(numberAt(c, 1), c.field(2)); }},
      {"IMEICOMPAREFAILSUREEVENT", 3,
       [](StepCall& c) { c.result = c.run.AskImeiCompare(c.field(1), c.field(2), c.field(3)); }},
      {"INPUTEVENT", 2, [](StepCall& c) { c.run.AskInput(c.field(1), &c.fields[1], ""); }},
      {"INPUTPASSWORDEVENT", 2, [](StepCall& c) { c.run.AskPassword(c.field(1), &c.fields[1]); }},
      {"SETAUTOCOUPLINGPROGRESSEVENT", 3,
       [](StepCall& c) { c.run.SetMeasurementProgress(numberAt(c, 1), c.field(2), numberAt(c, 3)); }},
      {"BITMAPEVENT", 2, [](StepCall& c) { c.run.ShowPicture(c.field(1), c.field(2)); }},
      {"BITMAP2EVENT", 3, [](StepCall& c) { c.run.ShowTwoPictures(c.field(1), c.field(2), c.field(3)); }},
      {"BITMAP3EVENT", 4, bitmap3},
      {"SETPHONEDUTEVENT", 2, [](StepCall& c) { c.run.SetPhoneUnderTest(c.field(1), c.field(2)); }},
      {"SETPHONEIMEIEVENT", 1, [](StepCall& c) { c.run.SetCurrentImei(c.field(1)); }},
      {"GETMSPARAMEVENT", 5,
       [](StepCall& c) { HandleGetMsParam(c.run, c.field(1), c.field(2), c.field(3), &c.fields[3], c.field(5)); }},
      {"GETPHONEEVENT", 2, [](StepCall& c) { HandleGetPhone(c.run, c.field(1), &c.fields[1]); }},
      {"GETCDMAPARAMETEREVENT", 0, [](StepCall& c) { c.run.couplingMeasurement().GetCdmaCouplingParameters(c.fields); }},
      {"SETCONFIGCOUPLEREVENT", 1, [](StepCall& c) { c.run.SetConfigCoupler(c.field(1)); }},
      {"SETCHANNELEVENT", 1, [](StepCall& c) { c.run.LoadConfigurationFile(c.field(1)); }},
      {"SETCHANNELSCANPROGRESSEVENT", 0, [](StepCall& c) { c.run.StepCyclicProgress(); }},
  };
  return table;
}
