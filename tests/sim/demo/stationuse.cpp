#include "stationuse.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace demo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramName = "Talvir3";

fs::path& processFolder() {
  static fs::path folder = "/proc";
  return folder;
}

std::optional<std::string> readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// What the process folder tells of a process whose program cannot be read. Each is missing when
// it cannot be read either (another user's process, a folder mounted with hidepid).
struct Seen {
  std::optional<std::string> name;     // the program name the kernel keeps (comm)
  char state = 0;                      // Z or X: it has ended
  std::optional<std::string> command;  // the first word of its command line ("" for a kernel thread)
  std::optional<fs::path> folder;      // its working folder
};

Seen look(const fs::path& process) {
  Seen seen;
  // "<pid> (<name>) <state> ...": the name may itself hold blanks and parentheses.
  if (const std::optional<std::string> stat = readText(process / "stat")) {
    const size_t open = stat->find('('), close = stat->rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
      seen.name = stat->substr(open + 1, close - open - 1);
      if (close + 2 < stat->size()) seen.state = (*stat)[close + 2];
    }
  }
  if (const std::optional<std::string> line = readText(process / "cmdline"))
    seen.command = line->substr(0, line->find('\0'));
  std::error_code unreadable;
  const fs::path folder = fs::read_symlink(process / "cwd", unreadable);
  if (!unreadable) seen.folder = folder;
  return seen;
}

bool samePath(const fs::path& a, const fs::path& b) {
  std::error_code error;
  const fs::path one = fs::weakly_canonical(a, error);
  if (error) return false;
  const fs::path other = fs::weakly_canonical(b, error);
  return !error && one == other;
}

// Whether a process whose program cannot be read runs the station's program, told by what can be
// read: its name, its command line, its working folder. nullopt: it does not; "" it does; any
// other text: it may, and why that cannot be told.
std::optional<std::string> matchUnreadable(const Seen& seen, const fs::path& program, const fs::path& station) {
  const bool named = seen.name || (seen.command && !seen.command->empty());
  const bool lookalike = (seen.name && *seen.name == kProgramName) ||
                         (seen.command && !seen.command->empty() && fs::path(*seen.command).filename() == kProgramName);
  if (named && !lookalike) return std::nullopt;
  if (seen.folder && samePath(*seen.folder, station)) return std::string();
  if (seen.command && !seen.command->empty()) {
    fs::path started = *seen.command;
    // A name without a folder was looked up in the search path, which is not known here.
    if (started.is_relative() && seen.folder && started.has_parent_path()) started = *seen.folder / started;
    if (started.is_absolute()) {
      if (samePath(started, program)) return std::string();
      return std::nullopt;
    }
    if (seen.folder) return std::nullopt;
    return "what it runs and its working folder cannot be read, and its command line starts with " + *seen.command;
  }
  if (named) {
    if (seen.folder) return std::nullopt;
    return "it is named " + *seen.name + ", and what it runs, its command line and its working folder cannot be read";
  }
  if (seen.folder) return std::nullopt;
  return std::string("nothing of it can be read");
}

}  // namespace

void setProcessFolderForTest(const fs::path& folder) { processFolder() = folder.empty() ? "/proc" : folder; }

StationProgram runningProgram(const fs::path& station) {
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(fs::absolute(station), error);
  if (error) return {};
  const fs::path program = fs::weakly_canonical(folder / kProgramName, error);
  if (error) return {};
  // A program whose file has been replaced or removed since it started is shown "... (deleted)".
  const std::string deleted = program.string() + " (deleted)";
  const pid_t self = ::getpid();
  StationProgram unsure;
  const fs::path& processes = processFolder();
  for (fs::directory_iterator it(processes, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str(), &rest, 10);
    if (name.empty() || *rest != '\0' || pid <= 0 || pid == self) continue;
    std::error_code unreadable;
    const std::string runs = fs::read_symlink(it->path() / "exe", unreadable).string();
    if (!unreadable) {
      if (runs == program.string() || runs == deleted) return {static_cast<pid_t>(pid), ""};
      continue;
    }
    // Another user's process (the kernel shows its program to its owner only), a kernel thread, or
    // one that has just ended.
    const Seen seen = look(it->path());
    std::error_code gone;
    if (seen.state == 'Z' || seen.state == 'X' || !fs::exists(it->path(), gone)) continue;
    const std::optional<std::string> match = matchUnreadable(seen, program, folder);
    if (!match) continue;
    if (match->empty()) return {static_cast<pid_t>(pid), ""};
    if (!unsure) unsure = {static_cast<pid_t>(pid), *match};
  }
  return unsure;
}

std::string inUseMessage(const fs::path& station, const StationProgram& program) {
  const std::string by =
      !program ? "another start is making it ready"
      : program.unsure.empty()
          ? "its Talvir3 is running (process " + std::to_string(program.process) + ")"
          : "process " + std::to_string(program.process) + " may be its Talvir3 (" + program.unsure + ")";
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
  if (const StationProgram program = runningProgram(station)) {
    ::close(fd_);
    throw std::runtime_error(inUseMessage(station, program));
  }
}

StationLock::~StationLock() { ::close(fd_); }

}  // namespace demo
