#pragma once
#include <QString>
#include <functional>
#include <string>

#include "run/rundialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// What the settings dialog needs of the main window.
struct SyncSettingsHost {
  // The connected product is a T630 (the T630 part of the dialog is shown).
  bool t630 = false;
  // The FTP account's user name and the station's address the T630 is to be given.
  QString ftpUser;
  QString stationAddress;
  // The FTP server: start (false when it cannot listen), stop, running state.
  std::function<bool()> startFtp;
  std::function<void()> stopFtp;
  std::function<bool()> ftpRunning;
  // OK's new synchronisation path and method (the window keeps the path and greys or enables
  // "Write Manually" and "Single Sync..." for a read station).
  std::function<void(const std::string& path)> setSyncPath;
  std::function<void(bool readStation)> setReadStation;
};

// "Synchronization Settings" (dialog 241): how this station takes part in the synchronisation
// (writer or reader, path, checks of a reader) and, with a T630 connected, whether the T630 may
// reach the synchronisation path through the station's FTP server. OK writes the six keys of
// [SyncSettings] of updatesetting.ini; Cancel writes nothing.
class CSyncSettings : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 241;
  static constexpr int kWrite = 2118, kRead = 2119, kStartupCheck = 1258, kPeriodicCheck = 1259, kTimeCycle = 1260,
                       kPathGroup = 2183, kPath = 1263, kBrowse = 1265, kT630Group = 2182, kT630Check = 2181;

  CSyncSettings(SyncSettingsHost host, QWidget* parent = nullptr);

  QString m_strPath;
  int m_nMethod = 1;

 public slots:
  void OnRadioMethod();
  void OnBrowse();
  void OnT630Check();
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  SyncSettingsHost host_;
  QRadioButton *write_, *read_;
  QCheckBox *startup_, *periodic_, *t630_;
  QComboBox* cycle_;
  QLineEdit* path_;
  QGroupBox* t630Group_;
};
