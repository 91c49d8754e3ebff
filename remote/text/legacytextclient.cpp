#include "legacytextclient.h"

#include <arpa/inet.h>

#include <atomic>
#include <ctime>
#include <memory>

#include "legacytrace.h"

namespace net = platform::net;

namespace {

std::unique_ptr<LegacyTextClient> g_legacyClient;
std::atomic<uint32_t> g_trustedPeer{htonl(INADDR_LOOPBACK)};
// The limits, read by every exchange without a lock (each one is read whole).
std::atomic<int> g_replyWaitMs{LegacyTextLimits{}.replyWaitMs};
std::atomic<size_t> g_maxReplyBytes{LegacyTextLimits{}.maxReplyBytes};

constexpr size_t kChunk = 4096;

// Milliseconds of a steady clock read without a system call (to within a few milliseconds).
long long coarseNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void setLegacyTextLimits(const LegacyTextLimits& limits) {
  g_replyWaitMs.store(limits.replyWaitMs, std::memory_order_relaxed);
  g_maxReplyBytes.store(limits.maxReplyBytes, std::memory_order_relaxed);
}

LegacyTextLimits legacyTextLimits() {
  LegacyTextLimits limits;
  limits.replyWaitMs = g_replyWaitMs.load(std::memory_order_relaxed);
  limits.maxReplyBytes = g_maxReplyBytes.load(std::memory_order_relaxed);
  return limits;
}

uint32_t legacyTrustedPeer() { return g_trustedPeer.load(); }

LegacyTextClient* LegacyTextClient::instance() {
  if (!g_legacyClient) g_legacyClient.reset(new LegacyTextClient);
  return g_legacyClient.get();
}

void LegacyTextClient::release() { g_legacyClient.reset(); }

LegacyTextClient::~LegacyTextClient() {
  if (socket_ != net::kInvalidSocket) net::closeSocket(socket_);
}

void LegacyTextClient::setHost(int a, int b, int c, int d) {
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", a, b, c, d);
  host_ = text;
}

int LegacyTextClient::connectToServer(int port) {
  uint32_t address = 0;
  if (!net::resolveIPv4(host_, &address)) {
    legacyTrace("Unable to resolve server: %s\n", host_.c_str());
    return -1;
  }
  net::Socket socket = net::createTcpSocket();
  if (socket == net::kInvalidSocket) {
    legacyTrace("socket() failed: %d\n", net::lastError());
    return -1;
  }
  if (!net::connectIPv4(socket, address, static_cast<uint16_t>(port))) {
    legacyTrace("connect() failed: %d\n", net::lastError());
    net::closeSocket(socket);
    return -1;
  }
  if (socket_ != net::kInvalidSocket) net::closeSocket(socket_);
  socket_ = socket;
  receiveTimeoutMs_ = 0;
  inputMayBePending_ = false;
  connected_ = true;
  address_ = address;
  port_ = static_cast<uint16_t>(port);
  abandoned_ = false;
  g_trustedPeer.store(address);
  return 0;
}

bool LegacyTextClient::reconnect() {
  net::Socket socket = net::createTcpSocket();
  if (socket == net::kInvalidSocket) {
    legacyTrace("socket() failed: %d\n", net::lastError());
    return false;
  }
  if (!net::connectIPv4Within(socket, address_, port_, legacyTextLimits().replyWaitMs)) {
    legacyTrace("connect() failed: %d\n", net::lastError());
    net::closeSocket(socket);
    return false;
  }
  net::closeSocket(socket_);
  socket_ = socket;
  receiveTimeoutMs_ = 0;
  abandoned_ = false;
  inputMayBePending_ = false;
  return true;
}

int LegacyTextClient::exchange(std::string request, std::string& reply) {
  return exchangeText(request, reply, legacyThreadTrace());
}

int LegacyTextClient::exchangeText(const std::string& request, std::string& reply, LegacyThreadTrace& trace) {
  trace.text("Inside Send Data\n");
  if (!connected_) return -1;
  // The rest of an abandoned reply may come at any time: only a new connection is clean.
  if (abandoned_ && !reconnect()) return -1;
  // A reply that came after its call gave up must not answer this request. A call that read its
  // whole reply leaves nothing behind, so only after one that did not is the socket looked at.
  if (inputMayBePending_) net::takePending(socket_);
  inputMayBePending_ = true;  // until the reply has been read to its end
  long sent = net::sendOnce(socket_, request);
  if (sent == 0) return -1;
  if (sent < 0) {
    legacyTrace("send() failed: %d\n", net::lastError());
    return -1;
  }
  trace.number("Send ", sent, " characters\n");
  trace.number("recv 0: ", sent);
  // What the call has traced so far shows while it waits for the reply.
  trace.showBeforeWait();

  const LegacyTextLimits limits = legacyTextLimits();
  const long long waitStartedMs = coarseNowMs();
  char chunk[kChunk];
  size_t received = 0;
  bool firstChunk = true;
  auto receiveChunk = [&]() -> long {
    // The first chunk waits the whole reply wait under the socket's receive time-out, set only
    // when the wait changes: one system call. Later chunks wait what is left of it.
    if (firstChunk && limits.replyWaitMs > 0) {
      firstChunk = false;
      if (receiveTimeoutMs_ == limits.replyWaitMs || net::setReceiveTimeout(socket_, limits.replyWaitMs)) {
        receiveTimeoutMs_ = limits.replyWaitMs;
        return net::receive(socket_, chunk, kChunk);
      }
    }
    const long long left = limits.replyWaitMs - (coarseNowMs() - waitStartedMs);
    if (left <= 0 || net::waitReadable(socket_, static_cast<int>(left)) != net::Wait::Ready) return net::kTimedOut;
    return net::receive(socket_, chunk, kChunk);
  };
  auto isLast = [&](long n) { return n != static_cast<long>(kChunk) && (n <= 0 || chunk[n - 1] == ')'); };

  long n = receiveChunk();
  trace.number("recv 1: ", n);
  while (!isLast(n)) {
    received += static_cast<size_t>(n);
    if (received > limits.maxReplyBytes) {
      legacyTrace("recv() failed: %d\n", net::WSAEMSGSIZE);
      abandoned_ = true;
      return -1;
    }
    reply.append(chunk, static_cast<size_t>(n));
    n = receiveChunk();
  }
  trace.number("recv 2 : ", n);
  if (n == 0) return -1;
  if (n < 0) {
    legacyTrace("recv() failed: %d\n", n == net::kTimedOut ? static_cast<int>(net::WSAETIMEDOUT) : net::lastError());
    abandoned_ = n == net::kTimedOut;
    return -1;
  }
  if (received + static_cast<size_t>(n) > limits.maxReplyBytes) {
    legacyTrace("recv() failed: %d\n", net::WSAEMSGSIZE);
    return -1;
  }
  reply.append(chunk, static_cast<size_t>(n));
  inputMayBePending_ = false;
  // The reply as text: up to its first zero byte.
  trace.reply(static_cast<int>(n), std::string_view(reply.c_str()));
  return 0;
}

int LegacyTextClient::disconnect() {
  if (socket_ != net::kInvalidSocket) net::closeSocket(socket_);
  socket_ = net::kInvalidSocket;
  connected_ = false;
  abandoned_ = false;
  return 0;
}
