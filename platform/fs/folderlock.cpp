#include "platform/fs/folderlock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// Not passed on to the programs this one starts. A running program opens it for reading only, so
// that a user who may not write the folder still holds a file that is there.
int openLockFile(const std::filesystem::path& folder, int mode, std::string* error) {
  if (error) error->clear();
  const std::filesystem::path path = folder / kProgramFolderLock;
  const int fd = ::open(path.c_str(), mode | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && error) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
  return fd;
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
  const int fd = openLockFile(folder, O_RDONLY, error);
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
  const int fd = openLockFile(folder, O_RDWR, error);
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
  const int fd = openLockFile(folder, O_RDONLY, error);
  if (fd < 0) return Use::Free;
  struct flock lock = wholeFile(F_WRLCK);
  const int rc = ::fcntl(fd, F_OFD_GETLK, &lock);
  if (rc != 0 && error) *error = lockError(folder, "cannot ask");
  ::close(fd);
  if (rc != 0 || lock.l_type == F_UNLCK) return Use::Free;
  return lock.l_type == F_RDLCK ? Use::ProgramRuns : Use::Refreshing;
}

}  // namespace platform
