#pragma once
// The request connection of a text-protocol client library: one per library, reached through
// instance(). A request goes out in one send without terminator; the reply ends with a chunk shorter
// than 4096 bytes whose last byte is ')'. A reply given up on (time-out, size limit) may still be
// arriving, so the next request goes out on a new connection to the same server; input that is
// there when a request is about to go out (a repeated reply, the rest of a split one) is dropped and
// traced. Every call reads its own reply. On the window's thread of the program that installed the
// one wait's pump (platform/waits/onewait.h) the connects and the reply waits go through the one
// wait: the window is pumped, and a Stop ends a connect as a failed one and a reply wait as its
// time-out does; elsewhere they are plain waits with the same bounds.
#include <cstdint>
#include <string>

#include "platform/net/net.h"

class LegacyThreadTrace;

// Limits of one exchange (tests scale the wait).
struct LegacyTextLimits {
  int replyWaitMs = 60000;  // from the request to the reply's end
  size_t maxReplyBytes = 16 * 1024 * 1024;
};
void setLegacyTextLimits(const LegacyTextLimits& limits);
LegacyTextLimits legacyTextLimits();

class LegacyTextClient {
 public:
  static LegacyTextClient* instance();
  // Destroys the library's client: the next instance() is a new one, not connected, host "127.0.0.1".
  static void release();
  ~LegacyTextClient();
  LegacyTextClient(const LegacyTextClient&) = delete;
  LegacyTextClient& operator=(const LegacyTextClient&) = delete;

  void setHost(int a, int b, int c, int d);
  const std::string& host() const { return host_; }
  // 0 connected, -1 failed (one diagnostic line).
  int connectToServer(int port);
  // 0 with the reply appended, -1 when not connected, the send failed, the peer closed before the
  // reply ended, a limit was passed, or the new connection after an abandoned reply failed.
  int exchange(std::string request, std::string& reply);
  // The same without taking the request (the library's calls reuse its room), tracing to the
  // calling thread's `trace`.
  int exchangeText(const std::string& request, std::string& reply, LegacyThreadTrace& trace);
  // Closes the socket; the connected flag clears. Returns 0 (there is no socket library to clean up).
  int disconnect();
  bool connected() const { return connected_; }

 private:
  LegacyTextClient() = default;

  // Replaces the connection by a new one to the same server; false (one diagnostic line) when that
  // fails.
  bool reconnect();

  platform::net::Socket socket_ = platform::net::kInvalidSocket;
  bool connected_ = false;
  uint32_t address_ = 0;
  uint16_t port_ = 0;
  // A reply was abandoned on the current connection.
  bool abandoned_ = false;
  int receiveTimeoutMs_ = 0;  // the receive time-out set on socket_; 0 before the first
  std::string host_ = "127.0.0.1";
};

// The IPv4 address (network byte order) the library's client last connected to; 127.0.0.1 before
// that. The callback server accepts peers from it only.
uint32_t legacyTrustedPeer();
