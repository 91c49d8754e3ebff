#pragma once
#include "main/editing/stepeditors.h"

class QWidget;

// The editor dialogs of the running program: each form is edited in its own window.
class QtStepEditorDialogs : public editing::StepEditorDialogs {
 public:
  explicit QtStepEditorDialogs(QWidget* owner) : owner_(owner) {}

  std::optional<editing::StepEditForm> editStep(const editing::StepEditForm& form) override;
  std::optional<editing::PromptTextsForm> editPromptTexts(const editing::PromptTextsForm& form) override;
  std::optional<editing::BerLoopForm> editBerLoop(const editing::BerLoopForm& form) override;
  std::optional<editing::ParameterForm> editParameters(const editing::ParameterForm& form) override;
  std::optional<editing::TwoValueForm> editTwoValues(const editing::TwoValueForm& form) override;
  std::optional<editing::MeasurementForm> editMeasurements(const editing::MeasurementForm& form) override;
  std::optional<editing::ChannelConfigForm> editChannelConfig(const editing::ChannelConfigForm& form) override;
  std::optional<editing::CallModeForm> editCallMode(const editing::CallModeForm& form) override;
  std::optional<editing::SmsForm> editSms(const editing::SmsForm& form) override;

 private:
  QWidget* owner_;
};
