// The run engine's own cost per script step: the run pass of a 1,000-step script against a product
// module that answers at once (no instrument behind it), reported as time per step. Compare it with
// BM_ScpiRoundTrip_TcpLink of the same run, one SCPI query through the TCP transport: a step's
// engine overhead should stay below one round trip.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "CommonTechnology.h"
#include "ProductModule.h"
#include "RunController.h"
#include "tests/main/interpreter/fixturetechnology.h"

namespace {

using vs = std::vector<std::string>;

// A module whose operations return at once.
class InstantCommon : public FixtureTechnology {
 public:
  std::string identifyDevice() override { return "INSTANT"; }
  void COMMON_fixText(std::string text, vs& results) override { results.push_back("FIXTEXT," + text); }
  std::string COMMON_ScpiAsk(std::string) override { return "1"; }
};

class InstantProduct : public ProductModule {
 public:
  InstantCommon common;
  std::string getModuleName() override { return "T610"; }
  std::string getModuleVersion() override { return "0.1"; }
  void registerEngine(void*) override {}
  bool supportsTechnology(std::string t) override { return t == "COMMON"; }
  bool supportsTransport(std::string) override { return true; }
  bool selectTransport(std::string) override { return true; }
  bool selectTechnology(std::string) override { return true; }
  void* getModuleReference() override { return &common; }
};

class SilentOperator : public RunOperator {
 public:
  void messageBox(const std::string&, Icon) override {}
  bool okCancelBox(const std::string&) override { return true; }
  int decisionBox(const std::string&, bool, const std::string&, const std::string&) override { return 1; }
  int decision3Box(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return 1;
  }
  Input inputBox(const std::string&, const std::string&, bool) override { return {}; }
  int listBox(const std::string&, const std::vector<std::string>&) override { return -1; }
  std::optional<std::string> assignBox(const std::string&, const std::vector<std::string>&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
  int imeiCompareBox(const std::string&, const std::string&, const std::string&) override { return 1; }
  void missingOptionBox(const std::string&, const std::string&, const std::string&) override {}
  void pictureBox(const Pictures&) override {}
};

class NullDisplay : public RunDisplay {
 public:
  void addResultRow(const std::array<std::string, 6>&) override {}
  void clearResultList() override {}
  std::string resultText() override { return {}; }
  void setResultText(const std::string&) override {}
  void setCompleteProgress(int, int) override {}
  void resetCompleteProgress() override {}
  void setCompleteProgressText(const std::string&) override {}
  void setStepProgress(int, int) override {}
  void resetStepProgress() override {}
  void setStepProgressText(const std::string&) override {}
  void setMeasurementProgress(int, int, const std::string&) override {}
  void setCurrentTestText(const std::string&) override {}
  void setRunState(const std::string&, bool) override {}
  void setMenusEnabled(bool) override {}
  void setRunButtonEnabled(bool) override {}
  void bringToFront() override {}
  std::string selectedScript() override { return "BENCH.RBT"; }
  std::string runSelection() override { return {}; }
  std::string selectedGroup() override { return {}; }
  std::string selectedSubgroup() override { return {}; }
  void setCalibrationIndicator(const std::string&, unsigned) override {}
  void showInfo(const std::string&) override {}
  void closeInfo() override {}
  void setPhoneInfoText(const std::string&) override {}
  std::string phoneInfoText() override { return {}; }
  void setPhonePicture(const std::string&) override {}
  void showPhoneUnderTestWindow(const std::string&, const std::string&, const std::string&,
                                const std::string&) override {}
  bool phoneUnderTestWindowOpen() override { return false; }
  void closePhoneUnderTestWindow() override {}
  bool compactViewActive() override { return false; }
  void printTextFile(const std::string&, const std::string&) override {}
  void showFailureCodes(const std::string&) override {}
  void addReportRow(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&) override {}
};

}  // namespace

static void BM_EngineStepOverhead(benchmark::State& state) {
  namespace fs = std::filesystem;
  constexpr int kSteps = 1000;
  fs::path script = fs::temp_directory_path() / "talvir-bench-engine.rbt";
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
