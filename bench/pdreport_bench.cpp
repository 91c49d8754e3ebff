// The report objects' costs per call: the sigma-1/sigma-2 test over 250 ordered values, and one
// run of 10 satellites stored in a pseudorange performance report (errors, R over all runs, trace,
// report row and, from 45 usable satellites on, the four sigma tests), as time per call.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdreport.h"
#include "platform/fs/programfolder.h"

namespace {

namespace fs = std::filesystem;
using com::HRESULT;
using com::VARIANT_BOOL;
using pdreport::Variant;
using pdreport::VariantArray;

// A program folder in a temporary folder, so the traces go to its UserReports; removed at the end.
class ReportFolder {
 public:
  ReportFolder() {
    std::string pattern = (fs::temp_directory_path() / "talvir-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    fs::create_directories(root_ / "app");
    platform::setProgramFolder(root_ / "app");
  }
  ~ReportFolder() {
    platform::setProgramFolder({});
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  fs::path root_;
};

com::Ptr<pdreport::_PseudorangePerformance> newReport() {
  // Registers the classes (and keeps the library linked: nothing else here names one of its symbols).
  pdreport::DllRegisterServer();
  com::Ptr<pdreport::_PseudorangePerformance> r;
  if (com::FAILED(
          com::CreateInstance(pdreport::CLSID_PseudorangePerformance, pdreport::_PseudorangePerformance::iid, r)))
    return r;
  const double limits[] = {1, 2, 1, 2, 5, 10, 2, 4, 45, 0, 0, 10, 4, 100, 16};
  VariantArray init({{15, 0}});
  for (int32_t i = 0; i < 15; ++i) init.put({i}, Variant(limits[i]));
  VARIANT_BOOL ok = 0;
  r->Initialize(&init, &ok);
  r->put_Name(Variant("TS2_1_1_1"));
  Variant bse[6], ms[9], mps[3];
  r->SetupBSEInfo(&bse[0], &bse[1], &bse[2], &bse[3], &bse[4], &bse[5]);
  r->SetupMSInfo(&ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], &ms[6], &ms[7], &ms[8]);
  r->SetupMPSInfo(&mps[0], &mps[1], &mps[2]);
  VariantArray gps({{1, 0}, {2, 0}});
  gps.put({0, 0}, Variant(3.0));
  gps.put({0, 1}, Variant(0.0));
  r->SetupGPSSimulatorInfo(&gps);
  return r;
}

VariantArray tenSatellites(int run) {
  VariantArray a({{10, 0}, {11, 0}});
  for (int32_t s = 0; s < 10; ++s) {
    const double row[] = {
        double(s + 1), double(s + 1), 100 + 0.013 * ((s * 7 + run) % 11), 10 + 0.1 * s, 40, 100, 10, 41, 1, 0, 0};
    for (int32_t c = 0; c < 11; ++c) a.put({s, c}, Variant(row[c]));
  }
  return a;
}

// The test as a client calls it: 250 ascending values, eight alternatives.
void BM_CheckSigma1Sigma2Limits_250Values(benchmark::State& state) {
  ReportFolder folder;
  com::Ptr<pdreport::_PseudorangePerformance> r = newReport();
  if (!r) {
    state.SkipWithError("no report object");
    return;
  }
  VariantArray ordered({{250, 0}});
  for (int32_t i = 0; i < 250; ++i) ordered.put({i}, Variant(0.01 * i));
  double point67 = 0, point95 = 0;
  VARIANT_BOOL pass = 0;
  for (auto _ : state) {
    // Limits no alternative meets: all eight are tried and traced.
    r->CheckSigma1Sigma2Limits(&ordered, 0.1, 0.1, &point67, &point95, &pass);
    benchmark::DoNotOptimize(point95);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckSigma1Sigma2Limits_250Values);

// One run of 10 satellites into a report that already holds 4 such runs, so the run brings the
// usable satellites to 50 and runs the four sigma tests; a fresh report per call (set up outside
// the timing) keeps every call the same.
void BM_InsertParametersForCompleteRun_10Satellites(benchmark::State& state) {
  ReportFolder folder;
  std::vector<VariantArray> runs;
  for (int run = 0; run < 5; ++run) runs.push_back(tenSatellites(run));
  VARIANT_BOOL ok = 0;
  for (auto _ : state) {
    state.PauseTiming();
    com::Ptr<pdreport::_PseudorangePerformance> r = newReport();
    for (int run = 0; run < 4; ++run) r->InsertParametersForCompleteRun(0, 10, 10, 10, run, &runs[run], &ok);
    state.ResumeTiming();
    const HRESULT hr = r->InsertParametersForCompleteRun(0, 10, 10, 10, 4, &runs[4], &ok);
    state.PauseTiming();
    if (com::FAILED(hr)) state.SkipWithError("the run was refused");
    r.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertParametersForCompleteRun_10Satellites)->Unit(benchmark::kMicrosecond);

}  // namespace
