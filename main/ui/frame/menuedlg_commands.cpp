// The main window's commands, its two locks and the shut-down sequence.
#include <log4cxx/logger.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPagedPaintDevice>
#include <QWindow>
#include <exception>

#include "BasicException.h"
#include "RunController.h"
#include "basicinterpreter.h"
#include "common/boxservice.h"
#include "controls/imagebuttonwithstyle.h"
#include "filehelpers.h"
#include "frame/compactdlg.h"
#include "frame/dialogs.h"
#include "frame/framedisplay.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/printers.h"
#include "frame/runpanel.h"
#include "frame/stationbusy.h"
#include "frame/tabctrl.h"
#include "platform/clock/clock.h"
#include "platform/fs/programfolder.h"
#include "scrambler.h"

namespace menuedlg_commands {

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

// Marks the handling of a command the user chose.
class UserCommand {
 public:
  explicit UserCommand(int& depth) : depth_(depth) { ++depth_; }
  ~UserCommand() { --depth_; }
  UserCommand(const UserCommand&) = delete;
  UserCommand& operator=(const UserCommand&) = delete;

 private:
  int& depth_;
};

QString programFile(const char* name) { return QString::fromStdString(platform::programFolderText() + name); }

// The lock commands' password check: passes at once without a stored password, otherwise when the
// entry of the masked prompt matches it. Cancel or a wrong entry end the command silently.
bool lockPasswordPassed(QWidget* parent) {
  if (g_storedConfigPassword.empty()) return true;
  CMsgDlg prompt(parent);
  prompt.m_strInput.clear();
  prompt.m_strPrompt.clear();
  prompt.m_bPassword = true;
  const int result = prompt.DoModal();
  prompt.m_bPassword = false;
  if (result != win::IDOK) return false;
  return LockPasswordAccepted(g_storedConfigPassword, prompt.m_strInput.toLatin1().toStdString());
}

}  // namespace menuedlg_commands

void CMenueDlg::OnCommand(CommandId id) {
  const CommandEntry* entry = findCommand(id);
  if (!entry) return;
  menuedlg_commands::UserCommand command(userCommandDepth_);
  if (worksWithStation(id)) {
    if (!admitCommand(id)) return;
    const StationBusy::Command working(*busy_);
    (this->*entry->handler)();
    return;
  }
  (this->*entry->handler)();
  if (entry->checkable) syncCheckMarks();
}

bool CMenueDlg::worksWithStation(CommandId id) const {
  const StationWork work = stationWork(id);
  return work == StationWork::Always || (work == StationWork::WithT790 && run_->state.t790Initialised);
}

bool CMenueDlg::admitCommand(CommandId id) {
  const CommandEntry* entry = findCommand(id);
  const char* name = entry && entry->path[0] ? entry->path[entry->path[2] ? 2 : 1] : "T790 settings";
  return !busy_->refuses(name, this);
}

// --- Phone-configuration packages.

void CMenueDlg::OnImportScriptPackage() { parts_.packages->OnImportScriptPackage(*this); }
void CMenueDlg::OnDeleteScriptPackage() { parts_.packages->OnDeleteScriptPackage(*this); }
void CMenueDlg::OnExportScriptPackage() { parts_.packages->OnExportScriptPackage(*this); }
void CMenueDlg::OnActivateScriptPackage() { parts_.packages->OnActivateScriptPackage(*this); }
void CMenueDlg::OnUndoScriptPackageImport() { parts_.packages->OnUndoScriptPackageImport(*this); }

// --- Locks.

void CMenueDlg::OnConfigurationLocked() {
  if (!menuedlg_commands::lockPasswordPassed(this)) return;
  m_bConfigurationLocked = !m_bConfigurationLocked;
  run().state.configLocked = m_bConfigurationLocked;
  WriteUpdateSettingNumber(updatesetting::kConfigurationLock, m_bConfigurationLocked ? 1 : 0);
  commandAction(CommandId::ConfigurationLocked)->setChecked(m_bConfigurationLocked);
  // A Configuration page made later takes the lock when it is made.
  if (auto* configuration = dynamic_cast<ConfigurationPageLink*>(builtTabPage(tabpage::kConfiguration)))
    configuration->SetLocked(m_bConfigurationLocked);
}

void CMenueDlg::OnCplTabLocked() {
  if (!menuedlg_commands::lockPasswordPassed(this)) return;
  m_bCplTabLocked = !m_bCplTabLocked;
  WriteUpdateSettingNumber(updatesetting::kCplTabLock, m_bCplTabLocked ? 1 : 0);
  tabs_->SetLockedPage(m_bCplTabLocked ? tabpage::kCpl : -1);
  commandAction(CommandId::CplTabLocked)->setChecked(m_bCplTabLocked);
}

// A menu item's check mark follows its flag only through the commands; a check the menu toggled by
// itself is put back.
void CMenueDlg::syncCheckMarks() {
  commandAction(CommandId::ConfigurationLocked)->setChecked(m_bConfigurationLocked);
  commandAction(CommandId::CplTabLocked)->setChecked(m_bCplTabLocked);
  commandAction(CommandId::UseCompactView)->setChecked(m_bUseCompactView);
}

// --- Program and connection.

void CMenueDlg::OnPrinterSetup() {
  if (QPagedPaintDevice* printer = GetPrinterDC(false, this)) setPrinterInUse(printer);
}

void CMenueDlg::OnExit() {
  OnClose();
  // A close that waits for the end of a run ends the dialog itself.
  if (closing_) EndDialog(win::IDOK);
}

void CMenueDlg::OnDefineInterface() {
  if (parts_.dialogs->DefineInterface(*this)) RefreshDeviceSettings();
}

void CMenueDlg::OnCheckConnection() { parts_.engine->ShowConnectionInfo(*this); }

void CMenueDlg::OnMinimized() { OnSysCommand(SC_MINIMIZE, kPlainMinimize); }

// --- Update and synchronisation.

void CMenueDlg::OnCheckForUpdate() { parts_.update->OpenUpdate(*this); }

// The update's icon button is the "Check for Update..." command.
void CMenueDlg::OnUpdateButton() {
  menuedlg_commands::UserCommand command(userCommandDepth_);
  if (!admitCommand(CommandId::CheckForUpdate)) return;
  const StationBusy::Command working(*busy_);
  parts_.update->OpenUpdate(*this);
}

void CMenueDlg::OnUpdateSettings() {
  if (!parts_.update->UpdateSettings(*this)) return;
  if (GetUpdateSetting(updatesetting::kPeriodicCheck) == "0")
    KillTimer(kUpdateCheckTimer);
  else
    SetUpdateCheckTimer(kUpdateCheckTimer, GetUpdateSettingNumber(updatesetting::kTimeCycle));
}

void CMenueDlg::OnCheckFerrimoCplUpdate() { parts_.update->CheckFerrimoCplUpdate(*this); }
void CMenueDlg::OnSyncReadChanges() { parts_.sync->OnSyncReadChanges(*this); }
void CMenueDlg::OnSyncReadAll() { parts_.sync->OnSyncReadAll(*this); }
void CMenueDlg::OnSyncWrite() { parts_.sync->OnSyncWrite(*this); }
void CMenueDlg::OnSyncSingle() { parts_.sync->OnSyncSingle(*this); }

void CMenueDlg::OnSyncSettings() {
  parts_.sync->OnSyncSettings(*this);
  if (GetUpdateSetting(updatesetting::kSyncPeriodicCheck) == "0")
    KillTimer(kSyncTimer);
  else
    SetSyncTimer(kSyncTimer, GetUpdateSettingNumber(updatesetting::kSyncTimeCycle));
}

// --- Extras and help.

void CMenueDlg::OnCalibrationCheck() { parts_.dialogs->CalibrationCheck(*this); }

void CMenueDlg::OnHtmlResultFormat() {
  try {
    parts_.dialogs->HtmlResultFormat(*this);
  } catch (...) {
    // Whatever the dialog throws ends it; the window carries on.
  }
}

void CMenueDlg::OnTxtResultFormat() { parts_.dialogs->TxtResultFormat(*this); }
void CMenueDlg::OnHelpDocument() { parts_.openDocument(menuedlg_commands::programFile("Help.pdf")); }
void CMenueDlg::OnDeltaList() { parts_.openDocument(menuedlg_commands::programFile("DeltaList T55X.pdf")); }
void CMenueDlg::OnSupportedPhones() { parts_.openDocument(menuedlg_commands::programFile("Supported Phones.pdf")); }
// Without a program that opens the log (no file launcher on the machine) the technician is told.
void CMenueDlg::OnShowLogfile() {
  const QString log = menuedlg_commands::programFile("log.txt");
  if (!parts_.openDocument(log))
    MessageBox(this, QStringLiteral("The file ") + log + QStringLiteral(" cannot be opened."), stationCaption(),
               win::MB_ICONSTOP);
}
void CMenueDlg::OnCollectTroubleshootingData() { parts_.engine->CollectTroubleshootingData(*this); }

void CMenueDlg::OnLastInformationMessage() {
  std::string text;
  if (!ReadTextFile(platform::programFolderText() + "Update\\Application\\Info\\InfoMessage.txt", text)) return;
  MessageBox(this, QString::fromLatin1(text.c_str()), applicationCaption(), win::MB_ICONINFORMATION | win::MB_OK);
}

void CMenueDlg::OnAbout() {
  CAboutDlg about(this);
  about.OnInitDialog();
  about.exec();
}

void CMenueDlg::OnT790Settings() { parts_.t790->OnT790Settings(*this, static_cast<int>(CommandId::T790Settings)); }

void CMenueDlg::OnT790SecondSettings() {
  parts_.t790->OnT790Settings(*this, static_cast<int>(CommandId::T790SecondSettings));
}

void CMenueDlg::OnInfoButton() {
  menuedlg_commands::UserCommand command(userCommandDepth_);
  // The message is fetched from the update source, as the update's commands fetch: not inside a
  // run or a wait, and nothing else starts while it is fetched.
  if (busy_->refuses("information message", this)) return;
  const StationBusy::Command working(*busy_);
  if (!m_strInfoVersion.isEmpty()) WriteInfoVersion(m_strInfoVersion.toStdString());
  if (parts_.update->ShowInformationMessage(*this)) infoButton_->hide();
}

void CMenueDlg::OnTabClick() {
  if (tabs_->currentIndex() != tabpage::kCpl) return;
  if (auto* cpl = dynamic_cast<CplPageLink*>(tabPage(tabpage::kCpl))) cpl->ReloadDatabases();
}

// --- Run selection.

void CMenueDlg::SaveRunSelection() {
  CRunTestScript* panel = runPanel();
  if (!panel) return;
  ::SaveRunSelection(panel->GetGroupIndex(), panel->GetSubgroupIndex(), panel->GetScriptIndex());
}

// --- Shut-down.

template <class Step>
void CMenueDlg::shutdownStep(const char* what, Step step) {
  try {
    step();
  } catch (BasicException* e) {
    // A link's failure carries its code alone: the record names what the code means.
    const std::string text = e->text.empty() ? GetEngineErrorText(e->code) : e->text;
    LOG4CXX_ERROR(menuedlg_commands::logger(), "Shut-down, " << what << ": " << text << " (" << e->code << ")");
    delete e;
  } catch (std::exception* e) {
    LOG4CXX_ERROR(menuedlg_commands::logger(), "Shut-down, " << what << ": " << e->what());
    delete e;
  } catch (const std::exception& e) {
    LOG4CXX_ERROR(menuedlg_commands::logger(), "Shut-down, " << what << ": " << e.what());
  } catch (...) {
    LOG4CXX_ERROR(menuedlg_commands::logger(), "Shut-down, " << what << ": unknown exception");
  }
}

bool CMenueDlg::askFerrimoShutDown() {
  CShutDownDialog question(this);
  question.m_nMode = 1;
  question.m_strCaption = QStringLiteral("T635 Ferrimo shutdown");
  question.m_strRememberText = QStringLiteral("Remember my answer.");
  question.m_strText =
      QStringLiteral("Would you like to shut down the connected T635                                Ferrimo as well?");
  // The closing window's wait cursor does not stand over the question.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const bool yes = question.DoModal() == win::IDOK;
  QApplication::restoreOverrideCursor();
  return yes;
}

void CMenueDlg::reject() { OnClose(); }

bool CMenueDlg::eventFilter(QObject* watched, QEvent* event) {
  // Only while the shut-down waits: the window's own close at its end passes.
  if (closing_ && event->type() == QEvent::Close && watched == windowHandle() &&
      busy_->reason() == StationBusy::Reason::ReplyWait) {
    run_->endShutDownReset();
    event->ignore();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CMenueDlg::closeAfterRun() {
  if (run_->state.runInProgress || closing_) return;
  if (compact_) {
    m_nCompactLeft = compact_->pos().x();
    m_nCompactTop = compact_->pos().y();
    DestroyCompactWindow();
  }
  OnClose();
}

void CMenueDlg::OnClose() {
  // A second close during the shut-down ends its reset's wait at once: the window goes.
  if (closing_) {
    if (busy_->reason() == StationBusy::Reason::ReplyWait) run_->endShutDownReset();
    return;
  }
  // The shut-down resets the test set and lets the modules go: not under the download, whose
  // update still commands the device, nor under a wait or a command that uses them, after which
  // the window closes.
  switch (busy_->reason()) {
    case StationBusy::Reason::CplDownload:
      busy_->refuses("Closing the window", this);
      return;
    case StationBusy::Reason::ReplyWait:
      // No run is in progress: the wait ends as a Stop ends a run's, and so does the wait of the
      // shut-down's reset that follows.
      run_->endWaitsForClose();
      [[fallthrough]];
    case StationBusy::Reason::Command:
      closeWhenIdle_ = true;
      ShowClosing();
      busy_->refresh();
      return;
    default:
      break;
  }
  if (run_->state.runInProgress) {
    // A stopped run (the Stop or a Cancel came) ends its reset now, or when it begins, and closes
    // the window at its end.
    if (run_->stoppedRunUnderWay()) {
      run_->endStopReset();
      closeAfterRun_ = true;
      ShowClosing();
      return;
    }
    // While the run panel offers Stop (the script runs, or the module's recovery still waits after
    // it) the run is broken off as Stop does it, with its question; the window closes once the run
    // has ended through its own end, so nothing is reset or cleared under a running step.
    if (closeAfterRun_) return;
    CRunTestScript* panel = runPanel();
    if (run_->state.scriptRunning != 0 || (panel && panel->IsRunning())) {
      if (!panel || !panel->stopRun()) return;
    }
    closeAfterRun_ = true;
    ShowClosing();
    return;
  }
  closing_ = true;
  ShowClosing();
  if (QWindow* window = windowHandle()) window->installEventFilter(this);
  int rememberedAnswer = 0;
  shutdownStep("reading the remembered T635 answer",
               [&] { rememberedAnswer = GetUpdateSettingNumber(updatesetting::kFerrimoShutDown); });
  shutdownStep("saving the run selection", [&] { SaveRunSelection(); });
  KillTimer(kUpdateCheckTimer);
  KillTimer(kSyncTimer);
  shutdownStep("clearing the information window", [&] { run_->dispatchScriptCommand("CLEANINFOEVENT", nullptr); });
  shutdownStep("resetting the instrument", [&] { run_->ResetInstrumentForShutDown(); });
  shutdownStep("closing the phone-under-test window", [&] { display_->closePhoneUnderTestWindow(); });
  shutdownStep("shutting down the T635",
               [&] { run_->ShutDownT635(rememberedAnswer, [this] { return askFerrimoShutDown(); }); });
  resetPrinterInUse();
  run_->currentTransport = nullptr;
  run_->currentProduct = nullptr;
  if (run_->state.t790Initialised) shutdownStep("shutting down the T790", [&] { parts_.t790->ShutdownT790(); });
  EndDialog(win::IDCANCEL);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void CMenueDlg::ShowClosing() {
  if (!(closing_ || closeAfterRun_ || closeWhenIdle_)) return;
  const QCursor* shown = QApplication::overrideCursor();
  if (shown == nullptr || shown->shape() != Qt::WaitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
}
