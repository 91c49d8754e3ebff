#pragma once
#include "main/editing/callmodeeditor.h"
#include "editor/stepfields.h"

class CNumericEdit;
class QComboBox;
class QLabel;

// The call-mode step editor (dialog 263): the system or call mode, the test mode or BER loop type,
// the loopback type and a number, shown as the mode needs them. A view of its form: the caller
// sets m_form, runs the dialog and after OK reads m_form back.
class CEditCombo : public CStepEditorDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 263;
  static constexpr int kSystemList = 2139, kTestModeLabel = 2141, kTestModeList = 2140,
                       kLoopbackLabel = 2143, kLoopbackList = 2142, kNumberLabel = 1231, kNumberField = 1241;

  explicit CEditCombo(QWidget* parent = nullptr);

  editing::CallModeForm m_form;

 public slots:
  void OnSelchangeSystem(int entry);
  void OnSelchangeTestMode(int entry);
  void OnSelchangeLoopback(int entry);
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  void showForm();

  QComboBox* systemList_;
  QLabel* testModeLabel_;
  QComboBox* testModeList_;
  QLabel* loopbackLabel_;
  QComboBox* loopbackList_;
  QLabel* numberLabel_;
  CNumericEdit* numberField_;
};
