// resultsort over one result record of N "; " pairs (blanks after every semicolon): one pass over the
// record, fitted to O(N).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tools/resultsort/resultsort.h"

static void BM_ResultSortOneRecord(benchmark::State& state) {
  const auto pairs = static_cast<size_t>(state.range(0));
  std::string record = "A001";
  record.reserve(pairs * 10);
  for (size_t i = 0; i < pairs; ++i) record += ";  " + std::to_string(i % 1000);
  const std::vector<std::string> records{record};
  const size_t sortedSize = record.size() - 2 * pairs + 2;
  for (auto _ : state) {
    const std::string sorted = resultsort::sortRecords(records);
    if (sorted.size() != sortedSize) state.SkipWithError("blanks left after a semicolon");
    benchmark::DoNotOptimize(sorted);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ResultSortOneRecord)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
