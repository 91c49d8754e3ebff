#include "platform/net/net.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "namesim.h"
#include "platform/net/echo.h"
#include "platform/waits/onewait.h"
#include "tests/remote/text/interruptions.h"
#include "tests/support/netnamespace.h"
#include "tests/support/windowthread.h"

namespace {

namespace net = platform::net;

TEST(NetErrors, ErrnoValuesBecomeWinsockNumbers) {
  struct Case {
    int errnoValue, winsock;
  } cases[] = {
      {ECONNREFUSED, 10061},
      {ETIMEDOUT, 10060},
      {EWOULDBLOCK, 10035},
      {EINPROGRESS, 10036},
      {EMSGSIZE, 10040},
      {ENETDOWN, 10050},
      {ENETRESET, 10052},
      {ECONNABORTED, 10053},
      {ENOTCONN, 10057},
      {EPIPE, 10058},
      {ECONNRESET, 10054},
      {EHOSTUNREACH, 10065},
      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(net::winsockError(c.errnoValue), c.winsock) << c.errnoValue;
}

// A connected pair over loopback: client and the accepted server side.
struct Pair {
  uint16_t port = 0;
  net::Socket listener = net::listenLoopback(&port);
  net::Socket client = net::createTcpSocket();
  net::Socket server = net::kInvalidSocket;
  Pair() {
    uint32_t address = 0;
    EXPECT_TRUE(net::resolveIPv4("127.0.0.1", &address));
    EXPECT_TRUE(net::connectIPv4(client, address, port));
    server = net::acceptConnection(listener);
  }
  ~Pair() {
    for (net::Socket s : {listener, client, server})
      if (s != net::kInvalidSocket) net::closeSocket(s);
  }
};

TEST(NetSockets, ExchangeOverLoopbackWithNoDelay) {
  Pair pair;
  ASSERT_NE(pair.server, net::kInvalidSocket);
  int noDelay = 0;
  socklen_t len = sizeof noDelay;
  getsockopt(pair.client, IPPROTO_TCP, TCP_NODELAY, &noDelay, &len);
  EXPECT_EQ(noDelay, 1);
  EXPECT_EQ(net::sendOnce(pair.client, "*IDN?\r\n"), 7);
  ASSERT_EQ(net::waitReadable(pair.server, 1000), net::Wait::Ready);
  char buf[64];
  EXPECT_EQ(net::receive(pair.server, buf, sizeof buf), 7);
  EXPECT_EQ(std::string(buf, 7), "*IDN?\r\n");
  EXPECT_EQ(net::waitWritable(pair.client, 0), net::Wait::Ready);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(net::waitReadable(pair.client, 30), net::Wait::TimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(29));
}

TEST(NetSockets, PeerCloseAndWritesAfterItNeverRaiseSignals) {
  Pair pair;
  net::closeSocket(pair.server);
  pair.server = net::kInvalidSocket;
  char buf[8];
  ASSERT_EQ(net::waitReadable(pair.client, 1000), net::Wait::Ready);
  EXPECT_EQ(net::receive(pair.client, buf, sizeof buf), 0);
  long result = 0;
  for (int i = 0; i < 10 && result >= 0; ++i) result = net::sendOnce(pair.client, "data\r\n");
  EXPECT_EQ(result, -1);  // the process is still here: no SIGPIPE
  EXPECT_TRUE(net::lastError() == 10058 || net::lastError() == 10054) << net::lastError();
}

// Bounded waits without a poll: the receive time-out ends a blocking receive, a send waits for room
// only as long as it is told, and what waits unread is taken whole, however much there is.
TEST(NetSockets, ReceiveTimeOutEndsABlockingReceive) {
  Pair pair;
  ASSERT_TRUE(net::setReceiveTimeout(pair.client, 30));
  char buf[16];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(net::receive(pair.client, buf, sizeof buf), net::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(29));
  EXPECT_EQ(net::sendOnce(pair.server, "1\n"), 2);
  EXPECT_EQ(net::receive(pair.client, buf, sizeof buf), 2);
}

// The receive whose socket keeps a receive time-out of its own: it blocks in one receive, keeps
// a time-out that is no multiple of the slice to the millisecond, takes what comes after several
// slices, and does the same on a socket that does not block (each receive comes back at once).
TEST(NetSockets, AReceiveUnderItsReceiveTimeOutKeepsItsOwnTimeOut) {
  constexpr int kWaitMs = 130;
  for (bool blocking : {true, false}) {
    SCOPED_TRACE(blocking ? "blocking socket" : "socket that does not block");
    Pair pair;
    if (!blocking) ::fcntl(pair.client, F_SETFL, ::fcntl(pair.client, F_GETFL) | O_NONBLOCK);
    net::ReceiveTimeout set;
    platform::waits::Wait wait;
    char buf[16];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net::receiveWithin(pair.client, buf, sizeof buf, kWaitMs, wait, set), net::kTimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(net::lastError(), 10060);
    EXPECT_GE(waited, std::chrono::milliseconds(kWaitMs));
    EXPECT_LT(waited, std::chrono::milliseconds(kWaitMs + 40));
    EXPECT_TRUE(set.slice);
    timeval limit{};
    socklen_t size = sizeof limit;
    ::getsockopt(pair.client, SOL_SOCKET, SO_RCVTIMEO, &limit, &size);
    // The system keeps it in its own ticks.
    EXPECT_NEAR(limit.tv_sec * 1000 + limit.tv_usec / 1000, net::kReceiveSliceMs, 10);

    std::thread peer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      net::sendOnce(pair.server, "1\n");
    });
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(net::receiveWithin(pair.client, buf, sizeof buf, 5000, wait, set), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    peer.join();
  }
}

// The same blocking receive on the window's thread: a silent peer's wait is pumped at least once a
// slice (the pump that would fall due during a receive is made before it), a reply that comes is
// taken, and a Stop ends the wait.
TEST(NetSockets, AReceiveUnderItsReceiveTimeOutIsPumpedEverySliceAndEndsOnStopOnTheWindowsThread) {
  Pair pair;
  net::ReceiveTimeout set;
  char buf[16];
  constexpr int kSilentMs = 500;
  {
    windowthread::Scope scope;
    platform::waits::Wait wait;
    EXPECT_EQ(net::receiveWithin(pair.client, buf, sizeof buf, kSilentMs, wait, set), net::kTimedOut);
    EXPECT_GE(windowthread::pumps, kSilentMs / platform::waits::kSliceMs);
    EXPECT_TRUE(set.slice);
  }
  {
    windowthread::Scope scope;
    std::thread peer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      net::sendOnce(pair.server, "1\n");
    });
    platform::waits::Wait wait;
    EXPECT_EQ(net::receiveWithin(pair.client, buf, sizeof buf, 5000, wait, set), 2);
    EXPECT_FALSE(wait.ended());
    peer.join();
  }
  {
    // A Stop that comes during the receive, with bytes, and long before a pump is due: the Stop is
    // asked after the receive that brought them. Its bytes are taken and the wait has ended (had
    // the window's thread been held up until a pump fell due, that pump's ask ends it instead).
    windowthread::Scope scope;
    std::thread peer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      windowthread::stopped = true;
      net::sendOnce(pair.server, "1\n");
    });
    platform::waits::Wait wait;
    const long n = net::receiveWithin(pair.client, buf, sizeof buf, 5000, wait, set);
    peer.join();
    EXPECT_TRUE(n == 2 || n == net::kEnded) << n;
    EXPECT_TRUE(wait.ended());
    EXPECT_EQ(net::receiveWithin(pair.client, buf, sizeof buf, 5000, wait, set), net::kEnded);
    net::takePending(pair.client);
  }
  windowthread::Scope scope([] {
    if (windowthread::pumps == 3) windowthread::stopped = true;
  });
  platform::waits::Wait wait;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(net::receiveWithin(pair.client, buf, sizeof buf, 5000, wait, set), net::kEnded);
  EXPECT_EQ(net::lastError(), net::WSAEINTR);
  EXPECT_EQ(windowthread::pumps, 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

// Fills the connection from socket on until it takes no more (its peer reads nothing): the bytes sent.
long fill(net::Socket socket) {
  const std::string block(65536, 'x');
  long queued = 0;
  for (;;) {
    ssize_t n = ::send(socket, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) return queued;
    queued += n;
  }
}

TEST(NetSockets, SendWithinTimesOutWithoutRoomAndSendsOnceThereIsRoom) {
  Pair pair;
  const long queued = fill(pair.client);
  ASSERT_GT(queued, 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(net::sendWithin(pair.client, "*IDN?\r\n", 30), -1);
  EXPECT_EQ(net::lastError(), 10060);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(29));

  char drain[65536];
  for (long taken = 0; taken < queued;) {
    ASSERT_EQ(net::waitReadable(pair.server, 1000), net::Wait::Ready);
    long n = net::receive(pair.server, drain, sizeof drain);
    ASSERT_GT(n, 0);
    taken += n;
  }
  EXPECT_EQ(net::sendWithin(pair.client, "*IDN?\r\n", 1000), 7);
}

TEST(NetSockets, TakePendingTakesAllThatWaitsAndNothingMore) {
  Pair pair;
  EXPECT_EQ(net::takePending(pair.client), "");
  std::string sent;
  for (int i = 0; i < 2000; ++i) sent += std::to_string(i) + ",";  // over one read's worth
  ASSERT_EQ(net::sendOnce(pair.server, sent), static_cast<long>(sent.size()));
  // Loopback delivers it at once; the bound only keeps a fault from spinning forever.
  int waiting = 0;
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (waiting < static_cast<int>(sent.size()) && std::chrono::steady_clock::now() < giveUp) {
    net::waitReadable(pair.client, 10);
    ::ioctl(pair.client, FIONREAD, &waiting);
  }
  ASSERT_EQ(waiting, static_cast<int>(sent.size()));
  EXPECT_EQ(net::takePending(pair.client), sent);
  EXPECT_EQ(net::takePending(pair.client), "");
}

// A listener whose queue of connections is full drops the next one's SYN: it is not answered. The
// pair's client is left unconnected for that next connect.
void fillListener(Pair& p) {
  ASSERT_EQ(::listen(p.listener, 0), 0);
  net::closeSocket(p.server);
  p.server = net::createTcpSocket();
  ASSERT_TRUE(net::connectIPv4Within(p.server, htonl(INADDR_LOOPBACK), p.port, 5000));
  net::closeSocket(p.client);
  p.client = net::createTcpSocket();
}

// The connect of the window's thread pumps the window while it waits, and a Stop ends it at once.
TEST(NetConnect, AConnectOfTheWindowsThreadEndsOnStop) {
  Pair pair;
  fillListener(pair);
  windowthread::Scope scope([] {
    if (windowthread::pumps == 3) windowthread::stopped = true;
  });
  const auto start = std::chrono::steady_clock::now();
  platform::waits::Wait wait;
  EXPECT_FALSE(net::connectIPv4Within(pair.client, htonl(INADDR_LOOPBACK), pair.port, 20000, wait));
  EXPECT_EQ(net::lastError(), net::WSAEINTR);
  EXPECT_TRUE(wait.ended());
  EXPECT_EQ(windowthread::pumps, 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10000));
}

// Each wait with a time-out ends on time while a signal interrupts it every 20 ms: it neither starts
// its whole time-out again at each one (and ends only after the signals stop) nor ends at the first.
TEST(NetSignals, ABoundedWaitEndsOnItsTimeOutWhateverSignalsCome) {
  static constexpr int kWaitMs = 400;
  // The wait ends at its deadline; the margin is for a loaded or instrumented build's wake-up.
  constexpr auto kLatest = std::chrono::milliseconds(kWaitMs + 100);
  struct Case {
    const char* what;
    std::function<void(Pair&)> prepare;
    std::function<bool(Pair&)> timesOut;  // the wait, true when it ended by its time-out
  };
  const Case cases[] = {
      {"waitReadable", nullptr, [](Pair& p) { return net::waitReadable(p.client, kWaitMs) == net::Wait::TimedOut; }},
      {"waitReadableUntil", nullptr,
       [](Pair& p) {
         const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
         return net::waitReadableUntil(p.client, deadline) == net::Wait::TimedOut;
       }},
      {"waitWritable on a full connection", [](Pair& p) { fill(p.client); },
       [](Pair& p) { return net::waitWritable(p.client, kWaitMs) == net::Wait::TimedOut; }},
      {"sendWithin on a full connection", [](Pair& p) { fill(p.client); },
       [](Pair& p) { return net::sendWithin(p.client, "*IDN?\r\n", kWaitMs) == -1 && net::lastError() == 10060; }},
      {"receive under its receive time-out", [](Pair& p) { ASSERT_TRUE(net::setReceiveTimeout(p.client, kWaitMs)); },
       [](Pair& p) {
         char buf[16];
         return net::receive(p.client, buf, sizeof buf) == net::kTimedOut && net::lastError() == 10060;
       }},
      // A listener whose queue of connections is full drops the next one's SYN: it is not answered.
      {"connectIPv4Within a full listener", fillListener,
       [](Pair& p) {
         return !net::connectIPv4Within(p.client, htonl(INADDR_LOOPBACK), p.port, kWaitMs) && net::lastError() == 10060;
       }},
      {"receiveWithin", nullptr,
       [](Pair& p) {
         char buf[16];
         platform::waits::Wait wait;
         return net::receiveWithin(p.client, buf, sizeof buf, kWaitMs, wait) == net::kTimedOut &&
                net::lastError() == 10060;
       }},
      {"receiveWithin under the slice's receive time-out", nullptr,
       [](Pair& p) {
         char buf[16];
         platform::waits::Wait wait;
         net::ReceiveTimeout set;
         return net::receiveWithin(p.client, buf, sizeof buf, kWaitMs + 30, wait, set) == net::kTimedOut &&
                net::lastError() == 10060;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair pair;
    if (c.prepare) c.prepare(pair);
    texttest::Interruptions signals;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(c.timesOut(pair));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(kWaitMs));
    EXPECT_LT(waited, kLatest) << "the wait started again at each signal";
    EXPECT_GE(texttest::Interruptions::handled(), 5) << "too few signals came to show anything";
  }
}

// A signal does not end a wait that then gets its data: the data comes out of it.
TEST(NetSignals, AWaitInterruptedBySignalsStillTakesTheDataThatComes) {
  const std::function<bool(Pair&)> waits[] = {
      [](Pair& p) { return net::waitReadable(p.client, 5000) == net::Wait::Ready; },
      [](Pair& p) {
        char buf[16];
        return net::setReceiveTimeout(p.client, 5000) && net::receive(p.client, buf, sizeof buf) == 2 &&
               std::string(buf, 2) == "1\n";
      },
      [](Pair& p) {
        char buf[16];
        platform::waits::Wait wait;
        net::ReceiveTimeout set;
        return net::receiveWithin(p.client, buf, sizeof buf, 5000, wait, set) == 2 && std::string(buf, 2) == "1\n";
      },
  };
  for (const auto& wait : waits) {
    Pair pair;
    texttest::Interruptions signals;
    std::thread peer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      net::sendOnce(pair.server, "1\n");
    });
    EXPECT_TRUE(wait(pair));
    peer.join();
    EXPECT_GE(texttest::Interruptions::handled(), 3);
  }
}

// The echo's wait for its reply keeps its deadline under the same signals. An echo to the all-hosts
// group is never answered from the group's address (a host that answers answers from its own), so
// the wait runs to its time-out.
TEST(NetSignals, TheEchoWaitsUpToItsTimeOutWhateverSignalsCome) {
  constexpr int kWaitMs = 400;
  const uint32_t allHosts = htonl(0xE0000001u);  // 224.0.0.1
  // Without a route to the group the echo cannot be sent, and nothing is waited for.
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(9);
  group.sin_addr.s_addr = allHosts;
  const bool routed = ::connect(probe, reinterpret_cast<const sockaddr*>(&group), sizeof group) == 0;
  ::close(probe);
  if (!routed) GTEST_SKIP() << "no route to a multicast group here";
  texttest::Interruptions signals;
  const auto start = std::chrono::steady_clock::now();
  const net::EchoStatus status = net::sendEcho(allHosts, kWaitMs);
  const auto waited = std::chrono::steady_clock::now() - start;
  if (status == net::EchoStatus::NoSocket) GTEST_SKIP() << "no ICMP socket is allowed here";
  EXPECT_EQ(status, net::EchoStatus::NoReply);
  EXPECT_GE(waited, std::chrono::milliseconds(kWaitMs)) << "a signal ended the wait";
  EXPECT_LT(waited, std::chrono::milliseconds(kWaitMs + 100)) << "the wait started again at a signal";
  EXPECT_GE(texttest::Interruptions::handled(), 5) << "too few signals came to show anything";
}

TEST(NetSockets, RefusedAndUnresolvable) {
  uint16_t port = 0;
  net::Socket probe = net::listenLoopback(&port);
  net::closeSocket(probe);
  net::Socket s = net::createTcpSocket();
  uint32_t address = 0;
  ASSERT_TRUE(net::resolveIPv4("localhost", &address));
  EXPECT_FALSE(net::connectIPv4(s, address, port));
  EXPECT_EQ(net::lastError(), 10061);
  net::closeSocket(s);
  EXPECT_FALSE(net::resolveIPv4("bad host name", &address));
  EXPECT_FALSE(net::resolveIPv4("", &address));
}

}  // namespace

namespace lookups {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kHostsName = "testset.station.test";  // named in the test's /etc/hosts

// The entries of a folder of /proc/self: the process's threads, its descriptors.
size_t entriesOf(const char* folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

class NetLookups : public ::testing::TestWithParam<sim::NameServer::Holds> {};

// Lookups of six names that the name server holds (silent, or "truncated" over UDP and then held
// over TCP), each of them given up twice at 50 ms (by a Stop on the window's thread, by its bound
// off it), leave no thread and no descriptor behind; a name that /etc/hosts answers is answered at
// once after them, and a held name is found once its server answers it.
TEST_P(NetLookups, LookupsGivenUpLeaveNothingBehindToHoldLaterOnes) {
  if (!testsupport::inNetworkNamespace(240000, std::string("127.0.0.1 ") + kHostsName + "\n")) return;
  sim::NameServer names(0);
  names.add("host0.station.test", "10.0.0.1");
  names.hold(GetParam());
  const size_t threads = entriesOf("/proc/self/task");
  const size_t descriptors = entriesOf("/proc/self/fd");
  uint32_t address = 0;
  {
    int64_t startedUs = 0;
    windowthread::Scope window([&] {
      if (platform::waits::steadyUs() - startedUs >= 50000) windowthread::stopped = true;
    });
    for (int i = 0; i < 6; ++i) {
      windowthread::stopped = false;
      startedUs = platform::waits::steadyUs();
      platform::waits::Wait wait;
      const std::string name = "host" + std::to_string(i) + ".station.test";
      EXPECT_EQ(net::resolveIPv4Within(name, &address, -1, wait), net::Lookup::Ended) << name;
    }
  }
  for (int i = 0; i < 6; ++i) {
    platform::waits::Wait wait;
    const std::string name = "host" + std::to_string(i) + ".station.test";
    EXPECT_EQ(net::resolveIPv4Within(name, &address, 50, wait), net::Lookup::TimedOut) << name;
  }
  EXPECT_GE(names.queries(), 12) << "the name server was not asked for every lookup";
  EXPECT_EQ(entriesOf("/proc/self/task"), threads) << "a lookup left a thread behind";
  // The client's TCP connections are closed with their lookups: the name server sees them end.
  if (GetParam() == sim::NameServer::Holds::TruncatedThenOverTcp) {
    EXPECT_GE(names.connections(), 6) << "the lookups did not go on over TCP";
    const Clock::time_point until = Clock::now() + milliseconds(5000);
    while (names.holding() > 0 && Clock::now() < until) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(names.holding(), 0) << "a lookup given up still holds its TCP connection";
  }
  EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors) << "a lookup left a descriptor behind";

  platform::waits::Wait wait;
  const int queries = names.queries();
  const Clock::time_point started = Clock::now();
  ASSERT_EQ(net::resolveIPv4Within(kHostsName, &address, 5000, wait), net::Lookup::Found);
  EXPECT_LT(Clock::now() - started, milliseconds(500)) << "the name of /etc/hosts waited";
  EXPECT_EQ(address, htonl(0x7f000001u));
  EXPECT_EQ(names.queries(), queries) << "a name of /etc/hosts was asked of the name server";

  names.answerAfter(0);
  EXPECT_EQ(net::resolveIPv4Within("host0.station.test", &address, 5000, wait), net::Lookup::Found)
      << "a name once held is not asked again";
  EXPECT_EQ(address, htonl(0x0a000001u));
}

INSTANTIATE_TEST_SUITE_P(HeldNames, NetLookups,
                         ::testing::Values(sim::NameServer::Holds::Silently,
                                           sim::NameServer::Holds::TruncatedThenOverTcp),
                         [](const auto& info) {
                           return info.param == sim::NameServer::Holds::Silently
                                      ? std::string("Silent")
                                      : std::string("TruncatedThenHeldOverTcp");
                         });

// Many names at once (each answered 200 ms late) are all found, each asked once, none waiting for
// another: together they take about one answer's time.
TEST(NetLookupsAtOnce, ManyNamesAreAllFoundEachAskedOnce) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(200);
  constexpr int kNames = 12;
  for (int i = 0; i < kNames; ++i)
    names.add("host" + std::to_string(i) + ".station.test", "10.0.0." + std::to_string(i + 1));
  std::vector<std::thread> callers;
  std::vector<uint32_t> found(kNames, 0);
  std::vector<net::Lookup> outcome(kNames, net::Lookup::NotFound);
  const Clock::time_point started = Clock::now();
  for (int i = 0; i < kNames; ++i)
    callers.emplace_back([&, i] {
      platform::waits::Wait wait;
      outcome[i] = net::resolveIPv4Within("host" + std::to_string(i) + ".station.test", &found[i], 5000, wait);
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_LT(Clock::now() - started, milliseconds(2000)) << "the lookups waited for one another";
  for (int i = 0; i < kNames; ++i) {
    EXPECT_EQ(outcome[i], net::Lookup::Found) << i;
    EXPECT_EQ(found[i], htonl(0x0a000001u + static_cast<uint32_t>(i))) << i;
  }
  EXPECT_EQ(names.queries(), kNames);
}

}  // namespace lookups
