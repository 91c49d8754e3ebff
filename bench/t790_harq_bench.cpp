// The HARQ statistics parser over indication texts of growing length (eight process entries and
// filler up to the length): the time per text, with a complexity report that stays linear.
#include <benchmark/benchmark.h>

#include <string>

#include "UplinkPower.h"

namespace t790harqbench {

std::string indicationOfLength(size_t length) {
  std::string text = "HARQSTATSINDICATION ";
  for (int i = 0; i < 8; ++i) text += "HARQ Process " + std::to_string(i) + ": 6, 0, 1, ";
  while (text.size() < length) text += "RNTI 61 SubframeCount 50 ";
  return text;
}

void BM_ParseHarqIndication(benchmark::State& state) {
  const std::string text = indicationOfLength(static_cast<size_t>(state.range(0)));
  t790::HarqCounts counts;
  for (auto _ : state) {
    t790::ParseHarqStatistics(text, counts);
    benchmark::DoNotOptimize(counts);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseHarqIndication)->RangeMultiplier(2)->Range(640, 5120)->Complexity(benchmark::oN);

}  // namespace t790harqbench
