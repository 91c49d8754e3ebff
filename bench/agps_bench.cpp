// The A-GPS libraries' per-call costs: a PDDM's worth of fields (1,600 bits) written and read back
// through the generators' bit converter, and an automation value's round trip through text, both
// reported as time per call.
#include <benchmark/benchmark.h>

#include <string>

#include "bitstrings.h"
#include "platform/com/variant.h"

namespace {

// 100 signed 16-bit fields: written, padded, sliced and read back as the scenario readers do.
void BM_BitConverter_Pddm1600Bits(benchmark::State& state) {
  agps::BitConverter converter;
  int64_t sum = 0;
  for (auto _ : state) {
    std::string pddm;
    pddm.reserve(1600);
    for (int i = 0; i < 100; ++i) pddm += converter.IntToBits(i * 311 - 15000, 16, true);
    converter.PadToOctet(pddm);
    for (int i = 0; i < 100; ++i) sum += converter.SignedBitsToInt(converter.MidBits(pddm, i * 16, 16));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bits"] = 1600;
}
BENCHMARK(BM_BitConverter_Pddm1600Bits);

// A real to text (C locale) and back, then to a 32-bit integer rounding half to even.
void BM_Variant_RoundTrip(benchmark::State& state) {
  double value = 1234.5;
  for (auto _ : state) {
    com::Variant text, real, whole;
    com::Variant(value).changeType(com::VT_BSTR, &text);
    text.changeType(com::VT_R8, &real);
    real.changeType(com::VT_I4, &whole);
    benchmark::DoNotOptimize(whole.i4());
    value += 1.0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Variant_RoundTrip);

}  // namespace
