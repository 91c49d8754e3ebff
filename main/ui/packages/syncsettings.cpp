#include "packages/syncsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "settingsfiles.h"

namespace syncsettings {
const QString kT630Text = QStringLiteral(
    "Activate Synchronization for T630 via Ethernet (Read and Write) Data transfer IP Address to be entered in T630:");
}

CSyncSettings::CSyncSettings(SyncSettingsHost host, QWidget* parent) : CRunDialog(parent), host_(std::move(host)) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Synchronization Settings"));
  resize(dlu::toPixels(260, 214));
  auto control = [](QWidget* widget, int id, const QRect& geometry) {
    setControlId(widget, id);
    widget->setGeometry(geometry);
  };
  write_ = new QRadioButton(QStringLiteral("Write Files for Synchronization"), this);
  control(write_, kWrite, dlu::toPixels(10, 8, 160, 10));
  read_ = new QRadioButton(QStringLiteral("Read Files for Synchronization"), this);
  control(read_, kRead, dlu::toPixels(10, 22, 160, 10));
  startup_ = new QCheckBox(QStringLiteral("Check after Startup"), this);
  control(startup_, kStartupCheck, dlu::toPixels(24, 36, 120, 10));
  periodic_ = new QCheckBox(QStringLiteral("Periodic check"), this);
  control(periodic_, kPeriodicCheck, dlu::toPixels(24, 50, 80, 10));
  (new QLabel(QStringLiteral("Time Cycle:"), this))->setGeometry(dlu::toPixels(110, 51, 44, 10));
  cycle_ = new QComboBox(this);
  control(cycle_, kTimeCycle, dlu::toPixels(156, 48, 90, 14));
  cycle_->addItems(
      {QStringLiteral("1 hour"), QStringLiteral("12 hours"), QStringLiteral("24 hours"), QStringLiteral("5 days")});
  auto* pathGroup = new QGroupBox(QStringLiteral("Synchronization Path"), this);
  control(pathGroup, kPathGroup, dlu::toPixels(7, 66, 246, 34));
  path_ = new QLineEdit(this);
  control(path_, kPath, dlu::toPixels(14, 80, 200, 14));
  t630Group_ = new QGroupBox(QStringLiteral("T630 Synchronization"), this);
  control(t630Group_, kT630Group, dlu::toPixels(7, 106, 246, 80));
  t630_ = new QCheckBox(syncsettings::kT630Text, this);
  control(t630_, kT630Check, dlu::toPixels(14, 118, 232, 62));
  t630Group_->hide();
  t630_->hide();
  connect(addButton(QStringLiteral("..."), kBrowse, dlu::toPixels(220, 80, 26, 14)), &QPushButton::clicked, this,
          &CSyncSettings::OnBrowse);
  QPushButton* ok = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(146, 192, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CSyncSettings::OnOK);
  connect(addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(203, 192, 50, 14)), &QPushButton::clicked,
          this, &CSyncSettings::reject);
  connect(write_, &QRadioButton::clicked, this, &CSyncSettings::OnRadioMethod);
  connect(read_, &QRadioButton::clicked, this, &CSyncSettings::OnRadioMethod);
  connect(t630_, &QCheckBox::clicked, this, &CSyncSettings::OnT630Check);
}

void CSyncSettings::OnInitDialog() {
  startup_->setChecked(GetUpdateSettingFlag(updatesetting::kSyncStartupCheck));
  periodic_->setChecked(GetUpdateSettingFlag(updatesetting::kSyncPeriodicCheck));
  const int cycle = GetUpdateSettingNumber(updatesetting::kSyncTimeCycle);
  cycle_->setCurrentIndex(cycle >= 0 && cycle < cycle_->count() ? cycle : -1);
  m_nMethod = GetUpdateSettingNumber(updatesetting::kSyncUpdateMethod) == 0 ? 0 : 1;
  (m_nMethod == 0 ? write_ : read_)->setChecked(true);
  m_strPath = QString::fromLocal8Bit(GetUpdateSetting(updatesetting::kSyncUpdatePath).c_str());
  path_->setText(m_strPath);
  t630_->setChecked(GetUpdateSettingFlag(updatesetting::kActivateT630Synch));
  if (host_.t630) {
    if (!host_.stationAddress.isEmpty())
      t630_->setText(syncsettings::kT630Text + QStringLiteral(" ") + host_.stationAddress + QStringLiteral(" User:  ") +
                     host_.ftpUser);
    t630Group_->show();
    t630_->show();
  }
  OnRadioMethod();
}

void CSyncSettings::OnRadioMethod() {
  m_nMethod = write_->isChecked() ? 0 : 1;
  const bool reader = m_nMethod == 1;
  startup_->setEnabled(reader);
  periodic_->setEnabled(reader);
  cycle_->setEnabled(reader);
}

void CSyncSettings::OnBrowse() {
  const QString folder = BrowseForFolder(this, QStringLiteral("Select path for offline update"), path_->text());
  if (!folder.isEmpty()) path_->setText(folder);
}

// Ticking starts a stopped server (a running one keeps running); clearing stops it. This takes
// effect at once, also when the dialog is then cancelled.
void CSyncSettings::OnT630Check() {
  if (!t630_->isChecked()) {
    if (host_.stopFtp) host_.stopFtp();
    return;
  }
  if (host_.ftpRunning && host_.ftpRunning()) return;
  if (!host_.startFtp || !host_.startFtp()) {
    AfxMessageBox(QStringLiteral("Port 21 is used"), win::MB_ICONEXCLAMATION | win::MB_OK);
    t630_->setChecked(false);
  }
}

void CSyncSettings::OnOK() {
  m_strPath = path_->text();
  WriteUpdateSettingNumber(updatesetting::kSyncStartupCheck, startup_->isChecked() ? 1 : 0);
  WriteUpdateSettingNumber(updatesetting::kSyncPeriodicCheck, periodic_->isChecked() ? 1 : 0);
  WriteUpdateSettingNumber(updatesetting::kSyncTimeCycle, cycle_->currentIndex());
  WriteUpdateSettingNumber(updatesetting::kSyncUpdateMethod, m_nMethod);
  WriteUpdateSetting(updatesetting::kSyncUpdatePath, m_strPath.toLocal8Bit().toStdString());
  WriteUpdateSettingNumber(updatesetting::kActivateT630Synch, t630_->isChecked() ? 1 : 0);
  if (host_.setSyncPath) host_.setSyncPath(m_strPath.toLocal8Bit().toStdString());
  if (host_.setReadStation) host_.setReadStation(m_nMethod == 1);
  done(win::IDOK);
}
