// talvir-demo: starts Talvir3 on the demonstration station.
//   talvir-demo --stage DIR --station DIR [--fresh]
// Starts the simulated T610 test set on a free loopback port and makes the station folder ready for
// it: a new station is a copy of the staged program folder DIR with the station's files; an existing
// one keeps its data (scripts, limits, phones, settings, results) and only gets the program's own
// files refreshed from the stage; --fresh starts the station afresh from the stage. Then it runs the
// station's Talvir3 and waits for it. When Talvir3 ends the simulator stops and its exit status is
// returned.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "demostation.h"
#include "scpisim.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

volatile sig_atomic_t childPid = 0;

// Passes a stop signal on to Talvir3; this program ends when Talvir3 has ended.
void forwardSignal(int signal) {
  if (childPid > 0) kill(childPid, signal);
}

int usage() {
  std::cerr << "usage: talvir-demo --stage DIR --station DIR [--fresh]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path stage, station;
  bool fresh = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fresh")
      fresh = true;
    else if (arg == "--stage" && i + 1 < argc)
      stage = argv[++i];
    else if (arg == "--station" && i + 1 < argc)
      station = argv[++i];
    else
      return usage();
  }
  if (stage.empty() || station.empty()) return usage();
  if (!fs::exists(stage / "Talvir3")) {
    std::cerr << "talvir-demo: " << (stage / "Talvir3").string() << " does not exist; build the dev preset first\n";
    return 1;
  }

  try {
    sim::TestSet testSet("T610");
    sim::TcpServer server(testSet);
    demo::prepareStation(stage, station, server.port(), fresh);
    std::cout << "Simulated T610 test set on 127.0.0.1:" << server.port() << "\n"
              << "Station folder: " << fs::absolute(station).string() << "\n"
              << "Choose group DEMO, subgroup DEMO PHONE, script DEMO.RBT and press \"Run Test Script\"." << std::endl;

    // The station keeps its own registry file unless the caller chose one.
    std::string registry = "TALVIR_REGISTRY_FILE=" + fs::absolute(station / "registry").string();
    std::vector<char*> env;
    if (!std::getenv("TALVIR_REGISTRY_FILE")) env.push_back(registry.data());
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(nullptr);

    // A stop signal goes on to Talvir3; this program waits for it to end and then stops the
    // simulator.
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    std::string program = fs::absolute(station / "Talvir3").string();
    char* args[] = {program.data(), nullptr};
    pid_t child = 0;
    if (int rc = posix_spawn(&child, program.c_str(), nullptr, nullptr, args, env.data()); rc != 0) {
      std::cerr << "talvir-demo: cannot start " << program << ": " << std::strerror(rc) << "\n";
      return 1;
    }
    childPid = child;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    server.stop();
    std::cout << "Talvir3 ended; the simulated test set is stopped. Results: "
              << fs::absolute(station / "Results").string() << std::endl;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  } catch (const std::exception& e) {
    std::cerr << "talvir-demo: " << e.what() << "\n";
    return 1;
  }
}
