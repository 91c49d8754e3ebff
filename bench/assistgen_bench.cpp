// The assistance generators' per-call costs over the synthetic 8-satellite scenario: one position
// fix (at most 10 iterations), reported also as a share of the session loop's 20-ms turn, and one
// sensitivity Generate with its four parts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "assistgen.h"
#include "navbits.h"
#include "positionsolver.h"
#include "scenariofixture.h"

namespace {

constexpr double kWeek = 2000.0 * 604800.0;

// The scenario folder, written once for the whole run.
struct Scenario {
  Scenario() : path(std::filesystem::temp_directory_path() / ("assistgen_bench_" + std::to_string(::getpid()))) {
    fixture.write(path);
    folder = agpsfixture::folderText(path);
  }
  ~Scenario() { std::filesystem::remove_all(path); }
  agpsfixture::ScenarioFixture fixture;
  std::filesystem::path path;
  std::string folder;
};
Scenario& scenario() {
  // The channel readers' console lines are not part of the measurement.
  assistgen::setNavBitsSink([](const std::string&) {});
  static Scenario s;
  return s;
}

void BM_PositionFix_8Satellites(benchmark::State& state) {
  Scenario& s = scenario();
  const double t = 320320 + 120.5;
  std::vector<assistgen::SatelliteRecord> records;
  for (int c = 0; c < 8; ++c) {
    assistgen::SatelliteRecord r;
    r.codePhase = s.fixture.codePhase(c, t);
    r.satelliteId = s.fixture.options().prns[static_cast<size_t>(c)];
    r.cno = 1.0;
    r.rmsError = 10.0;
    records.push_back(r);
  }
  std::chrono::duration<double> spent{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<assistgen::SatelliteRecord> work = records;
    std::vector<assistgen::BaseStationRecord> none;
    assistgen::PositionSolver solver(s.folder, 8, 0);
    solver.setInitialLocation(37.1, -122.1, 0.0);
    if (solver.solve(kWeek + t, work, none) != 0) state.SkipWithError("the fix failed");
    double lat, lon, h;
    solver.getLocation(&lat, &lon, &h);
    benchmark::DoNotOptimize(lat);
    spent += std::chrono::steady_clock::now() - start;
  }
  // The fix's wall time as a share of the session loop's 20-ms turn.
  if (state.iterations() > 0)
    state.counters["share_of_20ms_turn"] = spent.count() / static_cast<double>(state.iterations()) / 0.020;
}
BENCHMARK(BM_PositionFix_8Satellites)->Unit(benchmark::kMillisecond);

void BM_SensitivityGenerate_8Satellites(benchmark::State& state) {
  Scenario& s = scenario();
  com::CLSID clsid;
  if (com::CLSIDFromProgID("assistgen.Sensitivity", &clsid) != com::S_OK) {
    state.SkipWithError("assistgen.Sensitivity is not registered");
    return;
  }
  for (auto _ : state) {
    com::Ptr<assistgen::ISensitivity> sens;
    com::CreateInstance(clsid, assistgen::ISensitivity::iid, sens);
    sens->setSCENARIO(s.folder);
    sens->continuePDDM(1526);
    if (sens->Generate(kWeek + 320320 + 100) != com::S_OK) state.SkipWithError("Generate failed");
    int parts = 0;
    sens->getNumParts(&parts);
    std::string part;
    for (int p = 0; p < parts; ++p) sens->getMsgPart(p, &part);
    benchmark::DoNotOptimize(part);
  }
}
BENCHMARK(BM_SensitivityGenerate_8Satellites)->Unit(benchmark::kMillisecond);

}  // namespace
