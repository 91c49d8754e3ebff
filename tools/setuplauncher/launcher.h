#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/process/process.h"

// Installs an update of the main program: stops "Talvir3" and "Talvir2" of the launcher's own
// folder, then starts a setup program (".exe") with "/DIR=<own folder>" or unpacks a password zip
// archive (".zip") into the own folder and starts "Talvir3" again; finally removes "Update".
namespace setuplauncher {

// What the launcher shows; the window program implements it with its dialog and message boxes.
class LauncherUi {
 public:
  virtual ~LauncherUi() = default;
  virtual void stopBox(const std::string& text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool askYesNo(const std::string& text) = 0;
  virtual void showDialog() = 0;
  virtual void caption(const std::string& text) = 0;
  virtual void progress(int done, int total) = 0;
  // Lets the window work while the archive unpacks; called about every 50 ms.
  virtual void pump() = 0;
};

// Codes of killProcessByName.
constexpr int kKilled = 0;
constexpr int kTerminateFailed = 602;
constexpr int kNoSuchProcess = 603;
constexpr int kNoPermission = 604;
constexpr int kInvalidName = 632;

// The text shown for a code, "" for none.
std::string terminationText(int code);

// The update file from the command line, each argument with one pair of surrounding double quotes
// removed: the first argument that names an existing file (an absolute path too), else the first
// that does not start with "/" or "-" (a switch).
std::string updateFileArgument(const std::vector<std::string>& arguments);

class Launcher {
 public:
  // ownFolder ends with '/'.
  Launcher(LauncherUi& ui, std::string ownFolder, std::string archivePassword);

  // The whole run.
  void run(const std::string& updateFile);

  // Stops every process of the same user named name whose executable lies in the own folder.
  int killProcessByName(const std::string& name);
  // False when the user declines to go on after the older edition could not be stopped.
  bool killOldPrograms();
  void runSetup(const std::string& path);
  bool installArchive(const std::string& path);
  bool startProgram(const std::string& path);

  // How one found process is ended (platform::process::terminate unless replaced).
  std::function<platform::process::TerminateResult(pid_t)> terminateProcess;

 private:
  LauncherUi& ui_;
  std::string ownFolder_;
  std::string password_;
};

}  // namespace setuplauncher
