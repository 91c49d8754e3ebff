/*
 * Gives the text-protocol tests a blocking TCP client and two recorders, one for trace lines and
 * one for the requests a handler was given. Both recorders append to file-wide vectors under one
 * mutex and then signal one condition variable, so a test thread can wait for what another thread
 * produces. Trace lines are collected from a TraceCapture's construction to its destruction.
 * Handled requests pile up across tests until clearHandledRequests, so a test that counts them
 * clears first.
 */
#include "textpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "legacycallbackserver.h"
#include "legacytrace.h"

namespace texttest {

namespace {

std::mutex g_peerMutex;
std::condition_variable g_peerChanged;
std::vector<std::string> g_traceLines;
std::vector<std::string> g_handled;

void captureTrace(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_peerMutex);
  g_traceLines.push_back(text);
  g_peerChanged.notify_all();
}

}  // namespace

uint16_t freeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  // The port in address is still 0, so bind lets the kernel pick a free one and getsockname reads
  // back which. If a step fails the result is 0.
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

TextPeer::~TextPeer() { close(); }

bool TextPeer::connect(uint16_t port, const std::string& fromAddress) {
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  remote.sin_port = htons(port);
  // Binding before connecting fixes the source address the server sees; the source port stays 0
  // and is left to the kernel. After a failure fd_ stays open until the next close().
  return fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
         ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
}

bool TextPeer::send(const std::string& text) {
  // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE and
  // end the test process. A partial send counts as failure.
  return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

std::string TextPeer::receive(int timeoutMs) {
  pollfd pfd{fd_, POLLIN, 0};
  if (::poll(&pfd, 1, timeoutMs) <= 0) return {};
  char chunk[8192];
  // One recv takes what is there, at most 8192 bytes, so a longer or split message needs further
  // calls.
  ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
  return got > 0 ? std::string(chunk, static_cast<size_t>(got)) : std::string();
}

bool TextPeer::closedByServer(int timeoutMs) {
  pollfd pfd{fd_, POLLIN, 0};
  if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
  char byte;
  // 0 is an orderly close, a negative result a broken connection. Waiting data gives false and
  // loses one byte, so receive() expected replies first.
  return ::recv(fd_, &byte, 1, 0) <= 0;
}

void TextPeer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

TraceCapture::TraceCapture() {
  {
    // The lock ends before the sink is installed, because captureTrace takes the same mutex.
    std::lock_guard<std::mutex> lock(g_peerMutex);
    g_traceLines.clear();
  }
  setLegacyTraceSink(captureTrace);
}

TraceCapture::~TraceCapture() { setLegacyTraceSink(nullptr); }

std::vector<std::string> TraceCapture::lines() {
  std::lock_guard<std::mutex> lock(g_peerMutex);
  return g_traceLines;
}

bool TraceCapture::waitFor(const std::string& prefix, int timeoutMs) {
  std::unique_lock<std::mutex> lock(g_peerMutex);
  // The condition is tested before any waiting, so lines already captured count and a timeout of 0
  // is a plain check.
  return g_peerChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (const std::string& line : g_traceLines) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  });
}

std::string recordingHandler(const std::string& request) {
  {
    std::lock_guard<std::mutex> lock(g_peerMutex);
    g_handled.push_back(request);
    g_peerChanged.notify_all();
  }
  return legacyRejectedAnswer(request);
}

std::vector<std::string> handledRequests() {
  std::lock_guard<std::mutex> lock(g_peerMutex);
  return g_handled;
}

void clearHandledRequests() {
  std::lock_guard<std::mutex> lock(g_peerMutex);
  g_handled.clear();
}

bool waitForHandled(size_t n, int timeoutMs) {
  std::unique_lock<std::mutex> lock(g_peerMutex);
  return g_peerChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return g_handled.size() >= n; });
}

}  // namespace texttest
