#include "bsefixture.h"

#include "rapiconnection.h"
#include "rapitestseam.h"
#include "tests/remote/clientlogfolder.h"

namespace bsetest {

std::vector<std::string> logEntries() { return rapitest::clientLogEntries(); }
std::vector<std::string> callEntries(size_t from) { return rapitest::exportEntries(from, "bsewire_"); }

BseTest::BseTest() {
  rapitest::clientLogFolder();
  bsewire::logger();
  table().scriptAll(sim_);
  RapiTestSeam seam;
  seam.incomingPort = 0;
  seam.outgoingPort = sim_.port();
  setRapiTestSeam(seam);
}

BseTest::~BseTest() {
  if (handle_ != 0) bsewire_Shutdown(handle_);
  setRapiTestSeam(RapiTestSeam{});
}

int32_t BseTest::connect() {
  int32_t handle = 0;
  const size_t entries = rapitest::clientLogEntries().size();
  const bool connected = bsewire_Initialise(127, 0, 0, 1, &handle) == 0;
  EXPECT_TRUE(connected);
  if (connected) {
    EXPECT_TRUE(rapitest::waitForVersionTaken(entries));
  }
  if (handle != 0) handle_ = handle;
  return handle;
}

std::vector<t790sim::RecordedCall> BseTest::callsFrom(size_t from) const {
  std::vector<t790sim::RecordedCall> all = sim_.calls();
  if (from >= all.size()) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

void BseTest::setWaitScale(double scale) {
  RapiTestSeam seam = rapiTestSeam();
  seam.waitScale = scale;
  setRapiTestSeam(seam);
}

uint16_t BseTest::callbackPort(int32_t handle) const {
  return bsewire::connections().getConnection(handle)->listeningPort();
}

}  // namespace bsetest
