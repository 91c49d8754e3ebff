// The main window's run-time windows and services: error box, user break, test-set reset,
// information and progress windows, failure codes, compact view and the device-settings refresh.
#include <log4cxx/logger.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <memory>
#include <utility>

#include "CommonTechnology.h"
#include "DeviceSettings.h"
#include "RunController.h"
#include "RunHooks.h"
#include "common/boxservice.h"
#include "frame/compactdlg.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/runtimewindows.h"
#include "frame/tabctrl.h"
#include "frame/tabrunning.h"
#include "platform/clock/clock.h"
#include "platform/waits/waits.h"

namespace menuedlg_runtime {

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

}  // namespace menuedlg_runtime

int CMenueDlg::ShowErrorBox(const QString& text) {
  return MessageBox(this, text, QStringLiteral("Error"), win::MB_ICONINFORMATION | win::MB_OK);
}

// The handlers of the Stop and of a Cancel run inside whatever wait the window's thread is in (a
// call of the T790's libraries among them): they only ask. The shield box's release and the
// T790's detach and cell delete go out once that wait has ended.
void CMenueDlg::OnUserBreak() {
  run_->ReleaseShieldBox();
  tabs_->SetSwitchingBlocked(false);
  run_->OnUserBreak();
  run_->holdT790Reset();
}

void CMenueDlg::CancelCouplingMeasurement() {
  if (!run_->CancelCouplingMeasurement()) return;
  OnUserBreak();
  CloseInfoScreen();
}

void CMenueDlg::StopRun() {
  tabs_->SetSwitchingBlocked(false);
  run_->requestUserBreak();
}

bool CMenueDlg::ConfirmUserBreak() { return parts_.dialogs->ConfirmUserBreak(*this); }

void CMenueDlg::AddResult(const QString& item, const QString& lower, const QString& upper, const QString& value,
                          const QString& unit, const QString& verdict) {
  run_->AddResult({stationText(item), stationText(lower), stationText(upper), stationText(value), stationText(unit),
                   stationText(verdict)});
}

// --- Run panels.

CRunTestScript* CMenueDlg::runPanel() const {
  return compact_ && ::compactRunPanel ? ::compactRunPanel : ::mainRunPanel;
}

void CMenueDlg::SetRunState(const QString& caption, bool running) {
  for (CRunTestScript* panel : {::mainRunPanel, compact_ ? ::compactRunPanel : nullptr}) {
    if (!panel) continue;
    panel->SetRunButtonText(caption);
    panel->SetRunning(running);
    panel->groupCombo()->setEnabled(!running);
    panel->subgroupCombo()->setEnabled(!running);
    panel->scriptCombo()->setEnabled(!running);
  }
  if (!running) setRunMenusEnabled(true);
}

void CMenueDlg::setRunMenusEnabled(bool enabled) {
  const QList<QAction*> menus = menuBar_->actions();
  for (int position : {0, 1, 3})
    if (position < menus.size()) menus[position]->setEnabled(enabled);
}

void CMenueDlg::SetPhoneEntry(const QString& picture, const std::string& pictureList) {
  if (CTabRunning* running = runningTab()) running->ShowPhonePicture(picture);
  run_->state.currentPhonePicture = pictureList;
}

void CMenueDlg::SetPhoneInfoText(const QString& text) {
  if (CTabRunning* running = runningTab()) running->SetPhoneInfo(text);
}

void CMenueDlg::ResetTestSetBeforeProgram() { run_->ResetTestSetBeforeProgram(ReadLegacyInterfaceSettings()); }

// --- Information and progress windows.

void CMenueDlg::ShowInfoScreen(const QString& text) {
  if (infoScreen_) return;
  // Owned by the main window as the other boxes are: it stays above it when the window is clicked.
  infoScreen_ = new CInfoScreen(this);
  infoScreen_->SetText(text);
  infoScreen_->show();
}

void CMenueDlg::CloseInfoScreen() {
  delete infoScreen_;
  infoScreen_ = nullptr;
}

void CMenueDlg::ShowProgressDialog(const QString& text, bool animate, bool closable) {
  // The works that share the window run inside the events its opener serves, so they close it
  // before the opener does.
  if (progress_) {
    ++progressSharers_;
    return;
  }
  progress_ = new CDlgProgress(this);
  progress_->SetClosable(closable);
  progress_->setWindowTitle(QStringLiteral("T55X Talvir - ") + text);
  // A title bar cuts a long text: the window's own text line shows it whole until a caller
  // replaces it with its progress.
  progress_->SetMessage(text, 0);
  progress_->show();
  if (animate) {
    progress_->SetRange(0, 10);
    m_nProgressCounter = 0;
    SetTimer(kProgressTimer, kProgressTimerPeriod);
  }
}

void CMenueDlg::CloseProgressDialog() {
  if (!progress_) return;
  if (progressSharers_ > 0) {
    --progressSharers_;
    return;
  }
  KillTimer(kProgressTimer);
  progress_->SetPos(progress_->GetRangeUpper());
  // The full bar stays up a moment, the window pumped meanwhile (a Stop ends the pause); the
  // window is no longer the open one during it, so nothing pumped there closes it twice.
  std::unique_ptr<CDlgProgress> closing(std::exchange(progress_, nullptr));
  runhooks::pauseMs(platform::scaledWaitMs(300));
}

// --- Failure codes.

void CMenueDlg::SetFailureCodes(const QString& text) {
  const int last = text.lastIndexOf(QLatin1Char(';'));
  m_strFailureCodes = last < 0 ? QString() : text.left(last);
}

void CMenueDlg::ShowFailureCodes(const QString& text) {
  if (text.isEmpty() || text.contains(QLatin1String("0-0"))) return;
  raise();
  activateWindow();
  parts_.dialogs->ShowFailureCodesDialog(*this, text);
}

// --- Compact view.

void CMenueDlg::OnUseCompactView() {
  m_bUseCompactView = !m_bUseCompactView;
  commandAction(CommandId::UseCompactView)->setChecked(m_bUseCompactView);
  WriteUpdateSettingNumber(updatesetting::kUseCompactView, m_bUseCompactView ? 1 : 0);
}

void CMenueDlg::copyRunPanel(CRunTestScript& from, CRunTestScript& to) {
  to.SetGroupIndex(from.GetGroupIndex());
  to.OnSelchangeGroup();
  to.SetSubgroupIndex(from.GetSubgroupIndex());
  to.OnSelchangeSubgroup();
  to.SetScriptIndex(from.GetScriptIndex());
  to.OnSelchangeScript();
}

void CMenueDlg::EnterCompactView() {
  minimizeWindow();
  if (compact_) return;
  ProgressState step, complete;
  QPixmap picture;
  QString info;
  if (RunningPageLink* running = runningPage()) {
    step = running->stepProgress();
    complete = running->completeProgress();
    picture = running->phonePicture();
    info = running->phoneInfo();
  }
  compact_ = new CCompactDlg(this);
  compact_->OnInitDialog();
  if (m_nCompactLeft != -999) compact_->move(m_nCompactLeft, m_nCompactTop);
  ::compactRunPanel = parts_.runPanels ? parts_.runPanels(compact_) : new CRunTestScript(compact_);
  ::compactRunPanel->SetMainWindow(this);
  guardRunPanel(::compactRunPanel);
  ::compactRunPanel->move(0, 0);
  ::compactRunPanel->OnInitDialog();
  ::compactRunPanel->show();
  if (::mainRunPanel) {
    copyRunPanel(*::mainRunPanel, *::compactRunPanel);
    ::compactRunPanel->SetRunButtonText(::mainRunPanel->GetRunButtonText());
    ::compactRunPanel->SetRunning(::mainRunPanel->IsRunning());
  }
  ::compactRunPanel->runButton()->setFocus();
  // Stations 1 to 4 colour the compact window and its panel so that neighbouring stations differ.
  const std::string identifier = run().StationIdentifier();
  compact_->setStationIdentifier(QString::fromStdString(identifier));
  ::compactRunPanel->SetStationColour(RunDisplayModel::stationColour(identifier));
  if (!picture.isNull()) compact_->setPhonePicture(picture);
  compact_->setPhoneInfo(info);
  compact_->setStepProgress(step);
  compact_->setCompleteProgress(complete);
  if (CTabRunning* running = runningTab()) {
    const RunDisplayModel& shown = running->model();
    compact_->setStepText(shown.stepText.empty() ? QStringLiteral("Current Test Step") : shownText(shown.stepText));
    compact_->setCompleteText(shown.completeText.empty() ? QStringLiteral("Complete Progress")
                                                         : shownText(shown.completeText));
    compact_->setResultText(shownText(shown.resultText));
  }
  compact_->show();
  RefreshDeviceSettings();
}

void CMenueDlg::LeaveCompactView() {
  if (compact_) {
    m_nCompactLeft = compact_->pos().x();
    m_nCompactTop = compact_->pos().y();
    const QPixmap picture = compact_->phonePicture();
    const ProgressState step = compact_->stepProgress();
    const ProgressState complete = compact_->completeProgress();
    const QString info = compact_->phoneInfo();
    compact_->hide();
    if (::mainRunPanel && ::compactRunPanel) {
      copyRunPanel(*::compactRunPanel, *::mainRunPanel);
      ::mainRunPanel->SetRunning(::compactRunPanel->IsRunning());
    }
    if (RunningPageLink* running = runningPage()) {
      running->setPhonePicture(picture);
      running->setStepProgress(step);
      running->setCompleteProgress(complete);
      running->setPhoneInfo(info);
      tabPage(tabpage::kRunning)->update();
    }
    DestroyCompactWindow();
  }
  tabs_->SetActiveSSLPage(tabpage::kRunning);
  restoreWindow();
}

void CMenueDlg::DestroyCompactWindow() {
  if (!compact_) return;
  delete ::compactRunPanel;
  ::compactRunPanel = nullptr;
  CCompactDlg* window = compact_;
  compact_ = nullptr;
  // Its own events may still be on the stack (the maximise that left the compact view).
  window->hide();
  window->deleteLater();
}

// --- Device settings.

void CMenueDlg::RefreshDeviceSettings() {
  try {
    const DeviceSettings settings;
    const std::string device = settings.Get(devicesettings::kDefaultDevice);
    const std::string product = device != "Device_8" ? settings.Get(device + "_Product") : "T680";
    // A Configuration page made later takes the scan's state when it is made.
    if (product.find("T660") != std::string::npos)
      channelScan_ = {true, false};
    else if (product.find("T650") != std::string::npos)
      channelScan_ = {true, true};
    else
      channelScan_ = {false, false};
    if (auto* configuration = dynamic_cast<ConfigurationPageLink*>(builtTabPage(tabpage::kConfiguration)))
      configuration->EnableChannelScan(channelScan_.enable, channelScan_.t650);
    QAction* ferrimoUpdate = commandAction(CommandId::FerrimoCplUpdate);
    updateMenu_->removeAction(ferrimoUpdate);
    if (product.find("T630") != std::string::npos) {
      const QList<QAction*> items = updateMenu_->actions();
      updateMenu_->insertAction(items.value(1, nullptr), ferrimoUpdate);
    }
    std::string text = settings.Get(device + "_Settings");
    if (!text.empty()) {
      std::erase(text, '"');
      const QString tip = QString::fromLatin1((product + " @ " + text).c_str());
      if (::mainRunPanel) ::mainRunPanel->SetRunButtonTip(tip);
      if (compact_ && ::compactRunPanel) ::compactRunPanel->SetRunButtonTip(tip);
    }
    if (product.find("T680") != std::string::npos) {
      if (::mainRunPanel) ::mainRunPanel->SetRunButtonTip(QStringLiteral("External Device"));
      if (compact_ && ::compactRunPanel) ::compactRunPanel->SetRunButtonTip(QStringLiteral("External Device"));
    }
  } catch (...) {
    // A missing or unreadable settings file ends the refresh.
  }
}

void CMenueDlg::SetCalibrationDueColor(const QColor& color) {
  calibrationDueColor = color;
  QPalette palette = calibrationText_->palette();
  palette.setColor(QPalette::Window, color);
  calibrationText_->setPalette(palette);
  calibrationText_->setAutoFillBackground(true);
}
