#include "FolderSync.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/tempfiles.h"
#include "settingsfiles.h"
#include "stringhelpers.h"

namespace foldersync {

namespace fs = std::filesystem;

// "\Data\Scripts" -> "Data/Scripts/"; "" stays "".
std::string relativeForm(const std::string& relative) {
  std::string text = relative;
  std::replace(text.begin(), text.end(), '\\', '/');
  while (!text.empty() && (text[0] == '/' || text.rfind("./", 0) == 0)) text.erase(0, text[0] == '/' ? 1 : 2);
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

// A root joined with a relative folder and a name, as a path of this machine.
fs::path place(const std::string& root, const std::string& relative, const std::string& name = {}) {
  std::string joined = root;
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
  joined += relative + name;
  while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  return platform::resolvePath(joined);
}

bool isFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Copies through a temporary file beside the target, named as every writer's (so a name up to the
// longest the folder takes can be copied, and two stations copying one file into a shared folder
// at once each write their own), and gives the copy the source's last-write time.
bool copyKeepingTime(const fs::path& source, const fs::path& target) {
  return platform::copyFileAtomically(source.string(), target.string(), true);
}

bool beginsWithIgnoringCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && platform::sameNameIgnoringCase(text.substr(0, start.size()), start);
}

}  // namespace foldersync

std::string FolderSync::StoredFileList() {
  return GetUpdateSetting(updatesetting::kSyncSingleFileList.section, updatesetting::kSyncSingleFileList.key, "",
                          1u << 20);
}

FolderSync::FolderSync(SyncCallbacks callbacks) : callbacks_(std::move(callbacks)) {}

void FolderSync::error(const std::string& text) const {
  if (callbacks_.error) callbacks_.error(text);
}

const std::vector<std::string>& FolderSync::WriteSetFolders() {
  static const std::vector<std::string> folders = {"Data\\Scripts", "Data\\Limits", "Data\\CPL_DB\\Pictures",
                                                   "Data\\Channels"};
  return folders;
}

const std::vector<std::string>& FolderSync::WriteSetFiles() {
  static const std::vector<std::string> files = {"Data\\Init\\MobileSettings.ini", "Data\\Init\\Carrier.ini",
                                                 "Data\\CPL_DB\\TAC6USER.DAT",     "Data\\CPL_DB\\MPUSER.DAT",
                                                 "Data\\CPL_DB\\MPCUSER.DAT",      "Data\\Init\\phones.ini",
                                                 "Data\\Init\\phonesAll.ini"};
  return files;
}

bool FolderSync::ProgramRelative(const std::string& entry, std::string& relativeFolder, std::string& fileName) {
  namespace fs = std::filesystem;
  std::string text = entry;
  std::replace(text.begin(), text.end(), '\\', '/');
  const std::string program = platform::programFolderText();
  std::string inside;
  if (text.rfind("./", 0) == 0)
    inside = text.substr(2);
  else if (text.rfind(program, 0) == 0)
    inside = text.substr(program.size());
  else
    return false;
  // "..\" must not lead out of the program folder.
  const fs::path normal = fs::path(inside).lexically_normal();
  if (normal.empty() || normal.is_absolute() || *normal.begin() == ".." || !normal.has_filename()) return false;
  fileName = normal.filename().string();
  relativeFolder = foldersync::relativeForm(normal.parent_path().generic_string());
  return true;
}

void FolderSync::BackupFile(const std::string& destinationFile, const std::string& relativeFolder,
                            const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path destination = platform::resolvePath(destinationFile);
  if (!fs::is_regular_file(destination, error)) return;
  const fs::path folder =
      foldersync::place(platform::programFolderText() + "Data-Backup", foldersync::relativeForm(relativeFolder));
  fs::create_directories(folder, error);
  // A backup that fails does not stop the copy.
  foldersync::copyKeepingTime(destination, folder / fileName);
}

int FolderSync::copyFile(const std::string& source, const std::string& destination, const std::string& relative,
                         const std::string& name, bool backup, bool onlyNewer) {
  namespace fs = std::filesystem;
  const fs::path from = foldersync::place(source, relative, name);
  const fs::path to = foldersync::place(destination, relative, name);
  std::error_code error;
  if (fs::exists(to, error) && onlyNewer) {
    const auto sourceTime = fs::last_write_time(from, error);
    const auto destinationTime = fs::last_write_time(to, error);
    if (!error && sourceTime <= destinationTime) return 0;
  }
  if (callbacks_.announce) callbacks_.announce(name);
  if (backup) BackupFile(to.string(), relative, name);
  if (!foldersync::copyKeepingTime(from, to)) {
    error = {};
    this->error("Can't synchronize " + foldersync::quoted(name));
    return -1;
  }
  ++copied_;
  return 1;
}

bool FolderSync::walk(const std::string& sourceRoot, const std::string& relativeFolder,
                      const std::string& destinationRoot, bool backup, bool onlyNewer, bool quietMissing) {
  namespace fs = std::filesystem;
  const std::string relative = foldersync::relativeForm(relativeFolder);
  const fs::path source = foldersync::place(sourceRoot, relative);
  if (!foldersync::isFolder(source)) {
    if (!quietMissing) error("Synchronisation path " + foldersync::quoted(source.string()) + " not found");
    return false;
  }
  const fs::path destinationBase = platform::resolvePath(destinationRoot);
  if (!foldersync::isFolder(destinationBase)) {
    error(foldersync::quoted(destinationRoot) + " not found");
    return false;
  }
  std::error_code error;
  fs::create_directories(foldersync::place(destinationRoot, relative), error);
  std::vector<fs::directory_entry> entries;
  for (const auto& entry : fs::directory_iterator(source, error)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  bool copied = false;
  for (const auto& entry : entries) {
    if (cancelled()) return false;
    if (callbacks_.pump) callbacks_.pump();
    if (!foldersync::isFolder(destinationBase)) {
      this->error(foldersync::quoted(destinationRoot) + " not found");
      return false;
    }
    const std::string name = entry.path().filename().string();
    if (entry.is_directory(error)) {
      walk(sourceRoot, relative + name, destinationRoot, false, onlyNewer, quietMissing);
      continue;
    }
    if (name.find(".db") != std::string::npos || name.find(".DB") != std::string::npos) continue;
    // A file another station is writing into the shared folder is no file of the set yet.
    if (platform::isTemporaryName(name)) continue;
    const int result = copyFile(sourceRoot, destinationRoot, relative, name, backup, onlyNewer);
    if (result < 0) return true;
    copied = copied || result > 0;
  }
  return copied;
}

bool FolderSync::SynchronizeFolder(const std::string& sourceRoot, const std::string& relativeFolder,
                                   const std::string& destinationRoot, bool backup, bool onlyNewer) {
  return walk(sourceRoot, relativeFolder, destinationRoot, backup, onlyNewer, false);
}

bool FolderSync::SynchronizeFileList(const std::string& sourceRoot, const std::string& relativeFolder,
                                     const std::string& fileName, const std::string& destinationRoot, bool backup) {
  namespace fs = std::filesystem;
  const std::string relative = foldersync::relativeForm(relativeFolder);
  const fs::path source = foldersync::place(sourceRoot, relative, fileName);
  std::error_code error;
  if (!fs::is_regular_file(source, error)) {
    this->error("Synchronisation file " + foldersync::quoted(source.string()) + " not found");
    return false;
  }
  if (!foldersync::isFolder(platform::resolvePath(destinationRoot))) {
    this->error("Synchronisation path " + foldersync::quoted(destinationRoot) + " not found");
    return false;
  }
  fs::create_directories(foldersync::place(destinationRoot, relative), error);
  copyFile(sourceRoot, destinationRoot, relative, fileName, backup, true);
  return true;
}

void FolderSync::WriteSet(const std::string& updatePath, const std::string& fileList) {
  const std::string program = platform::programFolderText();
  for (const auto& folder : WriteSetFolders()) {
    if (cancelled()) return;
    SynchronizeFolder(program, folder, updatePath, false, true);
  }
  for (const auto& file : WriteSetFiles()) {
    if (cancelled()) return;
    const size_t cut = file.rfind('\\');
    SynchronizeFileList(program, file.substr(0, cut), file.substr(cut + 1), updatePath, false);
  }
  std::vector<std::string> entries;
  int count = 0;
  SplitString(fileList, entries, ';', count);
  for (const auto& entry : entries) {
    if (cancelled()) return;
    std::string relative, name;
    if (ProgramRelative(entry, relative, name)) SynchronizeFileList(program, relative, name, updatePath, false);
  }
}

bool FolderSync::ReadSet(const std::string& updatePath, const std::string& fileList, bool onlyNewer) {
  namespace fs = std::filesystem;
  const int before = copied_;
  if (!foldersync::isFolder(platform::resolvePath(updatePath))) {
    error("Synchronisation path " + foldersync::quoted(updatePath) + " not found");
    return false;
  }
  const std::string program = platform::programFolderText();
  for (const auto& folder : WriteSetFolders()) {
    if (cancelled()) return copied_ > before;
    walk(updatePath, folder, program, true, onlyNewer, true);
  }
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& file : WriteSetFiles()) {
    const size_t cut = file.rfind('\\');
    files.emplace_back(foldersync::relativeForm(file.substr(0, cut)), file.substr(cut + 1));
  }
  std::vector<std::string> entries;
  int count = 0;
  SplitString(fileList, entries, ';', count);
  for (const auto& entry : entries) {
    std::string relative, name;
    if (ProgramRelative(entry, relative, name) && foldersync::beginsWithIgnoringCase(relative, "Data/"))
      files.emplace_back(relative, name);
  }
  for (const auto& [relative, name] : files) {
    if (cancelled()) break;
    std::error_code error;
    // A file the writer did not deliver is no error for a reader.
    if (!fs::is_regular_file(foldersync::place(updatePath, relative, name), error)) continue;
    fs::create_directories(foldersync::place(program, relative), error);
    copyFile(updatePath, program, relative, name, true, onlyNewer);
  }
  return copied_ > before;
}
