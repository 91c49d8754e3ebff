// The coupling-database update of the T635: version query, download of "FerrimoCPL" and the
// transfer over a USB flash drive or the station's FTP server.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "CommonTechnology.h"
#include "SoftwareUpdate.h"
#include "UpdateVersions.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/fs/removal.h"
#include "platform/waits/waits.h"
#include "settingsfiles.h"

namespace ferrimocpl {

namespace fs = std::filesystem;

// The folder's path below its drive: "E:\sub" gives "sub"; a path of this machine gives its part
// below the mount point it lies on.
std::string belowDrive(const std::string& folder) {
  std::string rest;
  if (folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':') {
    rest = folder.substr(2);
  } else {
    fs::path path = fs::weakly_canonical(folder);
    struct stat own {};
    if (::stat(path.c_str(), &own) != 0) return std::string();
    fs::path mount = path;
    while (mount.has_parent_path() && mount.parent_path() != mount) {
      struct stat parent {};
      if (::stat(mount.parent_path().c_str(), &parent) != 0 || parent.st_dev != own.st_dev) break;
      mount = mount.parent_path();
    }
    rest = path.lexically_relative(mount).generic_string();
    if (rest == ".") rest.clear();
  }
  std::replace(rest.begin(), rest.end(), '\\', '/');
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  return rest;
}

// The wait cursor for a scope.
class WaitCursor {
 public:
  explicit WaitCursor(CplUpdateWindow& window) : window_(window) { window_.waitCursor(true); }
  ~WaitCursor() { window_.waitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  CplUpdateWindow& window_;
};

const char* const kUpToDate = "The coupling factor database of your T635 Ferrimo is up to date.";

// The progress counter moves every 300 ms through 0..10 and starts again at 0.
constexpr int kProgressPeriodMs = 300;
constexpr int kProgressLast = 10;

}  // namespace ferrimocpl

void SoftwareUpdate::DownloadFerrimoCpl() {
  try {
    if (agent) agent->downloadUpdateFiles("FerrimoCPL");
  } catch (const std::exception& e) {
    // The agent's errors, among them a copy to the target folder that failed.
    cplFailure_ = e.what();
  } catch (...) {
    cplFailure_ = std::string();
  }
  cplBusy = false;
}

bool SoftwareUpdate::RunFerrimoCplWorker(const std::string& text, CplUpdateWindow& window) {
  cplFailure_.reset();
  WaitableEvent ended;
  cplBusy = true;
  {
    std::jthread worker([this, &ended] {
      DownloadFerrimoCpl();
      ended.set();
    });
    window.openProgressWindow(text);
    int counter = 0;
    while (cplBusy.load()) {
      window.progressWindowPosition(counter);
      WaitPumpingMessages(ended, static_cast<uint32_t>(platform::scaledWaitMs(ferrimocpl::kProgressPeriodMs)));
      counter = counter >= ferrimocpl::kProgressLast ? 0 : counter + 1;
    }
  }
  if (!cplFailure_) return true;
  ui_.messageBox(updatetext::agentError(*cplFailure_, updatetext::kCantGetInfo), UpdateBox::Error);
  return false;
}

std::string SoftwareUpdate::PrepareFerrimoCplUpdate(const std::string& currentVersion, const FtpServerState& ftp,
                                                    CplUpdateWindow& window) {
  namespace fs = std::filesystem;
  using platform::download::AgentError;
  if (updateMethod == 1) {
    ui_.messageBox(
        "The current update settings are switched to \"Online Update and Copy\".\n You should switch this setting to "
        "\"Online Update\" or \"Offline Update\".",
        UpdateBox::Information);
    return std::string();
  }
  if (!InitAgent() || !agent) return std::string();
  try {
    platform::download::UpdateInfo info;
    platform::download::AdditionalNote note;
    platform::download::LicenseNote licence;
    agent->getUpdateInfo("FerrimoCPL", currentVersion, info, note, licence);
    if (!IsNewerVersion(currentVersion, info.version)) {
      ui_.messageBox(ferrimocpl::kUpToDate, UpdateBox::Information);
      return std::string();
    }
    if (!ui_.question("A new coupling factor database for your T635 Ferrimo is available on the server\n \xE2\x80\x93 "
                      "would you like to start the update process now?"))
      return std::string();
    const int route =
        ui_.decision("Do you want the update via\n\nDornwel/Kestrova USB flash\nor\nvia FTP - server?", "USB", "FTP");
    if (route == 1) {
      ui_.messageBox("Please connect your Dornwel/Kestrova USB flash drive to the PC.", UpdateBox::Information);
      cplDestination = ui_.chooseFolder("Please select the destination folder to copy the coupling factor database.");
      if (cplDestination.empty()) return std::string();
    } else {
      cplDestination = GetUpdateSetting(updatesetting::kSyncUpdatePath);
      if (cplDestination.find('\\') == std::string::npos && cplDestination.find('/') == std::string::npos) {
        ui_.messageBox(GetSpecialUserEntry("InformationBoxes", "Ferrimo Update PathSelection",
                                           "Please select a sync-path in Extras->Synchronize->Sync Settings... first."),
                       UpdateBox::Information);
        return std::string();
      }
      if (!ftp.running) {
        ui_.messageBox(GetSpecialUserEntry("InformationBoxes", "Ferrimo Update FTPInfo",
                                           "Please start the FTP - Server in Extras->Synchronize->Sync Settings... "
                                           "before."),
                       UpdateBox::Information);
        return std::string();
      }
    }
    if (!SetAgentTarget(cplDestination)) return std::string();
    // A failed download stops the update: no device command, no instructions.
    if (!RunFerrimoCplWorker(route == 1 ? "Downloading and copying database to the flash drive."
                                        : "Downloading and copying database to the ftp - path.",
                             window)) {
      window.closeProgressWindow();
      return std::string();
    }
    if (route == 1) {
      window.closeProgressWindow();
      const std::string below = ferrimocpl::belowDrive(cplDestination);
      const std::string relative = agent->lastRelativeLocation();
      cplDestination = below.empty() ? relative : below + "/" + relative;
      return cplDestination;
    }
    // FTP: the files of Ferrimo_CPL_DB go into the sync path itself.
    const fs::path root = platform::resolvePath(cplDestination);
    const fs::path sub = root / "Ferrimo_CPL_DB";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sub, ec))
      if (entry.is_regular_file(ec))
        fs::copy_file(entry.path(), root / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    platform::removeTree(sub.string(), ec);
    window.closeProgressWindow();
    ui_.messageBox(
        "Please start the CPL update on the Ferrimo now:\n\n\nPress Config.->Service on the Ferrimo\n\n"
        "Please configure Firmware Update:\nSource:\t\tFTP\nIP Address:\t" +
            StationIpv4Address() + "\nUser:\t\t" + ftp.user + "\nPassword:\t" + ftp.password +
            "\n\nPress SW Update and select cpldbs.tar.gz",
        UpdateBox::Information);
    return std::string();
  } catch (const AgentError& e) {
    ui_.messageBox(updatetext::agentError(e.what(), updatetext::kCantGetInfo), UpdateBox::Error);
    return std::string();
  }
}

void RunFerrimoCplUpdate(CommonTechnology* common, SoftwareUpdate& update, const SoftwareUpdate::FtpServerState& ftp,
                         UpdateUi& ui, CplUpdateWindow& window) {
  if (common == nullptr) return;
  common->COMMON_ScpiAsk("SYST:ERR?");
  std::string version;
  {
    const ferrimocpl::WaitCursor cursor(window);
    version = common->COMMON_ScpiAsk("CONFigure:COUPloss:AUTo:VERSion?");
  }
  version.erase(std::remove(version.begin(), version.end(), '"'), version.end());
  const std::string path = update.PrepareFerrimoCplUpdate(version, ftp, window);
  if (path.empty()) return;
  ui.messageBox(
      "Please detach the USB flash drive from the PC \nand connect it to the front USB connector of the T635 "
      "Ferrimo.",
      UpdateBox::Exclamation);
  common->COMMON_ScpiAsk("SYST:ERR:CODE:ALL?");
  common->COMMON_ScpiCmd("SYSTem:UPDate:USB \"" + path + "\"");
  common->COMMON_ScpiCmd("SYSTem:UPDate");
  const std::string answer = common->COMMON_ScpiAsk("SYST:ERR?");
  if (answer.find("No error") != std::string::npos)
    ui.messageBox("The database has been updated successfully.", UpdateBox::Information);
  else
    ui.messageBox("An error occured during the database update.\n\n" + answer, UpdateBox::Error);
}
