// The main window: construction, initialisation, timers, system commands and what it stores when
// it closes. The run-time windows are in menuedlg_runtime.cpp, the commands and the shut-down in
// menuedlg_commands.cpp.
#include "frame/menuedlg.h"

#include <log4cxx/logger.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <climits>
#include <filesystem>

#include "ProductModule.h"
#include "RunController.h"
#include "basicinterpreter.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/picture.h"
#include "common/resources.h"
#include "config/tabconfig.h"
#include "config/tabconfigmain.h"
#include "config/tabconfigtestchannels.h"
#include "controls/imagebuttonwithstyle.h"
#include "coupling/tabcalculatecpl.h"
#include "filehelpers.h"
#include "frame/accesspointwindow.h"
#include "frame/compactdlg.h"
#include "frame/framedisplay.h"
#include "frame/frameglobals.h"
#include "frame/printers.h"
#include "frame/runpanel.h"
#include "frame/runtimewindows.h"
#include "frame/stationbusy.h"
#include "frame/tabctrl.h"
#include "frame/tabrunning.h"
#include "modeleditor/tabmodeleditor.h"
#include "UpdateVersions.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/profile.h"
#include "reports/tabreports.h"

namespace menuedlg {

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

// Window layout in dialog units.
constexpr int kContentWidth = 600;
constexpr int kContentHeight = 375;
const QRect kTabRect(3, 37, 594, 334);

std::string versionFilePath() { return platform::programFolderText() + "Version.dat"; }

}  // namespace menuedlg

const char* const CMenueDlg::kCaption = "Kestrova T551 Talvir Basic";

CMenueDlg::CMenueDlg(FrameParts parts, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      parts_(std::move(parts)) {
  setControlId(this, kDialogId);
  setWindowTitle(QString::fromLatin1(kCaption));
  setWindowIcon(iconResource(resource::kIconMain));
  ::mainRunPanel = nullptr;
  ::compactRunPanel = nullptr;
  operator_ = parts_.runOperator ? parts_.runOperator(*this) : makeRunDialogsOperator(*this);
  display_ = std::make_unique<FrameRunDisplay>(*this);
  run_ = std::make_unique<RunController>(*operator_, *display_,
                                         parts_.registry ? parts_.registry : modHubRegistryFactory());
  // Nothing new starts once the window closes, nor between the end of a run and the close that
  // waited for it.
  busy_ = new StationBusy(
      this, {[this] { return run_->state.runInProgress; }, [this] { return closing_ || closeAfterRun_; }});
  // A close that came while other work with the station was under way follows once it has ended;
  // queued, so that the frames of that work are gone.
  busy_->becameIdle = [this] {
    if (!closeWhenIdle_) return;
    closeWhenIdle_ = false;
    closeAfterRun_ = true;
    busy_->refresh();
    QMetaObject::invokeMethod(
        this, [this] { closeAfterRun(); }, Qt::QueuedConnection);
  };
  // Queued: the run's own frames (the run panel's handler) are still on the stack.
  run_->runEnded = [this] {
    if (closeAfterRun_)
      QMetaObject::invokeMethod(
          this, [this] { closeAfterRun(); }, Qt::QueuedConnection);
  };
  buildWindow();
  buildMenu();
  accessPointProgress_ = std::make_unique<FrameAccessPointProgress>(*this);
  setAccessPointProgressWindow(accessPointProgress_.get());
}

CMenueDlg::~CMenueDlg() {
  // The rule reads the run controller, which goes before the window's children.
  delete busy_;
  busy_ = nullptr;
  setAccessPointProgressWindow(nullptr);
  CloseInfoScreen();
  delete ::compactRunPanel;
  ::compactRunPanel = nullptr;
  delete compact_;
  compact_ = nullptr;
  delete ::mainRunPanel;
  ::mainRunPanel = nullptr;
}

void CMenueDlg::buildWindow() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  menuBar_ = new QMenuBar(this);
  layout->setMenuBar(menuBar_);
  auto* content = new QWidget(this);
  content->setFixedSize(dlu::toPixels(menuedlg::kContentWidth, menuedlg::kContentHeight));
  layout->addWidget(content);

  banner_ = new QLabel(content);
  setControlId(banner_, kBanner);
  banner_->setScaledContents(false);
  banner_->move(0, 0);

  tabs_ = new CTabCtrlSSL(content);
  setControlId(tabs_, kTabControl);
  const QRect& t = menuedlg::kTabRect;
  tabs_->setGeometry(dlu::toPixels(t.x(), t.y(), t.width(), t.height()));
  connect(tabs_, &CTabCtrlSSL::tabStripClicked, this, &CMenueDlg::OnTabClick);
  connect(tabs_, &CTabCtrlSSL::pageCreated, this, &CMenueDlg::pageCreated);

  auto iconButton = [content](int id, const QRect& units) {
    auto* button = new CImageButtonWithStyle(content);
    setControlId(button, id);
    button->setGeometry(dlu::toPixels(units.x(), units.y(), units.width(), units.height()));
    button->setIconSize(QSize(24, 24));
    button->hide();
    return button;
  };
  updateButton_ = iconButton(kUpdateButton, QRect(445, 7, 22, 20));
  syncWaitingButton_ = iconButton(kSyncWaitingButton, QRect(469, 7, 22, 20));
  infoButton_ = iconButton(kInfoButton, QRect(493, 7, 22, 20));
  connect(updateButton_, &QPushButton::clicked, this, &CMenueDlg::OnUpdateButton);
  connect(infoButton_, &QPushButton::clicked, this, &CMenueDlg::OnInfoButton);

  logoButton_ = new QPushButton(content);
  setControlId(logoButton_, kLogoButton);
  logoButton_->setGeometry(dlu::toPixels(523, 4, 75, 28));
  logoButton_->setFlat(true);
  logoButton_->setFocusPolicy(Qt::NoFocus);

  calibrationText_ = new QLabel(QStringLiteral("DUE 356"), content);
  setControlId(calibrationText_, kCalibrationText);
  calibrationText_->setGeometry(dlu::toPixels(375, 12, 60, 10));
  calibrationText_->setAlignment(Qt::AlignCenter);
  calibrationText_->hide();
}

QMenu* CMenueDlg::menuAt(const std::array<const char*, 3>& path, int depth) {
  QString key;
  QMenu* menu = nullptr;
  for (int level = 0; level < depth; ++level) {
    QString title = QString::fromLatin1(path[level]);
    key += QLatin1Char('>') + title;
    auto found = menus_.constFind(key);
    if (found != menus_.constEnd()) {
      menu = *found;
      continue;
    }
    QMenu* created = menu ? menu->addMenu(title) : menuBar_->addMenu(title);
    menus_.insert(key, created);
    menu = created;
  }
  return menu;
}

void CMenueDlg::buildMenu() {
  for (const CommandEntry& entry : commandTable()) {
    if (entry.placement == MenuPlacement::None) continue;
    int depth = entry.path[2] ? 2 : 1;
    QMenu* menu = menuAt(entry.path, depth);
    auto* action = new QAction(QString::fromLatin1(entry.path[depth]), this);
    action->setObjectName(QString::number(static_cast<int>(entry.id)));
    action->setCheckable(entry.checkable);
    const CommandId id = entry.id;
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    if (stationWork(id) == StationWork::Always) busy_->guard(action);
    if (stationWork(id) == StationWork::WithT790) busy_->guard(action, [this, id] { return worksWithStation(id); });
    actions_.insert(static_cast<int>(entry.id), action);
    if (entry.placement == MenuPlacement::Menu) menu->addAction(action);
    if (entry.id == CommandId::CheckForUpdate) updateMenu_ = menu;
    if (entry.id == CommandId::ImportScriptPackage) packageMenu_ = menu;
  }
}

QAction* CMenueDlg::commandAction(CommandId id) const { return actions_.value(static_cast<int>(id), nullptr); }

QWidget* CMenueDlg::tabPage(int index) const {
  return index >= 0 && index < tabpage::kCount ? tabs_->GetSSLPage(index) : nullptr;
}

QWidget* CMenueDlg::builtTabPage(int index) const {
  return index >= 0 && index < tabpage::kCount ? tabs_->FindSSLPage(index) : nullptr;
}

RunningPageLink* CMenueDlg::runningPage() const { return dynamic_cast<RunningPageLink*>(tabPage(tabpage::kRunning)); }

CTabRunning* CMenueDlg::runningTab() const { return dynamic_cast<CTabRunning*>(tabPage(tabpage::kRunning)); }

ConfigurationPageLink* CMenueDlg::configurationPage() const {
  return dynamic_cast<ConfigurationPageLink*>(tabPage(tabpage::kConfiguration));
}

// A page that the start does not need is made when it is first shown or asked for (tabPage); the
// work on the station's files that making it would do is done now.
void CMenueDlg::createTabPages(int first, int last) {
  for (int index = first; index <= last; ++index) {
    const TabEntry& entry = tabTable()[static_cast<size_t>(index)];
    auto make = [this, &entry](QWidget* parent) {
      return parts_.pages ? parts_.pages(entry, parent) : createTabPage(entry, parent);
    };
    const QString title = QString::fromLatin1(entry.title);
    if (entry.madeAtStart) {
      tabs_->AddSSLPage(title, index, make(tabs_));
      continue;
    }
    tabs_->AddLazySSLPage(title, index, make);
    if (entry.prepare) entry.prepare(*this);
  }
}

// A page made after the start gets what the window gave it at the start.
void CMenueDlg::pageCreated(int index, QWidget* page) {
  guardPageControls(page);
  if (index != tabpage::kConfiguration) return;
  if (auto* configuration = dynamic_cast<ConfigurationPageLink*>(page)) {
    configuration->SetLocked(m_bConfigurationLocked);
    configuration->EnableChannelScan(channelScan_.enable, channelScan_.t650);
  }
  auto* main = dynamic_cast<CTabConfigMain*>(page);
  if (!main) return;
  // A changed report-summary folder or storage on the General page reloads the Report Summary (a
  // Report Summary made later loads the summary then).
  QObject::connect(main->general(), &CTabConfig::reportSummaryChanged, this, [this] {
    if (auto* reports = dynamic_cast<CTabReports*>(builtTabPage(tabpage::kReports))) reports->LoadReportSummary();
  });
  // The Test Channels page's GSM channel scan is the run controller's; the scanner's Cancel breaks
  // a scan that is still running (a finished one has nothing left to break).
  CTabConfigTestChannels::ChannelScanHooks& scan = main->testChannels()->channelScan;
  scan.run = [this](const std::string& request, ChannelScanView& view) { run_->RunChannelScan(request, view); };
  scan.userBreak = [this] {
    if (!run_->state.runInProgress) return;
    // A second Cancel ends the reset that the first one set going, as a second Stop does.
    if (run_->stoppedRunUnderWay()) {
      run_->endStopReset();
      return;
    }
    run_->state.userBreakRequested = 1;
    OnUserBreak();
    CloseInfoScreen();
  };
  scan.save = [this](const std::string& channelSet) { run_->SaveScannedChannels(channelSet); };
}

void CMenueDlg::guardPageControls(QWidget* page) {
  auto button = [](QWidget* parent, int id) { return parent->findChild<QPushButton*>(QString::number(id)); };
  if (auto* cpl = dynamic_cast<CTabCalculateCPL*>(page)) {
    busy_->guard(button(cpl, CTabCalculateCPL::kCalculateNewValues));
    busy_->guard(button(cpl, CTabCalculateCPL::kAddValues));
  }
  if (auto* editor = dynamic_cast<CTabModelEditor*>(page)) {
    for (int id :
         {CTabModelEditor::kCalculateNewValues, CTabModelEditor::kAddValues, CTabModelEditor::kAddValuesManually})
      busy_->guard(button(editor, id));
  }
  // The scan is offered as the device settings have it (RefreshDeviceSettings), also once the rule
  // that held it has ended.
  if (auto* configuration = dynamic_cast<CTabConfigMain*>(page))
    busy_->guard(button(configuration->testChannels(), CTabConfigTestChannels::kChannelScan), {},
                 [this] { return channelScan_.enable; });
}

// A run panel starts a run only while nothing else works with the station; during its own run its
// button is the run's Stop.
void CMenueDlg::guardRunPanel(CRunTestScript* panel) {
  busy_->guard(panel, [panel] { return !panel->IsRunning(); });
}

// The main run panel sits at the top-left corner of the Running page.
void CMenueDlg::placeRunPanel() {
  if (!::mainRunPanel) return;
  QWidget* host = tabPage(tabpage::kRunning);
  if (RunningPageLink* running = runningPage()) host = running->runPanelHost();
  if (!host) return;
  ::mainRunPanel->setParent(host);
  ::mainRunPanel->move(0, 0);
  ::mainRunPanel->show();
}

bool CMenueDlg::OnInitDialog() {
  if (initialised_) return false;
  initialised_ = true;
  g_scriptRunState = 4;
  // The run controller's registry is the one that serves all instrument work.
  run_->RecreateEngine();
  run_->ReadConnectionFlags();

  updateButton_->SetIcon(iconResource(resource::kIconUpdateAvailable));
  syncWaitingButton_->SetIcon(iconResource(resource::kIconSyncWaiting));
  infoButton_->SetIcon(iconResource(resource::kIconInformation));

  ::mainRunPanel = parts_.runPanels ? parts_.runPanels(this) : new CRunTestScript(this);
  ::mainRunPanel->SetMainWindow(this);
  guardRunPanel(::mainRunPanel);
  busy_->guard(updateButton_);
  busy_->guard(infoButton_);

  parts_.engine->MergeDataFiles(*this);
  parts_.engine->CheckTacUserFiles(*this);

  createTabPages(0, 3);
  if (CTabRunning* running = runningTab()) running->SetCompactWindowSource([this] { return compact_; });
  // The panel's first phone entry is shown on the Running tab.
  ::mainRunPanel->OnInitDialog();
  placeRunPanel();

  // The complete group file starts as a copy of the displayed groups.
  phonesAllPath = GetInitDataPath("phonesall.ini");
  {
    std::error_code error;
    const std::string phones = GetInitDataPath("phones.ini");
    if (!std::filesystem::exists(phonesAllPath, error) && std::filesystem::exists(phones, error))
      std::filesystem::copy_file(phones, phonesAllPath, std::filesystem::copy_options::skip_existing, error);
  }

  createTabPages(4, 7);

  updateSettingsPath = UpdateSettingPath();
  if (GetUpdateSettingFlag(updatesetting::kActivateT630Synch) && run_->currentProduct &&
      run_->currentProduct->getModuleName() == "T630") {
    if (parts_.sync->StartFtpServer(GetUpdateSettingNumber(updatesetting::kFtpPort), 2) == FtpStart::CannotListen) {
      AfxMessageBox(QStringLiteral("Port 21 is used, please terminate the other FTP - Server and restart Talvir"),
                    win::MB_ICONEXCLAMATION | win::MB_OK);
      WriteUpdateSetting(updatesetting::kActivateT630Synch, "0");
    }
  }

  // Version records: the help documents' version only moves forward; the program's is always set.
  const std::string versionFile = menuedlg::versionFilePath();
  const std::string helpVersion = platform::getProfileString("UpdateVersion", "Help_T55X", "0.00", versionFile);
  if (IsNewerVersion(helpVersion, kHelpVersion))
    platform::writeProfileString("UpdateVersion", "Help_T55X", kHelpVersion, versionFile);
  platform::writeProfileString("UpdateVersion", "Application_T55X", kApplicationVersion, versionFile);

  txtFileFormatPath = GetInitDataPath("txtfileformat.ini");
  tabs_->SetActiveSSLPage(tabpage::kRunning);

  m_bConfigurationLocked = GetUpdateSettingFlag(updatesetting::kConfigurationLock);
  // Every run copies the lock into its run flags (it guards the TAC assignment, among others).
  run().state.configLocked = m_bConfigurationLocked;
  commandAction(CommandId::ConfigurationLocked)->setChecked(m_bConfigurationLocked);
  // A Configuration page made later takes the lock when it is made.
  if (auto* configuration = dynamic_cast<ConfigurationPageLink*>(builtTabPage(tabpage::kConfiguration)))
    configuration->SetLocked(m_bConfigurationLocked);

  m_bCplTabLocked = GetUpdateSettingFlag(updatesetting::kCplTabLock);
  tabs_->SetLockedPage(m_bCplTabLocked ? tabpage::kCpl : -1);
  commandAction(CommandId::CplTabLocked)->setChecked(m_bCplTabLocked);

  FitBannerToWindow();
  RestoreViewSettings();
  show();

  parts_.update->ReadInHouseServerFile();
  CheckForUpdateAtStartup();
  StartSynchronisation();
  RefreshDeviceSettings();

  resetPrinterInUse();

  ::mainRunPanel->runButton()->setFocus();
  updateButton_->setToolTip(QStringLiteral("Please click on that icon for starting the update"));
  syncWaitingButton_->setToolTip(QStringLiteral("Synchronation after Test stopped."));
  logoButton_->setIcon(QIcon(bitmapResource(resource::kBitmapLogo)));
  logoButton_->setIconSize(bitmapResource(resource::kBitmapLogo).size());

  parts_.t790->InitT790ParameterTable(*this);
  return false;
}

int CMenueDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CMenueDlg::FitBannerToWindow() {
  Picture banner(bitmapResource(resource::kBitmapBanner).toImage());
  banner.Resample(tabs_->width() - 1, banner.GetHeight(), Picture::kBilinear);
  banner_->resize(banner.GetWidth(), banner.GetHeight());
  banner_->setPixmap(banner.toPixmap());
}

void CMenueDlg::RestoreViewSettings() {
  m_bUseCompactView = GetUpdateSettingNumber(updatesetting::kUseCompactView) == 0;
  OnUseCompactView();
  if (GetUpdateSettingNumber(updatesetting::kStartView) != 0) {
    m_nCompactLeft = GetUpdateSettingNumber(updatesetting::kStartLeft);
    m_nCompactTop = GetUpdateSettingNumber(updatesetting::kStartTop);
    EnterCompactView();
  }
}

// --- Timers.

void CMenueDlg::SetTimer(int id, int milliseconds) {
  KillTimer(id);
  timers_.insert(id, startTimer(std::max(milliseconds, 0)));
  timerPeriods_.insert(id, milliseconds);
}

void CMenueDlg::KillTimer(int id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  killTimer(*found);
  timers_.erase(found);
  timerPeriods_.remove(id);
}

int CMenueDlg::timerPeriod(int id) const { return timerPeriods_.value(id, -1); }

void CMenueDlg::timerEvent(QTimerEvent* event) {
  for (auto it = timers_.cbegin(); it != timers_.cend(); ++it) {
    if (it.value() == event->timerId()) {
      OnTimer(it.key());
      return;
    }
  }
  QDialog::timerEvent(event);
}

void CMenueDlg::OnTimer(int id) {
  for (const TimerEntry& timer : timerTable())
    if (timer.id == id) (this->*timer.handler)();
}

void CMenueDlg::OnUpdateCheckTimer() {
  // Not during a run (a stopped one until it has unwound), a wait or other work with the station:
  // the check's transfers would run inside it and hold it for as long as the server takes. The
  // check waits instead of dropping the cycle (a station that runs most of the day would seldom
  // check): it is tried again shortly, and the first one made re-arms the configured cycle.
  if (busy_->busy()) {
    SetTimer(kUpdateCheckTimer, kUpdateCheckTimerWhileBusy);
    return;
  }
  const bool waited = timerPeriod(kUpdateCheckTimer) == kUpdateCheckTimerWhileBusy;
  CheckForUpdatesAsStationWork();
  // A check that found an update or failed has stopped the timer.
  if (waited && timerPeriod(kUpdateCheckTimer) == kUpdateCheckTimerWhileBusy)
    SetUpdateCheckTimer(kUpdateCheckTimer, GetUpdateSettingNumber(updatesetting::kTimeCycle));
}

void CMenueDlg::CheckForUpdatesAsStationWork() {
  // The check's transfers pump the window: meanwhile nothing else may start work with the station.
  const StationBusy::Command working(*busy_);
  parts_.update->CheckForUpdates(*this, GetUpdateSettingNumber(updatesetting::kUpdateMethod));
}

void CMenueDlg::OnSyncTimer() {
  const std::string method = GetUpdateSetting(updatesetting::kSyncUpdateMethodForTimer);
  const int cycle = GetUpdateSettingNumber(updatesetting::kSyncTimeCycle);
  // Not during a run (its owner knows whether one is in progress; the run button already reads "Run
  // Test Script" while a stopped run is still unwinding), nor while other work with the station is
  // under way, as the manual synchronisations: it tries again later.
  if (!busy_->busy()) {
    syncWaitingButton_->hide();
    const StationBusy::Command working(*busy_);
    if (method == "0")
      parts_.sync->OnSyncWrite(*this);
    else
      parts_.sync->OnSyncReadChanges(*this);
    SetSyncTimer(kSyncTimer, cycle);
  } else {
    syncWaitingButton_->show();
    SetTimer(kSyncTimer, kSyncTimerWhileRunning);
  }
}

void CMenueDlg::OnProgressTimer() {
  if (!progress_) return;
  if (m_nProgressCounter >= 10) m_nProgressCounter = 1;
  progress_->SetPos(m_nProgressCounter);
  ++m_nProgressCounter;
}

void CMenueDlg::CheckForUpdateAtStartup() {
  if (GetUpdateSettingFlag(updatesetting::kStartupCheck)) CheckForUpdatesAsStationWork();
  if (GetUpdateSettingFlag(updatesetting::kPeriodicCheck))
    SetUpdateCheckTimer(kUpdateCheckTimer, GetUpdateSettingNumber(updatesetting::kTimeCycle));
}

void CMenueDlg::SetUpdateCheckTimer(int id, int cycle) {
  SetTimer(id, UpdateCheckPeriodMs(cycle));
}

void CMenueDlg::StartSynchronisation() {
  const bool readStation = GetUpdateSettingNumber(updatesetting::kSyncUpdateMethod) == 1;
  commandAction(CommandId::SyncWrite)->setEnabled(!readStation);
  commandAction(CommandId::SyncSingle)->setEnabled(!readStation);
  if (GetUpdateSettingFlag(updatesetting::kSyncStartupCheck) && readStation) parts_.sync->OnSyncReadChanges(*this);
  if (GetUpdateSettingFlag(updatesetting::kSyncPeriodicCheck))
    SetSyncTimer(kSyncTimer, GetUpdateSettingNumber(updatesetting::kSyncTimeCycle));
}

void CMenueDlg::SetSyncTimer(int id, int cycle) {
  static constexpr int kPeriods[] = {3600000, 43200000, 86400000, 432000000};
  if (cycle < 0 || cycle > 3) {
    // The settings dialog writes only 0 to 3; a period of 0 would synchronise without a pause.
    KillTimer(id);
    LOG4CXX_WARN(menuedlg::logger(),
                 "Synchronisation cycle " << cycle << " is not 0 to 3: no periodic synchronisation");
    return;
  }
  SetTimer(id, kPeriods[cycle]);
}

// --- System commands and window state.

void CMenueDlg::minimizeWindow() {
  changingState_ = true;
  setWindowState(windowState() | Qt::WindowMinimized);
  changingState_ = false;
}

void CMenueDlg::restoreWindow() {
  changingState_ = true;
  setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  if (initialised_) show();
  changingState_ = false;
}

void CMenueDlg::OnSysCommand(unsigned id, long lParam) {
  if ((id & 0xFFF0) == kAboutCommand) {
    OnAbout();
  } else if (id == SC_MINIMIZE && lParam != kPlainMinimize && m_bUseCompactView) {
    EnterCompactView();
  } else if (id == SC_RESTORE && m_bUseCompactView) {
    LeaveCompactView();
  } else if (id == SC_MINIMIZE) {
    minimizeWindow();
  } else if (id == SC_RESTORE) {
    restoreWindow();
  } else if (id == SC_CLOSE) {
    reject();
  }
}

// The title bar's minimise and restore reach the window as state changes; they take the same road
// as the system commands.
void CMenueDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || changingState_) return;
  const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
  const bool nowMinimized = windowState() & Qt::WindowMinimized;
  if (nowMinimized && !(old & Qt::WindowMinimized))
    OnSysCommand(SC_MINIMIZE, 0);
  else if (!nowMinimized && (old & Qt::WindowMinimized))
    OnSysCommand(SC_RESTORE, 0);
}

void CMenueDlg::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  WriteUpdateSetting(updatesetting::kStartView, compact_ ? "1" : "0");
  WriteUpdateSettingNumber(updatesetting::kStartLeft, m_nCompactLeft);
  WriteUpdateSettingNumber(updatesetting::kStartTop, m_nCompactTop);
}

void CMenueDlg::keyPressEvent(QKeyEvent* event) {
  // Escape never closes the main window, whichever page has the focus.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CMenueDlg::EndDialog(int result) {
  if (ended_) {
    setResult(result);
    return;
  }
  ended_ = true;
  QDialog::done(result);
  OnDestroy();
}
