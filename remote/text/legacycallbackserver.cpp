#include "legacycallbackserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "legacytextclient.h"
#include "legacytextcodec.h"
#include "legacytrace.h"

namespace net = platform::net;

namespace {

std::atomic<LegacyMessageHandler> g_messageHandler{nullptr};
std::atomic<bool> g_callbackServerRunning{false};

constexpr size_t kRequestChunk = 4096;
const char kTerminated[] = "__CLIENT_REMOTE_TERMINATED__=()";

bool sendWhole(net::Socket socket, const std::string& text, int* error) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::send(socket, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? net::winsockError(errno) : 0;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

LegacyCallbackServer::LegacyCallbackServer(int port) : port_(port) {}

LegacyCallbackServer::~LegacyCallbackServer() { stop(); }

void LegacyCallbackServer::setHandler(LegacyMessageHandler handler) { g_messageHandler.store(handler); }

bool LegacyCallbackServer::running() { return g_callbackServerRunning.load(); }

int LegacyCallbackServer::run() {
  bool expected = false;
  if (!g_callbackServerRunning.compare_exchange_strong(expected, true)) {
    settle();
    return 0;
  }
  auto finish = [this](int code) {
    g_callbackServerRunning.store(false);
    settle();
    return code;
  };
  net::Socket listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    legacyTrace("socket() failed: %d\n", net::winsockError(errno));
    return finish(1);
  }
  int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(port_));
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = net::winsockError(errno);
    legacyTrace("bind() failed: %d\n", error);
    ::close(listener);
    return finish(error);
  }
  if (::listen(listener, 8) != 0) {
    int error = net::winsockError(errno);
    legacyTrace("listen() failed: %d\n", error);
    ::close(listener);
    return finish(error);
  }
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  boundPort_.store(ntohs(address.sin_port));
  publish(listener_, listener);
  settle();

  int error = 0;
  for (;;) {
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    net::Socket client = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (client < 0 && errno == EINTR) continue;
    if (client < 0 || stopping_.load()) {
      error = client < 0 ? net::winsockError(errno) : net::WSAEINTR;
      if (client >= 0) ::close(client);
      break;
    }
    char dotted[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
    if (peer.sin_addr.s_addr != legacyTrustedPeer()) {
      legacyTrace("Refused client: %s:%d\n", dotted, ntohs(peer.sin_port));
      ::close(client);
      continue;
    }
    legacyTrace("Accepted client: %s:%d\n", dotted, ntohs(peer.sin_port));
    publish(client_, client);
    serveClient(client);
    publish(client_, net::kInvalidSocket);
    if (LegacyMessageHandler handler = g_messageHandler.load()) handler(kTerminated);
  }
  legacyTrace("accept() failed: %d\n", error);
  publish(listener_, net::kInvalidSocket);
  return finish(error);
}

void LegacyCallbackServer::settle() {
  std::lock_guard<std::mutex> lock(socketsMutex_);
  settled_ = true;
  settledChanged_.notify_all();
}

bool LegacyCallbackServer::waitSettled(int timeoutMs) {
  std::unique_lock<std::mutex> lock(socketsMutex_);
  return settledChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return settled_; });
}

void LegacyCallbackServer::publish(std::atomic<net::Socket>& slot, net::Socket socket) {
  std::lock_guard<std::mutex> lock(socketsMutex_);
  net::Socket old = slot.exchange(socket);
  if (old != net::kInvalidSocket) ::close(old);
  if (socket != net::kInvalidSocket && stopping_.load()) ::shutdown(socket, SHUT_RDWR);
}

void LegacyCallbackServer::serveClient(net::Socket client) {
  std::vector<char> buffer(kRequestChunk);
  while (!stopping_.load()) {
    long n = net::receive(client, buffer.data(), kRequestChunk);
    if (n <= 0) return;
    std::string request(buffer.data(), static_cast<size_t>(n));
    request.resize(request.find('\0') == std::string::npos ? request.size() : request.find('\0'));
    LegacyMessageHandler handler = g_messageHandler.load();
    if (!handler) continue;
    int error = 0;
    if (!sendWhole(client, handler(request), &error)) {
      if (error != 0) legacyTrace("send() failed: %d\n", error);
      return;
    }
  }
}

int LegacyCallbackServer::stop() {
  std::lock_guard<std::mutex> lock(socketsMutex_);
  stopping_.store(true);
  int result = 0;
  net::Socket listener = listener_.load();
  if (listener != net::kInvalidSocket && ::shutdown(listener, SHUT_RDWR) != 0) result = -1;
  net::Socket client = client_.load();
  if (client != net::kInvalidSocket) ::shutdown(client, SHUT_RDWR);
  return result;
}

std::string legacyRejectedAnswer(const std::string& request) {
  std::string name;
  std::vector<std::string> groups;
  LegacyTextCodec::splitReply(request, &name, &groups);
  return name + "=" + LegacyTextCodec::encodeInt32(-8);
}
