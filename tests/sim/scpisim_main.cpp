// scpisim: a simulated SCPI test set as a program of its own, for running the suite against it.
//   scpisim [--model NAME] [--tcp PORT] [--pty] [--log FILE]
// --tcp 0 takes an ephemeral loopback port. The program prints "tcp PORT" and "pty PATH" lines on
// standard output once it serves, then runs until SIGINT or SIGTERM. --log appends every received
// command line to FILE.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "scpisim.h"

namespace {

void usage() { std::cerr << "usage: scpisim [--model NAME] [--tcp PORT] [--pty] [--log FILE]\n"; }

}  // namespace

int main(int argc, char** argv) {
  std::string model = "T610";
  std::string logPath;
  int tcpPort = -1;
  bool pty = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--model" && hasValue) {
      model = argv[++i];
    } else if (arg == "--tcp" && hasValue) {
      char* end = nullptr;
      long port = std::strtol(argv[++i], &end, 10);
      if (*end || port < 0 || port > 65535) {
        usage();
        return 2;
      }
      tcpPort = static_cast<int>(port);
    } else if (arg == "--pty") {
      pty = true;
    } else if (arg == "--log" && hasValue) {
      logPath = argv[++i];
    } else {
      usage();
      return 2;
    }
  }
  if (tcpPort < 0 && !pty) {
    usage();
    return 2;
  }

  // Block the stop signals before any thread starts, so only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    sim::TestSet set(model);
    std::ofstream log;
    std::mutex logMutex;
    if (!logPath.empty()) {
      log.open(logPath, std::ios::app | std::ios::binary);
      if (!log) {
        std::cerr << "scpisim: cannot open " << logPath << "\n";
        return 1;
      }
      set.setObserver([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        log << line << '\n' << std::flush;
      });
    }
    std::unique_ptr<sim::TcpServer> tcp;
    std::unique_ptr<sim::PtyDevice> device;
    if (tcpPort >= 0) {
      tcp = std::make_unique<sim::TcpServer>(set, static_cast<uint16_t>(tcpPort));
      std::cout << "tcp " << tcp->port() << "\n";
    }
    if (pty) {
      device = std::make_unique<sim::PtyDevice>(set);
      std::cout << "pty " << device->path() << "\n";
    }
    std::cout << std::flush;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (tcp) tcp->stop();
    if (device) device->stop();
    set.setObserver(nullptr);
  } catch (const std::exception& e) {
    std::cerr << "scpisim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
