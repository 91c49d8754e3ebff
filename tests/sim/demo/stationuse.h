#pragma once
// Whether a demonstration station is in use: a start never changes the files of a station whose
// Talvir3 runs (a library rewritten under a running program brings it down at its next call). A
// running Talvir3 holds its program folder's lock (platform/fs/folderlock.h) whoever started it and
// through whatever link; a start asks that lock, not the process table.
#include <filesystem>
#include <string>

#include "platform/fs/folderlock.h"

namespace demo {

// The station's start lock, a file of the station folder.
constexpr const char* kStationLock = "demostation.lock";

// What a start says when it finds the station in use: by its running Talvir3 or, when none runs,
// by another start that is making the station ready.
std::string inUseMessage(const std::filesystem::path& station, bool programRuns);

// What a start says when the station's lock file cannot be asked (reason tells why): it cannot
// take the station as free.
std::string cannotAskMessage(const std::filesystem::path& station, const std::string& reason);

// Whether a Talvir3 runs from the station folder (asked, not waited for). Throws std::runtime_error
// (cannotAskMessage) when the program folder's lock file cannot be opened or asked.
bool programRuns(const std::filesystem::path& station);

// The hold of a start that replaces the station's files (the station folder made when missing):
// none runs from the station until it is let go. Throws std::runtime_error (inUseMessage) when
// the station's Talvir3 runs, or naming the lock file when it cannot be opened or locked.
platform::FolderLock holdForRefresh(const std::filesystem::path& station);

// A start's hold on a station folder (made when missing): taken before the station is made ready
// and kept until the start ends, after its Talvir3. A second start of the same station cannot take
// it. Throws std::runtime_error (inUseMessage) when another start holds the station or its
// Talvir3 runs, and naming a lock file that cannot be opened or asked (one that is not a plain
// file, one this user may not read).
class StationLock {
 public:
  explicit StationLock(const std::filesystem::path& station);
  ~StationLock();
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace demo
