#include "t790_station.h"

#include <filesystem>
#include <mutex>

#include "Binding.h"
#include "RunHooks.h"
#include "appsignatures.h"
#include "bsesignatures.h"
#include "cellsignatures.h"
#include "fddsignatures.h"
#include "rrcsignatures.h"
#include "tests/remote/clientlogfolder.h"
#include "tests/support/envscope.h"
#include "textsignatures.h"

namespace enginetest {
namespace {

void scriptText(t790sim::T790Server& server, const std::vector<t790sim::text::Signature>& table) {
  t790sim::Handshake none;
  none.none = true;
  server.setHandshake(none);
  t790sim::text::scriptAll(server, table);
}

void scriptTables(T790Servers& s) {
  t790sim::rrcwire::scriptAll(s.rrc);
  t790sim::bsewire::signatures().scriptAll(s.bse);
  t790sim::cellwire::signatures().scriptAll(s.cell);
  t790sim::appwire::signatures().scriptAll(s.app);
  t790sim::fddmeter::scriptAll(s.fdd);
  scriptText(s.tdd, t790sim::text::tddmeterSignatures());
  scriptText(s.sgen, t790sim::text::sgenctlSignatures());
}

void recordSleep(int ms) { T790Station::sleeps.push_back(ms); }

}  // namespace

T790Servers::T790Servers() {
  // The client libraries' own log goes to a folder of the test process, never the build tree.
  rapitest::clientLogFolder();
  scriptTables(*this);
  const std::string map = "6011=" + std::to_string(rrc.port()) + ",6001=0,6009=" + std::to_string(bse.port()) +
                          ",6002=0,6014=" + std::to_string(cell.port()) + ",6004=0,6013=" + std::to_string(app.port()) +
                          ",6003=0,6025=" + std::to_string(fdd.port()) + ",6024=0,6070=" + std::to_string(tdd.port()) +
                          ",6071=0,6020=" + std::to_string(sgen.port()) + ",6021=0";
  setenv("TALVIR_RAPI_PORT_MAP", map.c_str(), 1);
}

T790Servers& T790Servers::get() {
  static T790Servers* servers = new T790Servers;  // the libraries keep talking to them until the end
  return *servers;
}

struct T790Station::Scenarios {
  std::mutex mutex;
  std::map<std::string, ScenarioAnswer> answers;
  std::map<std::string, int> runs;
  std::vector<std::string> order;
};

T790Station::T790Station() : scenarios_(std::make_shared<Scenarios>()) {
  // Every test binds the libraries afresh from its own program folder.
  t790::forgetBindings();
  for (t790sim::T790Server* server :
       {&servers.rrc, &servers.bse, &servers.cell, &servers.app, &servers.fdd, &servers.tdd, &servers.sgen})
    server->clearFaults();
  scriptTables(servers);
  for (const t790sim::T790Server* server :
       {&servers.rrc, &servers.bse, &servers.cell, &servers.app, &servers.fdd, &servers.tdd, &servers.sgen})
    start_[server] = server->calls().size();
  // The staged libraries in the program folder, where the session loads them from.
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::directory_iterator(T790_STAGE_DIR)) {
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), dir.path() / entry.path().filename());
  }
  std::shared_ptr<Scenarios> scenarios = scenarios_;
  servers.cell.onCallAnswer("cellwire_RunTestScript", 4, [scenarios](const std::vector<t790sim::Value>& args) {
    const std::string name = args.empty() ? std::string() : args[0].text;
    std::lock_guard<std::mutex> lock(scenarios->mutex);
    scenarios->order.push_back(name);
    const int run = ++scenarios->runs[name];
    auto found = scenarios->answers.find(name);
    int code = 0;
    if (found != scenarios->answers.end() && (found->second.failOn == 0 || found->second.failOn == run))
      code = found->second.code;
    return t790sim::Reply::result(code);
  });
  sleeps.clear();
  runhooks::setSleeper(&recordSleep);
  attachProduct();
  session.InitT790ParameterTable();
}

T790Station::~T790Station() { runhooks::setSleeper(nullptr); }

void T790Station::onScenario(const std::string& scenario, ScenarioAnswer answer) {
  std::lock_guard<std::mutex> lock(scenarios_->mutex);
  scenarios_->answers[scenario] = answer;
}

std::vector<std::string> T790Station::scenariosRun() const {
  std::lock_guard<std::mutex> lock(scenarios_->mutex);
  return scenarios_->order;
}

std::vector<t790sim::RecordedCall> T790Station::callsSince(const t790sim::T790Server& server) const {
  std::vector<t790sim::RecordedCall> all = server.calls();
  auto found = start_.find(&server);
  const size_t from = found == start_.end() ? 0 : found->second;
  return std::vector<t790sim::RecordedCall>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
}

std::vector<std::string> T790Station::callNames(const t790sim::T790Server& server) const {
  std::vector<std::string> names;
  for (const t790sim::RecordedCall& call : callsSince(server)) names.push_back(call.name);
  return names;
}

void T790Station::initialise() {
  session.g_aT790IpOctets = {127, 0, 0, 1};
  session.InitializeT790(127, 0, 0, 1);
}

}  // namespace enginetest
