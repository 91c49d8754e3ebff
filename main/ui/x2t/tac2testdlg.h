#pragma once
#include <QString>
#include <memory>

#include "x2t/scannednumberdlg.h"

class QComboBox;
class X2tScriptChoice;

// The TAC2TEST entry dialog (dialog 222 "Assign new scanned number"): a scanned number and a step
// script. The caller sets the inputs (m_strScript: the entry's script when editing); after IDOK
// ("Assign") it reads m_strStoredNumber and m_strScript, the chosen script's full path. The
// scripts offered are the recent list of updatesetting.ini [TabX2T] TAC2TEST, which the dialog keeps.
class CTac2TestDlg : public CScannedNumberDlg {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 222;
  static constexpr int kScriptList = 1300;
  static constexpr int kBrowse = 1307;

  explicit CTac2TestDlg(QWidget* parent = nullptr);
  ~CTac2TestDlg() override;

  // Input: the entry's script; output: the chosen one.
  QString m_strScript;

  void OnAssign();
  void OnBrowseScript();
  void OnSelchangeScript();

 protected:
  void OnInitDialog() override;

 private:
  QComboBox* scriptList_;
  std::unique_ptr<X2tScriptChoice> scripts_;
};
