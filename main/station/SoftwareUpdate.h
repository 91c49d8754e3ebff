#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PhoneConfigPackages.h"
#include "platform/download/updateagent.h"

class CommonTechnology;

// The software update without its windows: the agent's set-up from the update settings, the
// version check, the update list, the download and the installation of the ticked packages by their
// kind, and the coupling-database update of the T635. What the user sees and answers goes through
// UpdateUi; the windows implement it, tests script it.

// The kinds of boxes the update shows.
enum class UpdateBox { Error, Information, Exclamation };

class UpdateUi {
 public:
  virtual ~UpdateUi() = default;
  virtual void messageBox(const std::string& text, UpdateBox kind) = 0;
  // A Yes/No question; true for Yes.
  virtual bool question(const std::string& text) = 0;
  // The licence agreement; true when accepted.
  virtual bool licence(const std::string& title, const std::string& text) = 0;
  // The package note (offerShowAgain: the "Do not show this message again." box).
  virtual void note(const platform::download::AdditionalNote& note, bool offerShowAgain) = 0;
  // Opens a document with the desktop's handler.
  virtual void openDocument(const std::string& path) = 0;
  // The phone-group dialog after phone configurations were installed.
  virtual void activateGroups() = 0;
  // The question when a phone group of an installed package exists on the station already.
  virtual GroupAnswer phoneGroupExists(const std::string& text) = 0;
  // A phone-configuration package was merged into the station's files (the pages read them again).
  virtual void phoneConfigurationImported() = 0;
  // The decision between two buttons; 1 for the first, 2 for the second.
  virtual int decision(const std::string& text, const std::string& first, const std::string& second) = 0;
  // A folder chooser; empty when nothing was chosen.
  virtual std::string chooseFolder(const std::string& prompt) = 0;
  // Progress of the download and installation (called on the worker).
  virtual void progressLine(const std::string& line) = 0;
  virtual void currentFile(const std::string& name) = 0;
  virtual void fileBar(int range, int position) = 0;
  // range -1: the range stays as it is.
  virtual void overallBar(int range, int position) = 0;
  virtual void windowCaption(const std::string& caption) = 0;
  // The installation starts (both buttons of the dialog are disabled).
  virtual void installing() = 0;
};

// What the T635's coupling-database update shows besides the update's boxes: it runs without the
// update dialog, on the main window.
class CplUpdateWindow {
 public:
  virtual ~CplUpdateWindow() = default;
  // The main window's progress window while the device database downloads, on the window thread:
  // opened with the text (cyclic animation, close command disabled), its bar moved, closed.
  virtual void openProgressWindow(const std::string& text) = 0;
  virtual void progressWindowPosition(int position) = 0;
  virtual void closeProgressWindow() = 0;
  // The wait cursor while the device is asked (on: shown; off: the cursor before it).
  virtual void waitCursor(bool on) = 0;
};

// One row of the update list.
struct UpdateRow {
  std::string name;     // column 0
  std::string version;  // column 1
  std::string group;    // column 2
  std::string text;     // column 3: what is new, after the download the local path
  bool ticked = true;
  platform::download::AdditionalNote note;
  platform::download::LicenseNote licence;
};

// The update-server account: InhouseFTP.txt in the program folder (its first three lines) wins over
// the settings ([UpdateServer] Server, User, Password of updatesetting.ini, defaults of the build).
struct UpdateAccount {
  std::string server, user, password;
};
UpdateAccount ReadUpdateAccount(const std::string& programFolder);
// Whether InhouseFTP.txt is present.
bool InHouseServerFilePresent(const std::string& programFolder);
// The update archives' password ([UpdateServer] ArchivePassword, default "morvanq").
std::string UpdateArchivePassword();

// The texts of the update's boxes that tests and windows compare.
namespace updatetext {
std::string agentError(const std::string& message, const char* fallback);
constexpr const char* kCantInitiate = "Can't initiate update";
constexpr const char* kCantGetInfo = "Can't get update information";
constexpr const char* kNoUpdates =
    "There are currently no new updates available.\nTalvir may check periodically for new updates.          ";
constexpr const char* kInstallExeMissing = "Install.exe not found.         ";
}  // namespace updatetext

class SoftwareUpdate {
 public:
  // Reads the method and "changes only" from the update settings.
  SoftwareUpdate(UpdateUi& ui, std::string programFolder);
  ~SoftwareUpdate();

  int updateMethod = 0;
  bool changesOnly = false;
  std::string programFolder;  // with a trailing '/'
  std::string offlineSource;
  std::string downloadFolder;
  std::unique_ptr<platform::download::UpdateAgent> agent;

  std::string versionFile() const { return programFolder + "Version.dat"; }
  std::string fetchAgentFile() const { return programFolder + "fetchagent.xml"; }

  // Prepares the folders and the agent; false (after the box) when the agent cannot start.
  bool InitAgent();
  // 1 (newVersion set) when the group's available version is newer; 0 otherwise. Agent errors:
  // method 2 gives 0 silently, other methods show the box and throw the AgentError on.
  int CheckPackage(const std::string& group, const std::string& current, std::string& newVersion);

  struct CheckResult {
    bool agentReady = false;
    bool hasInfo = false;    // an "INFO" group exists
    bool infoNewer = false;  // its version is newer than the one shown last
    std::string infoVersion;
    bool updateFound = false;
    bool failed = false;  // an agent error ended the check
  };
  // The check of the main window (start-up, timer): progress goes to the callback (0..100).
  CheckResult CheckForUpdates(const std::function<void(int)>& progress = {});

  // Newer files of UpdatePath\User against Data\CPL_DB; listing adds ticked rows.
  bool ScanUserFiles(std::vector<UpdateRow>* rows);
  // Builds the update list; false when the dialog is to close (the box has been shown).
  bool BuildList(std::vector<UpdateRow>& rows, CheckResult& info);
  // Adds the group's row when newer; -1 closes the dialog.
  int AddUpdateEntry(const std::string& group, const std::string& current, std::vector<UpdateRow>& rows);

  // How the download worker ended.
  enum class Outcome { Copied, Installed, Failed, Canceled, InstallerStarted };
  // The download worker's body: licences, downloads, then (methods 0 and 2) the installation.
  Outcome DownloadSelected(std::vector<UpdateRow>& rows);
  Outcome InstallDownloaded(std::vector<UpdateRow>& rows);
  void RecordInstalledVersion(const UpdateRow& row);
  void RecordCopiedVersions(const std::vector<UpdateRow>& rows);
  // Starts Install from the program folder with the quoted path; not waited for.
  bool RunInstallExe(const std::string& path);
  // Runs an installer and waits; true only for exit code 0.
  bool RunAndWait(const std::string& path);
  // Removes the program folder's Update folder.
  void DeleteUpdateFolder();

  // Cooperative stop of the workers (download and extraction).
  void Cancel();
  bool Canceled() const { return canceled_.load(); }
  // Progress of the overall bar: finished steps (each 100).
  std::atomic<int> completedSteps{0};

  // The coupling-database update of the T635: returns the device path of the database on the flash
  // drive, or empty when the device is not to be commanded.
  struct FtpServerState {
    bool running = false;
    std::string user, password;
  };
  std::string PrepareFerrimoCplUpdate(const std::string& currentVersion, const FtpServerState& ftp,
                                      CplUpdateWindow& window);
  // The device-database worker's body: fetches "FerrimoCPL" into the agent's target folder, keeps
  // a failure for the window thread and, however it ends, clears cplBusy.
  void DownloadFerrimoCpl();
  // Set before the device-database worker starts, cleared only by the worker.
  std::atomic<bool> cplBusy{false};
  // The chosen destination folder; after a USB download the database's path on the flash drive.
  std::string cplDestination;

 private:
  bool SetAgentTarget(const std::string& target);
  bool ExtractArchive(const std::string& path, const std::string& password, bool userArchive);
  // Runs the device-database worker while the progress window (opened with text) moves on this
  // thread, which keeps pumping messages; false after the box of a failed download. The caller
  // closes the progress window.
  bool RunFerrimoCplWorker(const std::string& text, CplUpdateWindow& window);
  std::optional<std::string> cplFailure_;  // written by the worker before it clears cplBusy
  UpdateUi& ui_;
  std::atomic<bool> canceled_{false};
};

// The station's IPv4 address shown to the operator: the first non-loopback IPv4 of an up interface.
std::string StationIpv4Address();

// The coupling-database device update over the product module's common technology (null: nothing
// to do). Sends the queries and commands of the update and shows its boxes (ui) and the main
// window's progress and wait cursor (window).
void RunFerrimoCplUpdate(CommonTechnology* common, SoftwareUpdate& update, const SoftwareUpdate::FtpServerState& ftp,
                         UpdateUi& ui, CplUpdateWindow& window);
