// Cost of building a registry: scanning the module folders, loading the libraries (already mapped
// after the first iteration, as in a program that rebuilds its registry at every run start) and
// creating one object per module.
#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "ModHub.h"
#include "platform/fs/programfolder.h"

namespace fs = std::filesystem;

static void BM_RegistryLoad(benchmark::State& state) {
  fs::path folder = fs::temp_directory_path() / ("talvir-bench-registry-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "products");
  fs::create_directories(folder / "transports");
  const std::string fixtures = FIXTURE_DIR;
  fs::copy_file(fixtures + "/fx_product_t610.so", folder / "products/mt610.so");
  fs::copy_file(fixtures + "/fx_product_t620.so", folder / "products/mt620.so");
  fs::copy_file(fixtures + "/fx_transport_tcp.so", folder / "transports/tcplink.so");
  fs::copy_file(fixtures + "/fx_transport_gpib.so", folder / "transports/gpiblink.so");
  platform::setProgramFolder(folder);
  log4cxx::Logger::getLogger("ModHub")->setLevel(log4cxx::Level::getError());
  for (auto _ : state) {
    ModHub hub;
    std::unique_ptr<std::vector<std::string>> list(hub.getProductList());
    benchmark::DoNotOptimize(list->size());
  }
  platform::setProgramFolder({});
  fs::remove_all(folder);
}
BENCHMARK(BM_RegistryLoad);

BENCHMARK_MAIN();
