// Talvir3 itself on the demonstration station whose lock file it cannot hold as its own: it starts at once,
// tells the technician in a box that it runs without the lock (naming the file and why), and runs
// the phone to PASS.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/folderlock.h"
#include "scpisim.h"
#include "tests/main/app/station_run.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// What the station holds at the lock file's name: a named pipe, or a private file of the station's
// owner under a second name, whose mode must stay its owner's.
TEST(StationLockAtTheStart, Talvir3WhoseLockFileIsNoPlainFileOfItsOwnTellsItInABoxAndRunsThePhoneToPass) {
  struct Kind {
    const char* is;
    bool (*make)(const fs::path& lock, const fs::path& elsewhere);
  } kinds[] = {
      {"a named pipe, not a plain file",
       [](const fs::path& lock, const fs::path&) { return ::mkfifo(lock.c_str(), 0644) == 0; }},
      {"a file with 2 hard links, not a plain file of its own",
       [](const fs::path& lock, const fs::path& elsewhere) {
         std::ofstream(elsewhere / "private") << "the owner's own\n";
         fs::permissions(elsewhere / "private", fs::perms::owner_read | fs::perms::owner_write);
         fs::create_hard_link(elsewhere / "private", lock);
         return true;
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.is);
    testsupport::TempDir root;
    const fs::path station = fs::canonical(root.path()) / "station";
    sim::TestSet set("T610");
    sim::TcpServer server(set);
    stationrun::makeStation(fs::canonical(STAGE_DIR), station, server.port());
    const fs::path lock = station / platform::kProgramFolderLock;
    fs::remove(lock);
    fs::create_directories(root.path() / "elsewhere");
    ASSERT_TRUE(kind.make(lock, root.path() / "elsewhere"));
    struct stat before {};
    ASSERT_EQ(::stat(lock.c_str(), &before), 0);
    const fs::path out = root.path() / "driver";
    fs::create_directories(out);

    const stationrun::Exit exit = stationrun::runTalvir3(station, out);
    const std::string told = "Talvir3 runs without the lock of its program folder (" + lock.string() + " is " +
                             kind.is +
                             "): nothing keeps the folder's programs and libraries from being replaced while it runs.";
    EXPECT_TRUE(WIFEXITED(exit.status) && WEXITSTATUS(exit.status) == 0) << "wait status " << exit.status << "\n"
                                                                         << exit.output;
    const std::string notes = fs::exists(out / "driver.txt") ? testsupport::readFile(out / "driver.txt") : "";
    EXPECT_EQ(stationrun::boxesTelling(out, told).size(), 1u) << notes;
    EXPECT_NE(notes.find("box CDecisionDlg | Place the phone in the test fixture"), std::string::npos) << notes;
    EXPECT_NE(notes.find("finished"), std::string::npos) << notes;
    const fs::path result = station / "Results/xxxxxxxxxxxxxxx.txt";
    EXPECT_NE((fs::exists(result) ? testsupport::readFile(result) : "").find("Result: PASS (0 failed)"),
              std::string::npos);
    EXPECT_NE(exit.output.find(told), std::string::npos) << exit.output;
    const std::string log = fs::exists(station / "log.txt") ? testsupport::readFile(station / "log.txt") : "";
    EXPECT_NE(log.find(" WARN  [Menue] " + told), std::string::npos) << log;
    struct stat after {};
    ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode) << "mode " << std::oct << (after.st_mode & 07777);
  }
}

}  // namespace
