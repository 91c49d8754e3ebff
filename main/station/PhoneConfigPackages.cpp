#include "PhoneConfigPackages.h"

#include <log4cxx/logger.h>

#include <array>
#include <filesystem>
#include <vector>

#include "PhoneCatalogue.h"
#include "ZipHelper.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/fs/removal.h"
#include "stringhelpers.h"

namespace pcfimport {

namespace fs = std::filesystem;

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

// A data folder the import saves and Undo restores: Data\<data> as Temp\<data>. recurse: with its
// sub-folders; otherwise its files only.
struct SavedFolder {
  const char* data;
  const char* backup;
  bool recurse;
  const char* message;
};

// In the order of the backup. Data\CPL_DB keeps its files only (its other sub-folders are not the
// package's); its Pictures and Data\Channels are saved too, since a package may overwrite them.
const std::array<SavedFolder, 6>& savedFolders() {
  static const std::array<SavedFolder, 6> folders{{
      {"Data\\CPL_DB", "CPL_DB", false, "Create CPL_DB backup"},
      {"Data\\CPL_DB\\Pictures", "CPL_DB/Pictures", true, "Create Pictures backup"},
      {"Data\\Init", "Init", true, "Create Ini backup"},
      {"Data\\Limits", "Limits", true, "Create Limits backup"},
      {"Data\\Scripts", "Scripts", true, "Create Scripts backup"},
      {"Data\\Channels", "Channels", true, "Create Channels backup"},
  }};
  return folders;
}

fs::path programPath(const std::string& relative) { return fs::path(platform::resolvePath(relative)); }

// Copies the files of from into to (created, also when from is missing), with the sub-folders
// when recurse; false when a folder or file could not be copied.
bool copyTree(const fs::path& from, const fs::path& to, bool recurse) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return false;
  if (!fs::exists(from, ec)) return true;
  bool complete = true;
  fs::directory_iterator it(from, ec);
  if (ec) return false;
  for (const fs::directory_entry& entry : it) {
    std::error_code entryError;
    if (entry.is_directory(entryError)) {
      if (recurse && !copyTree(entry.path(), to / entry.path().filename(), true)) complete = false;
    } else if (entry.is_regular_file(entryError)) {
      fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing, entryError);
      if (entryError) {
        LOG4CXX_ERROR(logger(), "Package: cannot copy " << entry.path().string() << ": " << entryError.message());
        complete = false;
      }
    }
  }
  return complete;
}

// Empties a folder: everything in it, or (files only) its files; a removal of large files.
void emptyFolder(const fs::path& folder, bool recurse) {
  platform::runRemoval([folder, recurse] {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      std::error_code entryError;
      if (entry.is_directory(entryError) && !entry.is_symlink(entryError)) {
        if (recurse) fs::remove_all(entry.path(), entryError);
      } else {
        fs::remove(entry.path(), entryError);
      }
    }
  });
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  parts.push_back(part);
  return parts;
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* candidate : names)
    if (platform::sameNameIgnoringCase(name, candidate)) return true;
  return false;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace pcfimport

bool MergeCatalogueGroups(std::string& station, const std::string& imported,
                          const std::function<GroupAnswer(const std::string& text)>& ask) {
  std::string importedText = imported;
  const std::vector<std::string> groups = phonecatalogue::MarkedNames(importedText, "[", "]");
  std::string merged = station;
  for (const std::string& name : groups) {
    const std::string header = "[" + name + "]";
    const std::string group = GetTextFromMarker(header, "[", importedText, 0);
    if (merged.find(header) == std::string::npos) {
      if (!merged.empty() && merged.back() != '\n') merged.push_back('\n');
      merged += group;
      continue;
    }
    const GroupAnswer answer =
        ask ? ask("The Group \"" + name + "\" exists already.\nYou have the following options:") : GroupAnswer::Cancel;
    if (answer == GroupAnswer::Cancel) return false;
    if (answer == GroupAnswer::OverwriteAll) {
      merged = ReplaceBetween(header, "[", group, merged);
      continue;
    }
    std::string section = GetTextFromMarker(header, "[", merged, 0);
    std::string importedGroup = group;
    for (const std::string& subgroup : phonecatalogue::MarkedNames(importedGroup, "(", ")")) {
      const std::string subgroupHeader = "(" + subgroup + ")";
      if (section.find(subgroupHeader) != std::string::npos) continue;
      if (!section.empty() && section.back() != '\n') section.push_back('\n');
      section += GetTextFromMarker(subgroupHeader, "(", importedGroup, 0);
    }
    merged = ReplaceBetween(header, "[", section, merged);
  }
  station = merged;
  return true;
}

PhoneConfigPackages::PhoneConfigPackages(PackageImportUi ui) : ui_(std::move(ui)) {}

void PhoneConfigPackages::step(const std::string& text) const {
  if (ui_.step) ui_.step(text);
}

bool PhoneConfigPackages::IsPackageEntry(const std::string& entry) {
  using pcfimport::isOneOf;
  const std::vector<std::string> parts = pcfimport::components(entry);
  for (const std::string& part : parts)
    if (part.empty() || part == "." || part == "..") return false;
  if (parts.size() < 3 || !isOneOf(parts[0], {"Data"})) return false;
  const std::string& folder = parts[1];
  if (isOneOf(folder, {"Scripts"})) return true;
  if (parts.size() == 3) {
    if (isOneOf(folder, {"Limits", "Channels"})) return true;
    if (isOneOf(folder, {"Init"}))
      return isOneOf(parts[2], {"phonesimport.ini", "mobilesettings.new", "carrier.new", "channelsettings.new"});
    if (isOneOf(folder, {"CPL_DB"}))
      return isOneOf(parts[2], {"MPUSER.new", "TAC6USER.new", "MPCUser.new", "MPTUser.new"});
    return false;
  }
  return parts.size() == 4 && isOneOf(folder, {"CPL_DB"}) && isOneOf(parts[2], {"Pictures"});
}

bool PhoneConfigPackages::backup() {
  namespace fs = std::filesystem;
  const fs::path partial = pcfimport::programPath("Temp.part");
  std::error_code ec;
  platform::removeTree(partial.string(), ec);
  for (const pcfimport::SavedFolder& folder : pcfimport::savedFolders()) {
    step(folder.message);
    if (!pcfimport::copyTree(pcfimport::programPath(folder.data), partial / folder.backup, folder.recurse)) {
      if (ui_.error)
        ui_.error(std::string(folder.message) + " failed: " + folder.data +
                  " could not be saved, so nothing was imported.");
      platform::removeTree(partial.string(), ec);
      return false;
    }
  }
  return true;
}

PhoneConfigPackages::Unpack PhoneConfigPackages::stage(const std::string& packagePath) {
  namespace fs = std::filesystem;
  const fs::path staging = pcfimport::programPath("Import");
  std::error_code ec;
  platform::removeTree(staging.string(), ec);
  fs::create_directories(staging, ec);
  CZipHelper zip;
  if (!zip.Unzip(packagePath, staging.string() + "/", "")) return Unpack::Refused;
  for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (it->is_directory(entryError) && !it->is_symlink(entryError)) continue;
    const std::string entry = it->path().lexically_relative(staging).generic_string();
    if (!it->is_regular_file(entryError) || it->is_symlink(entryError) || !IsPackageEntry(entry)) {
      LOG4CXX_ERROR(pcfimport::logger(), "Package: refused " << packagePath << " for its entry " << entry);
      if (ui_.error)
        ui_.error("The phone configuration " + pcfimport::quoted(packagePath) + " holds " + pcfimport::quoted(entry) +
                  ", which is not part of a phone configuration.\nNothing was imported.");
      return Unpack::Refused;
    }
  }
  return ec ? Unpack::Refused : Unpack::Staged;
}

bool PhoneConfigPackages::takeStaged() {
  namespace fs = std::filesystem;
  const fs::path staging = pcfimport::programPath("Import");
  bool complete = true;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    const std::string entry = it->path().lexically_relative(staging).generic_string();
    const fs::path target = pcfimport::programPath(entry);
    fs::create_directories(target.parent_path(), entryError);
    fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, entryError);
    if (entryError) {
      LOG4CXX_ERROR(pcfimport::logger(), "Package: cannot write " << target.string() << ": " << entryError.message());
      complete = false;
    }
  }
  return complete && !ec;
}

void PhoneConfigPackages::removeWorkFolders() {
  std::error_code ec;
  platform::removeTree(pcfimport::programPath("Import").string(), ec);
  platform::removeTree(pcfimport::programPath("Temp.part").string(), ec);
}

PhoneConfigPackages::ImportResult PhoneConfigPackages::Import(const std::string& packagePath, bool activate) {
  namespace fs = std::filesystem;
  // The backup is made beside the last one and replaces it only once the package is known to be
  // importable, so a refused package leaves the Undo of the last import as it was.
  if (!backup()) return ImportResult::NotStarted;
  step("Decompress files");
  if (stage(packagePath) != Unpack::Staged) {
    removeWorkFolders();
    return ImportResult::NotStarted;
  }
  const fs::path temp = pcfimport::programPath("Temp");
  std::error_code ec;
  platform::removeTree(temp.string(), ec);
  fs::rename(pcfimport::programPath("Temp.part"), temp, ec);
  if (ec) {
    if (ui_.error)
      ui_.error("The backup of the data folders could not be kept in " + temp.string() + ": " + ec.message());
    removeWorkFolders();
    return ImportResult::NotStarted;
  }
  bool merged = takeStaged();
  removeWorkFolders();
  if (merged) {
    step("Merging files");
    merged = MergePhoneConfiguration(activate);
  }
  if (merged) return ImportResult::Imported;
  step("Undo PhonesconfigImport");
  Undo();
  return ImportResult::Undone;
}

bool PhoneConfigPackages::MergePhoneConfiguration(bool activate) {
  const std::string catalogue = GetInitDataPath("phonesall.ini");
  const std::string importFile = GetInitDataPath("phonesimport.ini");
  std::string station, imported;
  if (!phonecatalogue::ReadCatalogueRaw(catalogue, station)) return false;
  if (!phonecatalogue::ReadCatalogueRaw(importFile, imported)) {
    if (ui_.error) ui_.error("No importfile available!");
    return false;
  }
  const bool merged = MergeCatalogueGroups(station, imported, ui_.groupExists);
  std::error_code ec;
  if (!merged) {
    std::filesystem::remove(importFile, ec);
    return false;
  }
  if (!phonecatalogue::WriteCatalogue(catalogue, station)) return false;
  std::filesystem::remove(importFile, ec);
  DeliveredFileMerges merges(ui_.fileQuestion, ui_.inform);
  merges.reloadCplDatabases = ui_.reloadCplDatabases;
  if (!merges.MergeAll()) return false;
  if (activate && ui_.activate) ui_.activate();
  return true;
}

bool PhoneConfigPackages::Undo() {
  namespace fs = std::filesystem;
  const fs::path temp = pcfimport::programPath("Temp");
  std::error_code ec;
  if (!fs::is_directory(temp, ec)) return false;
  bool complete = true;
  for (const pcfimport::SavedFolder& folder : pcfimport::savedFolders()) {
    const fs::path data = pcfimport::programPath(folder.data);
    pcfimport::emptyFolder(data, folder.recurse);
    if (!pcfimport::copyTree(temp / folder.backup, data, folder.recurse)) complete = false;
  }
  if (!complete && ui_.error) ui_.error("Undo PhonesconfigImport could not restore every file of the data folders.");
  return complete;
}
