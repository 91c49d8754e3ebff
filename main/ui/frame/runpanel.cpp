#include "frame/runpanel.h"

#include <log4cxx/logger.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "DeviceSettings.h"
#include "RunController.h"
#include "common/dialogunits.h"
#include "controls/coloredctrl.h"
#include "frame/framedisplay.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/stationbusy.h"
#include "frame/tabrunning.h"

namespace runpanel {

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

QLabel* label(const QString& text, const QRect& geometry, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(geometry);
  return l;
}

CColoredCtrl* combo(int id, const QRect& geometry, QWidget* parent) {
  auto* c = new CColoredCtrl(parent);
  setControlId(c, id);
  c->setGeometry(geometry);
  c->SetBackgroundColor(QColor(255, 255, 255));
  c->SetTextColor(QColor(0, 0, 0));
  return c;
}

void fill(QComboBox* combo, const std::vector<std::string>& entries, int index) {
  combo->clear();
  for (const std::string& entry : entries) combo->addItem(shownText(entry));
  combo->setCurrentIndex(index);
}

void logConnection(bool t790Initialised) {
  try {
    const DeviceSettings settings;
    const std::string device = settings.Get(devicesettings::kDefaultDevice);
    const std::string product = settings.Get(device + "_Product");
    std::string text = settings.Get(device + "_Settings");
    if (!text.empty() && !t790Initialised) {
      std::erase(text, '"');
      LOG4CXX_INFO(logger(), "Connection: " << product << " @ " << text);
    } else {
      LOG4CXX_INFO(logger(), "Connection: T790 @ TCPIP ");
    }
  } catch (...) {
    // A missing settings file only leaves the connection out of the log.
  }
}

}  // namespace runpanel

CRunTestScript::CRunTestScript(QWidget* parent, RunSelection::Files files)
    : QDialog(parent), selection_(std::move(files)) {
  // A child dialog: a part of the window it sits in, not a window of its own.
  setWindowFlags(Qt::Widget);
  setControlId(this, kDialogId);
  resize(dlu::toPixels(126, 115));
  auto* frame = new QGroupBox(QStringLiteral("Run Test Script"), this);
  frame->setGeometry(dlu::toPixels(0, 0, 126, 115));
  runpanel::label(QStringLiteral("Group"), dlu::toPixels(7, 11, 60, 8), this);
  group_ = runpanel::combo(kGroupCombo, dlu::toPixels(7, 20, 112, 14), this);
  runpanel::label(QStringLiteral("Subgroup"), dlu::toPixels(7, 37, 60, 8), this);
  subgroup_ = runpanel::combo(kSubgroupCombo, dlu::toPixels(7, 46, 112, 14), this);
  runpanel::label(QStringLiteral("Script(s)"), dlu::toPixels(7, 63, 60, 8), this);
  script_ = runpanel::combo(kScriptCombo, dlu::toPixels(7, 72, 112, 14), this);
  run_ = new QPushButton(QStringLiteral("Run Test Script"), this);
  setControlId(run_, kRunButton);
  run_->setGeometry(dlu::toPixels(7, 93, 112, 16));
  run_->setDefault(true);
  connect(group_, &QComboBox::activated, this, [this](int index) {
    selection_.SetGroupIndex(index);
    OnSelchangeGroup();
  });
  connect(subgroup_, &QComboBox::activated, this, [this](int index) {
    selection_.SetSubgroupIndex(index);
    OnSelchangeSubgroup();
  });
  connect(script_, &QComboBox::activated, this, [this](int index) {
    selection_.SetScriptIndex(index);
    OnSelchangeScript();
  });
  connect(run_, &QPushButton::clicked, this, [this] { OnRunButton(); });

  // The phone entry of the choice goes to the Running tab and the main window.
  selection_.showPhone = [this](const std::string& picture, const std::string& pictureList) {
    if (window_) window_->SetPhoneEntry(shownText(picture), pictureList);
  };
  selection_.showPhoneInfo = [this](const std::string& text) {
    if (window_) window_->SetPhoneInfoText(shownText(text));
  };
}

QComboBox* CRunTestScript::groupCombo() const { return group_; }
QComboBox* CRunTestScript::subgroupCombo() const { return subgroup_; }
QComboBox* CRunTestScript::scriptCombo() const { return script_; }

void CRunTestScript::OnInitDialog() {
  running = false;
  run_->setEnabled(false);
  LoadPhoneList(false);
  run_->setFocus();
}

bool CRunTestScript::LoadPhoneList(bool keepInfo) {
  const bool shown = selection_.LoadPhoneList(keepInfo);
  showSelection();
  shareTestEntry();
  return shown;
}

void CRunTestScript::showSelection() {
  runpanel::fill(group_, selection_.groups(), selection_.GetGroupIndex());
  runpanel::fill(subgroup_, selection_.subgroups(), selection_.GetSubgroupIndex());
  runpanel::fill(script_, selection_.scripts(), selection_.GetScriptIndex());
  run_->setEnabled(selection_.runEnabled());
}

void CRunTestScript::shareTestEntry() {
  if (this == ::compactRunPanel && ::mainRunPanel) ::mainRunPanel->selection_.SetTestEntry(selection_.GetTestEntry());
}

int CRunTestScript::GetGroupIndex() const { return group_->currentIndex(); }
int CRunTestScript::GetSubgroupIndex() const { return subgroup_->currentIndex(); }
int CRunTestScript::GetScriptIndex() const { return script_->currentIndex(); }

void CRunTestScript::SetGroupIndex(int index) {
  group_->setCurrentIndex(index);
  selection_.SetGroupIndex(index);
}
void CRunTestScript::SetSubgroupIndex(int index) {
  subgroup_->setCurrentIndex(index);
  selection_.SetSubgroupIndex(index);
}
void CRunTestScript::SetScriptIndex(int index) {
  script_->setCurrentIndex(index);
  selection_.SetScriptIndex(index);
}

QString CRunTestScript::GetGroup() const { return group_->count() ? group_->currentText() : QString(); }
QString CRunTestScript::GetSubgroup() const { return subgroup_->count() ? subgroup_->currentText() : QString(); }
QString CRunTestScript::GetScript() const { return script_->count() ? script_->currentText() : QString(); }
QString CRunTestScript::GetTestEntry() const { return shownText(selection_.GetTestEntry()); }

void CRunTestScript::ResetComboSettings() {
  selection_.ResetComboSettings();
  showSelection();
  shareTestEntry();
}

bool CRunTestScript::LoadPhoneEntry(bool keepInfo) {
  const bool shown = selection_.LoadPhoneEntry(keepInfo);
  // A script that no longer matches its entry cannot be run.
  if (!selection_.runEnabled()) run_->setEnabled(false);
  shareTestEntry();
  return shown;
}

QString CRunTestScript::GetRunButtonText() const { return run_->text(); }
void CRunTestScript::SetRunButtonText(const QString& text) { run_->setText(text); }
void CRunTestScript::SetRunButtonTip(const QString& tip) { run_->setToolTip(tip); }
QString CRunTestScript::GetRunButtonTip() const { return run_->toolTip(); }

void CRunTestScript::OnSelchangeGroup() {
  selection_.OnSelchangeGroup();
  showSelection();
  shareTestEntry();
}

void CRunTestScript::OnSelchangeSubgroup() {
  selection_.OnSelchangeSubgroup();
  showSelection();
  shareTestEntry();
}

void CRunTestScript::OnSelchangeScript() {}

void CRunTestScript::OnRunButton() {
  if (!window_) return;
  if (running)
    stopRun();
  else
    startRun();
}

void CRunTestScript::startRun() {
  CMenueDlg& window = *window_;
  RunController& run = window.run();
  // Not under other work with the station; a stopped run that is still unwinding out of its step
  // keeps it until it has ended.
  StationBusy& busy = window.stationBusy();
  if (busy.refuses("Run Test Script", &window)) return;
  group_->setFocus();
  window.SetRunState(QStringLiteral("Stop Test Script"), true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (CTabRunning* tab = window.runningTab()) {
    tab->ClearResultList();
    tab->ResetCompleteProgress();
  }
  window.repaint();
  LogRunHeader();
  runpanel::logConnection(run.state.t790Initialised);
  window.runDisplay().setResultText("");
  LoadPhoneEntry(false);
  QApplication::restoreOverrideCursor();
  run.StartTestRun();
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  // A close that waited for the run keeps its wait cursor until the window has gone.
  window.ShowClosing();
  busy.refresh();
}

bool CRunTestScript::stopRun() {
  if (!window_) return false;
  CMenueDlg& window = *window_;
  // A press while a stopped run resets its test set (the button says so) asks nothing: it ends
  // that reset.
  if (window.run().stoppedRunUnderWay()) {
    window.StopRun();
    return true;
  }
  // A click that reaches the window after the run's records are written (it waited in the queue
  // while the run ended) asks nothing and changes nothing of that run: it only ends the wait of
  // the run's end.
  if (window.run().runRecorded()) {
    window.run().requestUserBreak();
    return false;
  }
  if (RunSelection::stopNeedsQuestion() && !window.ConfirmUserBreak()) return false;
  run_->setFocus();
  window.runDisplay().closePhoneUnderTestWindow();
  window.run().clinInfo();
  window.SetRunState(QStringLiteral("Run Test Script"), false);
  window.runDisplay().setStepProgressText("");
  window.runDisplay().setCompleteProgressText("");
  window.StopRun();
  return true;
}

void CRunTestScript::keyPressEvent(QKeyEvent* event) {
  // Escape must not close the panel.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

void CRunTestScript::SetStationColour(std::optional<unsigned> colour) {
  QPalette palette;
  if (colour) palette.setColor(QPalette::Window, QColor((*colour >> 16) & 0xFF, (*colour >> 8) & 0xFF, *colour & 0xFF));
  setPalette(palette);
  setAutoFillBackground(colour.has_value());
}
