#include "platform/net/net.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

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

TEST(NetSockets, SendWithinTimesOutWithoutRoomAndSendsOnceThereIsRoom) {
  Pair pair;
  // Fill the connection: the server reads nothing.
  const std::string block(65536, 'x');
  long queued = 0;
  for (;;) {
    ssize_t n = ::send(pair.client, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    queued += n;
  }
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
