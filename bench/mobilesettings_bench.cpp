// Loading mobilesettings.ini for the Model Editor: the file of N models is read, checked for
// repairs (none needed) and the shown model's settings taken, on the window thread at every model
// selection. Fitted to O(N): the repair must not rescan the file for each model.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MobileSettings.h"
#include "scrambler.h"

namespace {

namespace fs = std::filesystem;

// A station's file of N CDMA models in one group, every block already holding the EV-DO settings.
std::string modelsFile(int models) {
  const std::string settings =
      "EVDO POWER CLASS US800&=3,1,2,4,5\nEVDO POWER CLASS USPCS&=2,1,3,4,5\nEVDO POWER CLASS AWS&=2,1,3,4,5\n"
      "EVDO POWER CLASS KPCS&=2,1,3,4,5\nEVDO POWER CLASS IMT2000&=2,1,3,4,5\nEVDO POWER CLASS NMT450&=3,1,2,4,5\n"
      "EVDO PHONE MODE&=HYBRID MODE,EVDO ONLY MODE\n"
      "CDMA REGISTRATION POPUP$=CDMA REGISTRATION POPUP TEXT HAS NOT BEEN SET FOR THIS MODEL* * *\n"
      "EVDO OPEN SESSION POPUP$=EVDO OPEN SESSION POPUP TEXT HAS NOT BEEN SET FOR THIS MODEL* * *\n"
      "EVDO CONNECT TYPE&=PAGE,FAST CONNECT\n";
  std::string text = "[DEMO]\n";
  for (int i = 0; i < models; ++i) text += "(MODEL " + std::to_string(i) + ")\n" + settings;
  return text;
}

}  // namespace

static void BM_MobileSettingsLoad(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("talvir-bench-mobile-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "mobilesettings.ini";
  const int models = static_cast<int>(state.range(0));
  std::ofstream(file, std::ios::binary) << descrambleTextLines(modelsFile(models));
  const std::string shown = "(MODEL " + std::to_string(models / 2) + ")";
  for (auto _ : state) {
    std::string text;
    SettingRows rows;
    if (!mobilesettings::Load(file.string(), "[DEMO]", shown, "", text, rows)) state.SkipWithError("not read");
    benchmark::DoNotOptimize(rows);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MobileSettingsLoad)
    ->RangeMultiplier(2)
    ->Range(625, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
