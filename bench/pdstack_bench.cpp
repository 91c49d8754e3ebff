// The protocol stack's codec costs per message: decoding a Provide Pseudorange Measurement of 12
// satellites and encoding a PDDM filled to 1600 bits, each also reported as a share of the session
// loop's 20-ms turn.
#include <benchmark/benchmark.h>

#include <chrono>

#include "pdstack.h"

namespace {

using namespace pdstack;

std::string pseudorangePddm(int satellites) {
  std::string params =
      "000"
      "000" +
      intToBits(satellites - 1, 6) + intToBits(5000, 24) +
      "00"
      "0";
  for (int i = 0; i < satellites; ++i)
    params += intToBits(i, 6) + "101000" + intToBits(0x1234, 16) + intToBits(100 + i, 10) + intToBits(512, 10) +
              "000"
              "001000";
  while (params.size() % 8) params += '0';
  const std::string element =
      "0000"
      "0100" +
      intToBits(static_cast<int64_t>(params.size() / 8), 8) + params;
  return "001"
         "00000"
         "00000000"
         "0000"
         "0001" +
         element;
}

void BM_DecodePseudorange_12Satellites(benchmark::State& state) {
  PdStack stack;
  stack.sessionType = GPS_MO;
  const std::string pddm = pseudorangePddm(12);
  std::chrono::duration<double> spent{0};
  for (auto _ : state) {
    stack.decoder.reset();
    stack.decoder.referenceTime = 1.0;
    stack.AddReceivedMessage(1.5, pddm);
    const auto start = std::chrono::steady_clock::now();
    stack.decoder.decodeReceivedMsg();
    spent += std::chrono::steady_clock::now() - start;
    if (stack.decoder.pseudorangeRecords.size() != 1 || stack.decoder.pseudorangeRecords[0]->getRecordCount() != 12)
      state.SkipWithError("the measurement was not decoded");
    stack.decoder.cleanupMap_List();
  }
  if (state.iterations() > 0)
    state.counters["share_of_20ms_turn"] = spent.count() / static_cast<double>(state.iterations()) / 0.020;
}
BENCHMARK(BM_DecodePseudorange_12Satellites)->Unit(benchmark::kMicrosecond);

// Hands out one element that fills the PDDM's budget.
class FullElement : public AssistanceSource {
 public:
  std::vector<std::string> encode(PdStack&, int, const IS801_RxReqMsg&, int budget) override {
    return {
        "0000"
        "0101" +
        intToBits((budget - 16) / 8, 8) + std::string(static_cast<size_t>((budget - 16) / 8 * 8), '1')};
  }
};

void BM_EncodePddm_1600Bits(benchmark::State& state) {
  PdStack stack;
  stack.assistance = std::make_shared<FullElement>();
  std::chrono::duration<double> spent{0};
  size_t bits = 0;
  for (auto _ : state) {
    std::vector<std::string> requests;
    std::vector<std::unique_ptr<IS801_RxReqMsg>> answers;
    answers.push_back(std::make_unique<IS801_RxReqSensitivityMsg>(&stack));
    const auto start = std::chrono::steady_clock::now();
    stack.encoder.encodePDDM("0", "0", requests, answers);
    spent += std::chrono::steady_clock::now() - start;
    TxEntry sent;
    if (!stack.TakeResponseMessage(sent)) state.SkipWithError("no PDDM was queued");
    bits = sent.bits.size();
  }
  state.counters["pddm_bits"] = static_cast<double>(bits);
  if (state.iterations() > 0)
    state.counters["share_of_20ms_turn"] = spent.count() / static_cast<double>(state.iterations()) / 0.020;
}
BENCHMARK(BM_EncodePddm_1600Bits)->Unit(benchmark::kMicrosecond);

}  // namespace
