// One small remote call (a scalar getter: the remote id out, the result code and a float back) through
// the remote-call runtime against the simulated T790 server, beside a plain client that sends the same
// bytes to the same server and reads the same reply. Both run in turns in the same benchmark, each
// first in every other iteration; the counters give each one's time per call and their ratio
// (runtime / plain client).
#include <benchmark/benchmark.h>

#include <QHostAddress>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchclock.h"
#include "connectionregistry.h"
#include "coreapplicationguard.h"
#include "platform/net/net.h"
#include "rapilogger.h"
#include "rapitestseam.h"
#include "t790sim.h"

namespace {

using benchclock::Clock;
using benchclock::microsecondsSince;

using t790sim::Value;

const char kGetter[] = "fddmeter_RefLevel_Get";
constexpr int32_t kRemoteId = 7;

// A client written straight on the socket: it shakes hands for protocol 3 and then exchanges the
// request and reply bytes as they stand.
class PlainClient {
 public:
  explicit PlainClient(uint16_t port) : socket_(platform::net::createTcpSocket()) {
    uint32_t address = 0;
    ok_ = platform::net::resolveIPv4("127.0.0.1", &address) && platform::net::connectIPv4(socket_, address, port) &&
          send("$RAPIHS$") && receive(2) && send(std::string("\x01\x00", 2)) && receive(4) &&
          send(std::string("\x03\x00", 2)) && receive(16);
  }
  ~PlainClient() { platform::net::closeSocket(socket_); }
  bool ok() const { return ok_; }

  bool exchange(const std::string& request, size_t replySize) { return send(request) && receive(replySize); }

 private:
  bool send(const std::string& bytes) {
    return platform::net::sendOnce(socket_, bytes) == static_cast<long>(bytes.size());
  }
  bool receive(size_t size) {
    char buffer[256];
    size_t got = 0;
    while (got < size) {
      long n = platform::net::receive(socket_, buffer, std::min(sizeof buffer, size - got));
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }

  platform::net::Socket socket_;
  bool ok_ = false;
};


}  // namespace

static void BM_RemoteCall_ScalarGetter(benchmark::State& state) {
  // Logging off (the settings file does not exist), as on a station that does not trace the T790.
  const std::filesystem::path noSettings = std::filesystem::temp_directory_path() / "talvir-bench-no-rapi-logging.ini";
  std::filesystem::remove(noSettings);
  setenv("TALVIR_RAPI_LOGGING_INI", noSettings.c_str(), 1);
  CoreApplicationGuard application;
  t790sim::T790Server server;
  server.onCall(kGetter, 1, t790sim::Reply::result(0, {Value::float32(-12.5f)}));
  RapiTestSeam seam;
  seam.incomingPort = 0;
  seam.outgoingPort = server.port();
  setRapiTestSeam(seam);
  {
    RapiLogger logger(3, QStringLiteral("RAPI4_Client.log"));
    ConnectionRegistry registry({6024, 6025});
    int handle = 0;
    int result = 0;
    try {
      registry.createConnection(QHostAddress(QHostAddress::LocalHost), logger, &handle, &result);
    } catch (long) {
      state.SkipWithError("the runtime could not connect to the simulator");
      setRapiTestSeam(RapiTestSeam{});
      return;
    }
    RemoteCall call;
    call.name = kGetter;
    call.arguments = [](RapiStreamBase& s) { s.writeInt32(kRemoteId); };
    float level = 0;
    call.outs = [&level](RapiStreamBase& s) { s.readFloat(level); };

    const std::string request = t790sim::encodeP3(Value::str(kGetter)) + t790sim::encodeP3(Value::int32(kRemoteId));
    const size_t replySize = t790sim::encodeP3(Value::str(kGetter)).size() + t790sim::encodeP3(Value::int32(0)).size() +
                             t790sim::encodeP3(Value::float32(-12.5f)).size();
    PlainClient plain(server.port());
    // Both clients must put the same bytes on the wire, or the comparison means nothing.
    if (!plain.ok() || runRemoteCall(registry, logger, handle, call) != 0 || level != -12.5f ||
        server.calls().at(0).raw != request) {
      state.SkipWithError("the runtime and the plain client do not send the same call");
      setRapiTestSeam(RapiTestSeam{});
      return;
    }

    double runtimeUs = 0;
    double plainUs = 0;
    bool failed = false;
    bool plainFirst = true;
    for (auto _ : state) {
      benchclock::inTurns(
          plainFirst,
          [&] {
            const Clock::time_point start = Clock::now();
            failed |= !plain.exchange(request, replySize);
            plainUs += microsecondsSince(start);
          },
          [&] {
            const Clock::time_point start = Clock::now();
            failed |= runRemoteCall(registry, logger, handle, call) != 0;
            const double us = microsecondsSince(start);
            runtimeUs += us;
            state.SetIterationTime(us / 1e6);
          });
    }
    if (failed) state.SkipWithError("a call failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["runtime_us"] = runtimeUs / n;
    state.counters["plain_us"] = plainUs / n;
    state.counters["ratio"] = runtimeUs / plainUs;
    registry.destroyConnect(handle);
  }
  setRapiTestSeam(RapiTestSeam{});
}
BENCHMARK(BM_RemoteCall_ScalarGetter)->UseManualTime()->Unit(benchmark::kMicrosecond);
