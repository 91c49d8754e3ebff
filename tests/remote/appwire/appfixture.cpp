#include "appfixture.h"

#include "rapitestseam.h"
#include "tests/remote/clientlogfolder.h"

namespace apptest {

std::vector<std::string> logEntries() { return rapitest::clientLogEntries(); }
std::vector<std::string> callEntries(size_t from) { return rapitest::exportEntries(from, "appwire_"); }

AppTest::AppTest() {
  rapitest::clientLogFolder();
  appwire::logger();
  table().scriptAll(sim_);
  RapiTestSeam seam;
  seam.incomingPort = 0;
  seam.outgoingPort = sim_.port();
  setRapiTestSeam(seam);
}

AppTest::~AppTest() {
  if (handle_ != 0) appwire_Shutdown(handle_);
  setRapiTestSeam(RapiTestSeam{});
}

int32_t AppTest::connect() {
  int32_t handle = 0;
  const size_t entries = rapitest::clientLogEntries().size();
  const bool connected = appwire_Initialise(127, 0, 0, 1, &handle) == 0;
  EXPECT_TRUE(connected);
  if (connected) {
    EXPECT_TRUE(rapitest::waitForVersionTaken(entries));
  }
  if (handle != 0) handle_ = handle;
  return handle;
}

std::vector<t790sim::RecordedCall> AppTest::callsFrom(size_t from) const {
  std::vector<t790sim::RecordedCall> all = sim_.calls();
  if (from >= all.size()) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

}  // namespace apptest
