/*
 * Builds a demonstration station in a folder, runs the program there as a child process and reads
 * back what the run left. makeStation has to fill the folder before runTalvir3 starts the program
 * in it. The output directory given to runTalvir3 must already exist, since the child's output
 * file is opened inside it. The same directory later gives boxesTelling the driver's notes.
 */
#include "tests/main/app/station_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "demostation.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace stationrun {

namespace fs = std::filesystem;

void makeStation(const fs::path& stage, const fs::path& station, int port) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage)) {
    const fs::path relative = fs::relative(entry.path(), stage);
    const fs::path target = station / relative;
    // is_directory follows links, so a link to a directory would pass for one; the second test
    // sends it on to be copied as a link.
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
  // Comes last because copy_file and create_hard_link fail on a target that already exists.
  demo::writeStation(station, port);
}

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
  // These pointers lead into the strings, so variables must not grow or change until the spawn is
  // done.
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
  // posix_spawnp returns the error number itself. The status then stays -1, which WIFEXITED does
  // not take for a normal exit.
  if (spawned != 0) {
    result.output = std::string("cannot start Talvir3: ") + std::strerror(spawned);
    return result;
  }
  // A signal can interrupt the wait, which is then repeated. The status is that of timeout, which
  // passes on the program's exit code, or gives 124 when the 120 seconds ran out.
  while (::waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
  }
  result.output = testsupport::readFile(output);
  return result;
}

std::vector<std::string> boxesTelling(const fs::path& driverOut, const std::string& text) {
  std::vector<std::string> boxes;
  std::ifstream notes(driverOut / "driver.txt");
  for (std::string line; std::getline(notes, line);)
    if (line.rfind("box ", 0) == 0 && line.find(text) != std::string::npos) boxes.push_back(line);
  return boxes;
}

}  // namespace stationrun
