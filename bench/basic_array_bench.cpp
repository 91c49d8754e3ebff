// A BASIC sieve of Eratosthenes over an array of N elements in the print-program interpreter:
// every element access should cost the same whatever the array's size, so the run fits O(N).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "basicinterpreter.h"
#include "interpreterhost.h"
#include "tests/main/interpreter/recordinghost.h"

namespace {

namespace fs = std::filesystem;

std::string sieveProgram(int n) {
  const std::string size = std::to_string(n);
  return "N = " + size +
         "\n"
         "FOR I = 2 TO N\n"
         "  P(I) = 1\n"
         "NEXT I\n"
         "FOR I = 2 TO N\n"
         "  IF P(I) = 1 THEN\n"
         "    FOR J = I + I TO N STEP I\n"
         "      P(J) = 0\n"
         "    NEXT J\n"
         "  END IF\n"
         "NEXT I\n"
         "C = 0\n"
         "FOR I = 2 TO N\n"
         "  C = C + P(I)\n"
         "NEXT I\n";
}

}  // namespace

static void BM_BasicSieve(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("talvir-bench-sieve-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path program = folder / "sieve.rbs";
  std::ofstream(program, std::ios::binary | std::ios::trunc) << sieveProgram(static_cast<int>(state.range(0)));
  interptest::RecordingHost host;
  for (auto _ : state) {
    BasicInterpreter interpreter(host);
    if (interpreter.runProgramFile(program.string()) != 0 || interpreter.lastReportedError() != 0) {
      state.SkipWithError("the sieve did not run");
      break;
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BasicSieve)
    ->RangeMultiplier(2)
    ->Range(2500, 32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
