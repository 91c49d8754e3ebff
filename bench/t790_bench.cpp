// One scalar getter (rrcfront_SystemStatus_Get) through the main program's binding, the front library
// and rrcwire against the simulated T790, beside the same call made straight on rrcwire. Both run in
// turns in one benchmark; the counters give each one's time per call and their ratio
// (binding / direct).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchclock.h"
#include "Binding.h"
#include "Forwarders.h"
#include "platform/fs/programfolder.h"
#include "t790sim.h"

static void BM_T790Binding_ScalarGetter(benchmark::State& state) {
  using benchclock::Clock;
  using benchclock::microsecondsSince;
  const std::filesystem::path noSettings = std::filesystem::temp_directory_path() / "talvir-bench-no-rapi-logging.ini";
  std::filesystem::remove(noSettings);
  setenv("TALVIR_RAPI_LOGGING_INI", noSettings.c_str(), 1);
  static t790sim::T790Server* server = new t790sim::T790Server;  // the library keeps its connection
  server->onCall("rrcwire_RemoteConnection_Set", 1, t790sim::Reply::result(0));
  server->onCall("rrcwire_SystemStatus_Get", 0, t790sim::Reply::result(0, {t790sim::Value::int32(12)}));
  const std::string map = "6011=" + std::to_string(server->port()) + ",6001=0";
  setenv("TALVIR_RAPI_PORT_MAP", map.c_str(), 1);
  platform::setProgramFolder(TALVIR_STAGE);
  t790::LibraryVersion version = t790::kNoVersion;
  if (!t790::BindRrcfront(version)) {
    state.SkipWithError("rrcfront not bound");
    return;
  }
  if (const int code = t790::rrcfront_Initialise(127, 0, 0, 1); code != 0) {
    state.SkipWithError(("rrcfront_Initialise: " + std::to_string(code)).c_str());
    return;
  }
  void* wire = dlopen(TALVIR_STAGE "/rrcwire.so", RTLD_NOW | RTLD_NOLOAD);
  auto initialise = wire ? reinterpret_cast<int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t*)>(
                               dlsym(wire, "rrcwire_Initialise"))
                         : nullptr;
  auto direct =
      wire ? reinterpret_cast<int32_t (*)(int32_t, int32_t*)>(dlsym(wire, "rrcwire_SystemStatus_Get")) : nullptr;
  int32_t handle = 0;
  if (!initialise || !direct || initialise(127, 0, 0, 1, &handle) != 0) {
    state.SkipWithError("rrcwire not reachable");
    return;
  }
  double boundUs = 0, directUs = 0;
  int32_t status = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    if (t790::rrcfront_SystemStatus_Get(&status) != 0) state.SkipWithError("bound call failed");
    boundUs += microsecondsSince(start);
    start = Clock::now();
    if (direct(handle, &status) != 0) state.SkipWithError("direct call failed");
    directUs += microsecondsSince(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["binding_us"] = boundUs / n;
  state.counters["direct_us"] = directUs / n;
  state.counters["ratio"] = directUs > 0 ? boundUs / directUs : 0;
  platform::setProgramFolder({});
}
BENCHMARK(BM_T790Binding_ScalarGetter)->Iterations(2000)->UseRealTime();
