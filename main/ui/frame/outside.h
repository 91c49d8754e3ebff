#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RunController.h"

class CMenueDlg;
class CRunTestScript;
class RunOperator;
class QWidget;
struct TabEntry;

// What the main window asks of the parts of the program that live outside it: the run engine, the
// software update, the synchronisation with its FTP server, the phone-configuration packages, the
// T790, the dialogs of the Running and Configuration subsystems, the accessories and the shell.
// Each is a small interface.


// The accessory services of the main window beside the run controller.
class EngineLink {
 public:
  virtual ~EngineLink() = default;
  virtual void ShowConnectionInfo(CMenueDlg& window) = 0;
  virtual void MergeDataFiles(CMenueDlg& window) = 0;
  virtual void CheckTacUserFiles(CMenueDlg& window) = 0;
  virtual void CollectTroubleshootingData(CMenueDlg& window) = 0;
};

// Software update, its settings, the coupling-database device update and the information message.
class UpdateLink {
 public:
  virtual ~UpdateLink() = default;
  // Reads the in-house update-server file; true when it was found.
  virtual bool ReadInHouseServerFile() = 0;
  virtual void CheckForUpdates(CMenueDlg& window, int updateMethod) = 0;
  virtual void OpenUpdate(CMenueDlg& window) = 0;
  // The update settings dialog; true when it ended with OK.
  virtual bool UpdateSettings(CMenueDlg& window) = 0;
  virtual void CheckFerrimoCplUpdate(CMenueDlg& window) = 0;
  // Shows the current information message; true when it was shown.
  virtual bool ShowInformationMessage(CMenueDlg& window) = 0;
};

// How the start of the built-in FTP server ended.
enum class FtpStart { Started, CannotListen };

// Whether the built-in FTP server runs, and its account as the operator is told it.
struct FtpServerInfo {
  bool running = false;
  std::string user, password;
};

// Synchronisation with the shared folder and the built-in FTP server.
class SyncLink {
 public:
  virtual ~SyncLink() = default;
  virtual void OnSyncReadChanges(CMenueDlg& window) = 0;
  virtual void OnSyncReadAll(CMenueDlg& window) = 0;
  virtual void OnSyncWrite(CMenueDlg& window) = 0;
  virtual void OnSyncSingle(CMenueDlg& window) = 0;
  // The settings dialog (whatever its result; the window then re-reads the periodic settings).
  virtual void OnSyncSettings(CMenueDlg& window) = 0;
  // Starts the FTP server on the port for at most maxUsers users at a time.
  virtual FtpStart StartFtpServer(int port, int maxUsers) = 0;
  virtual FtpServerInfo FtpServerState() = 0;
};

// Phone-configuration packages.
class PackageLink {
 public:
  virtual ~PackageLink() = default;
  virtual void OnImportScriptPackage(CMenueDlg& window) = 0;
  virtual void OnDeleteScriptPackage(CMenueDlg& window) = 0;
  virtual void OnExportScriptPackage(CMenueDlg& window) = 0;
  virtual void OnActivateScriptPackage(CMenueDlg& window) = 0;
  virtual void OnUndoScriptPackageImport(CMenueDlg& window) = 0;
};

// The T790 LTE test set.
class T790Link {
 public:
  virtual ~T790Link() = default;
  // The window's start-up: the T790 session is made for the window's run and its tables filled.
  virtual void InitT790ParameterTable(CMenueDlg& window) = 0;
  virtual void DetachAndDeleteCell() = 0;
  virtual void ShutdownT790() = 0;
  virtual void OnT790Settings(CMenueDlg& window, int command) = 0;
};

// Dialogs of the Running and Configuration subsystems that the main window shows.
class DialogLink {
 public:
  virtual ~DialogLink() = default;
  // The connection dialog; true when it ended with OK.
  virtual bool DefineInterface(CMenueDlg& window) = 0;
  virtual void CalibrationCheck(CMenueDlg& window) = 0;
  virtual void HtmlResultFormat(CMenueDlg& window) = 0;
  virtual void TxtResultFormat(CMenueDlg& window) = 0;
  // The "Failure Reasons" dialog with the failure-code text, modal.
  virtual void ShowFailureCodesDialog(CMenueDlg& window, const QString& codes) = 0;
  // The Stop question of a running test ("UserBreak", "Do you really want to abort the running
  // test?", "Do not ask again."); true when the run is to be broken off.
  virtual bool ConfirmUserBreak(CMenueDlg& window) = 0;
};

// Creates the page of a tab of the main tab control.
using PageFactory = std::function<QWidget*(const TabEntry& entry, QWidget* parent)>;
// Creates a run panel inside a parent.
using RunPanelFactory = std::function<CRunTestScript*(QWidget* parent)>;
// Creates the operator of the runs (the run's prompt and picture dialogs) for the main window.
using RunOperatorFactory = std::function<std::unique_ptr<RunOperator>(CMenueDlg& window)>;
// Opens a document with the desktop's handler (the shell's "open" verb); false when it could not be
// opened.
using DocumentOpener = std::function<bool(const QString& path)>;

// Everything above, as the main window is given it.
struct FrameParts {
  std::unique_ptr<EngineLink> engine;
  std::unique_ptr<UpdateLink> update;
  std::unique_ptr<SyncLink> sync;
  std::unique_ptr<PackageLink> packages;
  std::unique_ptr<T790Link> t790;
  std::unique_ptr<DialogLink> dialogs;
  PageFactory pages;
  RunPanelFactory runPanels;
  DocumentOpener openDocument;
  // The run controller's operator (null: the run's own dialogs) and its module registry (null: a
  // new ModHub over the program folder's modules).
  RunOperatorFactory runOperator;
  RegistryFactory registry;

  // The program's own parts: the engine's services, the update, the synchronisation, the
  // phone-configuration packages, the T790, the dialogs, the tab pages of the tab table, the run
  // panel of dialog 161, the desktop's document handler, the run's own dialogs and the ModHub.
  static FrameParts thisBuild();
};
