#include "stationuse.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace demo {

namespace fs = std::filesystem;

pid_t runningProgram(const fs::path& station) {
  std::error_code error;
  const fs::path program = fs::weakly_canonical(fs::absolute(station) / "Talvir3", error);
  if (error) return 0;
  // A program whose file has been replaced or removed since it started is shown "... (deleted)".
  const std::string deleted = program.string() + " (deleted)";
  const pid_t self = ::getpid();
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str(), &rest, 10);
    if (name.empty() || *rest != '\0' || pid <= 0 || pid == self) continue;
    // Another user's process, or one that has just ended, cannot be read: it is not this one's.
    std::error_code unreadable;
    const std::string runs = fs::read_symlink(it->path() / "exe", unreadable).string();
    if (!unreadable && (runs == program.string() || runs == deleted)) return static_cast<pid_t>(pid);
  }
  return 0;
}

std::string inUseMessage(const fs::path& station, pid_t program) {
  const std::string by = program != 0 ? "its Talvir3 is running (process " + std::to_string(program) + ")"
                                      : "another start is making it ready";
  return station.string() + " is in use: " + by +
         "; its files are left as they are. To run a second station, start it with another --model; to start "
         "this one afresh, close its Talvir3 and start it with --fresh.";
}

StationLock::StationLock(const fs::path& station) {
  fs::create_directories(station);
  const fs::path path = station / kStationLock;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  // Held through the open file, so it ends with this process however it ends; not passed on to
  // Talvir3 (close-on-exec), whose own run is found by its program instead.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd_);
    if (error != EWOULDBLOCK)
      throw std::runtime_error("cannot lock " + path.string() + ": " + std::strerror(error));
    throw std::runtime_error(inUseMessage(station, runningProgram(station)));
  }
  if (const pid_t program = runningProgram(station)) {
    ::close(fd_);
    throw std::runtime_error(inUseMessage(station, program));
  }
}

StationLock::~StationLock() { ::close(fd_); }

}  // namespace demo
