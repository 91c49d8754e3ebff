// One scalar getter of the text protocol (tddmeter_AveragePower_Get through the staged tddmeter.so)
// against the simulated T790, beside a plain client that sends the same request bytes to the same
// server and reads the same reply. Both run in turns in the same benchmark, each first in every other
// iteration; the counters give each one's time per call and their ratio (library / plain client).
// The library's console trace goes to standard output: run with it sent to a file or /dev/null.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <string>

#include "benchclock.h"
#include "platform/net/net.h"
#include "t790sim.h"
#include "tddmeter.h"
#include "tests/support/envscope.h"
#include "textpeer.h"
#include "textsignatures.h"
#include "texttable.h"

namespace {

using benchclock::Clock;
using benchclock::microsecondsSince;

const char kRequest[] = "tddmeter_AveragePower_Get=(n=08000000)";

// A client written straight on the socket: the request in one send, the reply read up to the chunk
// that ends it, as the protocol has it.
class PlainTextClient {
 public:
  explicit PlainTextClient(uint16_t port) : socket_(platform::net::createTcpSocket()) {
    uint32_t address = 0;
    ok_ = platform::net::resolveIPv4("127.0.0.1", &address) && platform::net::connectIPv4(socket_, address, port);
  }
  ~PlainTextClient() { platform::net::closeSocket(socket_); }
  bool ok() const { return ok_; }

  bool exchange(const std::string& request, std::string& reply) {
    if (platform::net::sendOnce(socket_, request) != static_cast<long>(request.size())) return false;
    char chunk[4096];
    for (;;) {
      long n = platform::net::receive(socket_, chunk, sizeof chunk);
      if (n <= 0) return false;
      reply.append(chunk, static_cast<size_t>(n));
      if (n != static_cast<long>(sizeof chunk) && chunk[n - 1] == ')') return true;
    }
  }

 private:
  platform::net::Socket socket_;
  bool ok_ = false;
};

template <class F>
F* bound(void* library, const char* name) {
  return reinterpret_cast<F*>(dlsym(library, name));
}

}  // namespace

// One simulator and one load of the library for every run of the benchmark: the library reads its
// ports when it loads.
struct TextPeer {
  TextPeer() {
    texttable::speakText(sim, t790sim::text::tddmeterSignatures());
    t790sim::text::script(sim, "tddmeter_AveragePower_Get", 0, {t790sim::Value::float32(-3.5f)});
    testsupport::EnvScope map("TALVIR_RAPI_PORT_MAP", "6070=" + std::to_string(sim.port()) +
                                                          ",6071=" + std::to_string(texttest::freeLoopbackPort()));
    library = dlopen(TDDMETER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  }
  t790sim::T790Server sim;
  void* library = nullptr;
};

static void BM_TextCall_AveragePowerGet(benchmark::State& state) {
  static TextPeer peer;
  t790sim::T790Server& sim = peer.sim;
  void* library = peer.library;
  if (library == nullptr) {
    state.SkipWithError("tddmeter.so not loaded");
    return;
  }
  auto initialise = bound<decltype(tddmeter_Initialise)>(library, "tddmeter_Initialise");
  auto shutdown = bound<decltype(tddmeter_Shutdown)>(library, "tddmeter_Shutdown");
  auto averagePower = bound<decltype(tddmeter_AveragePower_Get)>(library, "tddmeter_AveragePower_Get");
  float power = 0;
  const size_t before = sim.calls().size();
  if (initialise(127, 0, 0, 1) != 0 || averagePower(8, &power) != 0 || power != -3.5f) {
    state.SkipWithError("tddmeter could not call the simulator");
    return;
  }
  PlainTextClient plain(sim.port());
  std::string expected;
  auto calls = sim.calls();
  // Both clients must put the same bytes on the wire, or the comparison means nothing.
  if (!plain.ok() || calls.size() <= before || calls.back().raw != kRequest || !plain.exchange(kRequest, expected)) {
    state.SkipWithError("the library and the plain client do not send the same call");
    shutdown();
    return;
  }

  const std::string request = kRequest;
  double libraryUs = 0;
  double plainUs = 0;
  bool failed = false;
  bool plainFirst = true;
  for (auto _ : state) {
    benchclock::inTurns(
        plainFirst,
        [&] {
          const Clock::time_point start = Clock::now();
          std::string reply;
          failed |= !plain.exchange(request, reply) || reply != expected;
          plainUs += microsecondsSince(start);
        },
        [&] {
          const Clock::time_point start = Clock::now();
          failed |= averagePower(8, &power) != 0;
          const double us = microsecondsSince(start);
          libraryUs += us;
          state.SetIterationTime(us / 1e6);
        });
  }
  if (failed) state.SkipWithError("a call failed");
  const double n = static_cast<double>(state.iterations());
  state.counters["library_us"] = libraryUs / n;
  state.counters["plain_us"] = plainUs / n;
  state.counters["ratio"] = libraryUs / plainUs;
  shutdown();
}
BENCHMARK(BM_TextCall_AveragePowerGet)->UseManualTime()->Unit(benchmark::kMicrosecond);
