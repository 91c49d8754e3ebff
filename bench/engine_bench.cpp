// The run engine's own cost per script step: the run pass of a 1,000-step script against a product
// module that answers at once (no instrument behind it), reported as time per step. Compare it with
// BM_ScpiRoundTrip_TcpLink of the same run, one SCPI query through the TCP transport: a step's
// engine overhead should stay below one round trip.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "bench_fakes.h"

using benchfakes::InstantProduct;
using benchfakes::NullDisplay;
using benchfakes::SilentOperator;

static void BM_EngineStepOverhead(benchmark::State& state) {
  namespace fs = std::filesystem;
  constexpr int kSteps = 1000;
  fs::path script = fs::temp_directory_path() / ("talvir-bench-engine-" + std::to_string(::getpid()) + ".rbt");
  {
    std::ofstream out(script);
    const char* cheap[] = {"SCPI_CMD,:SYST:BEEP", "FIXTEXT,a,b", "SCPI_QUERY,*OPC?,,,", "REM,note", "wait,0"};
    for (int i = 0; i < kSteps; ++i) out << cheap[i % 5] << "\n";
  }
  SilentOperator op;
  NullDisplay display;
  InstantProduct product;
  RunController run(op, display, [] { return std::unique_ptr<ModuleRegistry>(); });
  run.currentProduct = &product;
  run.currentCommon = &product.common;
  run.state.scriptRunning = 1;
  run.runScriptFile("READSCRIPT," + script.string(), RunController::kReadScript);
  if (run.state.scriptSteps.size() != static_cast<size_t>(kSteps)) {
    state.SkipWithError("script not read");
    return;
  }
  for (auto _ : state) {
    run.state.scriptRunning = 1;
    run.state.runResults.clear();
    run.runScriptFile("RUNSCRIPT", RunController::kRunScript);
  }
  state.counters["per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  fs::remove(script);
}
BENCHMARK(BM_EngineStepOverhead)->Unit(benchmark::kMillisecond);
