/*
 * Builds a fresh T790 setup for each test and lets the test script it and read back what happened.
 * The constructor resets the shared servers, notes how long each call log already is, stages the
 * libraries and installs the scenario handler before it attaches the product and fills the
 * parameter table. Tests then register answers, run the session, and read scenarios, calls and
 * sleeps recorded since that start.
 */
#include "t790_station.h"

#include <filesystem>
#include <mutex>

#include "Binding.h"
#include "RunHooks.h"

namespace enginetest {
namespace {

// A free function has no station object to write to, which is why sleeps is static.
void recordSleep(int ms) { T790Station::sleeps.push_back(ms); }

}  // namespace

struct T790Station::Scenarios {
  std::mutex mutex;
  std::map<std::string, ScenarioAnswer> answers;
  std::map<std::string, int> runs;
  std::vector<std::string> order;
};

T790Station::T790Station() : scenarios_(std::make_shared<Scenarios>()) {
  // Every test binds the libraries afresh from its own program folder.
  t790::forgetBindings();
  servers.reset();
  // These log lengths are the baseline for callsSince: with 5 calls noted here and 7 logged later,
  // it returns the last 2.
  for (const t790sim::T790Server* server :
       {&servers.rrc, &servers.bse, &servers.cell, &servers.app, &servers.fdd, &servers.tdd, &servers.sgen})
    start_[server] = server->calls().size();
  T790Servers::stageLibraries(dir.path());
  // The handler holds its own shared_ptr instead of this, so its state stays valid even if a
  // server keeps the handler after the station is destroyed.
  std::shared_ptr<Scenarios> scenarios = scenarios_;
  servers.cell.onCallAnswer("cellwire_RunTestScript", 4, [scenarios](const std::vector<t790sim::Value>& args) {
    const std::string name = args.empty() ? std::string() : args[0].text;
    std::lock_guard<std::mutex> lock(scenarios->mutex);
    scenarios->order.push_back(name);
    // Runs count from 1, whether or not an answer is registered; with failOn 2, runs 1 and 3
    // return 0 and run 2 returns the code.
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

// The sleeper hook is set outside this object and would otherwise outlast the test.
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
  // Clamping the start keeps the iterator within the log; a log shorter than its baseline yields
  // an empty list.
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

void T790Station::routeWordsToSession(int pxiConfigCode, bool withSerialNumber) {
  using t790sim::Value;
  run.t790Dispatcher = [this](const std::string& word, std::vector<std::string>* fields,
                              std::vector<std::string>* results) { session.DispatchT790Command(word, *fields, *results); };
  const auto& app = t790sim::appwire::signatures();
  const std::string version = "v1.4 SM build 7";
  // The length is taken from the same string the next reply returns, here 15, so the two agree.
  app.script(servers.app, "appwire_SoftwareVersionLength_Get", 0, {Value::int32(static_cast<int>(version.size()))});
  app.script(servers.app, "appwire_SoftwareVersion_Get", 0, {Value::str(version)});
  app.script(servers.app, "appwire_GetPXIConfig", pxiConfigCode, {});
  if (withSerialNumber) {
    app.script(servers.app, "appwire_SerialNumberLength_Get", 0, {Value::int32(6)});
    app.script(servers.app, "appwire_SerialNumber_Get", 0, {Value::str("SN0042")});
  }
  t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
}

}  // namespace enginetest
