// The front libraries as the main program uses them: loaded by their ".dll" names, each network-side
// library's ports moved to its own simulated server by the port map, every call made without a handle.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "appsignatures.h"
#include "bsesignatures.h"
#include "cellsignatures.h"
#include "platform/dynlib/dynlib.h"
#include "platform/registry/registry.h"
#include "rrcsignatures.h"
#include "t790sim.h"
#include "tests/remote/clientlogfolder.h"
#include "tests/remote/tablerows.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"

namespace fronttest {
namespace {

using t790sim::Value;

// One simulated server per network-side library, and the four fronts loaded with the port map that
// points the libraries at them; made once, since a library reads the map when it loads.
struct FrontStation {
  t790sim::T790Server rrc, bse, cell, app;
  platform::LibraryHandle rrcfront = nullptr, bsefront = nullptr, cellfront = nullptr, appfront = nullptr;

  FrontStation() {
    rapitest::clientLogFolder();
    t790sim::rrcwire::scriptAll(rrc);
    t790sim::bsewire::signatures().scriptAll(bse);
    t790sim::cellwire::signatures().scriptAll(cell);
    t790sim::appwire::signatures().scriptAll(app);
    testsupport::EnvScope map("TALVIR_RAPI_PORT_MAP", "6011=" + std::to_string(rrc.port()) +
                                                          ",6001=0,6009=" + std::to_string(bse.port()) +
                                                          ",6002=0,6014=" + std::to_string(cell.port()) +
                                                          ",6004=0,6013=" + std::to_string(app.port()) + ",6003=0");
    rrcfront = platform::loadLibrary(FRONT_STAGE_DIR "/rrcfront.dll");
    bsefront = platform::loadLibrary(FRONT_STAGE_DIR "/bsefront.dll");
    cellfront = platform::loadLibrary(FRONT_STAGE_DIR "/cellfront.dll");
    appfront = platform::loadLibrary(FRONT_STAGE_DIR "/appfront.dll");
  }
  static FrontStation& get() {
    static FrontStation* station = new FrontStation;  // the libraries stay loaded until the process ends
    return *station;
  }
};

template <class Function>
Function entry(platform::LibraryHandle library, const char* name) {
  void* symbol = library == nullptr ? nullptr : platform::getProcAddress(library, name);
  EXPECT_NE(symbol, nullptr) << name;
  return reinterpret_cast<Function>(symbol);
}

TEST(FrontLibraries, LoadByTheirDllNames) {
  FrontStation& station = FrontStation::get();
  EXPECT_NE(station.rrcfront, nullptr) << platform::libraryError();
  EXPECT_NE(station.bsefront, nullptr);
  EXPECT_NE(station.cellfront, nullptr);
  EXPECT_NE(station.appfront, nullptr);
}

TEST(FrontLibraries, RrcfrontUsesNoHandleBeforeInitialiseAndAfterShutdown) {
  FrontStation& station = FrontStation::get();
  auto send = entry<int32_t (*)(const char*, int32_t, int32_t)>(station.rrcfront, "rrcfront_SendCommand");
  auto initialise = entry<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>(station.rrcfront, "rrcfront_Initialise");
  auto shutdown = entry<int32_t (*)()>(station.rrcfront, "rrcfront_Shutdown");
  auto version = entry<int32_t (*)(int32_t*)>(station.rrcfront, "rrcfront_GetServerVersion");
  ASSERT_FALSE(::testing::Test::HasFailure());

  std::array<int32_t, 4> record{};
  EXPECT_EQ(version(record.data()), 0);
  EXPECT_EQ(record, (std::array<int32_t, 4>{2, 0, 0, 0}));
  EXPECT_EQ(send("FORW TE Activate -1", 19, 5000), -15);
  EXPECT_TRUE(station.rrc.calls().empty()) << "nothing reached the simulator";

  ASSERT_EQ(initialise(127, 0, 0, 1), 0);
  EXPECT_EQ(send("FORW TE Activate -1", 19, 5000), 0);
  EXPECT_EQ(initialise(127, 0, 0, 256), -16);
  EXPECT_EQ(send("FORW TE Activate -1", 19, 5000), 0) << "a refused octet keeps the stored handle";
  EXPECT_EQ(shutdown(), 0);
  const size_t after = station.rrc.calls().size();
  EXPECT_EQ(send("FORW TE Activate -1", 19, 5000), -15);
  EXPECT_EQ(station.rrc.calls().size(), after);

  std::vector<std::string> names;
  for (const auto& call : station.rrc.calls()) names.push_back(call.name);
  EXPECT_EQ(names, (std::vector<std::string>{"rrcwire_RemoteConnection_Set", "rrcwire_SendCommand",
                                             "rrcwire_SendCommand", "rrcwire_RemoteConnection_Set"}));
  EXPECT_EQ(station.rrc.calls()[1].args,
            (std::vector<Value>{Value::str("FORW TE Activate -1"), Value::int32(19), Value::int32(5000)}));
}

TEST(FrontLibraries, BsefrontPassesTheResultHandleFirstAndNoConnectionHandle) {
  FrontStation& station = FrontStation::get();
  auto initialise = entry<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>(station.bsefront, "bsefront_Initialise");
  auto getHandle = entry<int32_t (*)(int32_t, int32_t*)>(station.bsefront, "bsefront_LTE_Results_GetHandle");
  auto evm = entry<int32_t (*)(int32_t, float*)>(station.bsefront, "bsefront_LTE_Results_Evm_Rms_Get");
  auto frequency = entry<int32_t (*)(int32_t, double)>(station.bsefront, "bsefront_RX_CentreFrequency_Set");
  auto version = entry<int32_t (*)(int32_t*)>(station.bsefront, "bsefront_GetServerVersion");
  auto shutdown = entry<int32_t (*)()>(station.bsefront, "bsefront_Shutdown");
  ASSERT_FALSE(::testing::Test::HasFailure());
  std::array<int32_t, 4> record{};
  EXPECT_EQ(version(record.data()), 0);
  EXPECT_EQ(record, (std::array<int32_t, 4>{7, 0, 0, 0}));

  ASSERT_EQ(initialise(127, 0, 0, 1), 0);
  t790sim::bsewire::signatures().script(station.bse, "bsewire_LTE_Results_GetHandle", 0, {Value::int32(33)});
  t790sim::bsewire::signatures().script(station.bse, "bsewire_LTE_Results_Evm_Rms_Get", 0, {Value::float32(1.5f)});
  int32_t results = 0;
  ASSERT_EQ(getHandle(2, &results), 0);
  float value = 0;
  EXPECT_EQ(evm(results, &value), 0);
  EXPECT_EQ(value, 1.5f);
  EXPECT_EQ(frequency(4, 1950.123456e6), 0);
  EXPECT_EQ(shutdown(), 0);
  auto calls = station.bse.calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[1].args, std::vector<Value>{Value::int32(2)});
  EXPECT_EQ(calls[2].name, "bsewire_LTE_Results_Evm_Rms_Get");
  EXPECT_EQ(calls[2].args, std::vector<Value>{Value::int32(33)});
  EXPECT_EQ(calls[3].args, (std::vector<Value>{Value::int32(4), Value::float64(1950.123456e6)}));
}

TEST(FrontLibraries, CellfrontAndAppfrontRefuseRemoteModeThemselves) {
  FrontStation& station = FrontStation::get();
  auto cellMode = entry<int32_t (*)(int32_t)>(station.cellfront, "cellfront_RemoteConnection_Set");
  auto appMode = entry<int32_t (*)(int32_t)>(station.appfront, "appfront_RemoteConnection_Set");
  auto cellInitialise =
      entry<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>(station.cellfront, "cellfront_Initialise");
  auto rsrp = entry<int32_t (*)(double*, double*)>(station.cellfront, "cellfront_getRSRP_RSRQ");
  auto cellShutdown = entry<int32_t (*)()>(station.cellfront, "cellfront_Shutdown");
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_EQ(cellMode(-1), -17);
  EXPECT_EQ(appMode(0), -17);
  ASSERT_EQ(cellInitialise(127, 0, 0, 1), 0);
  const size_t before = station.cell.calls().size();
  EXPECT_EQ(cellMode(0), -17);
  EXPECT_EQ(station.cell.calls().size(), before) << "the connection stays in remote mode";
  t790sim::cellwire::signatures().script(station.cell, "cellwire_getRSRP_RSRQ", 0,
                                         {Value::float64(-90.0), Value::float64(-10.5)});
  double p = 0, q = 0;
  EXPECT_EQ(rsrp(&p, &q), 0);
  EXPECT_EQ(p, -90.0);
  EXPECT_EQ(q, -10.5);
  EXPECT_EQ(cellShutdown(), 0);
}

TEST(FrontLibraries, AppfrontReadsTheRapiVersionFromTheRegistry) {
  FrontStation& station = FrontStation::get();
  auto length = entry<int32_t (*)(int32_t*)>(station.appfront, "appfront_GetRAPIVersionLength");
  auto text = entry<int32_t (*)(char*, int32_t)>(station.appfront, "appfront_GetRAPIVersion");
  auto initialise = entry<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>(station.appfront, "appfront_Initialise");
  auto outputMode = entry<int32_t (*)(int32_t*)>(station.appfront, "appfront_OutputMode_Get");
  auto shutdown = entry<int32_t (*)()>(station.appfront, "appfront_Shutdown");
  ASSERT_FALSE(::testing::Test::HasFailure());
  testsupport::TempDir dir;
  testsupport::EnvScope registry("TALVIR_REGISTRY_FILE", (dir.path() / "registry").string());

  int32_t size = -1;
  EXPECT_EQ(length(&size), 0);
  EXPECT_EQ(size, 0) << "no value: the empty text";
  ASSERT_TRUE(platform::regSetString("Software\\Kestrova\\Remote", "Version", "4.1.7"));
  EXPECT_EQ(length(&size), 0);
  EXPECT_EQ(size, 5);
  std::array<char, 6> buffer{'k', 'k', 'k', 'k', 'k', 'k'};
  EXPECT_EQ(text(buffer.data(), 5), -13);
  EXPECT_EQ(buffer, (std::array<char, 6>{'k', 'k', 'k', 'k', 'k', 'k'}));
  EXPECT_EQ(text(buffer.data(), 6), 0);
  EXPECT_STREQ(buffer.data(), "4.1.7");
  EXPECT_TRUE(station.app.calls().empty()) << "answered without the network side";

  ASSERT_EQ(initialise(127, 0, 0, 1), 0);
  t790sim::appwire::signatures().script(station.app, "appwire_OutputMode_Get", 0, {Value::int32(2)});
  int32_t mode = 0;
  EXPECT_EQ(outputMode(&mode), 0);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(shutdown(), 0);
  EXPECT_EQ(outputMode(&mode), -15);
  ASSERT_EQ(initialise(127, 0, 0, 1), 0);
  EXPECT_EQ(outputMode(&mode), 0) << "a new connection makes it work again";
  EXPECT_EQ(shutdown(), 0);
}

TEST(FrontLibraries, ExportExactlyTheirPlainNames) {
  const struct {
    const char* front;
    size_t count;
  } fronts[] = {{"rrcfront", 88}, {"bsefront", 89}, {"appfront", 30}, {"cellfront", 44}};
  for (const auto& f : fronts) {
    std::set<std::string> names = rapitest::exportedNames(std::string(FRONT_STAGE_DIR "/") + f.front + ".so");
    EXPECT_EQ(names.size(), f.count) << f.front;
    for (const std::string& name : names) EXPECT_EQ(name.rfind(std::string(f.front) + "_", 0), 0u) << name;
  }
  // The decorated-only exports have no front counterpart; the fronts that refuse remote mode have one.
  std::set<std::string> bse = rapitest::exportedNames(FRONT_STAGE_DIR "/bsefront.so");
  EXPECT_FALSE(bse.count("bsefront_RX_CentreFrequency_Get"));
  EXPECT_FALSE(bse.count("bsefront_RemoteConnection_Set"));
  EXPECT_TRUE(bse.count("bsefront_RX_CentreFrequency_Set"));
  EXPECT_TRUE(rapitest::exportedNames(FRONT_STAGE_DIR "/cellfront.so").count("cellfront_RemoteConnection_Set"));
}

}  // namespace
}  // namespace fronttest
