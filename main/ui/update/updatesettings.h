#pragma once
#include <QString>

#include "run/rundialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The update settings (dialog 206 "Update Settings"): the eleven keys of [Section1] of
// updatesetting.ini. OK writes them all; Proxy_Password is stored in its protected form.
class CUpdateSettings : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 206;
  static constexpr int kStartupCheck = 1258;
  static constexpr int kPeriodicCheck = 1259;
  static constexpr int kTimeCycle = 1260;
  static constexpr int kMethodInstall = 1261;
  static constexpr int kMethodOffline = 1262;
  static constexpr int kUpdatePath = 1263;
  static constexpr int kMethodCopy = 1264;
  static constexpr int kBrowse = 1265;
  static constexpr int kUseProxy = 1281;
  static constexpr int kProxyUrl = 1282;
  static constexpr int kProxyPort = 1283;
  static constexpr int kProxyUser = 1284;
  static constexpr int kProxyPassword = 1285;
  static constexpr int kChangesOnly = 2185;

  explicit CUpdateSettings(QWidget *parent = nullptr);

  QString m_strUpdatePath;
  int m_nMethod = 0;
  QString m_strProxyUrl, m_strProxyPort, m_strProxyUser, m_strProxyPassword;

 public slots:
  void OnOK();
  void OnMethodInstall();
  void OnMethodCopy();
  void OnMethodOffline();
  void OnUseProxy();
  void OnBrowseUpdatePath();

 protected:
  void OnInitDialog() override;

 private:
  void takeValues();
  void showValues();
  QCheckBox *startup_, *periodic_, *changesOnly_, *useProxy_;
  QComboBox *cycle_;
  QRadioButton *install_, *copy_, *offline_;
  QLineEdit *path_, *url_, *port_, *user_, *password_;
};
