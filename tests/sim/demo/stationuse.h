#pragma once
// Whether a demonstration station is in use: a start never changes the files of a station whose
// Talvir3 runs (a library rewritten under a running program brings it down at its next call).
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace demo {

// The station's start lock, a file of the station folder.
constexpr const char* kStationLock = "demostation.lock";

// The number of a running process whose program is the station's Talvir3 (started by a start or
// by hand, its start ended or not); 0 when none runs.
pid_t runningProgram(const std::filesystem::path& station);

// What a start says when it finds the station in use, by the running Talvir3 program (its process
// number) or, with 0, by another start that is making the station ready.
std::string inUseMessage(const std::filesystem::path& station, pid_t program);

// A start's hold on a station folder (made when missing): taken before the station is made ready
// and kept until the start ends, after its Talvir3. A second start of the same station cannot take
// it. Throws std::runtime_error (inUseMessage) when another start holds the station or its
// Talvir3 runs.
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
