// Readers and writers of station files fed with bad input: each should cost time in proportion to
// its input. Every benchmark runs over a range of sizes and fits the times to O(N); a reader that
// rescans shows as a coefficient that grows with N and a large RMS of the fit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PhoneModelDatabases.h"
#include "RunController.h"
#include "ScriptParser.h"
#include "platform/xml/xml.h"
#include "settingsfiles.h"
#include "stringhelpers.h"
#include "tests/main/engine/recording_display.h"
#include "tests/main/engine/scripted_operator.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own below the temporary folder, removed at the end.
struct BenchFolder {
  fs::path path = fs::temp_directory_path() / ("talvir-bench-input-" + std::to_string(::getpid()));
  BenchFolder() { fs::create_directories(path); }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
    return path / name;
  }
};

// The process's resident memory in kB: "VmHWM" its peak since the last reset, "VmRSS" now.
long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

// Starts a new peak of resident memory; false where the system does not allow it.
bool resetMemoryPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace

// One script line of N bytes (a line the editor never writes, read in 2,047-byte pieces).
static void BM_ScriptParserLongLine(benchmark::State& state) {
  BenchFolder folder;
  const size_t size = static_cast<size_t>(state.range(0));
  const fs::path script = folder.write("long.rbt", "FIXTEXT," + std::string(size - 8, 'x'));
  for (auto _ : state) {
    ScriptStepMap steps;
    ScriptParser(script.string()).ParseScript(steps);
    benchmark::DoNotOptimize(steps);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScriptParserLongLine)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 1 << 24)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The memory a parse holds at its peak, per byte of a 32 MB script of ordinary lines, beside what
// the steps themselves keep once it is done.
static void BM_ScriptParserMemory(benchmark::State& state) {
  BenchFolder folder;
  const size_t size = size_t{32} << 20;
  std::string text;
  text.reserve(size + 64);
  while (text.size() < size) text += "SCPI_CMD,:CONF:GSM:BAND 900,,1\nFIXTEXT,a long comment text ,x,y\n";
  const fs::path script = folder.write("many.rbt", text);
  text = std::string();
  double peak = 0, kept = 0;
  for (auto _ : state) {
    ScriptStepMap steps;
    const long before = statusKb("VmRSS");
    if (!resetMemoryPeak()) {
      state.SkipWithError("the peak of resident memory cannot be reset here");
      return;
    }
    ScriptParser(script.string()).ParseScript(steps);
    peak = static_cast<double>(statusKb("VmHWM") - before) * 1024 / static_cast<double>(size);
    kept = static_cast<double>(statusKb("VmRSS") - before) * 1024 / static_cast<double>(size);
    benchmark::DoNotOptimize(steps);
  }
  state.counters["peak_per_byte"] = peak;
  state.counters["kept_per_byte"] = kept;
}
BENCHMARK(BM_ScriptParserMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A phones.ini entry with N blanks after "TST=": the run selection strips the blanks around every
// "=" of the entry it shows.
static void BM_StripBlanksAfterMarker(benchmark::State& state) {
  const std::string entry = "TST=" + std::string(static_cast<size_t>(state.range(0)), ' ') + "GSM.RBT\nPIC=a.jpg\n";
  for (auto _ : state) {
    std::string text = entry;
    StripBlanksAroundEquals(text);
    benchmark::DoNotOptimize(text);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StripBlanksAfterMarker)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// A config.ini text with N blanks around a section's brackets.
static void BM_ConfigSectionsBlanksAroundBrackets(benchmark::State& state) {
  const std::string blanks(static_cast<size_t>(state.range(0)), ' ');
  const std::string text = "[General" + blanks + "]" + blanks + "\nCoupler&=C716\n[LTE]\nA=1\n";
  for (auto _ : state) {
    std::vector<std::string> sections;
    ParseConfigSections(text, sections);
    benchmark::DoNotOptimize(sections);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConfigSectionsBlanksAroundBrackets)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// A damaged user database: N "[" without a "]" before the model's section.
static void BM_PhoneDatabaseDamagedFile(benchmark::State& state) {
  BenchFolder folder;
  folder.write("MPUSER.DAT",
               std::string(static_cast<size_t>(state.range(0)), '[') + "]\r\n[MODEL]\r\nUSERINSTRUCT=face up\r\n");
  enginetest::ScriptedOperator op;
  enginetest::RecordingDisplay display;
  RunController run(op, display, [] { return std::unique_ptr<ModuleRegistry>(); });
  run.state.scriptRunning = 1;
  run.state.phoneDatabaseFolder = folder.path.string();
  for (auto _ : state) {
    const std::string record = LoadPhoneDatabase(run, "MPUSER.DAT", "[MODEL]", "User", "");
    if (record.find("USERINSTRUCT=face up") == std::string::npos) {
      state.SkipWithError("the model's section was not found");
      return;
    }
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PhoneDatabaseDamagedFile)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Loading a settings document of N units of one shape the well-formedness check walks: attributes
// of one element, elements, references in one text, the length of one comment.
enum class XmlShape { Attributes, Elements, References, Comment };
std::string xmlOfShape(XmlShape shape, size_t n) {
  std::string text = "<?xml version=\"1.0\"?>\n<S";
  if (shape == XmlShape::Attributes)
    for (size_t i = 0; i < n; ++i) text += " a" + std::to_string(i) + "=\"v&amp;\"";
  text += ">";
  for (size_t i = 0; shape == XmlShape::Elements && i < n; ++i) text += "<K a=\"1\" b=\"2\">v</K>";
  for (size_t i = 0; shape == XmlShape::References && i < n; ++i) text += "&#65;&lt;";
  if (shape == XmlShape::Comment) {
    text += "<!--";
    for (size_t i = 0; i < n; ++i) text += "c-";  // single dashes, each looked at for a second one
    text += "c-->";
  }
  return text + "</S>";
}
static void BM_XmlLoad(benchmark::State& state, XmlShape shape) {
  const std::string text = xmlOfShape(shape, static_cast<size_t>(state.range(0)));
  platform::xml::Document doc;
  for (auto _ : state) {
    if (!doc.loadText(text)) {
      state.SkipWithError(doc.loadError().c_str());
      return;
    }
  }
  state.SetComplexityN(state.range(0));
}
#define XML_LOAD_BENCHMARK(name, shape)      \
  BENCHMARK_CAPTURE(BM_XmlLoad, name, shape) \
      ->RangeMultiplier(4)                   \
      ->Range(1 << 10, 1 << 16)              \
      ->Unit(benchmark::kMillisecond)        \
      ->Complexity(benchmark::oN)
XML_LOAD_BENCHMARK(Attributes, XmlShape::Attributes);
XML_LOAD_BENCHMARK(Elements, XmlShape::Elements);
XML_LOAD_BENCHMARK(References, XmlShape::References);
XML_LOAD_BENCHMARK(Comment, XmlShape::Comment);

// Writing a settings document nested N levels deep.
static void BM_XmlSaveDeeplyNested(benchmark::State& state) {
  const size_t depth = static_cast<size_t>(state.range(0));
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "<n>";
  text += "<Key>v</Key>";
  for (size_t i = 0; i < depth; ++i) text += "</n>";
  platform::xml::Document doc;
  if (!doc.loadText(text)) {
    state.SkipWithError("not loaded");
    return;
  }
  size_t written = 0;
  for (auto _ : state) {
    const std::string xml = doc.xml();
    written = xml.size();
    benchmark::DoNotOptimize(xml);
  }
  state.counters["out_per_in"] = static_cast<double>(written) / static_cast<double>(text.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_XmlSaveDeeplyNested)
    ->RangeMultiplier(2)
    ->Range(1 << 9, 1 << 13)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
