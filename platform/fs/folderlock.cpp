#include "platform/fs/folderlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// What the folder holds under the lock file's name when that is not a plain file.
std::string notPlain(const std::filesystem::path& path, mode_t mode) {
  const char* kind = S_ISFIFO(mode)   ? "a named pipe"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                     : S_ISDIR(mode)  ? "a folder"
                     : S_ISLNK(mode)  ? "a symbolic link"
                                      : "a special file";
  return path.string() + " is " + kind + ", not a plain file";
}

}  // namespace

int openLockFile(const std::filesystem::path& path, int access, std::string* error) {
  if (error) error->clear();
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return -1;
  };
  // Not passed on to the programs this one starts. O_NONBLOCK: the open of a named pipe or a device
  // does not wait for its other end; neither is used.
  const int fd = ::open(path.c_str(), access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int opened = errno;
    struct stat st {};
    // A link (not followed), a folder, a socket: told as what it is.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(notPlain(path, st.st_mode));
    return fail("cannot open " + path.string() + ": " + std::strerror(opened));
  }
  struct stat st {};
  std::string refused;
  if (::fstat(fd, &st) != 0)
    refused = "cannot ask " + path.string() + ": " + std::strerror(errno);
  else if (!S_ISREG(st.st_mode))
    refused = notPlain(path, st.st_mode);
  else if (st.st_nlink > 1)
    // Another name of the same file: its mode is the other file's too, and another program that
    // opens that name would share its locks.
    refused =
        path.string() + " is a file with " + std::to_string(st.st_nlink) + " hard links, not a plain file of its own";
  if (!refused.empty()) {
    ::close(fd);
    return fail(refused);
  }
  // The umask decides who may write it; everyone who may run from the folder must read it (a file
  // an older start made unreadable to others is mended by its owner's next open).
  constexpr mode_t kReadable = S_IRUSR | S_IRGRP | S_IROTH;
  if (st.st_uid == ::geteuid() && (st.st_mode & kReadable) != kReadable) ::fchmod(fd, (st.st_mode & 07777) | kReadable);
  return fd;
}

namespace {

// A running program opens it for reading only, so that a user who may not write the folder still
// holds a file that is there.
int openFolderLock(const std::filesystem::path& folder, int mode, std::string* error) {
  return openLockFile(folder / kProgramFolderLock, mode, error);
}

// The whole file. Locks of the open file (not of the process): another open and close of the same
// file by the program leaves them alone, and they end when the last descriptor of it closes.
struct flock wholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

std::string lockError(const std::filesystem::path& folder, const char* what) {
  return std::string(what) + " " + (folder / kProgramFolderLock).string() + ": " + std::strerror(errno);
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock FolderLock::holdWhileRunning(const std::filesystem::path& folder, std::string* error) {
  const int fd = openFolderLock(folder, O_RDONLY, error);
  if (fd < 0) return {};
  struct flock lock = wholeFile(F_RDLCK);
  int rc = 0;
  while ((rc = ::fcntl(fd, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    if (error) *error = lockError(folder, "cannot lock");
    ::close(fd);
    return {};
  }
  return FolderLock(fd);
}

FolderLock FolderLock::tryHoldForRefresh(const std::filesystem::path& folder, std::string* error) {
  const int fd = openFolderLock(folder, O_RDWR, error);
  if (fd < 0) return {};
  struct flock lock = wholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno != EAGAIN && errno != EACCES && error) *error = lockError(folder, "cannot lock");
    ::close(fd);
    return {};
  }
  return FolderLock(fd);
}

FolderLock::Use FolderLock::use(const std::filesystem::path& folder, std::string* error) {
  const int fd = openFolderLock(folder, O_RDONLY, error);
  if (fd < 0) return Use::Unknown;
  struct flock lock = wholeFile(F_WRLCK);
  const int rc = ::fcntl(fd, F_OFD_GETLK, &lock);
  if (rc != 0 && error) *error = lockError(folder, "cannot ask");
  ::close(fd);
  if (rc != 0) return Use::Unknown;
  if (lock.l_type == F_UNLCK) return Use::Free;
  return lock.l_type == F_RDLCK ? Use::ProgramRuns : Use::Refreshing;
}

}  // namespace platform
