// Remote logging: records per second from a client through the pipe into the log, and one
// extraction over a log of N lines, fitted to O(N).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pipe/pipe.h"
#include "platform/registry/registry.h"
#include "tools/logreader/logreader.h"
#include "tools/logwriter/logwriter.h"

namespace {

namespace fs = std::filesystem;

// One temporary remote folder, registry and pipe folder for the whole benchmark run.
const fs::path& remoteRoot() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "talvir-remotelog-XXXXXX").string();
    const fs::path made = mkdtemp(pattern.data());
    setenv("TALVIR_REGISTRY_FILE", (made / "registry").c_str(), 1);
    setenv("TALVIR_PIPE_DIR", (made / "run").c_str(), 1);
    fs::create_directories(made / "remote" / "Logs" / "temp");
    platform::regSetString(logwriter::kRegistryKey, "Remote Path", (made / "remote").string());
    return made;
  }();
  return root;
}

std::string protocolRecord(int i) {
  std::string bytes(800, '\0');
  const int32_t kind = 2;
  std::memcpy(bytes.data(), &kind, 4);
  const std::string type = i % 2 ? "Sync" : "Page";
  std::memcpy(bytes.data() + 34, "content", 7);
  std::memcpy(bytes.data() + 534, type.data(), type.size());
  std::memcpy(bytes.data() + 594, "Fwd", 3);
  std::memcpy(bytes.data() + 656, "OVHD", 4);
  std::memcpy(bytes.data() + 747, "decoded message text", 20);
  return bytes;
}

void BM_RemoteLog_RecordsThroughPipe(benchmark::State& state) {
  remoteRoot();
  static const int started = hrpdlink_InitializeLogger();
  if (started != 0) {
    state.SkipWithError("the log server did not start");
    return;
  }
  const std::string record = protocolRecord(1);
  constexpr long kRecords = 10000;
  for (auto _ : state) {
    const logwriter::Served before = logwriter::served();
    platform::pipe::Connection connection = platform::pipe::connect(logwriter::kPipeName);
    for (long i = 0; i < kRecords; ++i) connection.send(record.data(), record.size());
    connection.close();
    if (!logwriter::waitForServed(before.records + kRecords, before.connectionsEnded + 1, 60000)) {
      state.SkipWithError("the records were not served");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RemoteLog_RecordsThroughPipe)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemoteLog_ExtractOverLog(benchmark::State& state) {
  const fs::path log = remoteRoot() / "remote" / "Logs" / "temp" / ("bench_" + std::to_string(state.range(0)));
  {
    std::ofstream out(log, std::ios::binary | std::ios::trunc);
    for (long i = 0; i < state.range(0); ++i) {
      const std::string r = protocolRecord(static_cast<int>(i));
      bool ppp = false;
      out << logwriter::formatRecord(r.data(), r.size(), static_cast<short>(i + 1), ppp) << "\r\n";
    }
  }
  platform::regSetString(logwriter::kRegistryKey, "TempProtLogName", log.string());
  long count = 0;
  for (auto _ : state) {
    if (hrpdlink_ExtractProtocolMessagesFromLog("Sync", 0, "OVHD", 0, 0, &count) != 0) {
      state.SkipWithError("the extraction failed");
      return;
    }
  }
  state.SetComplexityN(state.range(0));
  state.counters["matches"] = static_cast<double>(count);
}
BENCHMARK(BM_RemoteLog_ExtractOverLog)
    ->RangeMultiplier(2)
    ->Range(1000, 16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
