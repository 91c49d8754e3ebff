#include "platform/profile/tempfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "platform/fs/removal.h"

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

// What a temporary file's name says: its process, its number and its machine (empty for a name
// of the older form, which says nothing of it).
struct TemporaryParts {
  pid_t pid = 0;
  unsigned n = 0;
  std::string machine;
};

constexpr size_t kMachineDigits = 12;

bool isMachine(const std::string& text, size_t start) {
  for (size_t i = start; i < start + kMachineDigits; ++i)
    if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) return false;
  return true;
}

// The parts of a temporary file's name ("<...>.tmp<pid>@<machine>.<n>", or "<...>.tmp<pid>.<n>" as
// older programs named them); false for every other name.
bool parseTemporaryName(const std::string& name, TemporaryParts& parts) {
  const size_t counterDigits = trailingNumber(name, name.size());
  if (counterDigits == 0) return false;
  const size_t dot = name.size() - counterDigits - 1;
  if (dot == std::string::npos || name[dot] != '.') return false;
  // The machine, where the name carries one.
  size_t pidEnd = dot;
  std::string machine;
  if (dot > kMachineDigits + 1 && name[dot - kMachineDigits - 1] == '@' && isMachine(name, dot - kMachineDigits)) {
    machine = name.substr(dot - kMachineDigits, kMachineDigits);
    pidEnd = dot - kMachineDigits - 1;
  }
  const size_t pidDigits = trailingNumber(name, pidEnd);
  if (pidDigits == 0) return false;
  const size_t pidStart = pidEnd - pidDigits;
  // ".tmp" and a file name of at least one character before it.
  if (pidStart < 5 || name.compare(pidStart - 4, 4, ".tmp") != 0) return false;
  long number = 0;
  const auto pidRead = std::from_chars(name.data() + pidStart, name.data() + pidEnd, number);
  if (pidRead.ec != std::errc() || pidRead.ptr != name.data() + pidEnd || number <= 0 || number > INT_MAX) return false;
  unsigned long counter = 0;
  const char* last = name.data() + name.size();
  const auto counterRead = std::from_chars(name.data() + dot + 1, last, counter);
  if (counterRead.ec != std::errc() || counterRead.ptr != last || counter > UINT_MAX) return false;
  parts = {static_cast<pid_t>(number), static_cast<unsigned>(counter), machine};
  return true;
}

// The first line of a file of the system (a boot id); empty when it cannot be read.
std::string firstLineOf(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n <= 0) return {};
  const std::string line(text, static_cast<size_t>(n));
  return line.substr(0, line.find('\n'));
}

// This machine as temporary names carry it (see thisMachine).
std::string machineOfThisProcess() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const std::string boot = firstLineOf("/proc/sys/kernel/random/boot_id");
  // The PID namespace whose process numbers this process's are ("pid:[4026531836]").
  char space[64] = {};
  const ssize_t spaceLength = ::readlink("/proc/self/ns/pid", space, sizeof space - 1);
  if (boot.empty() || spaceLength <= 0) {
    // No other process can tell that a process of this one's number is this one: a machine of its
    // own, so that nobody but this process ever takes its temporaries for left over.
    std::random_device random;
    return digestOf(std::to_string(random()) + "-" + std::to_string(random()) + "-" + std::to_string(::getpid()));
  }
  return digestOf(std::string(host) + "\n" + boot + "\n" + std::string(space, static_cast<size_t>(spaceLength)));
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

// Whether no process of this machine has the number writer. One that a running process has
// (whoever it belongs to) may be a writer at work.
bool ended(pid_t writer) { return ::kill(writer, 0) != 0 && errno == ESRCH; }

std::atomic<NowCall> nowCall{nullptr};

// Whether the entry st was last changed kLeftOverSeconds ago or longer. Its change time counts as
// well as its modification time: a copy given its source's modification time (the folder
// synchronisation's) is new all the same, and a change time in the future (another machine's clock
// ahead of this one's) is never old.
bool unchangedForLong(const struct stat& st) {
  const NowCall call = nowCall.load();
  const std::time_t now = call ? call() : ::time(nullptr);
  const std::time_t changed = std::max(st.st_mtime, st.st_ctime);
  return now - changed >= kLeftOverSeconds;
}

// Whether the temporary file st of this key, named as parts says, is left over.
bool leftOver(const InUseKey& key, const TemporaryParts& parts, const struct stat& st) {
  if (parts.machine == thisMachine()) {
    if (parts.pid == ::getpid()) return !inUseHere(key);
    if (ended(parts.pid)) return true;
  }
  return unchangedForLong(st);
}

// The cut name of path that a temporary name ends with tail.
std::string nameWithTail(const std::string& path, const std::string& tail) {
  const std::string own = ownName(path);
  const size_t longest = longestName(path);
  const std::string digest = "~" + digestOf(own);
  if (own.size() + tail.size() <= longest || tail.size() + digest.size() >= longest) return path + tail;
  const size_t keep = cutPoint(own, longest - tail.size() - digest.size());
  return folderPrefix(path) + own.substr(0, keep) + digest + tail;
}

// Removes the left-over temporary files of the folder dir: with an empty path the regular files
// named as any file's temporaries, else those named as path's (its links among them).
void removeLeftIn(DIR* dir, const std::string& path) {
  struct stat here {};
  if (::fstat(::dirfd(dir), &here) != 0) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    TemporaryParts parts;
    if (!parseTemporaryName(name, parts) || (!path.empty() && !isTemporaryNameOf(name, path))) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
    if (path.empty() && !S_ISREG(st.st_mode)) continue;
    if (!leftOver(keyIn(here, name), parts, st)) continue;
    // A left part of a download may be of gigabytes: removed as a large file is.
    const int folder = ::fcntl(::dirfd(dir), F_DUPFD_CLOEXEC, 0);
    if (folder < 0) continue;
    platform::runRemoval([folder, name] {
      ::unlinkat(folder, name.c_str(), 0);
      ::close(folder);
    });
  }
}

}  // namespace

const std::string& thisMachine() {
  static const std::string machine = machineOfThisProcess();
  return machine;
}

std::string temporaryName(const std::string& path, pid_t pid, unsigned n) {
  return temporaryNameOn(thisMachine(), path, pid, n);
}

std::string temporaryNameOn(const std::string& machine, const std::string& path, pid_t pid, unsigned n) {
  return nameWithTail(path,
                      ".tmp" + std::to_string(pid) + (machine.empty() ? "" : "@" + machine) + "." + std::to_string(n));
}

bool isTemporaryName(const std::string& name) {
  TemporaryParts parts;
  return parseTemporaryName(name, parts);
}

bool isTemporaryNameOf(const std::string& name, const std::string& path) {
  TemporaryParts parts;
  return parseTemporaryName(name, parts) && ownName(temporaryNameOn(parts.machine, path, parts.pid, parts.n)) == name;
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

void removeDeadTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  removeLeftIn(dir, "");
  ::closedir(dir);
}

void removeLeftTemporariesOf(const std::string& path) {
  const std::string prefix = folderPrefix(path);
  DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (dir == nullptr) return;
  removeLeftIn(dir, path);
  ::closedir(dir);
}

void setTemporaryClockForTest(NowCall now) { nowCall.store(now); }

}  // namespace platform
