#pragma once
// One simulated T790 server per network-side library and the port map that points the libraries of a
// spawned Java program at them; the program's client log goes to the test's log folder.
#include <string>
#include <vector>

#include "javaprocess.h"
#include "signaturetable.h"
#include "t790sim.h"

namespace javatest {

class JavaStation {
 public:
  JavaStation();
  t790sim::T790Server rrc, bse, cell, app;

  // Runs the Java program (main class first) against the four servers.
  JavaRun run(const std::vector<std::string>& arguments, bool loose = false);
  // The simulator's signature of an export ("bsewire_LTE_Results_GetTrace"), whichever library it is of.
  static const t790sim::ExportSignature& signature(const std::string& exportName);
  // The simulator's table of a library ("rrcwire_" ... "appwire_").
  static const t790sim::SignatureTable& table(const std::string& prefix);
  // Scripts one export's reply: result `code`, then `outs`.
  void script(const std::string& exportName, int32_t code, const std::vector<t790sim::Value>& outs);
  // The server of a library prefix ("rrcwire_" ... "appwire_").
  t790sim::T790Server& server(const std::string& prefix);

 private:
  std::string portMap_;
};

// The calls a server recorded, without the remote-mode switches of Initialise and Shutdown.
std::vector<t790sim::RecordedCall> callsBetweenLifecycle(const t790sim::T790Server& server);

}  // namespace javatest
