#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main/editing/callmodeeditor.h"
#include "main/editing/channelconfigeditor.h"
#include "main/editing/measurementeditor.h"
#include "main/editing/parameterdialog.h"
#include "main/editing/stepeditors.h"
#include "main/editing/twovalueeditor.h"

namespace editingtest {

// The editor dialogs of a test: each editor takes the next queued answer (a function of the form
// it was opened with), or is cancelled when none is queued; every form shown is recorded. The rows
// of the script are a plain vector.
class ScriptedStepEditor : public editing::StepEditorDialogs, public editing::StepRows {
 public:
  using StepAnswer = std::function<std::optional<editing::StepEditForm>(editing::StepEditForm)>;
  using PromptAnswer = std::function<std::optional<editing::PromptTextsForm>(editing::PromptTextsForm)>;
  using BerAnswer = std::function<std::optional<editing::BerLoopForm>(editing::BerLoopForm)>;

  std::optional<editing::StepEditForm> editStep(const editing::StepEditForm& form) override {
    stepForms.push_back(form);
    if (stepAnswers.empty()) return std::nullopt;
    auto answer = stepAnswers.front();
    stepAnswers.pop_front();
    return answer(form);
  }
  std::optional<editing::PromptTextsForm> editPromptTexts(const editing::PromptTextsForm& form) override {
    promptForms.push_back(form);
    if (promptAnswers.empty()) return std::nullopt;
    auto answer = promptAnswers.front();
    promptAnswers.pop_front();
    return answer(form);
  }
  std::optional<editing::BerLoopForm> editBerLoop(const editing::BerLoopForm& form) override {
    berForms.push_back(form);
    if (berAnswers.empty()) return std::nullopt;
    auto answer = berAnswers.front();
    berAnswers.pop_front();
    return answer(form);
  }
  // The parameter dialog: the answer edits the form; OK is refused (the dialog would stay open and
  // the test fails) while a row does not pass.
  using ParameterAnswer = std::function<std::optional<editing::ParameterForm>(editing::ParameterForm)>;
  std::optional<editing::ParameterForm> editParameters(const editing::ParameterForm& form) override {
    parameterForms.push_back(form);
    if (parameterAnswers.empty()) return std::nullopt;
    auto answer = parameterAnswers.front();
    parameterAnswers.pop_front();
    auto edited = answer(form);
    if (edited && editing::FirstRefusedRow(*edited) >= 0) {
      refusedForms.push_back(*edited);
      return std::nullopt;
    }
    return edited;
  }
  using TwoValueAnswer = std::function<std::optional<editing::TwoValueForm>(editing::TwoValueForm)>;
  std::optional<editing::TwoValueForm> editTwoValues(const editing::TwoValueForm& form) override {
    twoValueForms.push_back(form);
    if (twoValueAnswers.empty()) return std::nullopt;
    auto answer = twoValueAnswers.front();
    twoValueAnswers.pop_front();
    return answer(form);
  }
  static ParameterAnswer okParameters() {
    return [](editing::ParameterForm form) -> std::optional<editing::ParameterForm> { return form; };
  }
  std::optional<editing::MeasurementForm> editMeasurements(const editing::MeasurementForm& form) override {
    return answer(form, measurementForms, measurementAnswers);
  }
  std::optional<editing::ChannelConfigForm> editChannelConfig(const editing::ChannelConfigForm& form) override {
    return answer(form, channelForms, channelAnswers);
  }
  std::optional<editing::CallModeForm> editCallMode(const editing::CallModeForm& form) override {
    return answer(form, callModeForms, callModeAnswers);
  }
  std::optional<editing::SmsForm> editSms(const editing::SmsForm& form) override {
    return answer(form, smsForms, smsAnswers);
  }
  template <typename Form>
  using Answer = std::function<std::optional<Form>(Form)>;
  // OK after the change.
  template <typename Form>
  static Answer<Form> okWithForm(std::function<void(Form&)> change = nullptr) {
    return [change](Form form) -> std::optional<Form> {
      if (change) change(form);
      return form;
    };
  }

  std::string rowText(int row) const override { return rows.at(static_cast<size_t>(row)); }
  void setRowText(int row, const std::string& text) override { rows.at(static_cast<size_t>(row)) = text; }

  // OK without a change.
  static StepAnswer ok() {
    return [](editing::StepEditForm form) -> std::optional<editing::StepEditForm> { return keepChoice(form); };
  }
  static StepAnswer okWith(std::function<void(editing::StepEditForm&)> change) {
    return [change](editing::StepEditForm form) -> std::optional<editing::StepEditForm> {
      form = keepChoice(form);
      change(form);
      return form;
    };
  }
  // OK after choosing the entry, as the generic editor's choice list does it.
  static StepAnswer pick(const std::string& entry) {
    return [entry](editing::StepEditForm form) -> std::optional<editing::StepEditForm> {
      editing::ChoiceList list = editing::stepEditorChoices(form.choices, form.currentChoice);
      for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i] == entry) list.selected = static_cast<int>(i);
      return choose(form, list);
    };
  }

  std::vector<std::string> rows;
  std::deque<StepAnswer> stepAnswers;
  std::deque<PromptAnswer> promptAnswers;
  std::deque<BerAnswer> berAnswers;
  std::vector<editing::StepEditForm> stepForms;
  std::vector<editing::PromptTextsForm> promptForms;
  std::vector<editing::BerLoopForm> berForms;
  std::deque<Answer<editing::MeasurementForm>> measurementAnswers;
  std::vector<editing::MeasurementForm> measurementForms;
  std::deque<Answer<editing::ChannelConfigForm>> channelAnswers;
  std::vector<editing::ChannelConfigForm> channelForms;
  std::deque<Answer<editing::CallModeForm>> callModeAnswers;
  std::vector<editing::CallModeForm> callModeForms;
  std::deque<Answer<editing::SmsForm>> smsAnswers;
  std::vector<editing::SmsForm> smsForms;
  std::deque<ParameterAnswer> parameterAnswers;
  std::vector<editing::ParameterForm> parameterForms;
  std::vector<editing::ParameterForm> refusedForms;
  std::deque<TwoValueAnswer> twoValueAnswers;
  std::vector<editing::TwoValueForm> twoValueForms;

 private:
  template <typename Form>
  static std::optional<Form> answer(const Form& form, std::vector<Form>& shown, std::deque<Answer<Form>>& answers) {
    shown.push_back(form);
    if (answers.empty()) return std::nullopt;
    auto next = answers.front();
    answers.pop_front();
    return next(form);
  }
  static editing::StepEditForm keepChoice(editing::StepEditForm form) {
    if (form.mode != editing::kModeChoice) return form;
    return choose(form, editing::stepEditorChoices(form.choices, form.currentChoice));
  }
  static editing::StepEditForm choose(editing::StepEditForm form, const editing::ChoiceList& list) {
    form.choiceSelected = list.selected >= 0;
    if (form.choiceSelected) {
      form.textValue = list.entries[static_cast<size_t>(list.selected)];
      form.choices = editing::reorderedChoices(list.entries, list.selected);
    }
    return form;
  }
};

}  // namespace editingtest
