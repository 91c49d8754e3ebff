#include "cellfixture.h"

#include "rapiconnection.h"
#include "rapitestseam.h"
#include "tests/remote/clientlogfolder.h"

namespace celltest {

std::vector<std::string> logEntries() { return rapitest::clientLogEntries(); }
std::vector<std::string> callEntries(size_t from) { return rapitest::exportEntries(from, "cellwire_"); }

CellTest::CellTest() {
  rapitest::clientLogFolder();
  cellwire::logger();
  table().scriptAll(sim_);
  RapiTestSeam seam;
  seam.incomingPort = 0;
  seam.outgoingPort = sim_.port();
  setRapiTestSeam(seam);
}

CellTest::~CellTest() {
  if (handle_ != 0) cellwire_Shutdown(handle_);
  setRapiTestSeam(RapiTestSeam{});
}

int32_t CellTest::connect() {
  int32_t handle = 0;
  const size_t entries = rapitest::clientLogEntries().size();
  const bool connected = cellwire_Initialise(127, 0, 0, 1, &handle) == 0;
  EXPECT_TRUE(connected);
  if (connected) {
    EXPECT_TRUE(rapitest::waitForVersionTaken(entries));
  }
  if (handle != 0) handle_ = handle;
  return handle;
}

std::vector<t790sim::RecordedCall> CellTest::callsFrom(size_t from) const {
  std::vector<t790sim::RecordedCall> all = sim_.calls();
  if (from >= all.size()) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

uint16_t CellTest::callbackPort(int32_t handle) const {
  return cellwire::connections().getConnection(handle)->listeningPort();
}

}  // namespace celltest
