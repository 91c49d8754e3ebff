#pragma once
#include <string>
#include <vector>

#include "TypedRows.h"
#include "run/rundialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The Edit dialog of single entries of the configuration and phone-model pages (dialog 164
// "Edit"): one input by mode (0 integer field 1099, 1 text field 1100, 3 choice list 1101, 4 the
// text field read as a number, 5 the text field masked), the label 1102 above it, OK (1) and
// Cancel (2). OK checks the value and keeps the dialog open on a refusal. The members are the
// request it is given and, after OK, the answers; m_strCallerData is the caller's own.
class CEditListItem : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 164;
  static constexpr int kInteger = 1099;
  static constexpr int kText = 1100;
  static constexpr int kChoices = 1101;
  static constexpr int kLabel = 1102;
  static constexpr int kReal = 1149;

  explicit CEditListItem(QWidget* parent = nullptr);

  EditRequest m_request;
  QString m_strLabel;
  std::string m_strCallerData;

  // Runs the dialog on a request; true after OK, with the answers in request.
  static bool Edit(EditRequest& request, QWidget* parent);

 public slots:
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  QLabel* label_;
  QLineEdit* integer_;
  QLineEdit* text_;
  QLineEdit* real_;
  QComboBox* choices_;
  std::vector<std::string> entries_;
};
