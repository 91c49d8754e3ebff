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

}  // namespace

std::string temporaryName(const std::string& path, pid_t pid, unsigned n) {
  const std::string tail = ".tmp" + std::to_string(pid) + "." + std::to_string(n);
  const std::string own = ownName(path);
  const size_t longest = longestName(path);
  if (own.size() + tail.size() <= longest || tail.size() >= longest) return path + tail;
  const size_t keep = cutPoint(own, longest - tail.size());
  return path.substr(0, path.size() - own.size()) + own.substr(0, keep) + tail;
}

bool isTemporaryNameOf(const std::string& name, const std::string& path) {
  if (temporaryWriter(name) == 0) return false;
  // The last ".tmp" is the one the numbers follow.
  const size_t tmp = name.rfind(".tmp");
  const std::string own = ownName(path);
  if (tmp == own.size()) return name.compare(0, tmp, own) == 0;
  // A cut name: a beginning of the file's own name, cut where the whole did not fit.
  const size_t longest = longestName(path);
  const size_t tail = name.size() - tmp;
  return tmp < own.size() && tail < longest && name.compare(0, tmp, own, 0, tmp) == 0 && own.size() + tail > longest &&
         tmp == cutPoint(own, longest - tail);
}

int createTemporaryFor(const std::string& path, mode_t mode, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  constexpr int kNames = 100;
  for (int tried = 1;; ++tried) {
    temp = temporaryName(path, ::getpid(), counter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST || tried == kNames) return fd;
  }
}

pid_t temporaryWriter(const std::string& name) {
  const size_t counterDigits = trailingNumber(name, name.size());
  if (counterDigits == 0) return 0;
  const size_t dot = name.size() - counterDigits - 1;
  if (dot == std::string::npos || name[dot] != '.') return 0;
  const size_t pidDigits = trailingNumber(name, dot);
  if (pidDigits == 0) return 0;
  const size_t pidStart = dot - pidDigits;
  // ".tmp" and a file name of at least one character before it.
  if (pidStart < 5 || name.compare(pidStart - 4, 4, ".tmp") != 0) return 0;
  long pid = 0;
  const auto [end, error] = std::from_chars(name.data() + pidStart, name.data() + dot, pid);
  if (error != std::errc() || end != name.data() + dot || pid <= 0 || pid > INT_MAX) return 0;
  return static_cast<pid_t>(pid);
}

void removeDeadTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = temporaryWriter(entry->d_name);
    if (writer == 0 || writer == self) continue;
    // A number that a running process has (whoever it belongs to) may be a writer at work.
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace platform
