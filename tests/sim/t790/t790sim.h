#pragma once
// A simulated T790 remote-call server for tests and for the stand-alone program t790sim. It listens on
// 127.0.0.1, runs the "$RAPIHS$" handshake as configured, then answers calls in the protocol version
// the client chose, from replies scripted per function name. Every call is recorded; faults delay,
// silence, split, hold or drop replies. It can also call into a client's incoming port.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "t790codec.h"

namespace t790sim {

struct Handshake {
  uint16_t offeredVersion = 1;  // handshake version offered to the client
  uint16_t lowest = 1;          // protocol versions offered
  uint16_t highest = 3;
  std::array<int32_t, 4> serverVersion{-1, -1, -1, -1};
  bool sendVersionRecord = true;  // false: the 16-byte record never comes
  bool closeAfterMagic = false;   // close the connection in the middle of the handshake
  bool holdRecord = false;        // hold the version record until release()
  std::string afterRecord;        // bytes sent in the same write as the version record
  bool none = false;              // no handshake at all: straight to protocol 1 (the text clients)
};

// What one connection's handshake saw from the client.
struct HandshakeSeen {
  bool magic = false;                     // "$RAPIHS$" arrived
  std::optional<uint16_t> answered;       // the handshake version the client took
  std::optional<uint16_t> chosenVersion;  // the protocol version the client asked for
};

struct Reply {
  std::vector<Value> values;        // after the echoed name: the result code, then the out values
  std::optional<std::string> echo;  // echo this name instead of the call's
  std::optional<std::string> raw;   // send these bytes as they stand (protocol 1: the reply text)

  static Reply result(int32_t code, std::vector<Value> outs = {});
};

struct Fault {
  int delayMs = 0;              // wait this long before replying
  bool silent = false;          // never reply
  std::vector<size_t> splitAt;  // send the reply in pieces cut at these byte offsets
  int splitPauseMs = 10;        // pause between pieces
  bool hold = false;            // hold the reply (after its first piece when split) until release()
  bool closeInstead = false;    // close the connection instead of replying
  bool closeAfter = false;      // close the connection once the reply is out
  int times = 0;                // 0: every matching call; n: the next n only
};

struct RecordedCall {
  int connection = 0;  // 1 for the first connection accepted, and so on
  int protocol = 0;    // the connection's protocol version
  std::string name;
  std::vector<Value> args;            // protocols 2 and 3
  std::vector<std::string> argBytes;  // each argument as it arrived (protocol 1: its item text)
  std::string raw;                    // the whole request as it arrived
};

class T790Server {
 public:
  explicit T790Server(uint16_t port = 0);  // listens on 127.0.0.1 at the port (0: a free one)
  ~T790Server();
  T790Server(const T790Server&) = delete;
  T790Server& operator=(const T790Server&) = delete;

  uint16_t port() const;
  void setHandshake(const Handshake& handshake);
  // The reply to calls of `name`; on protocol 3 the server first reads `argCount` argument values.
  // Unscripted names read no arguments and get result -8.
  void onCall(const std::string& name, int argCount, const Reply& reply);
  // As onCall, but on protocol 3 the reply is made from the call's arguments, on the server's thread.
  void onCallAnswer(const std::string& name, int argCount, std::function<Reply(const std::vector<Value>& args)> answer);
  // As onCall, but the first calls get the `earlier` replies, one each, in order (a result that
  // becomes available after a number of polls).
  void onCallAfter(const std::string& name, int argCount, const std::vector<Reply>& earlier, const Reply& reply);
  // Faults for calls of `name` ("*": every call).
  void setFault(const std::string& name, const Fault& fault);
  void clearFaults();
  // Lets every held reply go on.
  void release();
  // Sends bytes on the latest connection as they stand (outside any reply).
  void sendRaw(const std::string& bytes);
  // Waits up to timeoutMs until every reply due has gone out (held ones are released, delayed ones
  // sent) and the client's side of the latest connection has taken in every byte sent on it (they
  // are there for its next read); true when that happened.
  bool waitUntilDelivered(int timeoutMs) const;
  // Waits up to timeoutMs until every reply due has been sent or dropped with its connection (held
  // ones are released, delayed ones sent), whether or not a client still takes it in.
  bool waitUntilReplied(int timeoutMs) const;

  std::vector<RecordedCall> calls() const;
  // Values that arrived where a call's name was due (a client's answer to a refused text).
  std::vector<Value> strayValues() const;
  std::vector<HandshakeSeen> handshakes() const;
  int connections() const;
  // Waits for the n-th recorded call (or handshake) for at most timeoutMs; true when it came.
  bool waitForCalls(size_t n, int timeoutMs) const;
  bool waitForHandshakes(size_t n, int timeoutMs) const;
  // Waits until the server is done with a connection (1-based): the peer closed it or it failed.
  bool waitForConnectionEnd(int connection, int timeoutMs) const;
  // Every byte received on a connection (1-based), handshake included.
  std::string rawReceived(int connection) const;
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A call that the simulated instrument makes into a client's incoming port.
struct ClientReply {
  bool connected = false;
  bool closedByPeer = false;  // the client closed the connection
  std::string raw;            // every byte received
  std::vector<Value> values;  // protocols 2 and 3: the decoded reply values (echoed name first)
};
// Connects from `fromAddress` to 127.0.0.1:port, sends the call in the given protocol and reads the
// reply: protocol 3 until `expectValues` values have arrived, protocol 2 one frame, protocol 1 the first
// text that arrives; each within timeoutMs.
ClientReply callClient(uint16_t port, int protocol, const std::string& name, const std::vector<Value>& args,
                       size_t expectValues, int timeoutMs = 5000, const std::string& fromAddress = "127.0.0.1");

}  // namespace t790sim
