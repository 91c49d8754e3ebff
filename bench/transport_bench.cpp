// One SCPI query and its answer through the TCP transport against the simulated test set, beside a
// plain client doing the same exchange with a like server in the same benchmark: the transport's own
// cost per exchange, as a ratio. A third client, plain but with the transport's receive time-out on
// its socket, shows what of that ratio the bounded wait alone costs. With windows_thread:1 the
// transport's exchanges run on the window's thread (a pump installed that does nothing), where
// every wait is pumped and asks the Stop, as in a run.
#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "benchclock.h"
#include "ModHub.h"
#include "RunHooks.h"
#include "platform/fs/programfolder.h"
#include "platform/net/net.h"
#include "platform/waits/onewait.h"
#include "scpisim.h"

namespace fs = std::filesystem;

namespace {

// Like simulated test sets on loopback, each serving one connection at a time: one for the transport,
// one for each plain client.
struct Bench {
  sim::TestSet set, plainSet, timedSet;
  sim::TcpServer server{set}, plainServer{plainSet}, timedServer{timedSet};
};

Bench& bench() {
  static Bench b;
  return b;
}

}  // namespace

namespace transport_bench {

// A plain client: the same query and answer over its own connection to a like server; with
// receiveTimeoutMs, its receives wait at most that long, as the transport's do.
class RawClient {
 public:
  explicit RawClient(uint16_t port, int receiveTimeoutMs = 0)
      : socket_(platform::net::createTcpSocket()), receiveTimeoutMs_(receiveTimeoutMs) {
    uint32_t address = 0;
    platform::net::resolveIPv4("127.0.0.1", &address);
    connected_ = platform::net::connectIPv4(socket_, address, port) &&
                 (receiveTimeoutMs == 0 || platform::net::setReceiveTimeout(socket_, receiveTimeoutMs));
  }
  ~RawClient() { platform::net::closeSocket(socket_); }
  bool connected() const { return connected_; }
  std::string ask(const std::string& query) {
    platform::net::sendOnce(socket_, query);
    std::string reply;
    char buffer[1024];
    // A receive time-out without data is waited out again, as the transport's read does, up to the
    // transport's 7 s: a server still closing its last connection may take longer than one.
    for (int timeouts = 0; reply.find('\n') == std::string::npos;) {
      const long n = platform::net::receive(socket_, buffer, sizeof buffer);
      if (n == platform::net::kTimedOut && receiveTimeoutMs_ > 0 && ++timeouts * receiveTimeoutMs_ < 7000) continue;
      if (n <= 0) break;
      reply.append(buffer, static_cast<size_t>(n));
    }
    return reply;
  }

 private:
  platform::net::Socket socket_;
  int receiveTimeoutMs_;
  bool connected_ = false;
};


}  // namespace transport_bench

// The transport and the two plain clients in turns, one exchange each per iteration, each in every
// place of the order equally often; the counters give each one's time per exchange, the transport's
// ratio to the plain client ("ratio"), and the timed plain client's ("timeout_ratio").
static void BM_ScpiRoundTrip(benchmark::State& state) {
  using benchclock::Clock;
  struct WindowsThread {
    explicit WindowsThread(bool on) : on_(on) {
      if (on_) platform::waits::setPump([] {});
    }
    ~WindowsThread() {
      if (on_) platform::waits::setPump(nullptr);
    }
    bool on_;
  } windowsThread(state.range(0) != 0);
  using benchclock::microsecondsSince;
  fs::path folder = fs::temp_directory_path() / ("talvir-bench-tcplink-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "transports");
  fs::copy_file(fs::path(TALVIR_STAGE) / "transports/tcplink.so", folder / "transports/tcplink.so");
  // The plug-in finds the program's libraries beside its folder, as in an installed program folder.
  for (const auto& entry : fs::directory_iterator(TALVIR_STAGE)) {
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  std::ofstream(folder / "transports/transportsSettings.xml")
      << "<Config><TransportLayer><Module name=\"TCP\" version=\"0.1\">"
      << "<Parameter name=\"TCP_IP_ADDR\" type=\"string\" value=\"127.0.0.1\"/>"
      << "<Parameter name=\"TCP_PORT\" type=\"int\" value=\"" << bench().server.port() << "\"/>"
      << "</Module></TransportLayer></Config>";
  platform::setProgramFolder(folder);
  log4cxx::Logger::getLogger("ModHub")->setLevel(log4cxx::Level::getError());
  {
    ModHub hub;
    TransportInterface* tcp = hub.getTransportReference("TCP");
    transport_bench::RawClient raw(bench().plainServer.port());
    // The receive time-out that the transport's receives give its socket.
    transport_bench::RawClient timed(bench().timedServer.port(), platform::net::kReceiveSliceMs);
    if (!tcp || !raw.connected() || !timed.connected()) {
      state.SkipWithError(tcp ? "a plain client cannot connect" : "tcplink not loaded");
      platform::setProgramFolder({});
      return;
    }
    tcp->connect_();
    double us[3] = {0, 0, 0};  // transport, plain client, timed plain client
    bool failed = false;
    int turn = 0;
    for (auto _ : state) {
      for (int place = 0; place < 3; ++place) {
        const int who = (place + turn) % 3;
        const Clock::time_point start = Clock::now();
        if (who == 0)
          failed |= tcp->sendSCPIAsk("*IDN?").empty();
        else
          failed |= (who == 1 ? raw : timed).ask("*IDN?\r\n").empty();
        const double taken = microsecondsSince(start);
        us[who] += taken;
        if (who == 0) state.SetIterationTime(taken / 1e6);
      }
      turn = (turn + 1) % 3;
    }
    tcp->disconnect();
    if (failed) state.SkipWithError("an exchange failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["tcplink_us"] = us[0] / n;
    state.counters["plain_us"] = us[1] / n;
    state.counters["timed_plain_us"] = us[2] / n;
    state.counters["ratio"] = us[0] / us[1];
    state.counters["timeout_ratio"] = us[2] / us[1];
  }
  platform::setProgramFolder({});
  fs::remove_all(folder);
}
BENCHMARK(BM_ScpiRoundTrip)->ArgName("windows_thread")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
