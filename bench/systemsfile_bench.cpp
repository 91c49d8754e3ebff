// The editor's systems-file reader over files of N commands, each fitted to O(N): lines with a blank
// on both sides of every line break, categories with blanks around their brackets, and plain lines
// as the baseline of the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "main/editing/systemsfile.h"

namespace {

enum class Layout { Plain, BlankAroundBreaks, CategoryPerCommand };

// N commands of two lines each: "#WORDi" and "Desc=...".
std::string systemsText(long commands, Layout layout) {
  std::string text;
  if (layout != Layout::CategoryPerCommand) text = layout == Layout::Plain ? "[Category]\n" : "[ Category ] \n";
  for (long i = 0; i < commands; ++i) {
    const std::string word = "#WORD" + std::to_string(i);
    switch (layout) {
      case Layout::Plain:
        text += word + "\nDesc=command " + std::to_string(i) + "\n";
        break;
      case Layout::BlankAroundBreaks:
        text += word + " \n Desc=command " + std::to_string(i) + " \n ";
        break;
      case Layout::CategoryPerCommand:
        text += "[ C" + std::to_string(i) + " ] \n" + word + "\n";
        break;
    }
  }
  return text;
}

void BM_SystemsFile(benchmark::State& state, Layout layout) {
  const long commands = state.range(0);
  const std::string text = systemsText(commands, layout);
  for (auto _ : state) {
    const std::vector<editing::CommandCategory> categories = editing::parseSystemsText(text);
    size_t rows = 0;
    for (const editing::CommandCategory& category : categories) rows += editing::commandRows(category).size();
    if (rows != static_cast<size_t>(commands)) state.SkipWithError("wrong number of commands");
    benchmark::DoNotOptimize(rows);
  }
  state.SetComplexityN(commands);
}
BENCHMARK_CAPTURE(BM_SystemsFile, Plain, Layout::Plain)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_SystemsFile, BlankAroundBreaks, Layout::BlankAroundBreaks)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_SystemsFile, CategoryPerCommand, Layout::CategoryPerCommand)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The description look-up for the last command of one category of N commands with blanks around
// the breaks.
void BM_SystemsFileLookUp(benchmark::State& state) {
  const long commands = state.range(0);
  std::vector<editing::CommandCategory> categories(1);
  for (long i = 0; i < commands; ++i) categories[0].descriptionText += " WORD" + std::to_string(i) + ";text \n";
  const std::string last = "WORD" + std::to_string(commands - 1);
  for (auto _ : state) {
    std::string description, label;
    editing::LookUpCommandDescription(categories, last, description, label);
    if (description != "text") state.SkipWithError("the last command was not found");
  }
  state.SetComplexityN(commands);
}
BENCHMARK(BM_SystemsFileLookUp)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
