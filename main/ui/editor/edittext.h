#pragma once
#include <array>

#include "main/editing/stepeditors.h"
#include "editor/stepfields.h"

class QLabel;
class QLineEdit;

// The prompt-text step editor (dialog 260): two texts, and a third and fourth where the word gives
// them a label. A view of its form: the caller sets m_form, runs the dialog and after OK reads it back.
class CEditText : public CStepEditorDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 260;
  static constexpr std::array<int, 4> kLabels = {1287, 1288, 1292, 1294};
  static constexpr std::array<int, 4> kValues = {1289, 1290, 1291, 1293};

  explicit CEditText(QWidget* parent = nullptr);

  editing::PromptTextsForm m_form;

 public slots:
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  std::array<QLabel*, 4> labels_{};
  std::array<QLineEdit*, 4> values_{};
};
