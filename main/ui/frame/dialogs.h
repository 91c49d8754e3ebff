#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

// The About box: program name and version, the maker's notice, a link to the maker's web site and
// the logo.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 100;
  static constexpr int kText = 1000;
  static constexpr int kLink = 1001;
  static constexpr int kLogo = 1002;
  static const char* const kWebAddress;

  explicit CAboutDlg(QWidget* parent = nullptr);
  void OnInitDialog();
};

// The input dialog (dialog 135 "INPUT"): a prompt, an entry of at most 80 characters, OK and
// Cancel. In password mode the entry is masked and the title is "Enter current password!";
// otherwise the title is "INPUT          " followed by the station's identifier text.
class CMsgDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 135;
  static constexpr int kPrompt = 1015;
  static constexpr int kAnswer = 1014;

  explicit CMsgDlg(QWidget* parent = nullptr);
  // Shows the dialog with the members below; gives IDOK (1) when confirmed, else IDCANCEL (2).
  int DoModal();

  QString m_strPrompt;
  QString m_strAnswer;
  bool m_bPassword = false;
  QString m_strIdentifier;

 private:
  QLabel* prompt_;
  QLineEdit* answer_;
};

// The shut-down question (dialog 268): caption, question, "Remember my answer." and Yes/No. In its
// T635 mode a ticked box stores the answer as [Ferrimo] "FerrimoShutDown" ("1" Yes, "2" No) in
// updatesetting.ini.
class CShutDownDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 268;
  static constexpr int kQuestion = 1273;
  static constexpr int kRemember = 2149;

  explicit CShutDownDialog(QWidget* parent = nullptr);
  // Gives IDOK (1) for Yes and IDCANCEL (2) for No.
  int DoModal();

  QString m_strCaption;
  QString m_strQuestion;
  QString m_strCheckBoxText;
  bool m_bFerrimoMode = false;

 private:
  void answer(int result);

  QLabel* question_;
  QCheckBox* remember_;
};
