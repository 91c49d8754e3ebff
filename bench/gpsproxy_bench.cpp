// The GPS interface proxy against the simulated GPS simulator, data pipe and phone on the fake
// A-GPS clock: one whole position session (wall time, data-pipe frames per second), and the session
// loop's CPU time per turn while the data pipe stays silent (the loop must wait, not spin).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "agpspeers.h"
#include "gpsproxymain.h"
#include "platform/fs/programfolder.h"
#include "platform/net/net.h"
#include "scenariofixture.h"

namespace {

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A program folder of its own with the scenario, removed at the end.
struct Station {
  Station() {
    folder = std::filesystem::temp_directory_path() / ("talvir-gpsproxy-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "app");
    platform::setProgramFolder(folder / "app");
    fixture.write(folder / "app" / "Scenarios" / "CS0036_2_2_X_X_MS");
  }
  ~Station() {
    platform::setProgramFolder({});
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  bool start(sim::AgpsPeers& peers) {
    if (com::FAILED(com::CreateInstance(agps::CLSID_GpsProxyMain, agps::_GpsProxyMain::iid, proxy))) return false;
    std::string simulator = "127.0.0.1", pipe = "127.0.0.1";
    int32_t port = peers.pipe.port();
    double loss = 2.5;
    int16_t debug = 0, status = 0;
    proxy->InitailiseAGPSSystem(&simulator, &pipe, &port, &loss, &debug, &status);
    return status == 4;
  }
  bool session() {
    double values[5];
    com::VARIANT_BOOL ok = 0;
    proxy->EstablishAGPSSession(&values[0], &values[1], &values[2], &values[3], &values[4], &ok);
    return ok == com::VARIANT_TRUE;
  }
  std::filesystem::path folder;
  agpsfixture::ScenarioFixture fixture;
  com::Ptr<agps::_GpsProxyMain> proxy;
};

void BM_GpsProxy_PositionSession(benchmark::State& state) {
  Station station;
  sim::AgpsPeers peers(station.fixture);
  setenv("TALVIR_VEXOR_PORT", std::to_string(peers.simulatorPort()).c_str(), 1);
  int64_t frames = 0;
  for (auto _ : state) {
    // Each session on a freshly started proxy with a fresh phone, as a station runs it; only the
    // session is timed.
    state.PauseTiming();
    auto phone = std::make_unique<phonesim::SimulatedPhone>(station.fixture,
                                                            [] { return pdstack::currentServerStack()->BSTime(); });
    peers.pipe.phone = [&phone](const std::string& pddm) { return phone->receive(pddm); };
    if (!station.start(peers)) {
      // Released at once, as the main program does after a failed start: its connections close before
      // the peers go.
      station.proxy.reset();
      state.SkipWithError("the proxy did not start");
      break;
    }
    const int before = peers.pipe.burstsFromProxy() + peers.pipe.burstsToProxy();
    state.ResumeTiming();
    const bool done = station.session();
    state.PauseTiming();
    frames += peers.pipe.burstsFromProxy() + peers.pipe.burstsToProxy() - before;
    com::VARIANT_BOOL stopped = 0;
    station.proxy->DeInitailiseAGPSSystem(&stopped);
    station.proxy.reset();
    peers.pipe.phone = nullptr;
    state.ResumeTiming();
    if (!done) {
      state.SkipWithError("the session failed");
      break;
    }
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  unsetenv("TALVIR_VEXOR_PORT");
}
BENCHMARK(BM_GpsProxy_PositionSession)->Unit(benchmark::kMillisecond)->UseRealTime();

// The phone never answers: the loop turns, each waiting on the data pipe (1 ms of real waiting
// for 20 ms on the fake clock) until the stack gives the session up.
std::atomic<int64_t> turns{0};
void silentWait(int socket, int ms) {
  platform::net::waitReadable(socket, 1);
  sim::AgpsPeers::seconds() += ms / 1000.0;
  ++turns;
}

void BM_GpsProxy_SilentPipeTurn(benchmark::State& state) {
  Station station;
  sim::AgpsPeers peers(station.fixture);
  setenv("TALVIR_VEXOR_PORT", std::to_string(peers.simulatorPort()).c_str(), 1);
  peers.pipe.phone = [](const std::string&) { return std::string(); };
  if (!station.start(peers)) {
    station.proxy.reset();
    state.SkipWithError("the proxy did not start");
    return;
  }
  gpsproxy::setPipeWait(silentWait);
  double cpu = 0;
  int64_t counted = 0;
  for (auto _ : state) {
    turns = 0;
    const double before = cpuSeconds();
    station.session();
    cpu += cpuSeconds() - before;
    counted += turns;
  }
  com::VARIANT_BOOL stopped = 0;
  station.proxy->DeInitailiseAGPSSystem(&stopped);
  station.proxy.reset();
  state.counters["turns"] = static_cast<double>(counted) / static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_turn"] = counted > 0 ? cpu * 1000 / static_cast<double>(counted) : 0;
  unsetenv("TALVIR_VEXOR_PORT");
}
BENCHMARK(BM_GpsProxy_SilentPipeTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
