#include "legacytextclient.h"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "legacytrace.h"
#include "platform/waits/onewait.h"
#include "replywait.h"

namespace net = platform::net;

namespace {

std::unique_ptr<LegacyTextClient> g_legacyClient;
std::atomic<uint32_t> g_trustedPeer{htonl(INADDR_LOOPBACK)};
// The limits, read by every exchange without a lock (each one is read whole).
std::atomic<int> g_replyWaitMs{LegacyTextLimits{}.replyWaitMs};
std::atomic<size_t> g_maxReplyBytes{LegacyTextLimits{}.maxReplyBytes};

constexpr size_t kChunk = 4096;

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
  // The lookup (of a host name: the server's address is set as digits, which need none) and the
  // connect with the system's time-out wait through the one wait: on the window's thread it pumps
  // the window and a Stop ends it.
  platform::waits::Wait wait;
  uint32_t address = 0;
  if (net::resolveIPv4Within(host_, &address, -1, wait) != net::Lookup::Found) {
    legacyTrace("Unable to resolve server: %s\n", host_.c_str());
    return -1;
  }
  net::Socket socket = net::createTcpSocket();
  if (socket == net::kInvalidSocket) {
    legacyTrace("socket() failed: %d\n", net::lastError());
    return -1;
  }
  if (!net::connectIPv4Within(socket, address, static_cast<uint16_t>(port), -1, wait)) {
    legacyTrace("connect() failed: %d\n", net::lastError());
    net::closeSocket(socket);
    return -1;
  }
  if (socket_ != net::kInvalidSocket) net::closeSocket(socket_);
  socket_ = socket;
  receiveTimeoutMs_ = 0;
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
  platform::waits::Wait wait;
  if (!net::connectIPv4Within(socket, address_, port_, legacyTextLimits().replyWaitMs, wait)) {
    legacyTrace("connect() failed: %d\n", net::lastError());
    net::closeSocket(socket);
    return false;
  }
  net::closeSocket(socket_);
  socket_ = socket;
  receiveTimeoutMs_ = 0;
  abandoned_ = false;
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
  // No byte of this request's reply can be there before the request has gone out: whatever is there
  // came after an earlier call ended (a repeated reply, the rest of one split after a group's ')', a
  // reply that came after its call gave up) and must not answer this request.
  const std::string late = net::takePending(socket_);
  if (!late.empty()) trace.dropped(late);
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
  const net::Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.replyWaitMs);
  char chunk[kChunk];
  size_t received = 0;
  bool firstChunk = true;
  // On the window's thread the reply is waited for through the one wait: the window is pumped, and
  // a Stop ends the wait as its deadline does.
  platform::waits::Wait wait(platform::waits::Wait::For::Reply);
  auto receiveChunk = [&]() -> long {
    if (wait.pumps()) {
      if (wait.ended()) return net::kTimedOut;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      const long n =
          net::receiveWithin(socket_, chunk, kChunk, static_cast<int>(std::max<int64_t>(left.count(), 0)), wait);
      return n == net::kEnded ? net::kTimedOut : n;
    }
    // The first chunk waits most of the reply wait under the socket's receive time-out, set only
    // when that changes: one system call when the reply comes. The kernel ends such a wait late by
    // up to an eighth of it, so the rest of the wait, and the wait of every later chunk, is a poll
    // up to the deadline. Neither starts again after a signal.
    if (firstChunk) {
      firstChunk = false;
      const int blockingMs = replyWaitBlockingPartMs(limits.replyWaitMs);
      if (blockingMs > 0 && (receiveTimeoutMs_ == blockingMs || net::setReceiveTimeout(socket_, blockingMs))) {
        receiveTimeoutMs_ = blockingMs;
        const long n = net::receive(socket_, chunk, kChunk);
        if (n != net::kTimedOut) return n;
      }
    }
    const net::Wait wait = net::waitReadableUntil(socket_, deadline);
    if (wait == net::Wait::Failed) return -1;
    if (wait == net::Wait::TimedOut) return net::kTimedOut;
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
