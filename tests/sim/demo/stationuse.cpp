#include "stationuse.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace demo {

namespace fs = std::filesystem;

namespace {

// Who holds the station, as its lock file tells it; a lock file that cannot be asked refuses the
// start (the station cannot be taken as free).
platform::FolderLock::Use use(const fs::path& station) {
  std::string error;
  const platform::FolderLock::Use use = platform::FolderLock::use(station, &error);
  if (use == platform::FolderLock::Use::Unknown) throw std::runtime_error(cannotAskMessage(station, error));
  return use;
}

bool refreshing(const fs::path& station) { return use(station) == platform::FolderLock::Use::Refreshing; }

// A lock file of the station that cannot be opened or locked, told with what it keeps.
std::runtime_error notLocked(const fs::path& station, const std::string& error) {
  return std::runtime_error(error + "; the station " + station.string() + " is left as it is.");
}

}  // namespace

std::string cannotAskMessage(const fs::path& station, const std::string& reason) {
  return "whether a Talvir3 runs from " + station.string() + " cannot be told (" + reason +
         "); its files are left as they are.";
}

std::string inUseMessage(const fs::path& station, bool programRuns) {
  const std::string by = programRuns ? "its Talvir3 is running" : "another start is making it ready";
  return station.string() + " is in use: " + by +
         "; its files are left as they are. To run a second station, start it with another --model; to start "
         "this one afresh, close its Talvir3 and start it with --fresh.";
}

platform::FolderLock holdForRefresh(const fs::path& station) {
  fs::create_directories(station);
  std::string error;
  platform::FolderLock hold = platform::FolderLock::tryHoldForRefresh(station, &error);
  if (!hold.held() && !error.empty()) throw notLocked(station, error);
  if (!hold.held()) throw std::runtime_error(inUseMessage(station, !refreshing(station)));
  return hold;
}

bool programRuns(const fs::path& station) { return use(station) == platform::FolderLock::Use::ProgramRuns; }

StationLock::StationLock(const fs::path& station) {
  fs::create_directories(station);
  const fs::path path = station / kStationLock;
  std::string error;
  // Read only: a lock of the open file needs no write, so any user who may start the station can
  // take it.
  fd_ = platform::openLockFile(path, O_RDONLY, &error);
  if (fd_ < 0) throw notLocked(station, error);
  // Held through the open file, so it ends with this process however it ends; not passed on to
  // Talvir3 (close-on-exec), which holds the program folder's own lock while it runs.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int failed = errno;
    ::close(fd_);
    if (failed != EWOULDBLOCK) throw notLocked(station, "cannot lock " + path.string() + ": " + std::strerror(failed));
    throw std::runtime_error(inUseMessage(station, programRuns(station)));
  }
  std::string refusal;
  try {
    if (programRuns(station)) refusal = inUseMessage(station, true);
  } catch (const std::runtime_error& cannotAsk) {
    refusal = cannotAsk.what();
  }
  if (!refusal.empty()) {
    ::close(fd_);
    throw std::runtime_error(refusal);
  }
}

StationLock::~StationLock() { ::close(fd_); }

}  // namespace demo
