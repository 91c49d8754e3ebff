#pragma once
#include <QString>

#include "run/rundialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The upper part the two scanned-number dialogs share (TAC2TEST entries, dialog 222, and MEID2TEST
// entries, dialog 223, both "Assign new scanned number"): the used file and its kind, the number
// and how much of it the entry stores. The caller sets the inputs; after IDOK ("Assign") it reads
// m_strStoredNumber.
class CScannedNumberDlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kUsedFile = 1295;
  static constexpr int kKindLabel = 1296;
  static constexpr int kNumberText = 1297;
  static constexpr int kNumber = 1312;
  static constexpr int kStoredDigits = 1298;
  static constexpr int kDigits = 1299;

  // Inputs.
  QString m_strUsedFile;
  QString m_strKindLabel;
  // The entry's number when editing; empty for a new entry (the box then shows a hint).
  QString m_strNumber;
  // Output.
  QString m_strStoredNumber;

  void OnSelchangeStoredDigits();

 protected:
  // tacItem is the text of the first stored-digits choice.
  CScannedNumberDlg(QWidget* parent, int dialogId, const QString& tacItem);
  // Shows the inputs, selects the number for typing over and the first stored-digits choice.
  void InitNumber();
  // Reads the number and the stored-digits choice: false (the dialog stays open) when N is not
  // 1-15 or the technician declines the question about a short or empty number; else the stored
  // number is set.
  bool TakeNumber();
  int box(const QString& text, unsigned style);

  QLabel* usedFile_;
  QLabel* kindLabel_;
  QLabel* numberText_;
  QLineEdit* number_;
  QComboBox* storedDigits_;
  QLineEdit* digits_;
};
