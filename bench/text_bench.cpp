// The text protocol's reply splitting over replies of N groups: one pass over the reply, fitted to O(N).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "legacytextcodec.h"

static void BM_TextReplySplit(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  std::string reply = "tddmeter_Trace_Get=(n=00000000)";
  reply.reserve(reply.size() + count * 12);
  for (size_t i = 0; i < count; ++i) reply += "(n=01000000)";
  for (auto _ : state) {
    std::string name;
    std::vector<std::string> groups;
    LegacyTextCodec::splitReply(reply, &name, &groups);
    if (groups.size() != count + 1) state.SkipWithError("wrong number of groups");
    benchmark::DoNotOptimize(groups);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextReplySplit)
    ->Arg(40000)
    ->Arg(80000)
    ->Arg(160000)
    ->Arg(320000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
