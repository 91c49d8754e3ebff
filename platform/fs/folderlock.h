#pragma once
// Who holds a program folder: every program running from the folder holds the folder's lock file
// shared for as long as it runs (the system lets go of it when the process ends, however it ends),
// and whatever replaces the folder's files takes it alone first, so that no file is replaced under
// a running program. The lock belongs to the open file, not to a name: whoever started the program
// and through whatever link, the folder is the one the program runs from.
#include <filesystem>
#include <string>

namespace platform {

// The lock file's name in a program folder. A copy or refresh of the folder leaves it out: a new
// file under its name would be a lock that no running program holds.
constexpr const char* kProgramFolderLock = "Talvir3.lock";

// Opens the lock file at path for locking (access O_RDONLY or O_RDWR), made when missing. Whatever
// the folder holds under that name, the open never waits: a named pipe, a device, a folder, a
// link or a file with more than one hard link is refused (error says what it is, "... is a named
// pipe, not a plain file"), and nothing is followed nor has its mode changed. A lock file of this user is made readable
// by every user (whatever the umask), so that whoever may run from the folder can hold it. -1, and error tells why,
// when it cannot be opened.
int openLockFile(const std::filesystem::path& path, int access, std::string* error);

class FolderLock {
 public:
  // Holds nothing.
  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // A running program's hold on its folder (the lock file made when missing). Any number of
  // programs hold a folder at once; one that starts while the folder's files are being replaced
  // waits until that has ended. Holds nothing, and error tells why, when the file cannot be
  // opened or locked.
  static FolderLock holdWhileRunning(const std::filesystem::path& folder, std::string* error);

  // A hold for replacing the folder's files, tried and not waited for: holds nothing while a
  // program runs from the folder or another refresh holds it (error left empty), or when the file
  // cannot be opened or locked (error tells why).
  static FolderLock tryHoldForRefresh(const std::filesystem::path& folder, std::string* error);

  // Who holds the folder now, asked without taking the lock (so the asking never gets in the way of
  // a refresh or a program's start). Unknown, and error tells why, when the file cannot be opened
  // or asked: whoever asks cannot take the folder as free.
  enum class Use { Free, ProgramRuns, Refreshing, Unknown };
  static Use use(const std::filesystem::path& folder, std::string* error);

  bool held() const { return fd_ >= 0; }

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
