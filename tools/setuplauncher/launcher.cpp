#include "tools/setuplauncher/launcher.h"

#include <log4cxx/logger.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/fs/paths.h"
#include "platform/process/process.h"
#include "services/ZipHelper.h"

namespace setuplauncher {

namespace {

log4cxx::LoggerPtr logger() {
  static log4cxx::LoggerPtr l = log4cxx::Logger::getLogger("setuplauncher");
  return l;
}

std::string extensionOf(const std::string& path) { return std::filesystem::path(path).extension().string(); }

}  // namespace

std::string terminationText(int code) {
  switch (code) {
    case kKilled:
    case kNoSuchProcess:
      return "";
    case kNoPermission:
      return "No permission to terminate process.";
    case kInvalidName:
      return "Invalid process name.";
    default:
      return "Unable to terminate process for some other reason.";
  }
}

std::string updateFileArgument(const std::vector<std::string>& arguments) {
  std::vector<std::string> unquoted;
  for (const std::string& a : arguments)
    unquoted.push_back(a.size() >= 2 && a.front() == '"' && a.back() == '"' ? a.substr(1, a.size() - 2) : a);
  // Here an absolute path starts with "/" as a switch does: an argument that names an existing file
  // is the update file, whatever it starts with.
  std::error_code ec;
  for (const std::string& a : unquoted)
    if (!a.empty() && std::filesystem::is_regular_file(platform::resolvePathFrom("", a), ec)) return a;
  // Otherwise the first one that is no switch; the run then finds no file.
  for (const std::string& a : unquoted)
    if (!a.empty() && a[0] != '/' && a[0] != '-') return a;
  return "";
}

Launcher::Launcher(LauncherUi& ui, std::string ownFolder, std::string archivePassword)
    : terminateProcess([](pid_t pid) { return platform::process::terminate(pid); }),
      ui_(ui),
      ownFolder_(std::move(ownFolder)),
      password_(std::move(archivePassword)) {
  if (!ownFolder_.empty() && ownFolder_.back() != '/') ownFolder_ += '/';
}

int Launcher::killProcessByName(const std::string& name) {
  if (name.empty() || name.size() > 260) return kInvalidName;
  std::error_code ec;
  const std::filesystem::path own = std::filesystem::weakly_canonical(ownFolder_, ec);
  int code = kNoSuchProcess;
  for (const auto& process : platform::process::listProcesses()) {
    if (process.owner != geteuid() || process.name != name || process.path.empty()) continue;
    if (std::filesystem::path(process.path).parent_path() != own) continue;
    switch (terminateProcess(process.pid)) {
      case platform::process::TerminateResult::Ended:
      case platform::process::TerminateResult::NoSuchProcess:
        LOG4CXX_INFO(logger(), "Stopped " << process.path << " (" << process.pid << ")");
        if (code == kNoSuchProcess) code = kKilled;
        break;
      case platform::process::TerminateResult::NotPermitted:
        code = kNoPermission;
        break;
      case platform::process::TerminateResult::Failed:
        code = kTerminateFailed;
        break;
    }
  }
  return code;
}

bool Launcher::killOldPrograms() {
  killProcessByName("Talvir3");
  const std::string text = terminationText(killProcessByName("Talvir2"));
  if (text.empty()) return true;
  return ui_.askYesNo("The following error occurred:              \n" + text +
                      "\n\nPlease close Talvir manually before continue update. \nContinue?");
}

void Launcher::runSetup(const std::string& path) {
  std::error_code ec;
  // A fetched setup program (its checksum checked by the update) arrives without the execute permission.
  std::filesystem::permissions(path, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add, ec);
  std::string error;
  if (!platform::process::startDetached(path, {"/DIR=" + ownFolder_}, &error))
    LOG4CXX_ERROR(logger(), "Cannot start the setup program: " << error);
}

bool Launcher::installArchive(const std::string& path) {
  ui_.caption("Installing...");
  CZipHelper zip;
  std::mutex mutex;
  std::condition_variable ended;
  bool running = true;
  bool result = false;
  std::thread worker([&] {
    const bool ok = zip.Unzip(path, ownFolder_, password_);
    {
      std::lock_guard<std::mutex> lock(mutex);
      result = ok;
      running = false;
    }
    ended.notify_all();
  });
  for (;;) {
    ui_.progress(zip.entriesDone.load(), zip.totalEntries.load());
    ui_.pump();
    std::unique_lock<std::mutex> lock(mutex);
    if (ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return !running; })) break;
  }
  worker.join();
  ui_.progress(zip.totalEntries.load(), zip.totalEntries.load());
  if (result) ui_.caption("Starting Talvir... please wait");
  return result;
}

bool Launcher::startProgram(const std::string& path) {
  std::string error;
  if (platform::process::startDetached(path, {}, &error)) return true;
  LOG4CXX_ERROR(logger(), "Cannot start " << path << ": " << error);
  return false;
}

void Launcher::run(const std::string& argument) {
  std::error_code ec;
  // The update hands over the path in the station's own form, with '\' separators: it is
  // resolved as every path of the station is, a relative one from the current folder.
  const std::string updateFile = argument.empty() ? argument : platform::resolvePathFrom("", argument);
  const std::string extension = extensionOf(updateFile);
  if (updateFile.empty() || !std::filesystem::is_regular_file(updateFile, ec)) {
    ui_.stopBox("No update file found.     ");
  } else if (extension == ".exe") {
    if (killOldPrograms()) runSetup(updateFile);
  } else if (extension == ".zip") {
    if (killOldPrograms()) {
      ui_.showDialog();
      installArchive(updateFile);
      startProgram(ownFolder_ + "Talvir3");
    }
  } else {
    ui_.stopBox("No valid update file found.     ");
  }
  std::filesystem::remove_all(ownFolder_ + "Update", ec);
}

}  // namespace setuplauncher
