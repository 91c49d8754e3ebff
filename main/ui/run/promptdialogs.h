#pragma once
#include <QString>
#include <vector>

#include "run/rundialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// The prompts of a running test. The caller sets the members, runs DoModal and reads the answer
// members back.

// The input prompt (dialog 135 "INPUT"): the prompt above an entry of at most 80 characters, OK (1)
// and Cancel (2). In password mode the entry is masked and the caption is "Enter current password!";
// otherwise "INPUT          " and the identifier text. OK stores the entry in m_strInput.
class CMsgDlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 135;
  static constexpr int kInput = 1014;
  static constexpr int kPrompt = 1015;

  explicit CMsgDlg(QWidget* parent = nullptr);

  QString m_strInput;
  QString m_strPrompt;
  bool m_bPassword = false;

 protected:
  void OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

  QPlainTextEdit* prompt_;
  QLineEdit* input_;
};

// The input prompt with the "&Last IMEI" button (dialog 282), which ends it with 4; never masked.
class CMsgRetryDlg : public CMsgDlg {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 282;
  static constexpr int kLastValue = 4;

  explicit CMsgRetryDlg(QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
};

// The decision box (dialog 186): the text above YES (1) and NO (1026), sized to the text. As
// information (m_bInfoOnly) it shows the single button CONTINUE. m_nResult: 1 YES, 2 NO, 0 when
// closed otherwise. Non-empty m_strYesText / m_strNoText relabel the buttons.
class CDecisionDlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 186;
  static constexpr int kText = 1148;
  static constexpr int kYes = 1;
  static constexpr int kNo = 1026;

  explicit CDecisionDlg(QWidget* parent = nullptr);

  // The height step of a text: 20 per line feed, or 20 per full 35 characters without one.
  static int heightStep(const QString& text);

  QString m_strText;
  int m_nResult = 0;
  bool m_bInfoOnly = false;
  QString m_strYesText;
  QString m_strNoText;

 public slots:
  void OnYes();
  void OnNo();

 protected:
  void OnInitDialog() override;

 private:
  QLabel* text_;
};

// The three-button decision box (dialog 281): left (1), middle (2184) and right (1026) give
// m_nResult 1, 3 and 2; closed otherwise 0. Non-empty button texts replace the template's.
class CDecisionDlg3Btn : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 281;
  static constexpr int kText = 1148;
  static constexpr int kLeft = 1;
  static constexpr int kMiddle = 2184;
  static constexpr int kRight = 1026;

  explicit CDecisionDlg3Btn(QWidget* parent = nullptr);

  QString m_strText;
  int m_nResult = 0;
  QString m_strLeftText;
  QString m_strRightText;
  QString m_strMiddleText;

 protected:
  void OnInitDialog() override;

 private:
  void choose(int result);

  QLabel* text_;
};

// The list prompt (dialog 152 "Listbox"): the prompt, a drop-down list of the entries, OK (1) and
// Cancel (2). The first entry is preselected, then m_strPreselect by prefix. After OK m_nResult is
// the chosen index + 1 and m_strSelected its text; 0 otherwise.
class CListBoxMsg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 152;
  static constexpr int kPrompt = 1055;
  static constexpr int kList = 1057;

  explicit CListBoxMsg(QWidget* parent = nullptr);

  QString m_strPrompt;
  int m_nResult = 0;
  std::vector<QString> m_szEntries;
  QString m_strSelected;
  QString m_strCaption;
  QString m_strPreselect;

 public slots:
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  QPlainTextEdit* prompt_;
  QComboBox* list_;
};

// "IMEI Comparison Failed" (dialog 215): the two IMEIs and the message; "Continue Test" ends it
// with 1, "Stop Test" (and Escape) with 2, "Swap Phone" with 5.
class CIMEICompare : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 215;
  static constexpr int kPhoneImei = 1278;
  static constexpr int kScannedImei = 1279;
  static constexpr int kMessage = 2128;
  static constexpr int kContinue = 1;
  static constexpr int kStop = 2;
  static constexpr int kSwap = 1026;
  static constexpr int kSwapResult = 5;
  static const char* const kDefaultMessage;

  explicit CIMEICompare(QWidget* parent = nullptr);

  QString m_strPhoneImei;
  QString m_strScannedImei;
  QString m_strMessage;

 protected:
  void OnInitDialog() override;

 private:
  QLabel* phoneImei_;
  QLabel* scannedImei_;
  QLabel* message_;
};

// "Option not available" (dialog 271): the missing option as the one row of the list, the
// instrument and its serial number in the text above it, OK (1).
class CMissingOptions : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 271;
  static constexpr int kList = 1274;
  static constexpr int kText = 2162;

  explicit CMissingOptions(QWidget* parent = nullptr);

  QString m_strText;
  QString m_strOptions;
  QString m_strInstrument;
  QString m_strSerialNumber;

 protected:
  void OnInitDialog() override;

 private:
  QLabel* text_;
  QTreeWidget* list_;
};
