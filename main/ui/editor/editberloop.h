#pragma once
#include "main/editing/stepeditors.h"
#include "editor/stepfields.h"

class CNumericEdit;
class QComboBox;
class QLabel;

// The BER loop step editor (dialog 192): the loop kind, the number of bits and the round trip
// delay. A view of its form: the caller sets m_form, runs the dialog and after OK reads it back.
class CEditBerLoop : public CStepEditorDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 192;
  static constexpr int kKindList = 1173, kBitsField = 1174, kDelayField = 1175;

  explicit CEditBerLoop(QWidget* parent = nullptr);

  editing::BerLoopForm m_form;

 public slots:
  void OnSelchangeKind(int entry);
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  QComboBox* kindList_;
  CNumericEdit* bitsField_;
  CNumericEdit* delayField_;
};
