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

}  // namespace

int createTemporaryFor(const std::string& path, mode_t mode, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  const std::string prefix = path + ".tmp" + std::to_string(::getpid()) + ".";
  constexpr int kNames = 100;
  for (int tried = 1;; ++tried) {
    temp = prefix + std::to_string(counter.fetch_add(1));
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
