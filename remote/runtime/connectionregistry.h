#pragma once
#include <QHostAddress>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "rapistream.h"

class RAPIConnection;
class RapiLogger;

// How a client library uses the runtime: at namespace scope of one file, in this order,
//   CoreApplicationGuard applicationGuard;        // a Qt core application when the host has none
//   ConnectionRegistry connections({6024, 6025});  // the library's port pair
// its initialise export calls createConnection (a library that answers the instrument's calls then
// installs its IncomingCallHandler on the connection), every remote-call export is one runRemoteCall
// logging through RapiLogger::instance(), and its shutdown export calls destroyConnect.

// A client library's port pair: it listens on `incoming` and connects to the instrument's `outgoing`.
struct RapiPortPair {
  quint16 incoming;
  quint16 outgoing;
};

// The connections of one client library by handle. Handles are issued 1, 2, 3, ... and never reused
// while the library stays loaded. A call's stream counts as a call in flight on its connection until it
// is released; destroying a connection closes it under such calls and waits for them to end, so no
// call ever works on a connection that is gone.
class ConnectionRegistry {
 public:
  explicit ConnectionRegistry(RapiPortPair ports, int protocolVersion = 3);
  ~ConnectionRegistry();
  ConnectionRegistry(const ConnectionRegistry&) = delete;
  ConnectionRegistry& operator=(const ConnectionRegistry&) = delete;

  std::shared_ptr<RAPIConnection> getConnection(int handle) const;  // -15 for an unknown handle
  // The stream of a new call on the handle's connection, the function name already written: -15 for
  // an unknown handle, -23 when the connection has no protocol or is closing.
  RapiStreamPtr beginRemoteCall(int handle, const char* functionName) const;
  // Discards what is still unread on the handle's connection (-15, -23 as above).
  void flushConnection(int handle) const;
  // Connects to the instrument with the library's port pair; *result receives the set-up's outcome
  // (0 or -14). Throws -15, registering nothing, unless the connection is up.
  std::shared_ptr<RAPIConnection> createConnection(const QHostAddress& address, RapiLogger& logger, int* handle,
                                                   int* result);
  // True when the handle names a connection whose outgoing link has gone (false for an unknown one).
  bool linkLost(int handle) const;
  // Removes the handle and destroys its connection once the calls in flight on it have ended (they
  // end with their error code when the link closes); returns how many entries went (0 or 1).
  int destroyConnect(int handle);
  // The port pair in use: the library's, moved by the port map, then by the test seam.
  RapiPortPair ports() const;
  // One whole call on the handle's connection (-15, -23 as for beginRemoteCall): the stream with the
  // function name (its wire bytes) written, `step` on it, the stream's release. The connection is
  // found and the call counted under one lock; nothing is allocated for the call itself.
  void runCall(int handle, const QByteArray& functionNameUtf8, RapiStreamStep step) const;

 private:
  // A connection with its protocol, which stays the same while the connection is registered.
  struct Entry {
    std::shared_ptr<RAPIConnection> connection;
    std::shared_ptr<RAPIProtocol> protocol;
  };
  // A call counted in flight on a registered connection until it goes out of scope.
  class CallScope;
  CallScope enter(int handle) const;

  RapiPortPair ports_;
  int protocolVersion_;
  mutable std::mutex mutex_;  // guards the map and the counter
  std::map<int, Entry> connections_;
  int counter_ = 0;
};

// A text argument and the buffer length its caller states for it.
struct RapiTextArgument {
  const char* text;  // null counts as empty
  int bufferLength;
};
// True when the text's length (before its NUL) is at most the stated buffer length; the comparison is
// signed, so a negative length never fits.
bool rapiTextFits(const RapiTextArgument& argument);
// The wait of an export that sends its caller's time-out: that time-out plus 10000 ms, never above
// INT32_MAX.
int rapiCallerTimeout(qint32 callerTimeoutMs);

// One remote call as an export makes it.
struct RemoteCall {
  const char* name;  // the export's own name: sent, and used in every log entry
  // Writes the arguments in the export's order; empty: the call has none (no "Marshalling" entry).
  std::function<void(RapiStreamBase&)> arguments;
  // Reads the out values in order, whatever the result code; empty: no "Unmarshalling" entry.
  std::function<void(RapiStreamBase&)> outs;
  // Runs after the out values and before the "Completed" entry, while the call still holds its
  // connection (a wait the server needs before the next call); skipped when the call failed earlier.
  std::function<void(RapiLogger&)> afterResult;
  int timeoutMs = rapi::kDefaultCallTimeoutMs;
  // Logged as "Executing <name> with timeout <text>"; null: "Executing <name> with default timeout".
  const char* timeoutText = nullptr;
  // Checked in order after the start entry and before the handle: the first text longer than its
  // stated buffer length ends the call with -4, with nothing sent and no further entry.
  std::vector<RapiTextArgument> checkedTexts;
  // The remote-mode step of the lifecycle exports: a failure leaves the frame as the thrown code, with
  // no exception entry, no flush and no end entry, for the enclosing export to report.
  bool propagateFailures = false;
};

// The frame every remote-call export runs: start entry, text check, write the arguments, execute, read the
// server's result code and the out values, end entry. A result code thrown on the way is logged as an
// exception and becomes the result unless the server's result already is not 0; the connection is
// then flushed (not for -15). Anything else thrown gives -30. Never throws.
int runRemoteCall(ConnectionRegistry& registry, RapiLogger& logger, int handle, const RemoteCall& call);
