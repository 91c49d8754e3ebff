#include "editor/qtstepeditors.h"

#include "common/boxservice.h"
#include "common/stationtext.h"
#include "editor/comboreditdlg.h"
#include "editor/editloop.h"
#include "editor/edittestscript.h"
#include "main/editing/parameterdialog.h"
#include "main/editing/twovalueeditor.h"

std::optional<editing::StepEditForm> QtStepEditorDialogs::editStep(const editing::StepEditForm& form) {
  CEditTestScript dialog(owner_);
  dialog.m_strTitle = stationtext::text(form.title);
  dialog.m_strDescription = stationtext::text(form.description);
  dialog.m_strValueLabel = stationtext::text(form.valueLabel);
  dialog.m_nMode = form.mode;
  dialog.m_nValue = form.intValue;
  dialog.m_nMin = form.intRange.min;
  dialog.m_nMax = form.intRange.max;
  dialog.m_nExtraRanges = form.intRange.extraRangeCount;
  dialog.m_nLows = form.intRange.lows;
  dialog.m_nHighs = form.intRange.highs;
  dialog.m_dValue = form.realValue;
  dialog.m_dMin = form.realMin;
  dialog.m_dMax = form.realMax;
  dialog.m_strText = stationtext::text(form.textValue);
  dialog.m_strChoices = stationtext::text(form.choices);
  dialog.m_strCurrentChoice = stationtext::text(form.currentChoice);
  if (dialog.DoModal() != win::IDOK) return std::nullopt;
  editing::StepEditForm edited = form;
  edited.intValue = dialog.m_nValue;
  edited.realValue = dialog.m_dValue;
  edited.textValue = stationtext::bytes(dialog.m_strText);
  edited.choices = stationtext::bytes(dialog.m_strChoices);
  edited.choiceSelected = dialog.choiceChosen();
  return edited;
}

namespace qtstepeditors {

void notBuiltBox(QWidget* owner, const std::string& dialogClass) {
  MessageBox(owner, QStringLiteral("The editor %1 is not part of this build.").arg(stationtext::text(dialogClass)),
             stationCaption(), win::MB_ICONINFORMATION | win::MB_OK);
}

}  // namespace qtstepeditors

std::optional<editing::PromptTextsForm> QtStepEditorDialogs::editPromptTexts(const editing::PromptTextsForm&) {
  qtstepeditors::notBuiltBox(owner_, "CEditText");
  return std::nullopt;
}

std::optional<editing::BerLoopForm> QtStepEditorDialogs::editBerLoop(const editing::BerLoopForm&) {
  qtstepeditors::notBuiltBox(owner_, "CEditBerLoop");
  return std::nullopt;
}

std::optional<editing::ParameterForm> QtStepEditorDialogs::editParameters(const editing::ParameterForm& form) {
  CComboOrEditDlg dialog(owner_);
  dialog.m_form = form;
  if (dialog.DoModal() != win::IDOK) return std::nullopt;
  return dialog.m_form;
}

std::optional<editing::TwoValueForm> QtStepEditorDialogs::editTwoValues(const editing::TwoValueForm& form) {
  CEditLoop dialog(owner_);
  dialog.m_form = form;
  if (dialog.DoModal() != win::IDOK) return std::nullopt;
  return dialog.m_form;
}

void QtStepEditorDialogs::editorNotBuilt(const std::string&, const std::string& dialogClass) {
  qtstepeditors::notBuiltBox(owner_, dialogClass);
}
