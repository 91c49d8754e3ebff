#pragma once
// The callback side of a text-protocol client library: a listening socket on every local address at
// which the test set connects back. Every chunk a peer sends (at most 4096 bytes) is one request for
// the library's message handler, whose answer goes back to the peer. One peer is served at a time.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/net/net.h"

using LegacyMessageHandler = std::string (*)(const std::string& request);

class LegacyCallbackServer {
 public:
  // Prepares the listening address (every local address, the port; 0 takes a free one).
  explicit LegacyCallbackServer(int port);
  ~LegacyCallbackServer();
  LegacyCallbackServer(const LegacyCallbackServer&) = delete;
  LegacyCallbackServer& operator=(const LegacyCallbackServer&) = delete;

  // Installs the library's message handler for every later request (one per library).
  static void setHandler(LegacyMessageHandler handler);
  // True while a server of this library is in its accept loop.
  static bool running();

  // The accept loop: 0 at once while another server of the library runs, 1 when no socket could be
  // made, the Winsock error of a failed bind or listen, else that of the accept that ended it.
  int run();
  // Serves one peer until it goes away or the server is stopped.
  void serveClient(platform::net::Socket client);
  // Ends the accept loop and the service of the current peer; 0 when the listening socket closed
  // cleanly or there was none.
  int stop();
  // The port listened on once run() has bound it (0 before).
  uint16_t boundPort() const { return boundPort_.load(); }
  // Waits up to timeoutMs until run() listens or has ended; true when it did.
  bool waitSettled(int timeoutMs);

 private:
  // Publishes a socket of the loop (or withdraws it and closes the old one) so that stop() can shut it.
  void publish(std::atomic<platform::net::Socket>& slot, platform::net::Socket socket);
  void settle();

  int port_;
  std::mutex socketsMutex_;  // stop() never shuts a socket the loop has closed
  std::atomic<platform::net::Socket> listener_{platform::net::kInvalidSocket};
  std::atomic<platform::net::Socket> client_{platform::net::kInvalidSocket};
  std::atomic<bool> stopping_{false};
  std::atomic<uint16_t> boundPort_{0};
  std::condition_variable settledChanged_;
  bool settled_ = false;  // guarded by socketsMutex_
};

// The answer every text-protocol library gives to a request it does not serve: the request's name,
// "=" and the result -8.
std::string legacyRejectedAnswer(const std::string& request);
