#pragma once
#include "main/editing/stepeditors.h"

class QWidget;

// The editor dialogs of the running program: the generic step editor for one value; the editors of
// the other step families are not part of this build and say so.
class QtStepEditorDialogs : public editing::StepEditorDialogs {
 public:
  explicit QtStepEditorDialogs(QWidget* owner) : owner_(owner) {}

  std::optional<editing::StepEditForm> editStep(const editing::StepEditForm& form) override;
  std::optional<editing::PromptTextsForm> editPromptTexts(const editing::PromptTextsForm& form) override;
  std::optional<editing::BerLoopForm> editBerLoop(const editing::BerLoopForm& form) override;
  std::optional<editing::ParameterForm> editParameters(const editing::ParameterForm& form) override;
  std::optional<editing::TwoValueForm> editTwoValues(const editing::TwoValueForm& form) override;
  void editorNotBuilt(const std::string& word, const std::string& dialogClass) override;

 private:
  QWidget* owner_;
};
