// One SCPI query and its answer through the TCP transport against the simulated test set, beside a
// plain client doing the same exchange with the same server in the same benchmark: the transport's own
// cost per exchange, as a ratio.
#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "benchclock.h"
#include "ModHub.h"
#include "platform/fs/programfolder.h"
#include "platform/net/net.h"
#include "scpisim.h"

namespace fs = std::filesystem;

namespace {

// Two like simulated test sets on loopback: each serves one connection at a time, one for the
// transport and one for the plain client.
struct Bench {
  sim::TestSet set, plainSet;
  sim::TcpServer server{set}, plainServer{plainSet};
};

Bench& bench() {
  static Bench b;
  return b;
}

}  // namespace

namespace transport_bench {

// A plain client: the same query and answer over its own connection to a like server.
class RawClient {
 public:
  explicit RawClient(uint16_t port) : socket_(platform::net::createTcpSocket()) {
    uint32_t address = 0;
    platform::net::resolveIPv4("127.0.0.1", &address);
    connected_ = platform::net::connectIPv4(socket_, address, port);
  }
  ~RawClient() { platform::net::closeSocket(socket_); }
  bool connected() const { return connected_; }
  std::string ask(const std::string& query) {
    platform::net::sendOnce(socket_, query);
    std::string reply;
    char buffer[1024];
    while (reply.find('\n') == std::string::npos) {
      const long n = platform::net::receive(socket_, buffer, sizeof buffer);
      if (n <= 0) break;
      reply.append(buffer, static_cast<size_t>(n));
    }
    return reply;
  }

 private:
  platform::net::Socket socket_;
  bool connected_ = false;
};


}  // namespace transport_bench

// The transport and the plain client in turns, one exchange each per iteration; the counters give each
// one's time per exchange and their ratio (transport / plain client).
static void BM_ScpiRoundTrip(benchmark::State& state) {
  using benchclock::Clock;
  using benchclock::microsecondsSince;
  fs::path folder = fs::temp_directory_path() / "talvir-bench-tcplink";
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
    if (!tcp || !raw.connected()) {
      state.SkipWithError(tcp ? "the plain client cannot connect" : "tcplink not loaded");
      platform::setProgramFolder({});
      return;
    }
    tcp->connect_();
    double linkUs = 0, rawUs = 0;
    bool failed = false;
    bool plainFirst = true;
    for (auto _ : state) {
      const auto plain = [&] {
        const Clock::time_point start = Clock::now();
        failed |= raw.ask("*IDN?\r\n").empty();
        rawUs += microsecondsSince(start);
      };
      if (plainFirst) plain();
      const Clock::time_point start = Clock::now();
      failed |= tcp->sendSCPIAsk("*IDN?").empty();
      const double us = microsecondsSince(start);
      linkUs += us;
      state.SetIterationTime(us / 1e6);
      if (!plainFirst) plain();
      // Each goes first in every other turn, so that neither gains from the order.
      plainFirst = !plainFirst;
    }
    tcp->disconnect();
    if (failed) state.SkipWithError("an exchange failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["tcplink_us"] = linkUs / n;
    state.counters["plain_us"] = rawUs / n;
    state.counters["ratio"] = linkUs / rawUs;
  }
  platform::setProgramFolder({});
  fs::remove_all(folder);
}
BENCHMARK(BM_ScpiRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);
