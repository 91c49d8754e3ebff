#include "platform/profile/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

namespace platform {
namespace {

std::atomic<WriteCall> writeCall{nullptr};

std::string& errorText() {
  thread_local std::string text;
  return text;
}

// Records the failure of a step with errno's text, removes the temporary file and keeps errno.
bool fail(const std::string& what, const std::string& temp) {
  int saved = errno;
  errorText() = what + ": " + std::strerror(saved);
  if (!temp.empty()) ::unlink(temp.c_str());
  errno = saved;
  return false;
}

// The file a write to path replaces: path itself, or for a symbolic link the file it leads to,
// so the link stays a link and the temporary file is made in the target's folder (a rename
// works only within one file system). False for a link that leads nowhere or loops: nothing is
// written, the link stays as it is.
bool writeTarget(const std::string& path, std::string& target) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    target = path;
    return true;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    int saved = errno;
    errorText() = "cannot write " + path + ": it is a symbolic link " +
                  (saved == ELOOP ? std::string("that loops") : "to a file that cannot be reached") + " (" +
                  std::strerror(saved) + "); the link is kept as it is";
    errno = saved;
    return false;
  }
  target = resolved;
  std::free(resolved);
  return true;
}

// The temporary files this process is writing now: another thread's save of the same file must
// not take them for leftovers.
std::mutex inFlightMutex;
std::set<std::string> inFlight;

class InFlight {
 public:
  explicit InFlight(const std::string& temp) : temp_(temp) {
    std::lock_guard<std::mutex> lock(inFlightMutex);
    inFlight.insert(temp_);
  }
  ~InFlight() {
    std::lock_guard<std::mutex> lock(inFlightMutex);
    inFlight.erase(temp_);
  }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  std::string temp_;
};

// The process number of a temporary file name of path ("<path>.tmp<pid>.<n>"), or 0 for any other name.
pid_t writerOf(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".tmp";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const char* p = name.c_str() + prefix.size();
  const char* end = name.c_str() + name.size();
  long pid = 0;
  const auto [dot, pidError] = std::from_chars(p, end, pid);
  unsigned long counter = 0;
  if (pidError != std::errc() || dot == p || dot == end || *dot != '.' || pid <= 0) return 0;
  const auto [last, counterError] = std::from_chars(dot + 1, end, counter);
  if (counterError != std::errc() || last == dot + 1 || last != end) return 0;
  return static_cast<pid_t>(pid);
}

// Removes the temporary files that earlier writes of path left when their process was killed
// before the rename: those of a process that no longer runs, and this process's own that no write
// of it is using (left by an earlier process of the same number).
void removeLeftTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t writer = writerOf(name, base);
    if (writer == 0) continue;
    const std::string temp = folder + "/" + name;
    bool left;
    if (writer == self) {
      std::lock_guard<std::mutex> lock(inFlightMutex);
      left = inFlight.count(temp) == 0;
    } else {
      left = ::kill(writer, 0) != 0 && errno == ESRCH;
    }
    if (left) ::unlink(temp.c_str());
  }
  ::closedir(dir);
}

// Writes all bytes through the write call; false (errno set) on a failed write.
bool writeAll(int fd, const std::string& bytes) {
  WriteCall call = writeCall.load();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = call ? call(fd, bytes.data() + done, bytes.size() - done)
                     : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool writeFileAtomically(const std::string& linkOrPath, const std::string& bytes) {
  std::string path;
  if (!writeTarget(linkOrPath, path)) return false;
  static std::atomic<unsigned> counter{0};
  const std::string prefix = path + ".tmp" + std::to_string(getpid()) + ".";
  std::string temp = prefix + std::to_string(counter.fetch_add(1));
  std::optional<InFlight> writing(std::in_place, temp);
  removeLeftTemporaries(path);
  // A new file gets the permissions any created file gets (0666 less the umask); a replaced one
  // keeps its own.
  mode_t mode = 0666;
  bool keepMode = false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
    keepMode = true;
    // A file that already holds these bytes is left as it is: no flush to the disk for nothing
    // (the program rewrites several settings files unchanged at every start).
    std::string current;
    if (S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == bytes.size() && readWholeFile(path, current) &&
        current == bytes)
      return true;
  }
  // The temporary file is always a new one: a name that exists (a file or a link someone placed
  // there) is never opened, the next name is taken instead.
  constexpr int kNames = 100;
  int fd = -1;
  for (int tried = 1;; ++tried) {
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) break;
    if (errno != EEXIST || tried == kNames) return fail("cannot create a temporary file for " + path, "");
    temp = prefix + std::to_string(counter.fetch_add(1));
    writing.emplace(temp);
  }
  if (keepMode) ::fchmod(fd, mode);  // the umask must not narrow an existing file's permissions
  if (!writeAll(fd, bytes)) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return fail("cannot write " + path, temp);
  }
  if (::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return fail("cannot write " + path, temp);
  }
  if (::close(fd) != 0) return fail("cannot write " + path, temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, temp);
  return true;
}

bool appendLineWhole(const std::string& path, const std::string& line) {
  // Read access as well, to see how the file ends; a file this process may only write is appended
  // to without that look.
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return fail("cannot append to " + path, "");
  std::string text;
  struct stat st;
  char last = '\n';
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
    text = last == '\r' ? "\n" : "\r\n";
  text += line;
  text += "\r\n";
  if (!writeAll(fd, text)) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return fail("cannot append to " + path, "");
  }
  if (::close(fd) != 0) return fail("cannot append to " + path, "");
  return true;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string out;
  char chunk[8192];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  bool ok = !std::ferror(f);
  int saved = errno;
  std::fclose(f);
  errno = saved;
  if (ok) bytes.swap(out);
  return ok;
}

ExistingFile readExistingFile(const std::string& path, std::string& bytes) {
  errno = 0;
  if (readWholeFile(path, bytes)) return ExistingFile::Read;
  if (errno == ENOENT) return ExistingFile::Missing;
  if (errno == 0) errno = EIO;
  errorText() = path + " exists but cannot be read (" + std::strerror(errno) + "); it is kept as it is";
  return ExistingFile::Unreadable;
}

std::string lastWriteError() { return errorText(); }
void setLastWriteError(const std::string& text) { errorText() = text; }

void setWriteCallForTest(WriteCall call) { writeCall.store(call); }

}  // namespace platform
