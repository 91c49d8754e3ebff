#include "update/updatesettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "UpdateVersions.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "platform/download/updateagent.h"
#include "settingsfiles.h"

namespace updsettings {

QCheckBox* checkBox(QWidget* parent, const QString& text, int id, const QRect& geometry) {
  auto* box = new QCheckBox(text, parent);
  setControlId(box, id);
  box->setGeometry(geometry);
  return box;
}

QLineEdit* edit(QWidget* parent, int id, const QRect& geometry) {
  auto* line = new QLineEdit(parent);
  setControlId(line, id);
  line->setGeometry(geometry);
  return line;
}

// The static text beside a control (its buddy), ending where the control begins.
QLabel* label(QWidget* parent, const QString& text, QWidget* buddy, const QRect& geometry) {
  auto* caption = new QLabel(text, parent);
  caption->setGeometry(geometry);
  caption->setBuddy(buddy);
  return caption;
}

QString setting(const UpdateSettingKey& key) { return QString::fromStdString(GetUpdateSetting(key)); }

}  // namespace updsettings

CUpdateSettings::CUpdateSettings(QWidget* parent) : CRunDialog(parent) {
  setWindowTitle(QStringLiteral("Update Settings"));
  setFixedSize(dlu::toPixels(374, 290));
  auto* checks = new QGroupBox(QStringLiteral("Check for Updates"), this);
  checks->setGeometry(dlu::toPixels(7, 7, 360, 60));
  startup_ =
      updsettings::checkBox(this, QStringLiteral("Check after Startup"), kStartupCheck, dlu::toPixels(16, 20, 120, 10));
  periodic_ =
      updsettings::checkBox(this, QStringLiteral("Periodic check"), kPeriodicCheck, dlu::toPixels(16, 36, 120, 10));
  cycle_ = new QComboBox(this);
  setControlId(cycle_, kTimeCycle);
  cycle_->setGeometry(dlu::toPixels(200, 34, 80, 14));
  cycle_->addItems({QStringLiteral("12 hours"), QStringLiteral("24 hours")});
  updsettings::label(this, QStringLiteral("Time Cycle:"), cycle_, dlu::toPixels(150, 36, 48, 10));

  auto* method = new QGroupBox(QStringLiteral("Update Method"), this);
  method->setGeometry(dlu::toPixels(7, 72, 360, 100));
  install_ = new QRadioButton(QStringLiteral("Online Update  ( Installation )"), this);
  copy_ = new QRadioButton(QStringLiteral("Online Update  ( Copy files to update path )"), this);
  offline_ = new QRadioButton(QStringLiteral("Offline Update"), this);
  setControlId(install_, kMethodInstall);
  setControlId(copy_, kMethodCopy);
  setControlId(offline_, kMethodOffline);
  install_->setGeometry(dlu::toPixels(16, 84, 200, 10));
  copy_->setGeometry(dlu::toPixels(16, 98, 200, 10));
  offline_->setGeometry(dlu::toPixels(16, 112, 200, 10));
  auto* group = new QButtonGroup(this);
  group->addButton(install_, 0);
  group->addButton(copy_, 1);
  group->addButton(offline_, 2);
  path_ = updsettings::edit(this, kUpdatePath, dlu::toPixels(70, 130, 250, 14));
  updsettings::label(this, QStringLiteral("Update Path:"), path_, dlu::toPixels(16, 132, 52, 10));
  QPushButton* browse = addButton(QStringLiteral("..."), kBrowse, dlu::toPixels(325, 130, 20, 14));
  changesOnly_ =
      updsettings::checkBox(this, QStringLiteral("changes only"), kChangesOnly, dlu::toPixels(70, 150, 100, 10));
  changesOnly_->setEnabled(false);

  auto* proxy = new QGroupBox(QStringLiteral("Http Proxy Settings"), this);
  proxy->setGeometry(dlu::toPixels(7, 178, 360, 84));
  useProxy_ = updsettings::checkBox(this, QStringLiteral("Use Proxy"), kUseProxy, dlu::toPixels(16, 190, 80, 10));
  url_ = updsettings::edit(this, kProxyUrl, dlu::toPixels(60, 204, 200, 14));
  port_ = updsettings::edit(this, kProxyPort, dlu::toPixels(300, 204, 50, 14));
  // Digits only: a sign or a blank is refused as it is typed.
  port_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port_));
  user_ = updsettings::edit(this, kProxyUser, dlu::toPixels(60, 224, 120, 14));
  password_ = updsettings::edit(this, kProxyPassword, dlu::toPixels(230, 224, 120, 14));
  password_->setEchoMode(QLineEdit::Password);
  updsettings::label(this, QStringLiteral("URL"), url_, dlu::toPixels(16, 206, 40, 10));
  updsettings::label(this, QStringLiteral("Port"), port_, dlu::toPixels(270, 206, 28, 10));
  updsettings::label(this, QStringLiteral("User"), user_, dlu::toPixels(16, 226, 40, 10));
  updsettings::label(this, QStringLiteral("Password"), password_, dlu::toPixels(188, 226, 40, 10));
  for (QLineEdit* e : {url_, port_, user_, password_}) e->setEnabled(false);

  QPushButton* ok = addButton(QStringLiteral("OK"), 1, dlu::toPixels(260, 270, 50, 14));
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), 2, dlu::toPixels(316, 270, 50, 14));
  connect(ok, &QPushButton::clicked, this, &CUpdateSettings::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(install_, &QRadioButton::clicked, this, &CUpdateSettings::OnMethodInstall);
  connect(copy_, &QRadioButton::clicked, this, &CUpdateSettings::OnMethodCopy);
  connect(offline_, &QRadioButton::clicked, this, &CUpdateSettings::OnMethodOffline);
  connect(useProxy_, &QCheckBox::clicked, this, &CUpdateSettings::OnUseProxy);
  connect(browse, &QPushButton::clicked, this, &CUpdateSettings::OnBrowseUpdatePath);
}

void CUpdateSettings::OnInitDialog() {
  changesOnly_->setChecked(GetUpdateSettingFlag(updatesetting::kChangesOnly));
  startup_->setChecked(GetUpdateSettingFlag(updatesetting::kStartupCheck));
  periodic_->setChecked(GetUpdateSettingFlag(updatesetting::kPeriodicCheck));
  const int cycle = GetUpdateSettingNumber(updatesetting::kTimeCycle);
  cycle_->setCurrentIndex(cycle >= 0 && cycle < cycle_->count() ? cycle : -1);
  m_nMethod = GetUpdateSettingNumber(updatesetting::kUpdateMethod);
  changesOnly_->setEnabled(m_nMethod == 1);
  m_strUpdatePath = updsettings::setting(updatesetting::kUpdatePath);
  useProxy_->setChecked(GetUpdateSettingFlag(updatesetting::kUseProxy));
  m_strProxyUrl = updsettings::setting(updatesetting::kProxyUrl);
  m_strProxyPort = updsettings::setting(updatesetting::kProxyPort);
  m_strProxyUser = updsettings::setting(updatesetting::kProxyUser);
  m_strProxyPassword = QString::fromStdString(UnprotectProxyPassword(GetUpdateSetting(updatesetting::kProxyPassword)));
  for (QLineEdit* e : {url_, port_, user_, password_}) e->setEnabled(useProxy_->isChecked());
  showValues();
}

void CUpdateSettings::showValues() {
  install_->setChecked(m_nMethod == 0);
  copy_->setChecked(m_nMethod == 1);
  offline_->setChecked(m_nMethod == 2);
  path_->setText(m_strUpdatePath);
  url_->setText(m_strProxyUrl);
  port_->setText(m_strProxyPort);
  user_->setText(m_strProxyUser);
  password_->setText(m_strProxyPassword);
}

void CUpdateSettings::takeValues() {
  m_nMethod = install_->isChecked() ? 0 : copy_->isChecked() ? 1 : offline_->isChecked() ? 2 : -1;
  m_strUpdatePath = path_->text().left(199);
  m_strProxyUrl = url_->text();
  m_strProxyPort = port_->text();
  m_strProxyUser = user_->text();
  m_strProxyPassword = password_->text();
}

void CUpdateSettings::OnMethodInstall() { changesOnly_->setEnabled(false); }
void CUpdateSettings::OnMethodCopy() { changesOnly_->setEnabled(true); }
void CUpdateSettings::OnMethodOffline() { changesOnly_->setEnabled(false); }

void CUpdateSettings::OnUseProxy() {
  takeValues();
  for (QLineEdit* e : {url_, port_, user_, password_}) e->setEnabled(useProxy_->isChecked());
}

void CUpdateSettings::OnBrowseUpdatePath() {
  takeValues();
  const QString folder =
      boxService().pickFolder(this, QStringLiteral("Select path for offline update"), m_strUpdatePath);
  if (folder.isEmpty()) return;
  m_strUpdatePath = folder;
  showValues();
}

void CUpdateSettings::OnOK() {
  takeValues();
  // A proxy port the update check would refuse (a stored "+80", or no port for a proxy address
  // without one) is refused here with the check's own text; nothing is written.
  platform::download::ServerSettings proxy;
  proxy.useProxy = useProxy_->isChecked();
  proxy.proxyUrl = m_strProxyUrl.toStdString();
  proxy.proxyPort = m_strProxyPort.toStdString();
  try {
    platform::download::proxyPortNumber(proxy);
  } catch (const platform::download::AgentError& e) {
    AfxMessageBox(QString::fromStdString(e.what()), win::MB_OK | win::MB_ICONERROR);
    port_->setFocus();
    return;
  }
  auto flag = [](QCheckBox* box) { return std::string(box->isChecked() ? "1" : "0"); };
  WriteUpdateSetting(updatesetting::kChangesOnly, flag(changesOnly_));
  WriteUpdateSetting(updatesetting::kStartupCheck, flag(startup_));
  WriteUpdateSetting(updatesetting::kPeriodicCheck, flag(periodic_));
  WriteUpdateSetting(updatesetting::kTimeCycle, std::to_string(cycle_->currentIndex()));
  WriteUpdateSetting(updatesetting::kUpdateMethod, std::to_string(m_nMethod));
  WriteUpdateSetting(updatesetting::kUpdatePath, m_strUpdatePath.toStdString());
  WriteUpdateSetting(updatesetting::kUseProxy, flag(useProxy_));
  WriteUpdateSetting(updatesetting::kProxyUrl, m_strProxyUrl.toStdString());
  WriteUpdateSetting(updatesetting::kProxyPort, m_strProxyPort.toStdString());
  WriteUpdateSetting(updatesetting::kProxyUser, m_strProxyUser.toStdString());
  WriteUpdateSetting(updatesetting::kProxyPassword, ProtectProxyPassword(m_strProxyPassword.toStdString()));
  accept();
}
