// Whether a demonstration station's Talvir3 runs, read from a folder laid out as the process folder:
// a process whose program cannot be read (another user's) is told by what can be read of it, and a
// start refuses, changing no file of the station, when it is the station's Talvir3 or may be.
#include "stationuse.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "demostation.h"
#include "tests/sim/demo/tests/snapshot.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// One process as the process folder shows it; a part left out cannot be read.
struct Process {
  std::optional<std::string> exe;      // where its program link leads
  std::optional<std::string> stat;     // its name and state, "Talvir3) S" ("<pid> (" goes before)
  std::optional<std::string> cmdline;  // its command line, words separated by NUL
  std::optional<std::string> cwd;      // where its working-folder link leads
};

// The process folder of a test, read in place of /proc for the scope's lifetime.
class Processes {
 public:
  Processes() { demo::setProcessFolderForTest(dir_.path()); }
  ~Processes() { demo::setProcessFolderForTest({}); }
  Processes(const Processes&) = delete;
  Processes& operator=(const Processes&) = delete;

  void add(int pid, const Process& p) {
    const fs::path folder = dir_.path() / std::to_string(pid);
    fs::create_directories(folder);
    if (p.exe) fs::create_symlink(*p.exe, folder / "exe");
    if (p.stat) dir_.write(std::to_string(pid) + "/stat", std::to_string(pid) + " (" + *p.stat + " 1 1 1");
    if (p.cmdline) dir_.write(std::to_string(pid) + "/cmdline", *p.cmdline);
    if (p.cwd) fs::create_symlink(*p.cwd, folder / "cwd");
  }

 private:
  testsupport::TempDir dir_;
};

std::string words(std::initializer_list<std::string> list) {
  std::string line;
  for (const std::string& w : list) line += w + '\0';
  return line;
}

enum class Found { None, Sure, Unsure };

TEST(StationUse, AProcessWhoseProgramCannotBeReadIsToldByWhatCanBeRead) {
  testsupport::TempDir dir;
  const fs::path station = fs::canonical(dir.path()) / "station";
  fs::create_directories(station);
  const std::string program = (station / "Talvir3").string();
  const std::string elsewhere = (fs::canonical(dir.path()) / "other").string();
  fs::create_directories(elsewhere);
  struct Case {
    const char* what;
    Process process;
    Found found;
  } cases[] = {
      {"its program is the station's", {program, "Talvir3) S", words({program}), station.string()}, Found::Sure},
      {"its program was replaced since it started", {program + " (deleted)", {}, {}, {}}, Found::Sure},
      {"its program is another station's", {elsewhere + "/Talvir3", "Talvir3) S", {}, {}}, Found::None},
      {"unreadable, started by the station's full name",
       {{}, "Talvir3) S", words({program, "-platform", "offscreen"}), {}},
       Found::Sure},
      {"unreadable, started by a relative name in the station folder",
       {{}, "Talvir3) S", words({"./Talvir3"}), station.string()},
       Found::Sure},
      {"unreadable, started by a relative name elsewhere",
       {{}, "Talvir3) S", words({"./Talvir3"}), elsewhere},
       Found::None},
      {"unreadable, started by a bare name in the station folder",
       {{}, {}, words({"Talvir3"}), station.string()},
       Found::Sure},
      {"unreadable, another station's by its full name",
       {{}, "Talvir3) S", words({elsewhere + "/Talvir3"}), {}},
       Found::None},
      {"unreadable, another program in the station folder",
       {{}, "bash) S", words({"-bash"}), station.string()},
       Found::None},
      {"a kernel thread", {{}, "kworker/0:1) I", "", {}}, Found::None},
      {"another user's shell", {{}, "bash) S", words({"-bash"}), {}}, Found::None},
      {"an ended Talvir3 not yet reaped", {{}, "Talvir3) Z", "", {}}, Found::None},
      {"unreadable, a relative name whose folder cannot be read",
       {{}, "Talvir3) S", words({"./Talvir3"}), {}},
       Found::Unsure},
      {"unreadable, named Talvir3 and nothing more", {{}, "Talvir3) S", {}, {}}, Found::Unsure},
      {"nothing readable", {}, Found::Unsure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Processes processes;
    processes.add(1, {"/usr/lib/systemd/systemd", "systemd) S", words({"/sbin/init"}), "/"});
    processes.add(4242, c.process);
    const demo::StationProgram found = demo::runningProgram(station);
    EXPECT_EQ(found.process, c.found == Found::None ? 0 : 4242);
    EXPECT_EQ(found.unsure.empty(), c.found != Found::Unsure) << found.unsure;
  }
}

using demotest::snapshot;

// A finished station whose Talvir3 another user started by hand, or a process of which nothing can
// be read: a start, plain or afresh, refuses at its lock and again where it makes the station
// ready, names the process, and changes no file of the station.
TEST(StationUse, AStartRefusesForATalvir3WhoseProgramCannotBeReadAndChangesNoFile) {
  testsupport::TempDir dir;
  const fs::path station = fs::canonical(dir.path()) / "station";
  const fs::path stage = dir.path() / "stage";
  dir.write("stage/Talvir3", "new program");
  demo::writeStation(station, demo::Setup{});
  dir.write("station/Talvir3", "program");
  struct Case {
    const char* what;
    Process process;
    std::string told;
  } cases[] = {
      {"started by hand as ./Talvir3 in the station folder",
       {{}, "Talvir3) S", words({"./Talvir3"}), station.string()},
       "its Talvir3 is running (process 4242)"},
      {"nothing of it readable", {}, "process 4242 may be its Talvir3 (nothing of it can be read)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Processes processes;
    { const demo::StationLock unused(station); }  // the lock file any start makes
    const std::map<std::string, std::string> before = snapshot(station);
    processes.add(4242, c.process);
    const std::string inUse = station.string() + " is in use: " + c.told + "; its files are left as they are.";
    try {
      const demo::StationLock lock(station);
      ADD_FAILURE() << "the station's lock was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(inUse), std::string::npos) << e.what();
    }
    for (const bool fresh : {false, true}) {
      try {
        demo::prepareStation(stage, station, demo::Setup{}, fresh);
        ADD_FAILURE() << "the station was made ready" << (fresh ? " afresh" : "");
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(inUse), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(snapshot(station), before);
    EXPECT_EQ(testsupport::readFile(station / "Talvir3"), "program");
  }
}

}  // namespace
