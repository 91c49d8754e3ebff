// Speed of the print-program interpreter: our own print program against fixture run data, and a
// CPU-bound loop run in-process beside the same loop run by a reference BASIC interpreter
// (bwbasic, started as a process; its start-up is measured separately and taken off). Memory of
// one interpreter that runs the print program thousands of times, as the station does once per
// phone for days.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "basicinterpreter.h"
#include "interpreterhost.h"
#include "rundatasource.h"
#include "tests/main/interpreter/fixturetechnology.h"
#include "tests/main/interpreter/recordinghost.h"

extern char** environ;
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace fs = std::filesystem;

namespace {

constexpr int kLoopCount = 200000;

std::string loopProgram() {
  return "S = 0\n"
         "FOR I = 1 TO " + std::to_string(kLoopCount) + "\n"
         "  S = S + I * 2 - I / 3\n"
         "NEXT I\n";
}

// This process's folder for the programs, removed when the process ends.
const fs::path& benchFolder() {
  static const struct Folder {
    fs::path path = fs::temp_directory_path() / ("talvir-bench-interpreter-" + std::to_string(::getpid()));
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

fs::path writeFile(const std::string& name, const std::string& text) {
  fs::create_directories(benchFolder());
  fs::path path = benchFolder() / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

// Seconds one run of the reference interpreter takes, or a negative number when it is missing.
double runReference(const fs::path& program) {
  const char* bwbasic = "/usr/bin/bwbasic";
  if (!fs::exists(bwbasic)) return -1.0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string programText = program.string();
  char* argv[] = {const_cast<char*>(bwbasic), programText.data(), nullptr};
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, bwbasic, &actions, nullptr, argv, environ) != 0) return -1.0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoopInterpreter(benchmark::State& state) {
  fs::path program = writeFile("loop.rbs", loopProgram());
  interptest::RecordingHost host;
  for (auto _ : state) {
    BasicInterpreter interpreter(host);
    if (interpreter.runProgramFile(program.string()) != 0 || interpreter.lastReportedError() != 0) {
      state.SkipWithError("the loop program did not run");
      break;
    }
  }
}
BENCHMARK(BM_LoopInterpreter)->Unit(benchmark::kMillisecond);

void BM_LoopReference(benchmark::State& state) {
  fs::path program = writeFile("loop.bas", loopProgram() + "SYSTEM\n");
  fs::path empty = writeFile("empty.bas", "SYSTEM\n");
  for (auto _ : state) {
    double startup = runReference(empty);
    double total = runReference(program);
    if (total < 0 || startup < 0) {
      state.SkipWithError("bwbasic is not installed");
      break;
    }
    state.SetIterationTime(std::max(total - startup, 0.0));
  }
}
BENCHMARK(BM_LoopReference)->UseManualTime()->Unit(benchmark::kMillisecond);

fs::path printProgram() {
  std::ifstream source(fs::path(INTERPRETER_FIXTURES) / "wa_PRT.rbs", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  fs::path program = writeFile("wa_PRT.rbs", text);
  fs::current_path(program.parent_path());
  return program;
}

void BM_PrintProgram(benchmark::State& state) {
  fs::path program = printProgram();
  FixtureTechnology technology;
  PlainRunData data;
  data.common = &technology;
  interptest::RecordingHost host;
  for (auto _ : state) {
    BasicInterpreter interpreter(host, &data);
    benchmark::DoNotOptimize(interpreter.runProgramFile(program.string()));
  }
}
BENCHMARK(BM_PrintProgram)->Unit(benchmark::kMillisecond);

// Resident set of the process in kB.
double residentKb() {
  long pages = 0, resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Bytes the allocator has handed out and not taken back (the sanitizer's allocator when it is
// linked in).
double heapInUse() {
  if (&__sanitizer_get_current_allocated_bytes != nullptr)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
  return static_cast<double>(mallinfo2().uordblks);
}

// One interpreter and one host run the print program state.range(0) times after a warm-up; the
// counters give how much the resident set and the heap grew over those runs.
void BM_PrintProgramMemory(benchmark::State& state) {
  fs::path program = printProgram();
  FixtureTechnology technology;
  PlainRunData data;
  data.common = &technology;
  interptest::RecordingHost host;
  BasicInterpreter interpreter(host, &data);
  auto runOnce = [&] {
    variablesInitDone = 0;
    return interpreter.runProgramFile(program.string()) == 0 && interpreter.lastReportedError() == 0;
  };
  for (int i = 0; i < 100; ++i) runOnce();
  const int64_t runs = state.range(0);
  double rssBefore = residentKb(), heapBefore = heapInUse();
  for (auto _ : state) {
    for (int64_t i = 0; i < runs; ++i) {
      if (!runOnce()) {
        state.SkipWithError("the print program did not run");
        return;
      }
    }
  }
  state.counters["rss_growth_kB"] = residentKb() - rssBefore;
  state.counters["heap_growth_B_per_run"] = (heapInUse() - heapBefore) / static_cast<double>(runs);
}
BENCHMARK(BM_PrintProgramMemory)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
