// Talvir3 itself on the demonstration station, on the offscreen platform with the unattended
// technician (the run driver plug-in), its log file on a disk that is full before the program
// starts. The program logs at its start and all through the run: it starts, shows the window, runs
// the phone to PASS and ends normally, and the full log disk is told in one box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demostation.h"
#include "scpisim.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A station over the staged program folder: the program's own files hard links to the stage's
// (the station never writes them), its data and settings copies, then the demonstration's files.
void makeStation(const fs::path& stage, const fs::path& station, int port) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage)) {
    const fs::path relative = fs::relative(entry.path(), stage);
    const fs::path target = station / relative;
    if (entry.is_directory() && !entry.is_symlink()) {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    if (entry.is_symlink())
      fs::copy_symlink(entry.path(), target);
    else if (demo::isProgramFile(stage, relative))
      fs::create_hard_link(entry.path(), target);
    else
      fs::copy_file(entry.path(), target);
  }
  demo::writeStation(station, port);
}

struct Exit {
  int status = -1;
  std::string output;
};

// Runs the station's Talvir3 with the run driver (at most 120 s); its standard output and error.
Exit runTalvir3(const fs::path& station, const fs::path& driverOut) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "TALVIR_REGISTRY_FILE" || name == "QT_QPA_PLATFORM")
      continue;
    variables.push_back(variable);
  }
  variables.push_back("QT_QPA_PLATFORM=offscreen");
  variables.push_back("QT_PLUGIN_PATH=" RUN_DRIVER_PLUGINS);
  variables.push_back("QT_QPA_GENERIC_PLUGINS=talvirrundriver");
  variables.push_back("TALVIR_RUN_DRIVER_OUT=" + driverOut.string());
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = {"timeout", "-k", "10", "120", (station / "Talvir3").string()};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string output = (driverOut / "talvir3.out").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  Exit result;
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "timeout", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.output = std::string("cannot start Talvir3: ") + std::strerror(spawned);
    return result;
  }
  while (::waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
  }
  result.output = testsupport::readFile(output);
  return result;
}

TEST(LogOnAFullDisk, Talvir3StartsRunsThePhoneToPassAndTellsTheFullLogOnce) {
  if (!testsupport::inMountNamespace()) return;
  testsupport::TempDir root;
  const fs::path station = root.path() / "station";
  sim::TestSet set("T610");
  sim::TcpServer server(set);
  makeStation(fs::canonical(STAGE_DIR), station, server.port());
  // The shipped logging configuration, its file in a folder of its own on a small disk.
  std::string properties = testsupport::readFile(station / "logging.properties");
  const std::string file = "log4j.appender.file.File=log.txt";
  ASSERT_NE(properties.find(file), std::string::npos) << properties;
  properties.replace(properties.find(file), file.size(), "log4j.appender.file.File=Logs/log.txt");
  root.write("station/logging.properties", properties);
  fs::create_directories(station / "Logs");
  testsupport::SmallDisk disk(station / "Logs", 64 * 1024);
  disk.fill();
  const fs::path out = root.path() / "driver";
  fs::create_directories(out);

  const Exit exit = runTalvir3(station, out);
  EXPECT_TRUE(WIFEXITED(exit.status) && WEXITSTATUS(exit.status) == 0) << "wait status " << exit.status << "\n"
                                                                       << exit.output;
  const std::string notes = fs::exists(out / "driver.txt") ? testsupport::readFile(out / "driver.txt") : "";
  const std::string told = "The log file " + (station / "Logs/log.txt").string() +
                           " cannot be written (No space left on device): its records are dropped until it can be "
                           "written again.";
  std::vector<std::string> boxes;
  std::istringstream lines(notes);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("box ", 0) == 0) boxes.push_back(line);
  ASSERT_GE(boxes.size(), 1u) << notes;
  EXPECT_NE(boxes[0].find(told), std::string::npos) << notes;
  EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                          [](const std::string& box) { return box.find("The log file") != std::string::npos; }),
            1)
      << notes;
  EXPECT_NE(notes.find("box CDecisionDlg | Place the phone in the test fixture"), std::string::npos) << notes;
  EXPECT_NE(notes.find("finished"), std::string::npos) << notes;
  EXPECT_NE(testsupport::readFile(station / "Results/xxxxxxxxxxxxxxx.txt").find("Result: PASS (0 failed)"),
            std::string::npos);
  // Standard error tells it as well; of the records nothing reached the full disk, not even part.
  EXPECT_NE(exit.output.find(told), std::string::npos) << exit.output;
  EXPECT_EQ(fs::file_size(station / "Logs/log.txt"), 0u);
}

}  // namespace
