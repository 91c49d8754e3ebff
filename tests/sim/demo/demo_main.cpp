// talvir-demo: starts Talvir3 on the demonstration station.
//   talvir-demo --stage DIR --station DIR [--fresh] [--model MODEL] [--link tcp|serial|gpib]
// Starts the simulated test set of the model (T610 unless named) over the model's link (its own
// unless named): on a free loopback port, on a pseudo-terminal that Talvir3 reaches as COM9, or
// behind the simulated GPIB library that Talvir3 loads; the T680 is the external device and has no
// test set. It makes the station folder ready for it: a new station is a copy of the staged program
// folder DIR with the station's files; an existing one keeps its data (scripts, limits, phones,
// settings, results) and only gets the program's own files refreshed from the stage; --fresh starts
// the station afresh from the stage. A station whose Talvir3 runs (or that another start is making
// ready) is refused and left as it is. Relative folders count from the current folder. Then it runs
// the station's Talvir3 and waits for it. When Talvir3 ends the simulator stops and its exit status
// is returned.
#include <log4cxx/basicconfigurator.h>
#include <log4cxx/consoleappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "demostation.h"
#include "scpisim.h"
#include "stationuse.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

volatile sig_atomic_t childPid = 0;

// Passes a stop signal on to Talvir3; this program ends when Talvir3 has ended.
void forwardSignal(int signal) {
  if (childPid > 0) kill(childPid, signal);
}

int usage() {
  std::cerr << "usage: talvir-demo --stage DIR --station DIR [--fresh] [--model MODEL] [--link tcp|serial|gpib]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // What the station's libraries log while the station is made ready (a settings file of the
  // station that cannot be read, say) is told on the standard error.
  log4cxx::BasicConfigurator::configure(std::make_shared<log4cxx::ConsoleAppender>(
      std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("talvir-demo: %m%n")), LOG4CXX_STR("System.err")));
  log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getWarn());
  fs::path stage, station;
  bool fresh = false;
  demo::Setup setup;
  std::string link;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fresh")
      fresh = true;
    else if (arg == "--stage" && i + 1 < argc)
      stage = fs::absolute(argv[++i]);
    else if (arg == "--station" && i + 1 < argc)
      station = fs::absolute(argv[++i]);
    else if (arg == "--model" && i + 1 < argc)
      setup.model = argv[++i];
    else if (arg == "--link" && i + 1 < argc)
      link = argv[++i];
    else
      return usage();
  }
  if (stage.empty() || station.empty()) return usage();
  const std::vector<std::string>& models = demo::models();
  if (std::find(models.begin(), models.end(), setup.model) == models.end()) {
    std::cerr << "talvir-demo: no model " << setup.model << "; the models are";
    for (const std::string& model : models) std::cerr << " " << model;
    std::cerr << "\n";
    return 2;
  }
  setup.link = demo::defaultLink(setup.model);
  if (!link.empty() && (!demo::parseLink(link, setup.link) || !demo::supports(setup.model, setup.link))) {
    std::cerr << "talvir-demo: the " << setup.model << " is not demonstrated over " << link << "\n";
    return 2;
  }
  if (!fs::exists(stage / "Talvir3")) {
    std::cerr << "talvir-demo: " << (stage / "Talvir3").string() << " does not exist; build the dev preset first\n";
    return 1;
  }

  try {
    // Held until Talvir3 has ended: a second start of this station refuses and leaves it alone.
    const demo::StationLock lock(station);
    // The simulated test set and what Talvir3 needs to reach it.
    std::vector<std::string> reach;
    std::unique_ptr<sim::TestSet> testSet;
    std::unique_ptr<sim::TcpServer> server;
    std::unique_ptr<sim::PtyDevice> device;
    std::string where;
    if (setup.link != demo::Link::None) testSet = std::make_unique<sim::TestSet>(demo::simulatorTable(setup));
    switch (setup.link) {
      case demo::Link::Tcp:
        server = std::make_unique<sim::TcpServer>(*testSet);
        setup.port = server->port();
        where = "on 127.0.0.1:" + std::to_string(setup.port);
        break;
      case demo::Link::Serial:
        device = std::make_unique<sim::PtyDevice>(*testSet);
        reach.push_back("TALVIR_COM" + std::to_string(demo::kSerialComPort) + "=" + device->path());
        where = "on the serial line COM" + std::to_string(demo::kSerialComPort) + " (" + device->path() + ")";
        break;
      case demo::Link::Gpib:
        reach.push_back("TALVIR_GPIB_LIBRARY=" + sim::simGpibLibraryPath());
        reach.push_back("SIMGPIB_MODEL=" + demo::simulatorTable(setup));
        where = "on GPIB address " + std::to_string(demo::kGpibAddress);
        break;
      case demo::Link::None:
        break;
    }
    demo::prepareStation(stage, station, setup, fresh);
    if (setup.link == demo::Link::None)
      std::cout << "The " << setup.model << " is the external device: no test set\n";
    else
      std::cout << "Simulated " << setup.model << " test set " << where << "\n";
    std::cout << "Station folder: " << station.string() << "\n"
              << "Choose group DEMO, subgroup DEMO PHONE, script DEMO.RBT and press \"Run Test Script\"." << std::endl;

    // The station keeps its own registry file unless the caller chose one.
    if (!std::getenv("TALVIR_REGISTRY_FILE"))
      reach.push_back("TALVIR_REGISTRY_FILE=" + (station / "registry").string());
    std::vector<char*> env;
    for (std::string& entry : reach) env.push_back(entry.data());
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      const bool replaced = std::any_of(reach.begin(), reach.end(), [&](const std::string& r) {
        return r.compare(0, name.size() + 1, name + "=") == 0;
      });
      if (!replaced) env.push_back(*e);
    }
    env.push_back(nullptr);

    // A stop signal goes on to Talvir3; this program waits for it to end and then stops the
    // simulator.
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    std::string program = (station / "Talvir3").string();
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
    if (server) server->stop();
    if (device) device->stop();
    std::cout << "Talvir3 ended; the simulated test set is stopped. Results: " << (station / "Results").string()
              << std::endl;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  } catch (const std::exception& e) {
    std::cerr << "talvir-demo: " << e.what() << "\n";
    return 1;
  }
}
