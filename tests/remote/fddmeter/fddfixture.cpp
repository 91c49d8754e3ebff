#include "fddfixture.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "rapitestseam.h"
#include "tests/remote/rapilogentries.h"
#include "tests/support/tempdir.h"

namespace fddtest {

namespace {
// The client log goes to "RAPI4_Client.log" in the working folder, switched on by the settings
// file; both are fixed before the library's logger first runs.
const std::filesystem::path& processFolder() {
  static const std::unique_ptr<testsupport::TempDir> folder = [] {
    auto dir = std::make_unique<testsupport::TempDir>();
    std::filesystem::path settings = dir->write("RAPILoggingSetting.ini", "[LogLevels]\nRAPILogging=On\n");
    setenv("TALVIR_RAPI_LOGGING_INI", settings.c_str(), 1);
    if (chdir(dir->path().c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir->path();
    return dir;
  }();
  return folder->path();
}
}  // namespace

std::vector<std::string> logEntries() { return rapitest::logEntries(processFolder() / "RAPI4_Client.log"); }

int FddTest::connectionsMade = 0;

FddTest::FddTest() {
  processFolder();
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
  ASSERT_EQ(fddmeter_Initialise(127, 0, 0, 1), 0);
  connected_ = true;
  ++connectionsMade;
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
