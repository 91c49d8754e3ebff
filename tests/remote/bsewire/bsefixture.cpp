#include "bsefixture.h"

#include <unistd.h>

#include <memory>

#include "rapiconnection.h"
#include "rapitestseam.h"
#include "tests/remote/rapilogentries.h"
#include "tests/support/tempdir.h"

namespace bsetest {

namespace {
// The client log goes to "RAPI4_Client.log" in the working folder, switched on by the settings
// file; both are fixed before the library's logger first runs.
const std::filesystem::path& bseProcessFolder() {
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

std::vector<std::string> logEntries() { return rapitest::logEntries(bseProcessFolder() / "RAPI4_Client.log"); }

std::vector<std::string> callEntries(size_t from) {
  std::vector<std::string> all = logEntries();
  std::vector<std::string> kept;
  for (size_t i = from; i < all.size(); ++i) {
    for (const char* head : {"Completed ", "Marshalling ", "Executing ", "Unmarshalling ", "bsewire_", "Wait for ",
                             "RAPI exception ", "RAPI Exception "}) {
      if (all[i].rfind(head, 0) == 0) {
        kept.push_back(all[i]);
        break;
      }
    }
  }
  return kept;
}

BseTest::BseTest() {
  bseProcessFolder();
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
  EXPECT_EQ(bsewire_Initialise(127, 0, 0, 1, &handle), 0);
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
