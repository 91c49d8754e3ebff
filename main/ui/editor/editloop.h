#pragma once
#include "main/editing/twovalueeditor.h"
#include "editor/stepfields.h"

class CNumericEdit;
class QComboBox;
class QLabel;

// The two-value step editor (dialog 191): an upper row of a choice list or a count and a lower row
// of a counter or a real value, as the word's layout has them. A view of its form: the caller sets
// m_form, runs the dialog and after OK reads m_form back.
class CEditLoop : public CStepEditorDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 191;
  static constexpr int kUpperLabel = 1170, kLowerLabel = 2124;
  static constexpr int kChoiceList = 1101, kCountField = 2125, kCounterField = 1171, kRealField = 1031;

  explicit CEditLoop(QWidget* parent = nullptr);

  editing::TwoValueForm m_form;

 public slots:
  void OnSelchangeList(int entry);
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  QLabel* upperLabel_;
  QLabel* lowerLabel_;
  QComboBox* list_;
  CNumericEdit* count_;
  CNumericEdit* counter_;
  CNumericEdit* real_;
};
