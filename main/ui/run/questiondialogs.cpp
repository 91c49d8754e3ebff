#include "run/questiondialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStringList>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "settingsfiles.h"

namespace questiondialogs {

QLabel* label(const QString& text, int id, const QRect& geometry, QWidget* parent) {
  auto* result = new QLabel(text, parent);
  if (id != 0) setControlId(result, id);
  result->setGeometry(geometry);
  result->setWordWrap(true);
  return result;
}

QLineEdit* digitEdit(int id, const QRect& geometry, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  setControlId(edit, id);
  edit->setGeometry(geometry);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

}  // namespace questiondialogs

// --- CShutDownDialog

CShutDownDialog::CShutDownDialog(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(230, 76));
  text_ = questiondialogs::label(QString(), kText, dlu::toPixels(7, 7, 216, 30), this);
  remember_ = new QCheckBox(QStringLiteral("Remember my answer."), this);
  setControlId(remember_, kRemember);
  remember_->setGeometry(dlu::toPixels(7, 40, 216, 10));
  QPushButton* yes = addButton(QStringLiteral("Yes"), win::IDOK, dlu::toPixels(117, 56, 50, 14));
  yes->setDefault(true);
  QPushButton* no = addButton(QStringLiteral("No"), win::IDCANCEL, dlu::toPixels(173, 56, 50, 14));
  connect(yes, &QPushButton::clicked, this, &CShutDownDialog::OnYes);
  connect(no, &QPushButton::clicked, this, &CShutDownDialog::OnNo);
}

void CShutDownDialog::OnInitDialog() {
  setWindowTitle(m_strCaption);
  remember_->setText(m_strRememberText);
  text_->setText(m_strText);
}

void CShutDownDialog::OnYes() { answer(true); }
void CShutDownDialog::OnNo() { answer(false); }

void CShutDownDialog::answer(bool yes) {
  if (remember_->isChecked()) {
    m_strIniPath = QString::fromStdString(UpdateSettingPath());
    if (m_nMode == 1)
      WriteUpdateSetting(updatesetting::kFerrimoShutDown, yes ? "1" : "2");
    else
      WriteUpdateSetting(updatesetting::kUserbreakRemember, yes ? "1" : "0");
  }
  done(yes ? win::IDOK : win::IDCANCEL);
}

// --- CCalibrationCheck

CCalibrationCheck::CCalibrationCheck(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Calibration Check"));
  resize(dlu::toPixels(200, 100));
  auto* group = new QGroupBox(QStringLiteral("Calibration Check"), this);
  group->setGeometry(dlu::toPixels(7, 7, 186, 66));
  check_ = new QCheckBox(QStringLiteral("Perform Calibration Check"), this);
  setControlId(check_, kCheck);
  check_->setGeometry(dlu::toPixels(14, 19, 170, 10));
  questiondialogs::label(QStringLiteral("Calibration Period (days):"), 0, dlu::toPixels(14, 36, 120, 10), this);
  period_ = questiondialogs::digitEdit(kPeriod, dlu::toPixels(140, 34, 44, 13), this);
  // Two lines high: the text wraps with the system's dialog font.
  questiondialogs::label(QStringLiteral("Alert message before due date (days):"), 0, dlu::toPixels(14, 49, 124, 18),
                         this);
  alertDays_ = questiondialogs::digitEdit(kAlertDays, dlu::toPixels(140, 52, 44, 13), this);
  QPushButton* ok = addButton(QStringLiteral("&OK"), win::IDOK, dlu::toPixels(87, 80, 50, 14));
  ok->setDefault(true);
  QPushButton* cancel = addButton(QStringLiteral("&Cancel"), win::IDCANCEL, dlu::toPixels(143, 80, 50, 14));
  connect(ok, &QPushButton::clicked, this, &CCalibrationCheck::OnOK);
  connect(cancel, &QPushButton::clicked, this, [this] { done(win::IDCANCEL); });
}

void CCalibrationCheck::OnInitDialog() {
  m_strIniPath = QString::fromStdString(UpdateSettingPath());
  m_bCheck = GetUpdateSettingNumber(updatesetting::kCalibrationCheck) != 0;
  m_strPeriod = QString::fromLatin1(GetUpdateSetting(updatesetting::kCalibrationPeriod));
  m_strAlertDays = QString::fromLatin1(GetUpdateSetting(updatesetting::kAlertDate));
  check_->setChecked(m_bCheck);
  period_->setText(m_strPeriod);
  alertDays_->setText(m_strAlertDays);
}

void CCalibrationCheck::OnOK() {
  m_bCheck = check_->isChecked();
  m_strPeriod = period_->text();
  m_strAlertDays = alertDays_->text();
  WriteUpdateSettingNumber(updatesetting::kCalibrationCheck, m_bCheck ? 1 : 0);
  WriteUpdateSetting(updatesetting::kCalibrationPeriod, m_strPeriod.toLatin1().toStdString());
  WriteUpdateSetting(updatesetting::kAlertDate, m_strAlertDays.toLatin1().toStdString());
  done(win::IDOK);
}

// --- CChannelScanDlg

CChannelScanDlg::CChannelScanDlg(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("GSM TestChannel Scanner"));
  resize(dlu::toPixels(200, 150));
  questiondialogs::label(QStringLiteral("Please select the bands for scanning:"), 0, dlu::toPixels(7, 7, 186, 10),
                         this);
  bands_ = new QListWidget(this);
  setControlId(bands_, kBands);
  bands_->setGeometry(dlu::toPixels(7, 19, 186, 50));
  questiondialogs::label(QStringLiteral("TestChannel file:"), 0, dlu::toPixels(7, 76, 70, 10), this);
  channelFile_ = questiondialogs::label(QString(), kChannelFile, dlu::toPixels(80, 76, 113, 10), this);
  questiondialogs::label(QStringLiteral("Overall Progress:"), 0, dlu::toPixels(7, 92, 70, 10), this);
  progress_ = new QProgressBar(this);
  setControlId(progress_, kProgress);
  progress_->setGeometry(dlu::toPixels(80, 91, 113, 12));
  progress_->setTextVisible(false);
  start_ = addButton(QStringLiteral("Start Scan"), win::IDOK, dlu::toPixels(87, 128, 50, 14));
  start_->setDefault(true);
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(143, 128, 50, 14));
  connect(start_, &QPushButton::clicked, this, &CChannelScanDlg::OnStartScan);
  connect(cancel, &QPushButton::clicked, this, &CChannelScanDlg::OnCancel);
}

void CChannelScanDlg::OnInitDialog() {
  bands_->setSelectionMode(QAbstractItemView::SingleSelection);
  bands_->clear();
  QStringList rows;
  if (m_bWith850) rows << QStringLiteral("850");
  rows << QStringLiteral("900") << QStringLiteral("1800") << QStringLiteral("1900");
  for (const QString& row : rows) {
    auto* item = new QListWidgetItem(row, bands_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  channelFile_->setText(m_strChannelFile);
  progress_->setRange(0, 100);
}

void CChannelScanDlg::SetProgress(int percent) { progress_->setValue(percent > 100 ? 100 : percent); }

void CChannelScanDlg::ScanFinished() {
  progress_->setValue(0);
  start_->setEnabled(true);
  start_->setText(QStringLiteral("Save"));
}

void CChannelScanDlg::ScanFailed() {
  progress_->setValue(0);
  start_->setEnabled(true);
}

void CChannelScanDlg::OnStartScan() {
  if (start_->text() == QLatin1String("Save")) {
    done(win::IDOK);
    return;
  }
  QStringList checked;
  for (int row = 0; row < bands_->count(); ++row) {
    QListWidgetItem* item = bands_->item(row);
    if (item->checkState() == Qt::Checked) checked << item->text().remove(QLatin1Char(' '));
  }
  if (checked.isEmpty()) {
    AfxMessageBox(QStringLiteral("Please select a band!"), win::MB_ICONSTOP);
    return;
  }
  start_->setEnabled(false);
  m_bScanStarted = true;
  if (m_startScan) m_startScan(checked.join(QLatin1Char(',')) + QLatin1Char(',') + m_strChannelFile);
}

void CChannelScanDlg::OnCancel() {
  if (m_bScanStarted && m_userBreak) m_userBreak();
  done(win::IDCANCEL);
}
