// One SCPI query and its answer through the TCP transport against the simulated test set, beside a
// raw socket doing the same exchange with the same server: the transport's own cost per exchange.
#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ModHub.h"
#include "platform/fs/programfolder.h"
#include "platform/net/net.h"
#include "scpisim.h"

namespace fs = std::filesystem;

namespace {

// The simulated test set on loopback, shared by both benchmarks of the run.
struct Bench {
  sim::TestSet set;
  sim::TcpServer server{set};
};

Bench& bench() {
  static Bench b;
  return b;
}

}  // namespace

static void BM_ScpiRoundTrip_TcpLink(benchmark::State& state) {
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
    if (!tcp) {
      state.SkipWithError("tcplink not loaded");
      return;
    }
    tcp->connect_();
    for (auto _ : state) benchmark::DoNotOptimize(tcp->sendSCPIAsk("*IDN?"));
    tcp->disconnect();
  }
  platform::setProgramFolder({});
  fs::remove_all(folder);
}
BENCHMARK(BM_ScpiRoundTrip_TcpLink)->Unit(benchmark::kMicrosecond);

static void BM_ScpiRoundTrip_RawSocket(benchmark::State& state) {
  namespace net = platform::net;
  net::Socket s = net::createTcpSocket();
  uint32_t address = 0;
  net::resolveIPv4("127.0.0.1", &address);
  if (!net::connectIPv4(s, address, bench().server.port())) {
    state.SkipWithError("connect failed");
    return;
  }
  const std::string query = "*IDN?\r\n";
  char buffer[1024];
  for (auto _ : state) {
    net::sendOnce(s, query);
    std::string reply;
    while (reply.find('\n') == std::string::npos) {
      long n = net::receive(s, buffer, sizeof buffer);
      if (n <= 0) break;
      reply.append(buffer, static_cast<size_t>(n));
    }
    benchmark::DoNotOptimize(reply);
  }
  net::closeSocket(s);
}
BENCHMARK(BM_ScpiRoundTrip_RawSocket)->Unit(benchmark::kMicrosecond);
