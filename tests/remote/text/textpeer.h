#pragma once
// Helpers of the text-protocol tests: a plain TCP peer, the captured console trace and a recording
// message handler.
#include <cstdint>
#include <string>
#include <vector>

namespace texttest {

// A loopback port nothing listens on at the moment of the call, for a library whose ports are mapped
// before it loads.
uint16_t freeLoopbackPort();

// A peer of the callback server on 127.0.0.x.
class TextPeer {
 public:
  TextPeer() = default;
  ~TextPeer();
  TextPeer(const TextPeer&) = delete;
  TextPeer& operator=(const TextPeer&) = delete;

  bool connect(uint16_t port, const std::string& fromAddress = "127.0.0.1");
  bool send(const std::string& text);
  // What arrives within timeoutMs (empty when nothing or the server closed).
  std::string receive(int timeoutMs = 5000);
  // True when the server closes the connection within timeoutMs.
  bool closedByServer(int timeoutMs = 5000);
  void close();

 private:
  int fd_ = -1;
};

// Collects every trace line of the library while it lives.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  static std::vector<std::string> lines();
  // True when a line starting with `prefix` was traced within timeoutMs.
  static bool waitFor(const std::string& prefix, int timeoutMs = 5000);
};

// The message handler the tests install: records each request and answers it with -8.
std::string recordingHandler(const std::string& request);
std::vector<std::string> handledRequests();
void clearHandledRequests();
// Waits until the handler has seen n requests.
bool waitForHandled(size_t n, int timeoutMs = 5000);

}  // namespace texttest
