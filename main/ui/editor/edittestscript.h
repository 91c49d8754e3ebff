#pragma once
#include <QString>
#include <array>

#include "run/rundialog.h"

class CNumericEdit;
class QComboBox;
class QLabel;
class QLineEdit;

// The generic step editor (dialog 213, "Edit"): one value of one kind, checked when OK is pressed.
// The caller sets the members, runs the dialog and after OK reads them back.
class CEditTestScript : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 213;
  static constexpr int kDescription = 1273, kValueLabel = 1292;
  static constexpr int kIntegerField = 1099, kTextField = 1100, kChoiceList = 1101, kRealField = 1149;

  explicit CEditTestScript(QWidget* parent = nullptr);

  QString m_strTitle;
  QString m_strDescription;
  QString m_strValueLabel;
  int m_nMode = -1;
  int m_nValue = 0, m_nMin = 0, m_nMax = 0;
  int m_nExtraRanges = 0;
  std::array<int, 15> m_nLows{}, m_nHighs{};
  double m_dValue = 0, m_dMin = 0, m_dMax = 0;
  QString m_strText;
  QString m_strChoices;
  QString m_strCurrentChoice;
  bool m_bChoicesInUse = false;

  // After OK: whether an entry of the choice list was selected (the choices were reordered).
  bool choiceChosen() const { return choiceChosen_; }

 public slots:
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  bool refuse(const QString& text, QWidget* field);

  QLabel* description_;
  QLabel* valueLabel_;
  CNumericEdit* integerField_;
  QLineEdit* textField_;
  QComboBox* choiceList_;
  CNumericEdit* realField_;
  bool choiceChosen_ = false;
};
