#pragma once
#include <QString>
#include <functional>

#include "run/rundialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

// The remembered yes/no question (dialog 268): Yes (1) and No (2). With "Remember my answer."
// ticked the answer is stored in updatesetting.ini: in mode 1 (shut down the coupling-database
// device) [Ferrimo] "FerrimoShutDown" "1" or "2", in any other mode (abort the running test)
// [UserbreakQuery] "Remember" "1" or "0".
class CShutDownDialog : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 268;
  static constexpr int kText = 1273;
  static constexpr int kRemember = 2149;

  explicit CShutDownDialog(QWidget* parent = nullptr);

  QString m_strIniPath;
  QString m_strCaption;
  QString m_strText;
  QString m_strRememberText;
  int m_nMode = 0;

 public slots:
  void OnYes();
  void OnNo();

 protected:
  void OnInitDialog() override;

 private:
  void answer(bool yes);

  QLabel* text_;
  QCheckBox* remember_;
};

// The calibration-check settings (dialog 265): whether to check, the period and the alert lead
// in days, read from and written to [Section2] of updatesetting.ini. OK (1) writes, Cancel (2)
// does not.
class CCalibrationCheck : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 265;
  static constexpr int kCheck = 1282;
  static constexpr int kPeriod = 2147;
  static constexpr int kAlertDays = 1031;

  explicit CCalibrationCheck(QWidget* parent = nullptr);

  bool m_bCheck = false;
  QString m_strPeriod;
  QString m_strAlertDays;
  QString m_strIniPath;

 public slots:
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  QCheckBox* check_;
  QLineEdit* period_;
  QLineEdit* alertDays_;
};

// The GSM test-channel scanner (dialog 257): the bands to scan (850 only with m_bWith850), the
// channel file and the overall progress. "Start Scan" hands the checked bands and the channel file
// to the main window's scan (m_startScan), which moves the bar through SetProgress and ends with
// ScanFinished; the button then reads "Save" and ends the dialog with 1, after which the caller
// loads the test channels from m_strChannelFile. Cancel (2) breaks a started scan (m_userBreak).
class CChannelScanDlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 257;
  static constexpr int kBands = 1056;
  static constexpr int kChannelFile = 2134;
  static constexpr int kProgress = 1196;

  explicit CChannelScanDlg(QWidget* parent = nullptr);

  // The bar's position, at most 100.
  void SetProgress(int percent);
  // The scan has ended: bar to 0, the start button enabled again and relabelled "Save".
  void ScanFinished();
  // After a failed scan: the bar back to 0 and the start button enabled again.
  void ScanFailed();

  bool m_bWith850 = false;
  QString m_strChannelFile;
  bool m_bScanStarted = false;
  // The main window's scan, given "bands,channel file"; and its user break (sets the break flag,
  // runs the user-break routine and closes the information window).
  std::function<void(const QString&)> m_startScan;
  std::function<void()> m_userBreak;

 public slots:
  void OnStartScan();
  void OnCancel();
  // Escape and the close command act as Cancel.
  void reject() override { OnCancel(); }

 protected:
  void OnInitDialog() override;

 private:
  QListWidget* bands_;
  QLabel* channelFile_;
  QProgressBar* progress_;
  QPushButton* start_;
};
