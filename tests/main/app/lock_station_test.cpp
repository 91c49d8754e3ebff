// Talvir3 itself on the demonstration station whose lock file it cannot hold: it starts at once,
// tells the technician in a box that it runs without the lock (naming the file and why), and runs
// the phone to PASS.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/folderlock.h"
#include "scpisim.h"
#include "tests/main/app/station_run.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

TEST(StationLockAtTheStart, Talvir3WhoseLockFileIsANamedPipeTellsItInABoxAndRunsThePhoneToPass) {
  testsupport::TempDir root;
  const fs::path station = fs::canonical(root.path()) / "station";
  sim::TestSet set("T610");
  sim::TcpServer server(set);
  stationrun::makeStation(fs::canonical(STAGE_DIR), station, server.port());
  const fs::path lock = station / platform::kProgramFolderLock;
  fs::remove(lock);
  ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
  const fs::path out = root.path() / "driver";
  fs::create_directories(out);

  const stationrun::Exit exit = stationrun::runTalvir3(station, out);
  const std::string told = "Talvir3 runs without the lock of its program folder (" + lock.string() +
                           " is a named pipe, not a plain file): nothing keeps the folder's programs and libraries "
                           "from being replaced while it runs.";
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
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(lock)));
}

}  // namespace
