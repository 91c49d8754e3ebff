#pragma once
#include <QColor>
#include <QDialog>
#include <QMap>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frame/commandtable.h"
#include "frame/outside.h"
#include "frame/tabpages.h"
#include "settingsfiles.h"

class CCompactDlg;
class FrameAccessPointProgress;
class CDlgProgress;
class CTabRunning;
class FrameRunDisplay;
class RunController;
class RunOperator;
class CImageButtonWithStyle;
class CInfoScreen;
class CRunTestScript;
class StationBusy;
class CTabCtrlSSL;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

// The main window of Talvir3 (dialog 102): the banner, the eight tab pages, the icon buttons, the
// menu and its commands, the timers, the locks, the run-time windows (information, progress,
// compact view) and the shut-down. It is run modally; the program ends when it closes.
class CMenueDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 102;
  static constexpr int kTabControl = 1080;
  static constexpr int kBanner = 2117;
  static constexpr int kUpdateButton = 1257;
  static constexpr int kSyncWaitingButton = 1258;
  static constexpr int kInfoButton = 1259;
  static constexpr int kLogoButton = 1026;
  static constexpr int kCalibrationText = 2148;

  static constexpr int kUpdateCheckTimer = 1;
  static constexpr int kSyncTimer = 2;
  static constexpr int kProgressTimer = 3;
  static constexpr int kSyncTimerWhileRunning = 30000;
  // Timer 1's next try when it fired while the station was busy.
  static constexpr int kUpdateCheckTimerWhileBusy = 30000;
  static constexpr int kProgressTimerPeriod = 500;

  // System commands.
  static constexpr unsigned kAboutCommand = 0x0010;
  static constexpr unsigned SC_MINIMIZE = 0xF020;
  static constexpr unsigned SC_MAXIMIZE = 0xF030;
  static constexpr unsigned SC_CLOSE = 0xF060;
  static constexpr unsigned SC_RESTORE = 0xF120;
  // The lParam with which "Minimized" asks for a plain minimise.
  static constexpr long kPlainMinimize = 999;

  static const char* const kCaption;

  explicit CMenueDlg(FrameParts parts, QWidget* parent = nullptr);
  ~CMenueDlg() override;

  // --- Start, frame and timers.
  // The initialisation (once): default device, pages, settings, locks, view, timers; shows the
  // window. DoModal runs it and then the window until it closes.
  bool OnInitDialog();
  int DoModal();
  void FitBannerToWindow();
  void RestoreViewSettings();
  void OnTimer(int id);
  void OnSysCommand(unsigned id, long lParam);
  // Stores the view keys when the window has closed.
  void OnDestroy();

  // Window timers by id (SetTimer replaces a running one); the period of a running timer, or -1.
  void SetTimer(int id, int milliseconds);
  void KillTimer(int id);
  int timerPeriod(int id) const;

  // The periodic checks' start-up and timers (the checks themselves are the update's and the
  // synchronisation's).
  void CheckForUpdateAtStartup();
  // The update check as work with the station: nothing else with the station starts while it runs.
  void CheckForUpdatesAsStationWork();
  void SetUpdateCheckTimer(int id, int cycle);
  void StartSynchronisation();
  void SetSyncTimer(int id, int cycle);

  // --- Run-time windows and services.
  int ShowErrorBox(const QString& text);
  // Records a user break through the run controller, releases the shield box and the tab strip and
  // detaches the T790's cell.
  void OnUserBreak();
  // The coupling wizard's Cancel while its measurement runs: the measurement marked broken off,
  // then the user break (no failed row: no phone's run is broken off) and the information window
  // closed. Nothing while no measurement runs.
  void CancelCouplingMeasurement();
  // The run panel's Stop after the technician confirmed it: the run controller's break of the
  // running test (which releases the shield box) and the frame's part of OnUserBreak.
  void StopRun();
  bool ConfirmUserBreak();
  // While a close is due or under way, the wait cursor tells the technician that the window is
  // closing; nothing otherwise.
  void ShowClosing();
  // "*RST" to the test set of the legacy connection record (the run does it).
  void ResetTestSetBeforeProgram();
  void ShowInfoScreen(const QString& text);
  void CloseInfoScreen();
  // One progress window at a time. A work that asks for it while another work's is open shares that
  // one (its title and animation stay), and its close leaves it open to the work that opened it.
  void ShowProgressDialog(const QString& text, bool animate, bool closable);
  void CloseProgressDialog();
  void SetFailureCodes(const QString& text);
  void ShowFailureCodes(const QString& text);
  void EnterCompactView();
  void LeaveCompactView();
  // Deletes the compact window and its run panel (the compact window's close command).
  void DestroyCompactWindow();
  void OnUseCompactView();
  void RefreshDeviceSettings();
  // The colour of the calibration-due text (red, yellow or green, set by the run start).
  void SetCalibrationDueColor(const QColor& color);
  // True while a command chosen by the user (menu item or button) is handled.
  bool IsUserCommand() const { return userCommandDepth_ > 0; }
  // Whether the window may start work with the station now (a run, an exchange with a test set, a
  // new module registry, an update); the controls that start such work follow it.
  StationBusy& stationBusy() { return *busy_; }
  // Adds a row to the Running page's result list through the run controller (which applies the
  // stop-on-fail mode).
  void AddResult(const QString& item, const QString& lower, const QString& upper, const QString& value,
                 const QString& unit, const QString& verdict);

  // --- The run panels and the Running tab as the run sees them.
  RunController& run() { return *run_; }
  FrameRunDisplay& runDisplay() { return *display_; }
  CTabRunning* runningTab() const;
  // The run panel in use: the compact one while the compact view exists, else the main one.
  CRunTestScript* runPanel() const;
  // Run button caption and running state of both panels; the choices are disabled while running
  // and the menus enabled again when the run has ended.
  void SetRunState(const QString& caption, bool running);
  // The phone entry of the run panel: the picture shown on the Running tab and the picture list
  // the run's picture events use.
  void SetPhoneEntry(const QString& picture, const std::string& pictureList);
  void SetPhoneInfoText(const QString& text);
  // Writes run_combo.ini with the selection of the run panel in use.
  void SaveRunSelection();

  // --- Commands (the command table maps each id to one of these).
  void OnCommand(CommandId id);
  void OnImportScriptPackage();
  void OnDeleteScriptPackage();
  void OnExportScriptPackage();
  void OnActivateScriptPackage();
  void OnUndoScriptPackageImport();
  void OnConfigurationLocked();
  void OnCplTabLocked();
  void OnPrinterSetup();
  void OnExit();
  void OnDefineInterface();
  void OnCheckConnection();
  void OnMinimized();
  void OnCheckForUpdate();
  void OnUpdateSettings();
  void OnCheckFerrimoCplUpdate();
  void OnSyncReadChanges();
  void OnSyncReadAll();
  void OnSyncWrite();
  void OnSyncSingle();
  void OnSyncSettings();
  void OnCalibrationCheck();
  void OnHtmlResultFormat();
  void OnTxtResultFormat();
  void OnHelpDocument();
  void OnDeltaList();
  void OnShowLogfile();
  void OnCollectTroubleshootingData();
  void OnSupportedPhones();
  void OnLastInformationMessage();
  void OnAbout();
  void OnT790Settings();
  void OnT790SecondSettings();
  void OnInfoButton();
  void OnUpdateButton();
  void OnTabClick();
  // The close handling (close box, Alt+F4, the compact window's close and "Exit"): the shut-down
  // sequence, then the end of the dialog with the cancel result. During a run it asks as Stop asks;
  // confirmed, the run is broken off and the window closes once the run has ended.
  void OnClose();

  // --- Timer handlers (the timer table maps each id to one of these).
  void OnUpdateCheckTimer();
  void OnSyncTimer();
  void OnProgressTimer();

  // --- Parts of the window, for the other subsystems and for tests.
  CTabCtrlSSL* tabControl() const { return tabs_; }
  // The page of a tab; a page not made yet is made now (null before the pages are added).
  QWidget* tabPage(int index) const;
  // The page of a tab when it has been made, else null.
  QWidget* builtTabPage(int index) const;
  RunningPageLink* runningPage() const;
  ConfigurationPageLink* configurationPage() const;
  QAction* commandAction(CommandId id) const;
  QMenu* updateMenu() const { return updateMenu_; }
  // Program > Script Package (the import's Undo item is added to it and taken off again).
  QMenu* packageMenu() const { return packageMenu_; }
  CInfoScreen* infoScreen() const { return infoScreen_; }
  CDlgProgress* progressWindow() const { return progress_; }
  CCompactDlg* compactWindow() const { return compact_; }
  QString failureCodes() const { return m_strFailureCodes; }
  FrameParts& parts() { return parts_; }

  // --- State shared with the other parts of the main program.
  bool m_bUseCompactView = false;
  bool m_bConfigurationLocked = false;
  bool m_bCplTabLocked = false;
  // The version of the information message the update found.
  QString m_strInfoVersion;
  // Position of the compact window; left -999 when it was never placed.
  int m_nCompactLeft = -999;
  int m_nCompactTop = 0;
  QColor calibrationDueColor;
  int m_nProgressCounter = 0;
  // Paths of Data\Init\updatesetting.ini, txtfileformat.ini and phonesall.ini.
  std::string updateSettingsPath;
  std::string txtFileFormatPath;
  std::string phonesAllPath;

 protected:
  friend class FrameRunDisplay;
  void reject() override;
  // The close of the window's title bar (Alt+F4) during the shut-down: the toolkit drops the close
  // of a widget that is closing, so it is taken at the window (a second close ends the shut-down's
  // reset).
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void buildWindow();
  void buildMenu();
  QMenu* menuAt(const std::array<const char*, 3>& path, int depth);
  void createTabPages(int first, int last);
  void pageCreated(int index, QWidget* page);
  // The controls of a page that start work with the station (the coupling wizard, the channel scan).
  void guardPageControls(QWidget* page);
  void guardRunPanel(CRunTestScript* panel);
  // Whether a command of the table works with the station now (Collect Data: with the T790 in use).
  bool worksWithStation(CommandId id) const;
  // A command of the table that works with the station; false when the busy rule refuses it.
  bool admitCommand(CommandId id);
  // The menus a run greys (Program, Connection and Extras, at positions 0, 1 and 3): View and Help
  // stay for the technician during the run.
  void setRunMenusEnabled(bool enabled);
  void placeRunPanel();
  void EndDialog(int result);
  // The close that waited for the end of the run or of other work with the station.
  void closeAfterRun();
  // Runs one step of the shut-down; an exception ends that step only (logged at ERROR).
  template <class Step>
  void shutdownStep(const char* what, Step step);
  void copyRunPanel(CRunTestScript& from, CRunTestScript& to);
  void syncCheckMarks();
  // The T635 shut-down question; true when it is answered Yes.
  bool askFerrimoShutDown();
  void minimizeWindow();
  void restoreWindow();

  FrameParts parts_;
  std::unique_ptr<RunOperator> operator_;
  std::unique_ptr<FrameRunDisplay> display_;
  std::unique_ptr<RunController> run_;
  StationBusy* busy_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QMenu* updateMenu_ = nullptr;
  QMenu* packageMenu_ = nullptr;
  QMap<int, QAction*> actions_;
  QMap<QString, QMenu*> menus_;
  QLabel* banner_ = nullptr;
  CTabCtrlSSL* tabs_ = nullptr;
  CImageButtonWithStyle* updateButton_ = nullptr;
  CImageButtonWithStyle* syncWaitingButton_ = nullptr;
  CImageButtonWithStyle* infoButton_ = nullptr;
  QPushButton* logoButton_ = nullptr;
  QLabel* calibrationText_ = nullptr;
  CInfoScreen* infoScreen_ = nullptr;
  CDlgProgress* progress_ = nullptr;
  // Works that found the progress window open, whose closes are still to come.
  int progressSharers_ = 0;
  // Shows the access point's restart waits while the window lives.
  std::unique_ptr<FrameAccessPointProgress> accessPointProgress_;
  CCompactDlg* compact_ = nullptr;
  QMap<int, int> timers_;        // window timer id -> Qt timer id
  QMap<int, int> timerPeriods_;  // window timer id -> period
  QString m_strFailureCodes;
  // The Test Channels page's GSM channel scan as the device settings have it (RefreshDeviceSettings).
  struct ChannelScanState {
    bool enable = false;
    bool t650 = false;
  } channelScan_;
  int userCommandDepth_ = 0;
  bool initialised_ = false;
  bool closing_ = false;
  // Closed during a run: the window closes when the run has ended (also set once other work that a
  // close waited for has ended, until the close comes).
  bool closeAfterRun_ = false;
  // Closed while other work with the station was under way: the window closes when it has ended.
  bool closeWhenIdle_ = false;
  bool ended_ = false;
  bool destroyed_ = false;
  // Set while the window changes its own state, so that the change is not taken for the user's.
  bool changingState_ = false;
};
