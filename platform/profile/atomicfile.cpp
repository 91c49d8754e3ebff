#include "platform/profile/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/fs/readopen.h"
#include "platform/profile/tempfiles.h"

namespace platform {
namespace {

std::atomic<WriteCall> writeCall{nullptr};
std::atomic<ReadCall> readCall{nullptr};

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

std::string kindOf(mode_t mode) { return kindOfFile(mode); }

int notAFileError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

// Refuses a write to path with text as the reason; errno is error.
bool refuse(const std::string& path, const std::string& text, int error) {
  errorText() = "cannot write " + path + ": " + text;
  errno = error;
  return false;
}

// The file a write to path replaces: path itself, or for a symbolic link the file it leads to,
// so the link stays a link and the temporary file is made in the target's folder (a rename
// works only within one file system). Only a regular file (or no file yet) is ever replaced: the
// rename would put a file in place of a named pipe, a socket or a device node (a link to the
// system's null device, say). False for anything else there, and for a link that leads nowhere
// or loops: nothing is written, the link and what it leads to stay as they are.
bool writeTarget(const std::string& path, std::string& target) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
    target = path;
    return true;
  }
  if (!S_ISLNK(st.st_mode))
    return refuse(path, "it is " + kindOf(st.st_mode) + ", not a regular file; it is kept as it is",
                  notAFileError(st.st_mode));
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    int saved = errno;
    return refuse(path,
                  "it is a symbolic link " +
                      (saved == ELOOP ? std::string("that loops") : "to a file that cannot be reached") + " (" +
                      std::strerror(saved) + "); the link is kept as it is",
                  saved);
  }
  target = resolved;
  std::free(resolved);
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return refuse(path,
                  "it is a symbolic link to " + target + ", " + kindOf(st.st_mode) +
                      ", not a regular file; the link and " + target + " are kept as they are",
                  notAFileError(st.st_mode));
  return true;
}

// Writes all bytes through the write call; false (errno set) on a failed write.
bool writeAll(int fd, const char* data, size_t size) {
  WriteCall call = writeCall.load();
  size_t done = 0;
  while (done < size) {
    ssize_t n = call ? call(fd, data + done, size - done) : ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool writeAll(int fd, const std::string& bytes) { return writeAll(fd, bytes.data(), bytes.size()); }

// Puts a new file under path: made by make under a temporary name beside path that no file or
// link holds (make returns false with errno EEXIST for a taken name, and the next one is tried),
// then renamed over path. The temporary is removed when a step fails.
bool replaceThroughTemporary(const std::string& path, const std::function<bool(const std::string& temp)>& make) {
  constexpr int kNames = 100;
  std::string temp;
  for (int tried = 1;; ++tried) {
    temp = newTemporaryName(path);
    errno = 0;
    if (make(temp)) break;
    const int error = errno;
    releaseTemporary(temp);
    errno = error;
    if (error != EEXIST) return false;
    if (tried == kNames) return fail("cannot create a temporary file for " + path, "");
  }
  const bool renamed = ::rename(temp.c_str(), path.c_str()) == 0 || fail("cannot replace " + path, temp);
  releaseTemporary(temp);
  return renamed;
}

// Makes the temporary file temp of path with fill writing its content: created new (never
// through a name that is taken), given mode (with setMode regardless of the umask), filled,
// flushed to the disk and closed.
bool makeFile(const std::string& path, const std::string& temp, mode_t mode, bool setMode,
              const std::function<bool(int fd)>& fill) {
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    return fail("cannot create a temporary file for " + path, "");
  }
  if (setMode) ::fchmod(fd, mode);
  if (!fill(fd) || ::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return fail("cannot write " + path, temp);
  }
  if (::close(fd) != 0) return fail("cannot write " + path, temp);
  return true;
}

// Why the last failed whole-file read of this thread failed, and the whole text naming the file.
struct ReadFailure {
  std::string why, text;
};
thread_local ReadFailure readFailure;

// Records why path cannot be read; errno is error.
bool readFailed(const std::string& path, const std::string& why, int error) {
  readFailure = {why, "cannot read " + path + ": " + why};
  errno = error;
  return false;
}

// Why a file cannot be opened, in the system's words (errno).
std::string cannotOpen() { return std::string("it cannot be opened: ") + std::strerror(errno); }

// Why the readers' opener refused or failed, in readWholeFile's words: what the name is, or the
// system's words for the open.
std::string whyNotOpened() {
  return errno == EISDIR || errno == EINVAL ? platform::lastReadOpenReason() : cannotOpen();
}

}  // namespace

bool writeFileAtomically(const std::string& linkOrPath, const std::string& bytes) {
  std::string path;
  if (!writeTarget(linkOrPath, path)) return false;
  removeLeftTemporariesOf(path);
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
  return replaceThroughTemporary(path, [&](const std::string& temp) {
    return makeFile(path, temp, mode, keepMode, [&](int fd) { return writeAll(fd, bytes); });
  });
}

bool copyFileAtomically(const std::string& source, const std::string& path, bool keepTime) {
  // Only a regular file is copied, opened through the readers' opener.
  int in = platform::openFileForReading(source);
  if (in < 0) {
    const int saved = errno;
    errorText() = platform::lastReadOpenError();
    errno = saved;
    return false;
  }
  struct stat st;
  if (::fstat(in, &st) != 0) {
    int saved = errno;
    ::close(in);
    errno = saved;
    return fail("cannot read " + source, "");
  }
  removeLeftTemporariesOf(path);
  bool readFault = false;
  auto copy = [&](int fd) {
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(in, chunk, sizeof chunk);
      if (n == 0) return true;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        readFault = true;
        return false;
      }
      if (!writeAll(fd, chunk, static_cast<size_t>(n))) return false;
    }
  };
  // The last-write time is set once the copy is written; its change time stays the time of the
  // copy, by which a sweep tells that it is new.
  auto fill = [&](int fd) {
    if (!copy(fd)) return false;
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    return !keepTime || ::futimens(fd, times) == 0;
  };
  const bool copied = replaceThroughTemporary(
      path, [&](const std::string& temp) { return makeFile(path, temp, st.st_mode & 07777, true, fill); });
  const int saved = errno;
  ::close(in);
  if (!copied && readFault) errorText() = "cannot read " + source + ": " + std::strerror(saved);
  errno = saved;
  return copied;
}

bool symlinkAtomically(const std::string& leadsTo, const std::string& path) {
  removeLeftTemporariesOf(path);
  return replaceThroughTemporary(path, [&](const std::string& temp) {
    if (::symlink(leadsTo.c_str(), temp.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    return fail("cannot create a temporary link for " + path, "");
  });
}

bool appendLineWhole(const std::string& path, const std::string& line) {
  // Read access as well, to see how the file ends; a file this process may only write is appended
  // to without that look.
  // Not blocking: a named pipe or a device under the name is refused, never waited on.
  constexpr int kFlags = O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errorText() = "cannot append to " + path + ": it is " + kindOf(st.st_mode) + ", not a regular file";
    errno = notAFileError(st.st_mode);
    return false;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | kFlags);
  if (fd < 0) return fail("cannot append to " + path, "");
  std::string text;
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    errorText() = "cannot append to " + path + ": it is " + kindOf(st.st_mode) + ", not a regular file";
    errno = notAFileError(st.st_mode);
    return false;
  }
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
  // Only a regular file is opened (the readers' opener): a named pipe would hold the open and every
  // read until a writer came, a device may never end (a zero device) or act on being opened.
  const int fd = platform::openFileForReading(path);
  if (fd < 0) return readFailed(path, whyNotOpened(), errno);
  auto failed = [&](const std::string& why, int error) {
    ::close(fd);
    return readFailed(path, why, error);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) return failed(cannotOpen(), errno);
  const std::string tooLarge =
      "it holds more than the " + std::to_string(kWholeFileLimit >> 20) + " MiB a file is read whole up to";
  if (static_cast<unsigned long long>(st.st_size) > kWholeFileLimit) return failed(tooLarge, EFBIG);
  std::string out;
  out.reserve(std::min<size_t>(static_cast<size_t>(st.st_size), kWholeFileLimit));
  char chunk[65536];
  const ReadCall call = readCall.load();
  for (;;) {
    const ssize_t n = call ? call(fd, chunk, sizeof chunk) : ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(std::string("reading it fails: ") + std::strerror(errno), errno);
    // A file that grows while it is read is held to the same bound.
    if (out.size() + static_cast<size_t>(n) > kWholeFileLimit) return failed(tooLarge, EFBIG);
    out.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  bytes.swap(out);
  return true;
}

ExistingFile readExistingFile(const std::string& path, std::string& bytes) {
  errno = 0;
  if (readWholeFile(path, bytes)) return ExistingFile::Read;
  if (errno == ENOENT) return ExistingFile::Missing;
  errorText() = path + " exists but cannot be read (" + readFailure.why + "); it is kept as it is";
  return ExistingFile::Unreadable;
}

// What a file of this type is, for a message: "a named pipe (FIFO)", "a character device", ...
std::string kindOfFile(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "no file";
}

std::string lastReadError() { return readFailure.text; }
std::string lastReadReason() { return readFailure.why; }
std::string lastWriteError() { return errorText(); }
void setLastWriteError(const std::string& text) { errorText() = text; }

void setWriteCallForTest(WriteCall call) { writeCall.store(call); }
void setReadCallForTest(ReadCall call) { readCall.store(call); }

}  // namespace platform
