/*
 * Maps handles to connections and runs remote calls on them. A remote call goes through enter,
 * which finds the entry and counts the call on its connection under the registry's mutex; the
 * scope it returns, or the stream that takes the count over, gives it back at the end.
 * destroyConnect first takes the entry out of the map and then waits for the count to fall to
 * zero, which is why a call can work with raw pointers. runRemoteCall puts the logging, the text
 * checks and the turning of exceptions into result codes around one such call.
 */
#include "connectionregistry.h"

#include <climits>
#include <cstring>
#include <utility>

#include "rapiconnection.h"
#include "rapilogger.h"
#include "rapiportmap.h"
#include "rapitestseam.h"

ConnectionRegistry::ConnectionRegistry(RapiPortPair ports, int protocolVersion)
    : ports_(ports), protocolVersion_(protocolVersion) {}

ConnectionRegistry::~ConnectionRegistry() = default;

RapiPortPair ConnectionRegistry::ports() const {
  RapiTestSeam seam = rapiTestSeam();
  RapiPortPair ports{static_cast<quint16>(rapiMappedPort(ports_.incoming)),
                     static_cast<quint16>(rapiMappedPort(ports_.outgoing))};
  // The two sides are overridden independently. A negative seam port leaves the mapped one in
  // place, while 0 counts as a port that was set.
  if (seam.incomingPort >= 0) ports.incoming = static_cast<quint16>(seam.incomingPort);
  if (seam.outgoingPort >= 0) ports.outgoing = static_cast<quint16>(seam.outgoingPort);
  return ports;
}

// Owns one count taken by tryEnterCall. It can be moved but not copied, so the count is given back
// once; a null connection_ means that the count now belongs to another scope or to a token.
class ConnectionRegistry::CallScope {
 public:
  CallScope(RAPIConnection* connection, RAPIProtocol* protocol) : connection_(connection), protocol_(protocol) {}
  ~CallScope() {
    if (connection_ != nullptr) connection_->leaveCall();
  }
  CallScope(CallScope&& other) noexcept : connection_(other.connection_), protocol_(other.protocol_) {
    other.connection_ = nullptr;
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
  CallScope& operator=(CallScope&&) = delete;

  RAPIConnection* connection() const { return connection_; }
  // -23 when the connection has no protocol.
  RAPIProtocol& protocol() const {
    if (protocol_ == nullptr) throwRapiCode(-23);
    return *protocol_;
  }
  // Hands the count over to a token that ends it when released.
  std::shared_ptr<void> toToken() {
    // Clearing connection_ keeps the destructor from giving the same count back again. The token
    // points to nothing, but a shared_ptr with its own deleter runs it even for a null pointer.
    RAPIConnection* connection = std::exchange(connection_, nullptr);
    return std::shared_ptr<void>(nullptr, [connection](void*) { connection->leaveCall(); });
  }

 private:
  RAPIConnection* connection_;
  RAPIProtocol* protocol_;
};

// While the call is counted, destroyConnect waits for it: the connection and its protocol outlive
// the scope without a reference of the call's own.
ConnectionRegistry::CallScope ConnectionRegistry::enter(int handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = connections_.find(handle);
  if (found == connections_.end()) throwRapiCode(-15);
  RAPIConnection* connection = found->second.connection.get();
  // The count is taken before the mutex is released. destroyConnect needs the same mutex to remove
  // the entry, so it cannot begin its wait between the lookup and the count.
  if (!connection->tryEnterCall()) throwRapiCode(-23);
  return CallScope(connection, found->second.protocol.get());
}

// The caller shares ownership but is not counted as a call: destroyConnect does not wait for it,
// and the closed connection object lives on until the last reference goes.
std::shared_ptr<RAPIConnection> ConnectionRegistry::getConnection(int handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = connections_.find(handle);
  if (found == connections_.end()) throwRapiCode(-15);
  return found->second.connection;
}

RapiStreamPtr ConnectionRegistry::beginRemoteCall(int handle, const char* functionName) const {
  CallScope call = enter(handle);
  RapiStreamPtr stream = call.protocol().beginStream(QString::fromUtf8(functionName));
  // Until this hand-over the scope owns the count, so an exception from beginStream still gives it
  // back.
  stream->holdWhileAlive(call.toToken());
  return stream;
}

void ConnectionRegistry::runCall(int handle, const QByteArray& functionNameUtf8, RapiStreamStep step) const {
  CallScope call = enter(handle);
  call.protocol().runCall(functionNameUtf8, step);
}

void ConnectionRegistry::flushConnection(int handle) const {
  CallScope call = enter(handle);
  call.protocol().flush();
}

std::shared_ptr<RAPIConnection> ConnectionRegistry::createConnection(const QHostAddress& address, RapiLogger& logger,
                                                                     int* handle, int* result) {
  // Connecting happens without the mutex, so calls on other handles are not held up meanwhile.
  RapiPortPair pair = ports();
  std::shared_ptr<RAPIConnection> connection(
      RAPIConnection::create(address, pair.incoming, pair.outgoing, protocolVersion_, &logger, true, result));
  // Both handle and result must be non-null. The throw destroys the new connection through its
  // shared_ptr, while *result keeps the set-up's code for the caller to read.
  if (!connection || *result != 0) throwRapiCode(-15);
  std::shared_ptr<RAPIProtocol> protocol = connection->protocolIfAny();
  std::lock_guard<std::mutex> lock(mutex_);
  // The counter moves only here, so a failed set-up uses up no handle. A null protocol is stored
  // as it is, and calls on that handle then end with -23.
  connections_[++counter_] = Entry{connection, std::move(protocol)};
  *handle = counter_;
  return connection;
}

bool ConnectionRegistry::linkLost(int handle) const {
  std::shared_ptr<RAPIConnection> connection;
  {
    // The reference copied under the lock keeps the connection alive while it is asked outside the
    // lock, even if destroyConnect runs at the same time.
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = connections_.find(handle);
    if (found == connections_.end()) return false;
    connection = found->second.connection;
  }
  return connection->outgoingLost();
}

int ConnectionRegistry::destroyConnect(int handle) {
  Entry entry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = connections_.find(handle);
    if (found == connections_.end()) return 0;
    entry = std::move(found->second);
    connections_.erase(found);
  }
  // The wait runs without the mutex so that other handles stay usable. A thread that still holds a
  // counted call or stream of this connection must not come here, since it would wait for itself.
  // A second destroyConnect for the handle returns 0 at once, without waiting.
  entry.connection->closeAndWaitForCalls();
  // The protocol goes before its connection, as when the connection alone held it.
  entry.protocol.reset();
  return 1;
}

bool rapiTextFits(const RapiTextArgument& argument) {
  const size_t length = argument.text == nullptr ? 0 : std::strlen(argument.text);
  // The sign is tested before the cast, which would turn -1 into a huge length. "abc" fits a
  // stated length of 3 but not 2, and a null text fits 0.
  return argument.bufferLength >= 0 && length <= static_cast<size_t>(argument.bufferLength);
}

int rapiCallerTimeout(qint32 callerTimeoutMs) {
  // The sum is made in 64 bits because 2147483647 + 10000 would overflow an int. 5000 gives 15000.
  const qint64 wait = static_cast<qint64>(callerTimeoutMs) + 10000;
  return wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
}

int runRemoteCall(ConnectionRegistry& registry, RapiLogger& logger, int handle, const RemoteCall& call) {
  // fromRawData does not copy, so call.name must stay valid until this function returns.
  const QByteArray name = QByteArray::fromRawData(call.name, static_cast<qsizetype>(std::strlen(call.name)));
  if (logger.writes(1)) logger.log(name + " -> Start", 1);
  for (const RapiTextArgument& text : call.checkedTexts) {
    if (!rapiTextFits(text)) return -4;
  }
  int result = 0;
  try {
    auto step = [&](RapiStreamBase& stream) {
      if (call.arguments) {
        if (logger.writes(2)) logger.log("Marshalling " + name, 2);
        call.arguments(stream);
      }
      if (logger.writes(2)) {
        logger.log("Executing " + name +
                       (call.timeoutText != nullptr ? QByteArray(" with timeout ") + call.timeoutText
                                                    : QByteArray(" with default timeout")),
                   2);
      }
      stream.execute(call.timeoutMs);
      qint32 code = 0;
      stream.readInt32(&code);
      // Stored before the out values are read. If reading them throws -23, a server code of 5
      // remains the result, whereas a 0 is replaced by -23.
      result = code;
      if (call.outs) {
        if (logger.writes(2)) logger.log("Unmarshalling " + name, 2);
        call.outs(stream);
      }
      if (call.afterResult) call.afterResult(logger);
      if (logger.writes(2)) logger.log("Completed " + name, 2);
    };
    // The name goes out as the caller's bytes: the stream lives only as long as this call.
    registry.runCall(handle, name, RapiStreamStep::of(step));
  } catch (long code) {
    if (call.propagateFailures) throw;
    // The stream is gone by now, and with it the protocol's lock.
    logger.logException(1, QString::fromUtf8(name), code);
    if (result == 0) result = static_cast<int>(code);
    // enter throws -15 for an unknown handle, which leaves nothing to flush. The flush is counted
    // as a call of its own, and its failure is swallowed so that it cannot replace the result.
    if (code != -15) {
      try {
        registry.flushConnection(handle);
      } catch (...) {
      }
    }
  } catch (...) {
    if (call.propagateFailures) throw;
    // Unlike a thrown code, this replaces even a server result that was already read.
    result = -30;
    logger.logException(1, QString::fromUtf8(name), -30);
  }
  if (logger.writes(1)) logger.log(name + " -> End", 1);
  return result;
}
