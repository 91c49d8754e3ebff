#pragma once
#include "main/editing/callmodeeditor.h"
#include "editor/stepfields.h"

class CNumericEdit;
class QComboBox;
class QLabel;
class QPlainTextEdit;

// The SMS step editor (dialog 279): the number, the text (several lines, written as one field) and
// the message class. A view of its form: the caller sets m_form, runs the dialog and after OK reads
// m_form back.
class CEditSMS : public CStepEditorDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 279;
  static constexpr int kNumberField = 1312, kTextField = 2180, kClassList = 2178,
                       kModeList = 2140;

  explicit CEditSMS(QWidget* parent = nullptr);

  editing::SmsForm m_form;

 public slots:
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  CNumericEdit* numberField_;
  QPlainTextEdit* textField_;
  QComboBox* classList_;
  QComboBox* modeList_;
};
