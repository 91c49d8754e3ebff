#include "ZipHelper.h"

#include <fcntl.h>
#include <log4cxx/logger.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "appmessages.h"
#include "platform/fs/paths.h"
#include "platform/fs/removal.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/tempfiles.h"
#include "zipcalls.h"

namespace fs = std::filesystem;

namespace {

log4cxx::LoggerPtr logger() {
  static log4cxx::LoggerPtr l = log4cxx::Logger::getLogger("Menue");
  return l;
}

std::mutex& rootMutex() {
  static std::mutex m;
  return m;
}
std::string& rootStorage() {
  static std::string root;
  return root;
}

bool isZipPathSeparator(char c) { return c == '\\' || c == '/'; }

// A path of this machine, keeping a trailing separator.
std::string localPath(const std::string& path) {
  std::string resolved = platform::resolvePath(path);
  if (!path.empty() && isZipPathSeparator(path.back()) && (resolved.empty() || resolved.back() != '/')) resolved += '/';
  return resolved;
}

void showError(const std::string& text) {
  LOG4CXX_ERROR(logger(), "Zip: " << text);
  ShowAppMessage(text, AppMessageKind::Error);
}

// Checks an entry name and gives the relative path it is written to. Refused: empty names,
// absolute names (leading separator or a drive letter) and any ".." component.
bool safeEntryPath(const std::string& name, std::string& relative) {
  std::string n = name;
  std::replace(n.begin(), n.end(), '\\', '/');
  if (n.empty() || n.front() == '/' || (n.size() >= 2 && n[1] == ':')) return false;
  relative.clear();
  size_t pos = 0;
  while (pos <= n.size()) {
    size_t next = n.find('/', pos);
    if (next == std::string::npos) next = n.size();
    std::string part = n.substr(pos, next - pos);
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      if (!relative.empty()) relative += '/';
      relative += part;
    }
    pos = next + 1;
  }
  if (relative.empty()) return false;
  if (n.back() == '/') relative += '/';
  return true;
}

// True when path (which may not exist yet) stays inside root once links are followed.
bool staysInside(const fs::path& root, const fs::path& path) {
  std::error_code ec;
  fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return false;
  fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto r = realRoot.begin();
  auto p = real.begin();
  for (; r != realRoot.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == real.end() || *p != *r) return false;
  }
  return true;
}

std::string limited(const std::string& text) { return text.substr(0, 100); }

// An archive without entries (libzip writes no file for one): the end-of-directory record only.
bool writeEmptyArchive(const std::string& path) {
  std::string bytes("PK\x05\x06", 4);
  bytes.append(18, '\0');
  return platform::writeFileAtomically(path, bytes);
}

enum class ExtractResult { Done, ReadFailed, WriteFailed, TooLarge };

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Streams an opened entry into a temporary file beside path and renames it over path once it is
// complete, so an existing file is replaced whole or not at all. The file gets the permission bits
// of the file it replaces, named by replaces (0644 when there is none). More than allowed bytes (the entry's stated
// size, already checked against the limits) ends the entry as too large.
ExtractResult extractTo(zip_file_t* file, const std::string& path, const std::string& replaces, uint64_t allowed) {
  mode_t mode = 0644;
  struct stat st;
  bool existed = ::stat(replaces.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (existed) mode = st.st_mode & 07777;
  platform::removeLeftTemporariesOf(path);
  std::string temp;
  int fd = platform::createTemporaryFor(path, mode, temp);
  if (fd < 0) return ExtractResult::WriteFailed;
  if (existed) ::fchmod(fd, mode);
  ExtractResult result = ExtractResult::Done;
  uint64_t done = 0;
  char buffer[65536];
  for (;;) {
    zip_int64_t n = zipcall::zip_fread(file, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      result = ExtractResult::ReadFailed;
      break;
    }
    done += static_cast<uint64_t>(n);
    if (done > allowed) {
      result = ExtractResult::TooLarge;
      break;
    }
    if (!writeAll(fd, buffer, static_cast<size_t>(n))) {
      result = ExtractResult::WriteFailed;
      break;
    }
  }
  if (result == ExtractResult::Done && ::fsync(fd) != 0) result = ExtractResult::WriteFailed;
  if (::close(fd) != 0 && result == ExtractResult::Done) result = ExtractResult::WriteFailed;
  if (result == ExtractResult::Done && ::rename(temp.c_str(), path.c_str()) != 0) result = ExtractResult::WriteFailed;
  if (result != ExtractResult::Done) {
    std::error_code ignored;
    platform::removeFile(temp, ignored);
  }
  platform::releaseTemporary(temp);
  return result;
}

// What stands in the destination where an entry goes and keeps it from being moved there: a file
// (or anything but a folder) at one of its folders, or a folder where a file goes. "" when nothing.
std::string blockedBy(const fs::path& root, const std::string& relative) {
  const bool folder = relative.back() == '/';
  const fs::path target = root / relative;
  fs::path at = root;
  std::error_code ec;
  for (const fs::path& part : fs::path(relative).parent_path()) {
    at /= part;
    const fs::file_status status = fs::status(at, ec);
    if (fs::exists(status) && !fs::is_directory(status)) return at.string() + " is no folder";
  }
  const fs::file_status status = fs::status(folder ? target.parent_path() : target, ec);
  if (folder && fs::exists(status) && !fs::is_directory(status)) return target.string() + " is no folder";
  if (!folder && fs::is_directory(status)) return target.string() + " is a folder";
  return "";
}

// A folder of its own beside the destination that an archive is unpacked into before its entries
// are moved into place; removed with whatever it still holds when it goes.
class UnpackFolder {
 public:
  explicit UnpackFolder(const fs::path& destination) {
    fs::path base = destination.lexically_normal();
    if (base.filename().empty()) base = base.parent_path();
    std::error_code ec;
    fs::create_directories(base.parent_path(), ec);
    std::string pattern = (base.parent_path() / ("." + base.filename().string() + ".unpack-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~UnpackFolder() {
    std::error_code ec;
    if (!path_.empty()) platform::removeTree(path_.string(), ec);
  }
  UnpackFolder(const UnpackFolder&) = delete;
  UnpackFolder& operator=(const UnpackFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

CZipHelper::CZipHelper() { finished = false; }

void CZipHelper::SetRootPath(const std::string& root) {
  std::lock_guard<std::mutex> lock(rootMutex());
  rootStorage() = root;
}

std::string CZipHelper::GetRootPath() {
  std::lock_guard<std::mutex> lock(rootMutex());
  return rootStorage();
}

std::string CZipHelper::GetParentFolder(const std::string& folder) {
  std::string f = folder;
  if (!f.empty() && isZipPathSeparator(f.back())) f.pop_back();
  size_t last = f.find_last_of("\\/");
  return last == std::string::npos ? std::string() : f.substr(0, last + 1);
}

bool CZipHelper::OpenForCreate(zip*& archive, const std::string& path) {
  int error = 0;
  archive = zipcall::zip_open(localPath(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_error_t ze;
    zipcall::zip_error_init_with_code(&ze, error);
    LOG4CXX_ERROR(logger(), "Zip: cannot create " << path << ": " << zipcall::zip_error_strerror(&ze));
    zipcall::zip_error_fini(&ze);
    ShowAppMessage("Error: Can't create export file       ", AppMessageKind::Error);
    return false;
  }
  return true;
}

bool CZipHelper::AddFile(zip* archive, const std::string& filePath) {
  std::string path = localPath(filePath);
  std::string root = localPath(GetRootPath());
  std::string name = path;
  if (!root.empty() && name.compare(0, root.size(), root) == 0) name = name.substr(root.size());
  while (!name.empty() && name.front() == '/') name.erase(0, 1);

  zip_source_t* source = zipcall::zip_source_file_create(path.c_str(), 0, -1, nullptr);
  zip_int64_t index = -1;
  if (source) {
    index = zipcall::zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) zipcall::zip_source_free(source);
  }
  bool ok = index >= 0;
  if (ok && !password_.empty())
    ok = zipcall::zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                          writeAes ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE, password_.c_str()) == 0;
  if (!ok) {
    LOG4CXX_ERROR(logger(), "Zip: cannot add " << path << ": " << zipcall::zip_strerror(archive));
    ShowAppMessage("ERROR: Export failed      ", AppMessageKind::Error);
    return false;
  }
  ++added_;
  return true;
}

bool CZipHelper::AddFolder(zip* archive, const std::string& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(localPath(folder), ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& entry : entries) {
    if (entry.is_symlink(ec) && entry.is_directory(ec)) continue;  // links could loop
    bool ok = entry.is_directory(ec) ? AddFolder(archive, entry.path().string() + "/")
                                     : AddFile(archive, entry.path().string());
    if (!ok) return false;
  }
  return true;
}

bool CZipHelper::CompressFolder(const std::string& folder, const std::string& archivePath,
                                const std::string& password) {
  totalEntries = 0;
  entriesDone = 0;
  added_ = 0;
  std::error_code ec;
  if (fs::is_empty(localPath(folder), ec) || ec) {
    ShowAppMessage("No file(s) found     ", AppMessageKind::Plain);
    return false;
  }
  zip* archive = nullptr;
  if (!OpenForCreate(archive, archivePath)) return false;
  password_ = password;
  SetRootPath(GetParentFolder(localPath(folder)));
  if (!AddFolder(archive, folder)) {
    // Nothing is written: an existing archive of that name stays as it was.
    zipcall::zip_discard(archive);
    return false;
  }
  // libzip reads and compresses the files while closing, so failures can still surface here.
  if (zipcall::zip_close(archive) != 0) {
    LOG4CXX_ERROR(logger(), "Zip: cannot write " << archivePath << ": " << zipcall::zip_strerror(archive));
    zipcall::zip_discard(archive);
    ShowAppMessage("ERROR: Export failed      ", AppMessageKind::Error);
    return false;
  }
  if (added_ == 0 && !writeEmptyArchive(localPath(archivePath))) {
    ShowAppMessage("Error: Can't create export file       ", AppMessageKind::Error);
    return false;
  }
  return true;
}

bool CZipHelper::Unzip(const std::string& archivePath, const std::string& destination, const std::string& password) {
  finished = false;
  int error = 0;
  zip* archive = zipcall::zip_open(localPath(archivePath).c_str(), ZIP_RDONLY, &error);
  if (!archive) {
    zip_error_t ze;
    zipcall::zip_error_init_with_code(&ze, error);
    showError(limited(zipcall::zip_error_strerror(&ze)));
    zipcall::zip_error_fini(&ze);
    return false;
  }
  if (!password.empty()) zipcall::zip_set_default_password(archive, password.c_str());
  zip_int64_t count = zipcall::zip_get_num_entries(archive, 0);
  totalEntries = static_cast<int>(count);
  entriesDone = 0;

  // Every entry is checked before anything is written: its name, where it lands once links in the
  // destination are followed, what stands there already, and its size. The entries are then
  // unpacked into a folder beside the destination and moved into place only once every one of them
  // is written, so a refused archive leaves the destination as it was.
  const fs::path root = localPath(destination);
  std::vector<std::string> targets;
  std::vector<uint64_t> sizes;
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zipcall::zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    std::string shown = name ? name : "?";
    std::string relative;
    if (!name || !safeEntryPath(name, relative)) {
      LOG4CXX_ERROR(logger(), "Zip: refused entry \"" << shown << "\" of " << archivePath
                                                      << ": it points outside the destination");
      ShowAppMessage(limited("ERROR: Unsafe entry in archive: " + shown), AppMessageKind::Error);
      zipcall::zip_discard(archive);
      return false;
    }
    if (!staysInside(root, root / relative)) {
      LOG4CXX_ERROR(logger(), "Zip: refused entry " << relative << ": a link leads outside " << root.string());
      ShowAppMessage(limited("ERROR: Unsafe entry in archive: " + relative), AppMessageKind::Error);
      zipcall::zip_discard(archive);
      return false;
    }
    if (const std::string blocked = blockedBy(root, relative); !blocked.empty()) {
      LOG4CXX_ERROR(logger(), "Zip: refused " << archivePath << ": entry " << relative << " cannot be placed ("
                                              << blocked << ")");
      ShowAppMessage(limited("ERROR: Unzipping failed: " + relative), AppMessageKind::Error);
      zipcall::zip_discard(archive);
      return false;
    }
    zip_stat_t st;
    zipcall::zip_stat_init(&st);
    if (zipcall::zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      showError(limited(zipcall::zip_strerror(archive)));
      zipcall::zip_discard(archive);
      return false;
    }
    const uint64_t size = st.size;
    if (size > maxEntrySize || size > maxTotalSize || total > maxTotalSize - size) {
      LOG4CXX_ERROR(logger(), "Zip: refused " << archivePath << ": entry " << relative << " unpacks to " << size
                                              << " bytes after " << total << " (limits " << maxEntrySize
                                              << " per entry, " << maxTotalSize << " in all)");
      ShowAppMessage(limited("ERROR: Archive entry too large: " + relative), AppMessageKind::Error);
      zipcall::zip_discard(archive);
      return false;
    }
    total += size;
    targets.push_back(relative);
    sizes.push_back(size);
  }

  std::error_code ec;
  const UnpackFolder unpacked(root);
  if (unpacked.path().empty()) {
    LOG4CXX_ERROR(logger(), "Zip: cannot make a folder beside " << root.string() << " to unpack " << archivePath
                                                                << " into: " << std::strerror(errno));
    ShowAppMessage("ERROR: Unzipping failed      ", AppMessageKind::Error);
    zipcall::zip_discard(archive);
    return false;
  }
  auto refuse = [&](const std::string& relative, const std::string& why) {
    LOG4CXX_ERROR(logger(), "Zip: refused " << archivePath << ": entry " << relative << " " << why
                                            << "; nothing of it is unpacked");
    ShowAppMessage(limited("ERROR: Unzipping failed: " + relative), AppMessageKind::Error);
    zipcall::zip_discard(archive);
    return false;
  };
  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string& relative = targets[static_cast<size_t>(i)];
    fs::path target = unpacked.path() / relative;
    if (relative.back() == '/') {
      if (!fs::create_directories(target, ec) && !fs::is_directory(target))
        return refuse(relative, "cannot be made a folder (an earlier entry is a file there)");
      ++entriesDone;
      continue;
    }
    if (!fs::create_directories(target.parent_path(), ec) && !fs::is_directory(target.parent_path()))
      return refuse(relative, "lies below an earlier entry that is a file");
    if (fs::is_directory(target)) return refuse(relative, "is a file where an earlier entry is a folder");
    zip_file_t* file = zipcall::zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file) {
      showError(limited(zipcall::zip_strerror(archive)));
      zipcall::zip_discard(archive);
      return false;
    }
    ExtractResult result = extractTo(file, target.string(), (root / relative).string(), sizes[static_cast<size_t>(i)]);
    if (result == ExtractResult::ReadFailed) showError(limited(zipcall::zip_file_strerror(file)));
    zipcall::zip_fclose(file);
    if (result != ExtractResult::Done) {
      if (result == ExtractResult::TooLarge) {
        LOG4CXX_ERROR(logger(),
                      "Zip: entry " << relative << " of " << archivePath << " unpacks to more than its stated size");
        ShowAppMessage(limited("ERROR: Archive entry too large: " + relative), AppMessageKind::Error);
      } else if (result == ExtractResult::WriteFailed) {
        LOG4CXX_ERROR(logger(),
                      "Zip: cannot write " << target.string() << " (" << relative << " of " << archivePath << ")");
        ShowAppMessage("ERROR: Unzipping failed      ", AppMessageKind::Error);
      }
      zipcall::zip_discard(archive);
      return false;
    }
    ++entriesDone;
  }
  zipcall::zip_discard(archive);
  // Every entry is written: each goes to its place, a file replacing the one there in one rename.
  fs::create_directories(root, ec);
  std::set<std::string> moved;
  for (const std::string& relative : targets) {
    const fs::path target = root / relative;
    if (relative.back() == '/') {
      fs::create_directories(target, ec);
      continue;
    }
    // An entry named twice was written twice, the later over the earlier: it moves once.
    if (!moved.insert(relative).second) continue;
    fs::create_directories(target.parent_path(), ec);
    if (::rename((unpacked.path() / relative).c_str(), target.c_str()) != 0) {
      LOG4CXX_ERROR(logger(), "Zip: cannot move " << relative << " of " << archivePath << " into " << root.string()
                                                  << ": " << std::strerror(errno));
      ShowAppMessage("ERROR: Unzipping failed      ", AppMessageKind::Error);
      return false;
    }
  }
  finished = true;
  return true;
}
