// The troubleshooting archive of the Help menu: the station's logs, user coupling files and
// settings, and the T790's logs, packed for the support department.
#include "Troubleshooting.h"

#include <log4cxx/logger.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ZipHelper.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/fs/removal.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/text/numtext.h"

namespace troubleshoot {

namespace fs = std::filesystem;

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

constexpr const char* kCollectFolder = "TroubleshootData";
constexpr const char* kT790LogFolder = "c:\\T790_logs";
constexpr const char* kArchive = "Troubleshooting.zip";
constexpr const char* kT790Archive = "T790.zip";
constexpr const char* kFetchScript = "T790_Log_Fetch.bat";

// The files collected when they exist, from the program folder, under their bare names.
const char* const kStationFiles[] = {
    "Data\\CPL_DB\\MPUSER.dat",  "Data\\CPL_DB\\MPCUSER.dat",
    "Data\\CPL_DB\\MPTUSER.dat", "Data\\CPL_DB\\Tac6User.dat",
    "Data\\CPL_DB\\USERTAC.dat", "Data\\Init\\Config.ini",
    "Data\\Init\\carrier.ini",   "Data\\Init\\mobilesettings.ini",
    "Data\\Init\\phonesall.ini", "CPL_Loss_Log.Log",
    "Combined_PosLog.Log",       "Combined_LteCdmaPosLog.Log",
};

bool exists(const std::string& systemPath) {
  std::error_code ec;
  return fs::is_regular_file(platform::resolvePath(systemPath), ec);
}

// Copies a file over any earlier one; a failed copy is only logged.
void copyOver(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(platform::resolvePath(from), platform::resolvePath(to), fs::copy_options::overwrite_existing, ec);
  if (ec) LOG4CXX_INFO(logger(), "Troubleshooting: " << from << " not copied: " << ec.message());
}

void makeEmptyFolder(const std::string& folder) {
  DeleteDirectory(folder);
  std::error_code ec;
  fs::create_directories(platform::resolvePath(folder), ec);
}

// The T790's own logs: the fetch script (address and log folder as its arguments) fills the log
// folder, which becomes T790.zip in the program folder.
void fetchT790Logs(const TroubleshootingSources& sources, const std::string& app) {
  const std::string script = app + kFetchScript;
  if (exists(script)) {
    std::string address = sources.t790QuotedAddress;
    if (address.size() >= 2 && address.front() == '"' && address.back() == '"')
      address = address.substr(1, address.size() - 2);
    const std::string logFolder = platform::resolvePath(kT790LogFolder);
    LOG4CXX_INFO(logger(), "Troubleshooting: running " << kFetchScript << " " << address << " " << logFolder);
    const auto run =
        platform::process::runAndWaitAtMost(platform::resolvePath(script), {address, logFolder}, sources.fetchLimitMs);
    if (!run.started)
      LOG4CXX_INFO(logger(), "Troubleshooting: " << kFetchScript << " could not be started: " << run.error);
    else if (run.timedOut)
      LOG4CXX_INFO(logger(), "Troubleshooting: " << kFetchScript << " did not end in time and was stopped");
    // An archive of an earlier collection must not stand in for logs the script did not deliver.
    std::error_code ec;
    platform::removeFile(platform::resolvePath(app + kT790Archive), ec);
    CZipHelper zip;
    zip.CompressFolder(std::string(kT790LogFolder) + "\\", app + kT790Archive, "");
  }
  const std::string collected = app + kCollectFolder + "\\";
  if (exists(app + kT790Archive)) copyOver(app + kT790Archive, collected + kT790Archive);
  if (exists(app + "RAPI4_Client.log")) {
    std::error_code ec;
    fs::create_directories(platform::resolvePath(collected + "T790_Logs"), ec);
    copyOver(app + "RAPI4_Client.log", collected + "T790_Logs\\RAPI4_Client.log");
  }
}

}  // namespace troubleshoot

std::string CollectTroubleshootingData(const TroubleshootingSources& sources) {
  namespace ts = troubleshoot;
  std::string app;
  GetAppDirectory(app);
  const std::string collected = app + ts::kCollectFolder + "\\";
  ts::makeEmptyFolder(app + ts::kCollectFolder);
  ts::makeEmptyFolder(ts::kT790LogFolder);

  // log.txt and its numbered copies up to the first one missing.
  for (int number = 0; number <= 10; ++number) {
    const std::string name = number == 0 ? std::string("log.txt") : platform::formatC("log.txt.%d", number);
    if (!ts::exists(app + name)) break;
    ts::copyOver(app + name, collected + name);
  }
  for (const char* file : ts::kStationFiles) {
    if (!ts::exists(app + file)) continue;
    const std::string name(file);
    const size_t slash = name.find_last_of('\\');
    ts::copyOver(app + name, collected + (slash == std::string::npos ? name : name.substr(slash + 1)));
  }
  if (sources.t790Initialized) ts::fetchT790Logs(sources, app);

  if (sources.password.empty())
    LOG4CXX_INFO(ts::logger(), "Troubleshooting: no archive password is set, the archive is not protected");
  const std::string archive = app + ts::kArchive;
  // With nothing collected no archive is made: an earlier one is not passed off as this one.
  std::error_code ec;
  platform::removeFile(platform::resolvePath(archive), ec);
  CZipHelper zip;
  zip.CompressFolder(collected, archive, sources.password);
  std::filesystem::create_directories(sources.desktopFolder, ec);
  ts::copyOver(archive, sources.desktopFolder + "/" + ts::kArchive);
  DeleteDirectory(app + ts::kCollectFolder);

  return "A zip file with debugging information (log files, user coupling values and configuration settings) "
         "has been generated for the support department.\n\nFile: " +
         std::string(ts::kArchive) + "\n\nStored on your desktop:\n" + sources.desktopFolder +
         "\n\nand in the program folder:\n" + platform::resolvePath(archive);
}

std::string TroubleshootingDesktopFolder() {
  if (const char* desktop = std::getenv("XDG_DESKTOP_DIR"); desktop != nullptr && *desktop != '\0') return desktop;
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else {
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr && found->pw_dir)
      home = found->pw_dir;
  }
  return (std::filesystem::path(home) / "Desktop").string();
}

std::string TroubleshootingArchivePassword() { return platform::appGetProfileString("Support", "ArchivePassword", ""); }
