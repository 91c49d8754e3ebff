#include "platform/profile/tempfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace platform {
namespace {

// The number of digits at the end of text[0, end), as the writers print them: no sign and no
// leading zero (a lone "0" aside). 0 when there is none such.
size_t trailingNumber(const std::string& text, size_t end) {
  size_t start = end;
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  if (start == end || (text[start] == '0' && end - start > 1)) return 0;
  return end - start;
}

// The longest name the folder of path takes (NAME_MAX where the file system does not say).
size_t longestName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : NAME_MAX;
}

// The file's own name of path (after its last '/').
std::string ownName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest beginning of name that holds at most room bytes and ends with a whole UTF-8
// character: a cut never leaves the lead byte of a character without its continuation bytes.
size_t cutPoint(const std::string& name, size_t room) {
  if (name.size() <= room) return name.size();
  const auto continuation = [&](size_t i) { return (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80; };
  // A cut before a continuation byte (10xxxxxx) moves back to the lead byte of its character; bytes
  // that are no UTF-8 character (a single-byte code page) are cut where they stand.
  size_t back = room;
  while (back > 0 && room - back < 3 && continuation(back)) --back;
  return back < room && (static_cast<unsigned char>(name[back]) & 0xC0) == 0xC0 ? back : room;
}

// A digest of the whole file name that a cut temporary name carries: 12 hex digits of its 64-bit
// FNV-1a hash, so that names which are cut alike still differ.
std::string digestOf(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  static const char digits[] = "0123456789abcdef";
  std::string text(12, '0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = digits[(hash >> (60 - 4 * i)) & 0xF];
  return text;
}

// The process number and the number n of a temporary file's name ("<...>.tmp<pid>.<n>"); false for
// every other name.
bool parseTemporaryName(const std::string& name, pid_t& pid, unsigned& n) {
  const size_t counterDigits = trailingNumber(name, name.size());
  if (counterDigits == 0) return false;
  const size_t dot = name.size() - counterDigits - 1;
  if (dot == std::string::npos || name[dot] != '.') return false;
  const size_t pidDigits = trailingNumber(name, dot);
  if (pidDigits == 0) return false;
  const size_t pidStart = dot - pidDigits;
  // ".tmp" and a file name of at least one character before it.
  if (pidStart < 5 || name.compare(pidStart - 4, 4, ".tmp") != 0) return false;
  long number = 0;
  const auto pidRead = std::from_chars(name.data() + pidStart, name.data() + dot, number);
  if (pidRead.ec != std::errc() || pidRead.ptr != name.data() + dot || number <= 0 || number > INT_MAX) return false;
  unsigned long counter = 0;
  const char* last = name.data() + name.size();
  const auto counterRead = std::from_chars(name.data() + dot + 1, last, counter);
  if (counterRead.ec != std::errc() || counterRead.ptr != last || counter > UINT_MAX) return false;
  pid = static_cast<pid_t>(number);
  n = static_cast<unsigned>(counter);
  return true;
}

// The folder of path, as the prefix of its names ("" for a name without one).
std::string folderPrefix(const std::string& path) { return path.substr(0, path.size() - ownName(path).size()); }

// A temporary name in use, as its folder (device and inode, whatever path names it) and its name
// there.
using InUseKey = std::tuple<dev_t, ino_t, std::string>;

InUseKey keyIn(const struct stat& folder, const std::string& name) { return {folder.st_dev, folder.st_ino, name}; }

// The key of the temporary file temp (a path).
InUseKey keyOf(const std::string& temp) {
  const std::string prefix = folderPrefix(temp);
  struct stat folder {};
  if (::stat(prefix.empty() ? "." : prefix.c_str(), &folder) != 0) folder = {};
  return keyIn(folder, ownName(temp));
}

// The temporary names this process has made and not yet released, by the path they were made with.
std::mutex inUseMutex;
std::map<std::string, InUseKey> inUseByPath;
std::multiset<InUseKey> inUse;

bool inUseHere(const InUseKey& key) {
  std::lock_guard<std::mutex> lock(inUseMutex);
  return inUse.count(key) != 0;
}

// Whether no process has the number writer. One that a running process has (whoever it belongs
// to) may be a writer at work.
bool ended(pid_t writer) { return ::kill(writer, 0) != 0 && errno == ESRCH; }

// Whether the temporary file of this key, whose writer is the process writer, is left over.
bool leftOver(const InUseKey& key, pid_t writer) { return writer == ::getpid() ? !inUseHere(key) : ended(writer); }

}  // namespace

std::string temporaryName(const std::string& path, pid_t pid, unsigned n) {
  const std::string tail = ".tmp" + std::to_string(pid) + "." + std::to_string(n);
  const std::string own = ownName(path);
  const size_t longest = longestName(path);
  const std::string digest = "~" + digestOf(own);
  if (own.size() + tail.size() <= longest || tail.size() + digest.size() >= longest) return path + tail;
  const size_t keep = cutPoint(own, longest - tail.size() - digest.size());
  return folderPrefix(path) + own.substr(0, keep) + digest + tail;
}

bool isTemporaryNameOf(const std::string& name, const std::string& path) {
  pid_t pid = 0;
  unsigned n = 0;
  return parseTemporaryName(name, pid, n) && ownName(temporaryName(path, pid, n)) == name;
}

std::string newTemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  std::string temp = temporaryName(path, ::getpid(), counter.fetch_add(1));
  const InUseKey key = keyOf(temp);
  std::lock_guard<std::mutex> lock(inUseMutex);
  inUseByPath.emplace(temp, key);
  inUse.insert(key);
  return temp;
}

void releaseTemporary(const std::string& temp) {
  std::lock_guard<std::mutex> lock(inUseMutex);
  const auto entry = inUseByPath.find(temp);
  if (entry == inUseByPath.end()) return;
  inUse.erase(inUse.find(entry->second));
  inUseByPath.erase(entry);
}

int createTemporaryFor(const std::string& path, mode_t mode, std::string& temp) {
  constexpr int kNames = 100;
  for (int tried = 1;; ++tried) {
    temp = newTemporaryName(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    const int error = errno;
    releaseTemporary(temp);
    errno = error;
    if (error != EEXIST || tried == kNames) return -1;
  }
}

pid_t temporaryWriter(const std::string& name) {
  pid_t pid = 0;
  unsigned n = 0;
  return parseTemporaryName(name, pid, n) ? pid : 0;
}

void removeDeadTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = temporaryWriter(entry->d_name);
    if (writer == 0 || writer == self || !ended(writer)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

void removeLeftTemporariesOf(const std::string& path) {
  const std::string prefix = folderPrefix(path);
  const std::string folder = prefix.empty() ? "." : prefix;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  struct stat here {};
  if (::fstat(::dirfd(dir), &here) != 0) {
    ::closedir(dir);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (isTemporaryNameOf(name, path) && leftOver(keyIn(here, name), temporaryWriter(name)))
      ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

}  // namespace platform
