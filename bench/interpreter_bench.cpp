// Speed of the print-program interpreter: our own print program against fixture run data, and a
// CPU-bound loop run in-process beside the same loop run by a reference BASIC interpreter
// (bwbasic, started as a process; its start-up is measured separately and taken off).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "basicinterpreter.h"
#include "interpreterhost.h"
#include "rundatasource.h"
#include "tests/main/interpreter/fixturetechnology.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kLoopCount = 200000;

std::string loopProgram() {
  return "S = 0\n"
         "FOR I = 1 TO " + std::to_string(kLoopCount) + "\n"
         "  S = S + I * 2 - I / 3\n"
         "NEXT I\n";
}

fs::path writeFile(const std::string& name, const std::string& text) {
  fs::path folder = fs::temp_directory_path() / "talvir-bench-interpreter";
  fs::create_directories(folder);
  fs::path path = folder / name;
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
  InterpreterHost host;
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

void BM_PrintProgram(benchmark::State& state) {
  std::ifstream source(fs::path(INTERPRETER_FIXTURES) / "wa_PRT.rbs", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  fs::path program = writeFile("wa_PRT.rbs", text);
  fs::current_path(program.parent_path());
  FixtureTechnology technology;
  PlainRunData data;
  data.common = &technology;
  InterpreterHost host;
  for (auto _ : state) {
    BasicInterpreter interpreter(host, &data);
    benchmark::DoNotOptimize(interpreter.runProgramFile(program.string()));
  }
}
BENCHMARK(BM_PrintProgram)->Unit(benchmark::kMillisecond);

}  // namespace
