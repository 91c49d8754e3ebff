// The log reader's document pass (ReadParameterFileWrapper over a PIXITS document) over documents
// that grow in one dimension each, every one fitted to O(N): attributes of one element, "&#" with its
// ";" only at the far end, nesting depth, the length of one value, the number of elements, character
// references in one value, comments.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/logreader/logreader.h"

namespace {

namespace fs = std::filesystem;

// One temporary folder for the run's documents, removed when the benchmark program ends.
const fs::path& benchFolder() {
  struct Folder {
    fs::path path;
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const Folder folder{[] {
    std::string pattern = (fs::temp_directory_path() / "talvir-logreader-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }()};
  return folder.path;
}

const std::string kLine =
    R"(<PIXIT LogID="1" Message_Type="Sync" Protocol_Type="OVHD" Dir="Fwd" Message_Content="c" />)";

std::string attributes(long n) {
  std::string text = "<PIXITS>\r\n<PIXIT LogID=\"1\"";
  for (long i = 0; i < n; ++i) text += " Field" + std::to_string(i) + "=\"v\"";
  return text + " />\r\n</PIXITS>";
}

// Not well-formed: the references have no ";" of their own, one stands at the end of the value.
std::string referencesWithoutSemicolon(long n) {
  std::string text = "<PIXITS>\r\n<PIXIT LogID=\"1\" Message_Content=\"";
  for (long i = 0; i < n; ++i) text += "&#1";
  return text + ";\" />\r\n</PIXITS>";
}

std::string depth(long n) {
  std::string text = "<PIXITS>\r\n";
  for (long i = 0; i < n; ++i) text += "<PIXIT LogID=\"1\">";
  for (long i = 0; i < n; ++i) text += "</PIXIT>";
  return text + "\r\n</PIXITS>";
}

std::string valueLength(long n) {
  return "<PIXITS>\r\n<PIXIT LogID=\"1\" Message_Content=\"" + std::string(static_cast<size_t>(n), 'x') +
         "\" />\r\n</PIXITS>";
}

std::string elements(long n) {
  std::string text = "<PIXITS>\r\n";
  for (long i = 0; i < n; ++i) text += kLine + "\r\n";
  return text + "</PIXITS>";
}

std::string references(long n) {
  std::string text = "<PIXITS>\r\n<PIXIT LogID=\"1\" Message_Content=\"";
  for (long i = 0; i < n; ++i) text += i % 2 ? "&amp;" : "&#x1;";
  return text + "\" />\r\n</PIXITS>";
}

std::string comments(long n) {
  std::string text = "<PIXITS>\r\n";
  for (long i = 0; i < n; ++i) text += "<!-- - -->";
  return text + kLine + "\r\n</PIXITS>";
}

void BM_LogDocument(benchmark::State& state, std::string (*make)(long), bool wellFormed) {
  const fs::path path = benchFolder() / ("doc_" + std::to_string(state.range(0)) + ".xml");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << make(state.range(0));
  }
  for (auto _ : state) {
    ParamMap params;
    LogMap log;
    if (ReadParameterFileWrapper(path.c_str(), params, log) != wellFormed) {
      state.SkipWithError("the document was not read as expected");
      return;
    }
    benchmark::DoNotOptimize(params);
  }
  fs::remove(path);
  state.SetComplexityN(state.range(0));
}

#define LOG_DOCUMENT(name, make, wellFormed, from, to)      \
  BENCHMARK_CAPTURE(BM_LogDocument, name, make, wellFormed) \
      ->RangeMultiplier(2)                                  \
      ->Range(from, to)                                     \
      ->Unit(benchmark::kMillisecond)                       \
      ->Complexity(benchmark::oN)

LOG_DOCUMENT(AttributesOfOneElement, attributes, true, 5000, 40000);
LOG_DOCUMENT(ReferencesWithoutSemicolon, referencesWithoutSemicolon, false, 100000, 800000);
LOG_DOCUMENT(Depth, depth, true, 25000, 200000);
LOG_DOCUMENT(ValueLength, valueLength, true, 1000000, 8000000);
LOG_DOCUMENT(Elements, elements, true, 10000, 80000);
LOG_DOCUMENT(ReferencesInOneValue, references, true, 100000, 800000);
LOG_DOCUMENT(Comments, comments, true, 100000, 800000);

}  // namespace
