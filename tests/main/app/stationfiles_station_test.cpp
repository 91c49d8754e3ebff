// Talvir3 itself on the demonstration station whose own files are not as the program left them:
// the phone's picture a named pipe, the transports' settings missing, empty, cut or no plain file.
// It never waits on a pipe nor aborts: it starts with its window, tells what is wrong naming the
// file, and logs the run to log.txt.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "scpisim.h"
#include "tests/main/app/station_run.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// A file the run never wrote reads as empty text, so a search in it fails as an ordinary
// expectation that can print the other evidence.
std::string textOf(const fs::path& path) { return fs::exists(path) ? testsupport::readFile(path) : std::string(); }

// What one run leaves behind, read into memory, with the two folders for checks on the files
// themselves. The paths hold only as long as the caller's TempDir, which is why each test keeps
// its root next to the run.
struct StationRun {
  stationrun::Exit exit;
  std::string notes, log;
  fs::path station, out;
};

// Talvir3 on a fresh demonstration station that change has made ready.
StationRun runOnStation(testsupport::TempDir& root, const std::function<void(const fs::path&)>& change) {
  StationRun run;
  run.station = fs::canonical(root.path()) / "station";
  // The test set and its server live until this function returns, so they answer throughout the
  // run. The server has to exist before makeStation, which writes its port into the station.
  sim::TestSet set("T610");
  sim::TcpServer server(set);
  stationrun::makeStation(fs::canonical(STAGE_DIR), run.station, server.port());
  // The change needs the complete station and must be done before the program starts.
  change(run.station);
  run.out = root.path() / "driver";
  fs::create_directories(run.out);
  run.exit = stationrun::runTalvir3(run.station, run.out);
  run.notes = textOf(run.out / "driver.txt");
  run.log = textOf(run.station / "log.txt");
  return run;
}

TEST(StationFilesAtTheStart, Talvir3WhosePhonePictureIsANamedPipeRunsThePhoneToPassAndLogsWhy) {
  testsupport::TempDir root;
  const StationRun run = runOnStation(root, [](const fs::path& station) {
    const fs::path picture = station / "Data/CPL_DB/Pictures/DEMO.BMP";
    // mkfifo fails on a name that exists, so the plain file goes first.
    fs::remove(picture);
    ASSERT_EQ(::mkfifo(picture.c_str(), 0644), 0);
  });
  const fs::path picture = run.station / "Data/CPL_DB/Pictures/DEMO.BMP";
  // Opening a pipe for reading normally blocks until a writer comes, and none comes here. A
  // program stuck on it would be ended by the time limit and fail this check.
  EXPECT_TRUE(WIFEXITED(run.exit.status) && WEXITSTATUS(run.exit.status) == 0)
      << "wait status " << run.exit.status << "\n"
      << run.exit.output;
  EXPECT_NE(run.notes.find("box CDecisionDlg | Place the phone in the test fixture"), std::string::npos) << run.notes;
  EXPECT_NE(run.notes.find("finished"), std::string::npos) << run.notes;
  EXPECT_NE(textOf(run.station / "Results/xxxxxxxxxxxxxxx.txt").find("Result: PASS (0 failed)"), std::string::npos);
  EXPECT_NE(run.log.find(" ERROR [Menue] cannot read " + picture.string() +
                         ": it is a named pipe (FIFO), not a regular file; the picture is not shown"),
            std::string::npos)
      << run.log;
  // The program must also have left the pipe in place, neither removed nor replaced by a picture.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(picture)));
}

TEST(StationFilesAtTheStart, Talvir3WhoseTransportsSettingsCannotBeReadStartsWithoutATransportAndTellsWhy) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> make;
    std::string how;  // after the file's name
  } cases[] = {
      {"missing", [](const fs::path& file) { fs::remove(file); }, " is missing"},
      {"empty", [](const fs::path& file) { std::ofstream(file, std::ios::trunc).flush(); },
       " is not well-formed XML ("},
      {"cut",
       [](const fs::path& file) {
         // The text is read before the stream opens the file, since opening with trunc empties it.
         // Truncating also writes into the existing file, so the settings have to be the station's
         // own copy and not a hard link to the stage.
         const std::string whole = testsupport::readFile(file);
         std::ofstream(file, std::ios::trunc) << whole.substr(0, whole.size() / 2);
       },
       " is not well-formed XML ("},
      {"a named pipe",
       [](const fs::path& file) {
         fs::remove(file);
         ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
       },
       " cannot be read (it is a named pipe (FIFO), not a regular file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir root;
    const StationRun run =
        runOnStation(root, [&](const fs::path& station) { c.make(station / "transports/transportsSettings.xml"); });
    const fs::path file = run.station / "transports/transportsSettings.xml";
    // For the XML cases the expected text stops at the opening bracket, leaving the parser's own
    // wording open.
    const std::string told = "Talvir3 starts without a transport: " + file.string() + c.how;
    EXPECT_TRUE(WIFEXITED(run.exit.status) && WEXITSTATUS(run.exit.status) == 0)
        << "wait status " << run.exit.status << "\n"
        << run.exit.output;
    // This is what the C++ runtime prints when an exception goes uncaught.
    EXPECT_EQ(run.exit.output.find("terminate called"), std::string::npos) << run.exit.output;
    // Exactly one box may tell it: none would hide the trouble, two would repeat it to the
    // technician.
    EXPECT_EQ(stationrun::boxesTelling(run.out, told).size(), 1u) << run.notes;
    EXPECT_NE(run.log.find(" WARN  [Menue] " + told), std::string::npos) << run.log;
    // The picture of the main window shows that the start went on past the warning.
    EXPECT_TRUE(fs::exists(run.out / "main-window.png")) << run.notes;
  }
}

}  // namespace
