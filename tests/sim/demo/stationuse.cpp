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

bool refreshing(const fs::path& station) {
  std::string unused;
  return platform::FolderLock::use(station, &unused) == platform::FolderLock::Use::Refreshing;
}

}  // namespace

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
  if (!hold.held() && !error.empty()) throw std::runtime_error(error);
  if (!hold.held()) throw std::runtime_error(inUseMessage(station, !refreshing(station)));
  return hold;
}

bool programRuns(const fs::path& station) {
  std::string unused;
  return platform::FolderLock::use(station, &unused) == platform::FolderLock::Use::ProgramRuns;
}

StationLock::StationLock(const fs::path& station) {
  fs::create_directories(station);
  const fs::path path = station / kStationLock;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  // Held through the open file, so it ends with this process however it ends; not passed on to
  // Talvir3 (close-on-exec), which holds the program folder's own lock while it runs.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd_);
    if (error != EWOULDBLOCK) throw std::runtime_error("cannot lock " + path.string() + ": " + std::strerror(error));
    throw std::runtime_error(inUseMessage(station, programRuns(station)));
  }
  if (programRuns(station)) {
    ::close(fd_);
    throw std::runtime_error(inUseMessage(station, true));
  }
}

StationLock::~StationLock() { ::close(fd_); }

}  // namespace demo
