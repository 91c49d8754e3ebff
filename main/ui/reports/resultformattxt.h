#pragma once
#include <string>

#include "run/rundialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class ListControl;

// "TXT Result File Format" (dialog 267): which header parts the result text file shows, kept in
// txtfileformat.ini. OK saves every key and closes only when all of them were written.
class CResultFormatTxt : public CRunDialog {
  Q_OBJECT

 public:
  explicit CResultFormatTxt(QWidget* parent = nullptr);

  // The date-line samples of the two choices.
  static QString DateSample(int choice);

  std::string m_strPath;
  int m_nDate = 0;

 public slots:
  void OnUserName();
  void OnCompanyName();
  void OnAdditional();
  void OnDateTime();
  void OnDateTimeTest();
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  QCheckBox* check(const QString& text, int id, const QRect& geometry);
  QLineEdit* edit(int id, const QRect& geometry);

  QCheckBox *m_calibration, *m_user, *m_company, *m_additional, *m_cplInfo, *m_cplFactor;
  QRadioButton *m_dateTime, *m_dateTimeTest;
  QLineEdit *m_sample, *m_userText, *m_companyText, *m_additionalText;
  ListControl *m_cplInfoList, *m_cplFactorList;
};
