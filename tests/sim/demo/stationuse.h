#pragma once
// Whether a demonstration station is in use: a start never changes the files of a station whose
// Talvir3 runs (a library rewritten under a running program brings it down at its next call).
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace demo {

// The station's start lock, a file of the station folder.
constexpr const char* kStationLock = "demostation.lock";

// A running process that is, or may be, the station's Talvir3.
struct StationProgram {
  pid_t process = 0;   // 0: none
  std::string unsure;  // "" when it is known to run the station's Talvir3; else why that cannot be told
  explicit operator bool() const { return process != 0; }
};

// The running process whose program is the station's Talvir3 (started by a start or by hand, by
// this user or another, its start ended or not); none when none runs. A process whose program
// cannot be read (another user's: the kernel shows it to its owner only) is told by what can be
// read: its name, its command line, its working folder. One that may be the station's Talvir3 and
// cannot be told from it (nothing of it can be read, or its command line names Talvir3 in a folder
// that cannot be read) is given as unsure: a start refuses for it as well.
StationProgram runningProgram(const std::filesystem::path& station);

// What a start says when it finds the station in use, by a running Talvir3 program (sure or not)
// or, with none, by another start that is making the station ready.
std::string inUseMessage(const std::filesystem::path& station, const StationProgram& program);

// Where runningProgram reads the processes: /proc, or for a test a folder laid out like it
// ("<pid>/exe", "<pid>/stat", "<pid>/cmdline", "<pid>/cwd"); an empty path is /proc again.
void setProcessFolderForTest(const std::filesystem::path& folder);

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
