#include "fddfixture.h"

#include <cstdlib>
#include <memory>

#include "rapitestseam.h"
#include "tests/remote/clientlogfolder.h"

namespace fddtest {

std::vector<std::string> logEntries() { return rapitest::clientLogEntries(); }

int FddTest::connectionsMade = 0;

FddTest::FddTest() {
  rapitest::clientLogFolder();
  fddmeter::logger();
  t790sim::fddmeter::scriptAll(sim_);
  RapiTestSeam seam;
  seam.incomingPort = 0;
  seam.outgoingPort = sim_.port();
  setRapiTestSeam(seam);
}

FddTest::~FddTest() {
  if (connected_) fddmeter_Shutdown();
  setRapiTestSeam(RapiTestSeam{});
}

void FddTest::connect() {
  const size_t entries = logEntries().size();
  ASSERT_EQ(fddmeter_Initialise(127, 0, 0, 1), 0);
  connected_ = true;
  ++connectionsMade;
  EXPECT_TRUE(rapitest::waitForVersionTaken(entries));
}

FddObjectRecord* FddTest::object() {
  FddObjectRecord* record = nullptr;
  EXPECT_EQ(fddmeter_CreateObject(0, &record), 0);
  return record;
}

std::vector<t790sim::RecordedCall> FddTest::callsFrom(size_t from) const {
  std::vector<t790sim::RecordedCall> all = sim_.calls();
  if (from >= all.size()) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

}  // namespace fddtest
