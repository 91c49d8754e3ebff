#pragma once
// The simulated T790 of the station tests: one server per T790 client library (the five remote-call
// libraries on their signature tables, tddmeter and sgenctl speaking the text protocol) and the port
// map that points the staged libraries at them. They live for the whole process (a library reads the
// port map once, when it loads).
#include <filesystem>
#include <map>
#include <string>

#include "t790sim.h"

namespace enginetest {

struct T790Servers {
  t790sim::T790Server rrc, bse, cell, app, fdd, tdd, sgen;
  static T790Servers& get();
  // Every server answers from its table again, without faults.
  void reset();
  // Links the staged libraries into a program folder, where the session loads them from.
  static void stageLibraries(const std::filesystem::path& programFolder);

 private:
  T790Servers();
};

// Every cell parameter the LTE commands read or write, as a fresh T790 holds them.
std::map<std::string, std::string> freshLteCellParameters();

}  // namespace enginetest
