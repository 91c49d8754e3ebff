#include "SoftwareUpdate.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "UpdateVersions.h"
#include "ZipHelper.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/fs/removal.h"
#include "platform/process/process.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/profile.h"
#include "settingsfiles.h"
#include "zipcalls.h"

namespace swupdate {

namespace fs = std::filesystem;

const UpdateSettingKey kServer{"UpdateServer", "Server", "ftp://update.talvir-station.invalid/", 200};
const UpdateSettingKey kUser{"UpdateServer", "User", "coayngrq", 200};
const UpdateSettingKey kPassword{"UpdateServer", "Password", "qk7MRTZ", 200};
const UpdateSettingKey kArchivePassword{"UpdateServer", "ArchivePassword", "morvanq", 200};
const UpdateSettingKey kCatalogueKey{"UpdateServer", "CatalogueKey", "", 200};

std::string withoutTrailingSeparator(std::string path) {
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string lastPart(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string localPath(const std::string& windowsPath) { return platform::resolvePath(windowsPath); }

// Last-write time as "%m/%d/%Y  %H:%M" (two blanks).
std::string userFileTime(const fs::path& path) {
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
  std::tm local{};
  localtime_r(&t, &local);
  char text[40];
  std::strftime(text, sizeof text, "%m/%d/%Y  %H:%M", &local);
  return text;
}

// Every entry of a "User" archive must lie below Data\ of the program folder.
bool entriesBelowData(const std::string& archive) {
  int error = 0;
  zip_t* z = zipcall::zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!z) return false;
  bool ok = true;
  const zip_int64_t count = zipcall::zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count && ok; ++i) {
    std::string name = zipcall::zip_get_name(z, static_cast<zip_uint64_t>(i), 0)
                           ? zipcall::zip_get_name(z, static_cast<zip_uint64_t>(i), 0)
                           : "";
    for (char& c : name)
      if (c == '\\') c = '/';
    ok = name.size() > 5 && (name.compare(0, 5, "Data/") == 0 || name.compare(0, 5, "data/") == 0) &&
         name.find("..") == std::string::npos;
  }
  zipcall::zip_close(z);
  return ok;
}

}  // namespace swupdate

std::string updatetext::agentError(const std::string& message, const char* fallback) {
  return std::string("fetchagent:                  \n") + (message.empty() ? fallback : message);
}

bool InHouseServerFilePresent(const std::string& programFolder) {
  return std::filesystem::exists(swupdate::localPath(programFolder + "InhouseFTP.txt"));
}

UpdateAccount ReadUpdateAccount(const std::string& programFolder) {
  UpdateAccount account{GetUpdateSetting(swupdate::kServer), GetUpdateSetting(swupdate::kUser),
                        GetUpdateSetting(swupdate::kPassword)};
  std::string bytes;
  if (platform::readWholeFile(swupdate::localPath(programFolder + "InhouseFTP.txt"), bytes)) {
    std::istringstream in(bytes);
    std::string lines[3];
    for (std::string& line : lines) {
      std::getline(in, line);
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    account = UpdateAccount{lines[0], lines[1], lines[2]};
  }
  return account;
}

std::string UpdateArchivePassword() { return GetUpdateSetting(swupdate::kArchivePassword); }

SoftwareUpdate::SoftwareUpdate(UpdateUi& ui, std::string folder) : programFolder(std::move(folder)), ui_(ui) {
  if (!programFolder.empty() && programFolder.back() != '/' && programFolder.back() != '\\') programFolder += '/';
  updateMethod = GetUpdateSettingNumber(updatesetting::kUpdateMethod);
  changesOnly = GetUpdateSettingFlag(updatesetting::kChangesOnly);
}

SoftwareUpdate::~SoftwareUpdate() = default;

bool SoftwareUpdate::SetAgentTarget(const std::string& target) {
  try {
    if (updateMethod == 2) {
      agent->setDwndSettings(swupdate::localPath(offlineSource), swupdate::localPath(target));
    } else {
      const UpdateAccount account = ReadUpdateAccount(programFolder);
      platform::download::ServerSettings server;
      server.server = account.server;
      server.user = account.user;
      server.password = account.password;
      server.useProxy = GetUpdateSettingFlag(updatesetting::kUseProxy);
      if (server.useProxy) {
        server.proxyUrl = GetUpdateSetting(updatesetting::kProxyUrl);
        server.proxyPort = GetUpdateSetting(updatesetting::kProxyPort);
        server.proxyUser = GetUpdateSetting(updatesetting::kProxyUser);
        server.proxyPassword = UnprotectProxyPassword(GetUpdateSetting(updatesetting::kProxyPassword));
      }
      agent->setDwndSettings(server, swupdate::localPath(target));
    }
  } catch (const platform::download::TransferCanceled&) {
    // The technician's Cancel (or the window's close) ended the catalogue's transfer: no error.
    agent.reset();
    return false;
  } catch (const platform::download::AgentError& e) {
    ui_.messageBox(updatetext::agentError(e.what(), updatetext::kCantInitiate), UpdateBox::Error);
    agent.reset();
    return false;
  }
  return true;
}

bool SoftwareUpdate::InitAgent() {
  const std::string updatePath = GetUpdateSetting(updatesetting::kUpdatePath);
  if (updateMethod == 1) {
    downloadFolder = updatePath;
  } else {
    if (updateMethod == 2) offlineSource = swupdate::withoutTrailingSeparator(updatePath);
    downloadFolder = programFolder + "Update";
  }
  downloadFolder = swupdate::withoutTrailingSeparator(downloadFolder);
  std::error_code ec;
  std::filesystem::create_directories(swupdate::localPath(downloadFolder), ec);
  agent = std::make_unique<platform::download::UpdateAgent>(swupdate::localPath(programFolder));
  agent->setCatalogueKey(GetUpdateSetting(swupdate::kCatalogueKey));
  return SetAgentTarget(downloadFolder);
}

int SoftwareUpdate::CheckPackage(const std::string& group, const std::string& current, std::string& newVersion) {
  newVersion.clear();
  if (!agent) return 0;
  if (updateMethod != 1 && group == "FerrimoCPL") return 0;
  try {
    platform::download::UpdateInfo info;
    platform::download::AdditionalNote note;
    platform::download::LicenseNote licence;
    agent->getUpdateInfo(group, current, info, note, licence);
    if (!IsNewerVersion(current, info.version)) return 0;
    newVersion = info.version;
    return 1;
  } catch (const platform::download::AgentError& e) {
    if (updateMethod == 2) return 0;
    ui_.messageBox(updatetext::agentError(e.what(), updatetext::kCantGetInfo), UpdateBox::Error);
    throw;
  }
}

SoftwareUpdate::CheckResult SoftwareUpdate::CheckForUpdates(const std::function<void(int)>& progress) {
  CheckResult result;
  if (!InitAgent()) return result;
  result.agentReady = true;
  const std::vector<std::string> groups = ReadFetchAgentFile(fetchAgentFile());
  try {
    for (const std::string& group : groups) {
      if (group != "INFO") continue;
      result.hasInfo = true;
      result.infoNewer =
          CheckPackage("INFO", ReadRecordedVersion(versiondat::kInfo, "INFO", versionFile()), result.infoVersion) == 1;
      break;
    }
    const int count = static_cast<int>(groups.size());
    for (int j = 0; j < count; ++j) {
      if (progress) progress((j + 1) * (100 / count));
      if (groups[j] == "INFO") continue;
      std::string newer;
      if (CheckPackage(groups[j], ReadRecordedVersion(versiondat::kInstalled, groups[j], versionFile()), newer) == 1) {
        result.updateFound = true;
        return result;
      }
    }
    if (updateMethod == 2) result.updateFound = ScanUserFiles(nullptr);
  } catch (const platform::download::AgentError&) {
    result.failed = true;
  }
  return result;
}

bool SoftwareUpdate::ScanUserFiles(std::vector<UpdateRow>* rows) {
  namespace fs = std::filesystem;
  const std::string source = GetUpdateSetting(updatesetting::kUpdatePath) + "\\User";
  std::error_code ec;
  bool found = false;
  for (const auto& entry : fs::directory_iterator(swupdate::localPath(source), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    const fs::path local = swupdate::localPath(programFolder + "Data\\CPL_DB\\" + name);
    const bool newer = !fs::exists(local, ec) || fs::last_write_time(entry.path(), ec) > fs::last_write_time(local, ec);
    if (!newer) continue;
    if (!rows) return true;
    found = true;
    UpdateRow row;
    row.name = name;
    row.version = swupdate::userFileTime(entry.path());
    row.group = "User";
    row.text = row.version + "\n" + offlineSource + "\\" + name;
    rows->push_back(row);
  }
  return found;
}

int SoftwareUpdate::AddUpdateEntry(const std::string& group, const std::string& current, std::vector<UpdateRow>& rows) {
  const int index = static_cast<int>(rows.size());
  if (group == "INFO" || (group == "FerrimoCPL" && updateMethod != 1)) return index;
  if (!agent) return index;
  UpdateRow row;
  platform::download::UpdateInfo info;
  try {
    agent->getUpdateInfo(group, current, info, row.note, row.licence);
  } catch (const platform::download::AgentError& e) {
    if (updateMethod == 2) {
      ui_.messageBox("fetchagent:                  \nProblems with offline " + group + " path!", UpdateBox::Error);
      return index;
    }
    ui_.messageBox(updatetext::agentError(e.what(), updatetext::kCantGetInfo), UpdateBox::Error);
    return -1;
  }
  if (!IsNewerVersion(current, info.version)) return index;
  row.name = info.name;
  row.version = info.version;
  row.group = group;
  for (const auto& [heading, lines] : info.notes) {
    row.text += heading + ":\n";
    for (const std::string& line : lines) row.text += "- " + line + "\n";
  }
  rows.push_back(row);
  return index + 1;
}

bool SoftwareUpdate::BuildList(std::vector<UpdateRow>& rows, CheckResult& info) {
  rows.clear();
  if (!InitAgent()) return false;
  if (updateMethod == 2) ScanUserFiles(&rows);
  const std::vector<std::string> groups = ReadFetchAgentFile(fetchAgentFile());
  for (const std::string& group : groups) {
    if (group != "INFO") continue;
    info.hasInfo = true;
    try {
      info.infoNewer =
          CheckPackage("INFO", ReadRecordedVersion(versiondat::kInfo, "INFO", versionFile()), info.infoVersion) == 1;
    } catch (const platform::download::AgentError&) {
      return false;
    }
    break;
  }
  for (const std::string& group : groups) {
    std::string current;
    if (updateMethod == 1)
      current = changesOnly ? ReadRecordedVersion(versiondat::kCopied, group, versionFile()) : "0.00";
    else
      current = ReadRecordedVersion(versiondat::kInstalled, group, versionFile());
    if (AddUpdateEntry(group, current, rows) < 0) return false;
  }
  if (rows.empty()) {
    ui_.messageBox(updatetext::kNoUpdates, UpdateBox::Information);
    return false;
  }
  return true;
}

void SoftwareUpdate::Cancel() {
  canceled_.store(true);
  if (agent) agent->cancel();
}

SoftwareUpdate::Outcome SoftwareUpdate::DownloadSelected(std::vector<UpdateRow>& rows) {
  canceled_.store(false);
  if (agent) agent->clearCancel();
  completedSteps = 0;
  int ticked = 0;
  for (const UpdateRow& row : rows) ticked += row.ticked ? 1 : 0;
  ui_.fileBar(100, 0);
  ui_.overallBar(ticked * (updateMethod == 1 ? 100 : 200), 0);
  try {
    for (UpdateRow& row : rows) {
      if (!row.ticked || !agent) continue;
      if (!row.licence.text.empty() && !ui_.licence(row.licence.title, row.licence.text)) {
        row.ticked = false;
        continue;
      }
      ui_.currentFile(row.name);
      ui_.progressLine("Downloading...   " + row.name);
      std::string path;
      if (updateMethod == 2 && row.group == "User") {
        path = programFolder + "Data\\CPL_DB\\" + row.name;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(swupdate::localPath(path)).parent_path(), ec);
        std::filesystem::copy_file(swupdate::localPath(offlineSource + "\\User\\" + row.name),
                                   swupdate::localPath(path), std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) throw platform::download::AgentError("Cannot copy " + row.name + ": " + ec.message());
        ui_.fileBar(100, 100);
      } else {
        path = agent->downloadUpdateFiles(row.group);
      }
      for (char& c : path)
        if (c == '/') c = '\\';
      row.text = path;
      ui_.progressLine("Complete");
      ++completedSteps;
      ui_.overallBar(ticked * (updateMethod == 1 ? 100 : 200), completedSteps * 100);
    }
  } catch (const platform::download::ChecksumError&) {
    ui_.progressLine("Failed");
    return Outcome::Failed;
  } catch (const platform::download::AgentError& e) {
    if (canceled_.load()) return Outcome::Canceled;
    ui_.progressLine(e.what());
    return Outcome::Failed;
  }
  if (canceled_.load()) return Outcome::Canceled;
  if (updateMethod == 1) {
    if (changesOnly) RecordCopiedVersions(rows);
    return Outcome::Copied;
  }
  return InstallDownloaded(rows);
}

bool SoftwareUpdate::ExtractArchive(const std::string& path, const std::string& password, bool userArchive) {
  const std::string archive = swupdate::localPath(path);
  if (userArchive && !swupdate::entriesBelowData(archive)) return false;
  CZipHelper zip;
  bool ok = false;
  std::thread worker([&] { ok = zip.Unzip(archive, swupdate::localPath(programFolder), password); });
  // Follow the extraction on the bars until it ends.
  while (!zip.finished.load() && worker.joinable()) {
    const int total = zip.totalEntries.load();
    const int done = zip.entriesDone.load();
    ui_.fileBar(total, done);
    if (total > 0) ui_.overallBar(-1, completedSteps * 100 + done * 100 / total);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (canceled_.load()) break;
  }
  worker.join();
  ui_.fileBar(zip.totalEntries.load(), zip.totalEntries.load());
  return ok && !canceled_.load();
}

SoftwareUpdate::Outcome SoftwareUpdate::InstallDownloaded(std::vector<UpdateRow>& rows) {
  ui_.installing();
  bool phoneConfiguration = false;
  for (UpdateRow& row : rows) {
    if (!row.ticked) continue;
    const std::string& path = row.text;
    ui_.currentFile(swupdate::lastPart(path));
    if (!std::filesystem::exists(swupdate::localPath(path))) {
      ui_.messageBox("No update file for " + row.name + " found.\nPlease restart update.", UpdateBox::Error);
      continue;
    }
    bool showNote = false;
    if (row.group == "Application_T55X") {
      if (RunInstallExe(path)) return Outcome::InstallerStarted;
      showNote = true;
    } else if (swupdate::contains(path, ".zip")) {
      ui_.windowCaption("Installing...");
      ui_.progressLine("Installing...   " + row.name);
      const bool user = row.group == "User";
      const bool ok = ExtractArchive(path, user ? std::string() : UpdateArchivePassword(), user);
      ++completedSteps;
      ui_.overallBar(-1, completedSteps * 100);
      if (ok) {
        if (!user) RecordInstalledVersion(row);
        ui_.progressLine("Complete");
      } else {
        ui_.progressLine("Failed");
      }
      showNote = true;
    } else if (swupdate::contains(path, ".exe")) {
      ui_.windowCaption("Installing...");
      ui_.progressLine("Installing...   " + row.name);
      if (RunAndWait(path)) {
        ++completedSteps;
        ui_.overallBar(-1, completedSteps * 100);
        RecordInstalledVersion(row);
        ui_.progressLine("Complete");
      }
      showNote = true;
    } else if (swupdate::contains(path, ".pcf")) {
      // A phone configuration goes through the import: backup, checked unpacking, group merge, and
      // the station restored when a question is declined.
      phoneConfiguration = true;
      ui_.windowCaption("Installing...");
      ui_.progressLine("Installing...   " + row.name);
      PackageImportUi importUi;
      importUi.groupExists = [this](const std::string& text) { return ui_.phoneGroupExists(text); };
      importUi.fileQuestion = [this](const std::string& text) { return ui_.question(text); };
      importUi.error = [this](const std::string& text) { ui_.messageBox(text, UpdateBox::Error); };
      importUi.inform = [this](const std::string& text) { ui_.messageBox(text, UpdateBox::Information); };
      PhoneConfigPackages packages(std::move(importUi));
      if (packages.Import(swupdate::localPath(path), false) == PhoneConfigPackages::ImportResult::Imported) {
        ui_.phoneConfigurationImported();
        RecordInstalledVersion(row);
        ui_.progressLine("Complete");
      } else {
        ui_.progressLine("Canceled");
      }
      ++completedSteps;
      ui_.overallBar(-1, completedSteps * 100);
      showNote = true;
    } else if (swupdate::contains(path, ".gz")) {
      RecordInstalledVersion(row);
    } else if (row.group == "User") {
      ++completedSteps;
      ui_.fileBar(100, 100);
      ui_.overallBar(-1, completedSteps * 100);
    } else {
      ui_.messageBox("No valid update file for " + row.name + " found.\nPlease restart update.", UpdateBox::Error);
      showNote = true;
    }
    if (showNote && !row.note.text.empty() && GetUpdateSetting("AdditionalNote", row.note.titel, "0") == "0") {
      ui_.note(row.note, row.note.subsection == "showagain");
      if (!row.note.file.empty()) ui_.openDocument(swupdate::localPath(programFolder + row.note.file));
    }
  }
  if (phoneConfiguration) ui_.activateGroups();
  ui_.windowCaption("Installation complete");
  return Outcome::Installed;
}

void SoftwareUpdate::RecordInstalledVersion(const UpdateRow& row) {
  WriteRecordedVersion(versiondat::kInstalled, row.group, row.version, versionFile());
}

void SoftwareUpdate::RecordCopiedVersions(const std::vector<UpdateRow>& rows) {
  for (const UpdateRow& row : rows)
    if (row.ticked) WriteRecordedVersion(versiondat::kCopied, row.group, row.version, versionFile());
}

bool SoftwareUpdate::RunInstallExe(const std::string& path) {
  const std::string install = swupdate::localPath(programFolder + "Install.exe");
  if (!std::filesystem::exists(install)) {
    ui_.messageBox(updatetext::kInstallExeMissing, UpdateBox::Error);
    return false;
  }
  return platform::process::startDetached(install, {"\"" + path + "\""});
}

bool SoftwareUpdate::RunAndWait(const std::string& path) {
  // A fetched installer (its checksum checked) arrives without the execute permission.
  std::error_code ec;
  std::filesystem::permissions(swupdate::localPath(path), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add, ec);
  const platform::process::RunResult result = platform::process::runAndWait(swupdate::localPath(path));
  return result.started && result.exitCode == 0;
}

void SoftwareUpdate::DeleteUpdateFolder() {
  std::error_code ec;
  platform::removeTree(swupdate::localPath(programFolder + "Update"), ec);
}

std::string StationIpv4Address() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::string();
  std::string address;
  for (ifaddrs* a = list; a && address.empty(); a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN];
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) address = text;
  }
  freeifaddrs(list);
  return address;
}
