// One ACLR measurement (getACLRValue on dual-set hardware) against the simulated fddmeter server with
// waits that take no time, beside the same nineteen library calls made straight through the
// forwarders. The counters give the time per measurement, the library's share and the frame's own
// time as a ratio to the library's (frame_ratio = (measurement - library) / library).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchclock.h"
#include "Binding.h"
#include "Forwarders.h"
#include "RunHooks.h"
#include "Session.h"
#include "bench_fakes.h"
#include "fddsignatures.h"
#include "platform/fs/programfolder.h"
#include "t790sim.h"

namespace t790analyserbench {


class AnalyserBenchWindow : public t790::SessionWindow {
 public:
  void messageBox(const std::string&, const std::string&, Icon, bool) override {}
  std::optional<std::string> tcpSettingsDialog(const std::string&) override { return std::nullopt; }
};

void noSleep(int) {}

// The calls of one dual-set ACLR measurement, made directly: 0 when all succeeded.
int libraryCalls() {
  FddObjectRecord* meter = nullptr;
  FddObjectRecord* results = nullptr;
  int code = t790::fddmeter_CreateObject(1, &meter);
  code |= t790::fddmeter_Measurement_Enabled_Set(meter, 5, -1);
  code |= t790::fddmeter_NumberOfSlots_Set(meter, 2);
  code |= t790::fddmeter_RefLevel_Set(meter, 37.0f);
  code |= t790::fddmeter_CellID_Set(meter, 0);
  code |= t790::fddmeter_UplinkFrequency_Set(meter, 1950e6);
  code |= t790::fddmeter_CyclicPrefix_Set(meter, 1);
  code |= t790::fddmeter_Bandwidth_Set(meter, 3);
  code |= t790::fddmeter_MinCaptureTime_Set(meter, 0.002);
  code |= t790::fddmeter_Measurement_RunMode_Set(meter, 2);
  double bandwidth[1] = {10e6}, offset[1] = {0.0};
  float alpha[1] = {0.0f};
  code |= t790::fddmeter_AclrConfig_Set(meter, bandwidth, 1, offset, 1, alpha, 1);
  code |= t790::fddmeter_Measurement_Start(meter);
  int32_t available = 0, length = 0;
  code |= t790::fddmeter_Measurement_ResultsAvailable_Get(meter, &available);
  code |= t790::fddmeter_ResultsSet_Get(meter, &results);
  code |= t790::fddmeter_Aclr_GetLength(results, &length);
  float value[1] = {0.0f};
  code |= t790::fddmeter_Aclr_Get(results, value, 1);
  code |= t790::fddmeter_Measurement_Abort(meter);
  code |= t790::fddmeter_DeleteObject(results);
  code |= t790::fddmeter_DeleteObject(meter);
  return code;
}

}  // namespace t790analyserbench

static void BM_T790Analyser_AclrMeasurement(benchmark::State& state) {
  using t790analyserbench::AnalyserBenchWindow;
  using benchclock::Clock;
  using t790analyserbench::libraryCalls;
  using benchclock::microsecondsSince;
  using t790analyserbench::noSleep;
  const std::filesystem::path noSettings = std::filesystem::temp_directory_path() / "talvir-bench-no-rapi-logging.ini";
  std::filesystem::remove(noSettings);
  setenv("TALVIR_RAPI_LOGGING_INI", noSettings.c_str(), 1);
  static t790sim::T790Server* server = new t790sim::T790Server;  // the library keeps its connection
  t790sim::fddmeter::scriptAll(*server);
  t790sim::fddmeter::script(*server, "fddmeter_Measurement_ResultsAvailable_Get", 0, {t790sim::Value::int32(1)});
  t790sim::fddmeter::script(*server, "fddmeter_Aclr_GetLength", 0, {t790sim::Value::int32(1)});
  t790sim::fddmeter::script(*server, "fddmeter_Aclr_Get", 0, {t790sim::Value::floatArray({22.5})});
  const std::string map = "6025=" + std::to_string(server->port()) + ",6024=0";
  setenv("TALVIR_RAPI_PORT_MAP", map.c_str(), 1);
  platform::setProgramFolder(TALVIR_STAGE);
  t790::LibraryVersion version = t790::kNoVersion;
  if (!t790::BindFddmeter(version)) {
    state.SkipWithError("fddmeter not bound");
    return;
  }
  if (const int code = t790::fddmeter_Initialise(127, 0, 0, 1); code != 0) {
    state.SkipWithError(("fddmeter_Initialise: " + std::to_string(code)).c_str());
    return;
  }
  benchfakes::SilentOperator op;
  benchfakes::NullDisplay display;
  RunController run(op, display, [] { return std::unique_ptr<ModuleRegistry>(); });
  AnalyserBenchWindow window;
  t790::Session session(run, window);
  session.m_bDualCardT790 = true;
  runhooks::setSleeper(&noSleep);
  double measurementUs = 0, libraryUs = 0;
  // The two take turns in leading, so that neither gains from the other's warm connection.
  bool measurementFirst = true;
  for (auto _ : state) {
    auto measure = [&] {
      float power = 0.0f;
      const Clock::time_point start = Clock::now();
      if (session.getACLRValue(1950e6, 3, 0, 0, 37.0f, 0.002, &power, 1) != 0 || power != 22.5f)
        state.SkipWithError("measurement failed");
      measurementUs += microsecondsSince(start);
    };
    auto direct = [&] {
      const Clock::time_point start = Clock::now();
      if (libraryCalls() != 0) state.SkipWithError("library calls failed");
      libraryUs += microsecondsSince(start);
    };
    benchclock::inTurns(measurementFirst, measure, direct);
  }
  runhooks::setSleeper(nullptr);
  const double n = static_cast<double>(state.iterations());
  state.counters["measurement_us"] = measurementUs / n;
  state.counters["library_us"] = libraryUs / n;
  state.counters["frame_ratio"] = libraryUs > 0 ? (measurementUs - libraryUs) / libraryUs : 0;
  platform::setProgramFolder({});
}
BENCHMARK(BM_T790Analyser_AclrMeasurement)->Iterations(1000)->UseRealTime();
