// The phone look-up by TAC on a T790 station: one phone searched through a delivered table of N
// lines and the user tables behind it (the phone is in none of them, so every line is read), as the
// technology-scope selection does it for every phone. Fitted to O(N): the search must read each
// table line once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Session.h"
#include "bench_fakes.h"

namespace {

namespace fs = std::filesystem;

class NoWindow : public t790::SessionWindow {
 public:
  void messageBox(const std::string&, const std::string&, Icon, bool) override {}
  std::optional<std::string> tcpSettingsDialog(const std::string&) override { return std::nullopt; }
};

void writeLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// A delivered table of N lines: databases with labels and 6- and 8-digit TAC entries, going on in
// the user table at its end.
void writeTables(const fs::path& folder, int lines) {
  std::vector<std::string> delivered = {"-5,delivered TAC table", "-7,MPACME.DAT", "-4,Acme"};
  for (int i = 0; static_cast<int>(delivered.size()) < lines - 1; ++i) {
    if (i % 1000 == 999) delivered.push_back("-8,Compare 8 digits");
    if (i % 1000 == 499) delivered.push_back("-6,Compare 6 digits");
    delivered.push_back(std::to_string(100000 + i % 800000) + ",ACME M" + std::to_string(i) + ",ACME N" +
                        std::to_string(i));
  }
  delivered.push_back("-1,TAC6USER.DAT");
  writeLines(folder / "TAC6N.DAT", delivered);
  writeLines(folder / "MPACME.DAT", {"[REMARKS]", "A = maker"});
  std::vector<std::string> user = {"-7,MPUSER.DAT", "-8,Compare 8 digits"};
  for (int i = 0; i < 200; ++i) user.push_back(std::to_string(10000000 + i) + ",USER M" + std::to_string(i));
  user.insert(user.end(), {"-6,Compare 6 digits", "-2,USERTAC.DAT", "-9,STD"});
  writeLines(folder / "TAC6USER.DAT", user);
  std::vector<std::string> assigned;
  for (int i = 0; i < 200; ++i) assigned.push_back(std::to_string(20000000 + i) + ",USER M" + std::to_string(i));
  writeLines(folder / "USERTAC.DAT", assigned);
  writeLines(folder / "MPUSER.DAT", {"[REMARKS]", "A = user"});
}

}  // namespace

static void BM_TacLookUpPerPhone(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("talvir-bench-tac-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  writeTables(folder, static_cast<int>(state.range(0)));
  benchfakes::SilentOperator op;
  benchfakes::NullDisplay display;
  benchfakes::InstantProduct product;
  RunController run(op, display, [] { return std::unique_ptr<ModuleRegistry>(); });
  run.currentProduct = &product;
  run.currentCommon = &product.common;
  run.state.phoneDatabaseFolder = folder.string();
  NoWindow window;
  t790::Session session(run, window);
  product.common.couplingFactorSource = 1;  // the delivered table first
  for (auto _ : state) {
    // A phone whose TAC is in no table: the search reads every line and ends at "-9,STD".
    benchmark::DoNotOptimize(session.FindPhoneModelByTac("99999999000001"));
  }
  if (product.common.PhoneType != "Unknown") state.SkipWithError("the search did not reach the end of the tables");
  std::error_code ec;
  fs::remove_all(folder, ec);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TacLookUpPerPhone)
    ->RangeMultiplier(2)
    ->Range(2500, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
