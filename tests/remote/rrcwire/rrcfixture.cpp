/*
 * Sets up each test with its own simulator and points the library at it through the test seam,
 * then puts the default seam back. Tests note a log or call position, act, and read what was added
 * from there on.
 */
#include "rrcfixture.h"

#include <memory>

#include "rapiconnection.h"
#include "rapitestseam.h"
#include "tests/remote/clientlogfolder.h"

namespace rrctest {

std::vector<std::string> logEntries() { return rapitest::clientLogEntries(); }

std::vector<std::string> callEntries(size_t from) {
  std::vector<std::string> all = logEntries();
  std::vector<std::string> kept;
  // The index counts all entries, not only the kept ones, so it must come from logEntries().
  for (size_t i = from; i < all.size(); ++i) {
    for (const char* head : {"Completed ", "Marshalling ", "Executing ", "Unmarshalling ", "rrcwire_",
                             "RAPI exception ", "RAPI Exception "}) {
      if (all[i].rfind(head, 0) == 0) {
        kept.push_back(all[i]);
        break;
      }
    }
  }
  return kept;
}

int RrcTest::handlesIssued = 0;

RrcTest::RrcTest() {
  rapitest::clientLogFolder();
  rrcwire::logger();
  t790sim::rrcwire::scriptAll(sim_);
  RapiTestSeam seam;
  seam.incomingPort = 0;
  seam.outgoingPort = sim_.port();
  setRapiTestSeam(seam);
}

RrcTest::~RrcTest() {
  if (handle_ != 0) rrcwire_Shutdown(handle_);
  setRapiTestSeam(RapiTestSeam{});
}

int32_t RrcTest::connect() {
  int32_t handle = 0;
  // Noted before connecting, so that the wait below looks only at entries from this connection.
  const size_t entries = rapitest::clientLogEntries().size();
  const bool connected = rrcwire_Initialise(127, 0, 0, 1, &handle) == 0;
  EXPECT_TRUE(connected);
  if (connected) {
    EXPECT_TRUE(rapitest::waitForVersionTaken(entries));
  }
  // Tests the handle, not the result: a failed remote-mode step still leaves a registered
  // connection to shut down.
  if (handle != 0) {
    handle_ = handle;
    ++handlesIssued;
  }
  return handle;
}

std::vector<t790sim::RecordedCall> RrcTest::callsFrom(size_t from) const {
  std::vector<t790sim::RecordedCall> all = sim_.calls();
  // Keeps the iterator below from passing the end.
  if (from >= all.size()) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

void RrcTest::setWaitScale(double scale) {
  RapiTestSeam seam = rapiTestSeam();
  seam.waitScale = scale;
  setRapiTestSeam(seam);
}

uint16_t RrcTest::callbackPort(int32_t handle) const {
  return rrcwire::connections().getConnection(handle)->listeningPort();
}

}  // namespace rrctest
