#include "editor/qtstepeditors.h"

#include "common/boxservice.h"
#include "common/stationtext.h"
#include "editor/comboreditdlg.h"
#include "editor/editberloop.h"
#include "editor/editcombo.h"
#include "editor/editconfigch.h"
#include "editor/editloop.h"
#include "editor/editprintout.h"
#include "editor/editsms.h"
#include "editor/edittestscript.h"
#include "editor/edittext.h"
#include "main/editing/callmodeeditor.h"
#include "main/editing/channelconfigeditor.h"
#include "main/editing/measurementeditor.h"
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

// Runs the view of a form: the dialog starts from the form and gives it back after OK.
template <typename Dialog, typename Form>
std::optional<Form> runForm(QWidget* owner, const Form& form) {
  Dialog dialog(owner);
  dialog.m_form = form;
  if (dialog.DoModal() != win::IDOK) return std::nullopt;
  return dialog.m_form;
}

}  // namespace qtstepeditors

std::optional<editing::PromptTextsForm> QtStepEditorDialogs::editPromptTexts(const editing::PromptTextsForm& form) {
  return qtstepeditors::runForm<CEditText>(owner_, form);
}

std::optional<editing::BerLoopForm> QtStepEditorDialogs::editBerLoop(const editing::BerLoopForm& form) {
  return qtstepeditors::runForm<CEditBerLoop>(owner_, form);
}

std::optional<editing::ParameterForm> QtStepEditorDialogs::editParameters(const editing::ParameterForm& form) {
  return qtstepeditors::runForm<CComboOrEditDlg>(owner_, form);
}

std::optional<editing::TwoValueForm> QtStepEditorDialogs::editTwoValues(const editing::TwoValueForm& form) {
  return qtstepeditors::runForm<CEditLoop>(owner_, form);
}

std::optional<editing::MeasurementForm> QtStepEditorDialogs::editMeasurements(const editing::MeasurementForm& form) {
  return qtstepeditors::runForm<CEditPrintout>(owner_, form);
}

std::optional<editing::ChannelConfigForm> QtStepEditorDialogs::editChannelConfig(
    const editing::ChannelConfigForm& form) {
  return qtstepeditors::runForm<CEditConfigCH>(owner_, form);
}

std::optional<editing::CallModeForm> QtStepEditorDialogs::editCallMode(const editing::CallModeForm& form) {
  return qtstepeditors::runForm<CEditCombo>(owner_, form);
}

std::optional<editing::SmsForm> QtStepEditorDialogs::editSms(const editing::SmsForm& form) {
  return qtstepeditors::runForm<CEditSMS>(owner_, form);
}
