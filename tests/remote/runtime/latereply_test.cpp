// Calls that give up waiting for their reply: a reply that comes after its call has given up never
// answers a later call, callers that share a handle each wait their own time-out, and the connection
// (its incoming side, its handle) goes on working after it was made again.
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "rapiconnection.h"
#include "runtimefixture.h"
#include "tests/remote/sharedhandle.h"

namespace rapitest {
namespace {

using t790sim::Reply;
using t790sim::Value;

constexpr const char* kGetter = "CellID_Get";

using Answer = rapitest::Answer<qint32>;

// Answers the instrument's call "Twice" with result 0 and twice its int32 argument.
class TwiceHandler : public IncomingCallHandler {
 public:
  void handleCall(const QString&, RapiStreamPtr stream) override {
    qint32 value = 0;
    stream->readInt32(&value);
    stream->writeInt32(0);
    stream->writeInt32(2 * value);
  }
};

class LateReplyTest : public RuntimeTest {
 protected:
  // The getter's answers in turn are 1, 2, 3, ...
  void numberTheAnswers() {
    std::vector<Reply> earlier;
    for (int n = 1; n <= 8; ++n) earlier.push_back(Reply::result(0, {Value::int32(n)}));
    sim_.onCallAfter(kGetter, 1, earlier, Reply::result(0, {Value::int32(99)}));
  }
  // The next reply of the getter comes `delayMs` late.
  void delayNextReply(int delayMs) {
    t790sim::Fault late;
    late.delayMs = delayMs;
    late.times = 1;
    sim_.setFault(kGetter, late);
  }
  Answer get(int handle, int timeoutMs) {
    Answer answer{0, -1};
    RemoteCall call;
    call.name = kGetter;
    call.arguments = [](RapiStreamBase& s) { s.writeInt32(3); };
    call.outs = [&answer](RapiStreamBase& s) { s.readInt32(&answer.value); };
    call.timeoutMs = timeoutMs;
    answer.result = runRemoteCall(registry_, *logger_, handle, call);
    return answer;
  }
};

constexpr int kShortWaitMs = 200;
constexpr int kLateByMs = 450;  // the late reply comes 250 ms after its call gave up
constexpr int kAmpleWaitMs = 5000;

// The reply of a call that gave up comes before the next call starts, or after the next call's
// request has gone out (where it looks just like that call's reply): either way the next call gets
// its own reply.
TEST_F(LateReplyTest, ALateReplyNeverAnswersALaterCall) {
  for (uint16_t protocol : {3, 2, 1}) {
    for (bool beforeTheNextCall : {false, true}) {
      SCOPED_TRACE("protocol " + std::to_string(protocol) +
                   (beforeTheNextCall ? ", late reply before the next call" : ", late reply during the next call"));
      offerProtocolsUpTo(protocol);
      numberTheAnswers();
      delayNextReply(kLateByMs);
      const int handle = connect();
      EXPECT_EQ(get(handle, kShortWaitMs), (Answer{-25, -1}));
      if (beforeTheNextCall) {
        ASSERT_TRUE(sim_.waitUntilReplied(5000));
      }
      EXPECT_EQ(get(handle, kAmpleWaitMs), (Answer{0, 2}));
      EXPECT_EQ(get(handle, kAmpleWaitMs), (Answer{0, 3}));
      EXPECT_FALSE(registry_.linkLost(handle));
      registry_.destroyConnect(handle);
      sim_.clearFaults();
    }
  }
}

// Several threads call through one handle of a silent server: each waits for the lock of the call
// before it, then its own time-out, so they end one time-out apart; no caller's recovery waits for
// another caller's exchange.
TEST_F(LateReplyTest, CallersSharingAHandleEachWaitTheirOwnTimeout) {
  constexpr int kCallers = 3;
  constexpr int kTimeoutMs = 500;
  for (uint16_t protocol : {3, 2, 1}) {
    SCOPED_TRACE("protocol " + std::to_string(protocol));
    offerProtocolsUpTo(protocol);
    numberTheAnswers();
    const int handle = connect();
    t790sim::Fault silent;
    silent.silent = true;
    sim_.setFault(kGetter, silent);
    expectCallersEndOneWaitApart(kCallers, kTimeoutMs, [&] { EXPECT_EQ(get(handle, kTimeoutMs).result, -25); });
    sim_.clearFaults();
    EXPECT_EQ(get(handle, kAmpleWaitMs).result, 0) << "the connection answers again";
    registry_.destroyConnect(handle);
  }
}

// A call that fails part-way through its reply drops the rest of it before the caller waiting for the
// link has the link: that caller reads its own reply, also when the rest comes after the failure.
TEST_F(LateReplyTest, ACallThatFailsInItsReplyDropsTheRestBeforeTheNextCaller) {
  const size_t head = t790sim::encodeP3(Value::str("Bulky")).size() + t790sim::encodeP3(Value::int32(0)).size();
  sim_.onCall("Bulky", 0, Reply::result(0, {Value::str(std::string(3000, 't'))}));
  // The text's tag comes first, its length (which fails the call) once released, its bytes 3 ms later.
  t790sim::Fault pieces;
  pieces.splitAt = {head + 2, head + 100};
  pieces.hold = true;
  pieces.splitPauseMs = 3;
  pieces.times = 1;
  sim_.setFault("Bulky", pieces);
  numberTheAnswers();
  const int handle = connect();
  std::future<int> bulky = std::async(std::launch::async, [&] {
    char small[8];
    char* buffer = small;
    int capacity = sizeof small;
    return call(handle, "Bulky", {}, [&](RapiStreamBase& s) { s.readText(&buffer, &capacity); });
  });
  ASSERT_TRUE(sim_.waitForCalls(1, 5000));
  std::future<Answer> next = std::async(std::launch::async, [&] { return get(handle, kAmpleWaitMs); });
  // Time for the next caller to be waiting for the link.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  sim_.release();
  EXPECT_EQ(bulky.get(), -13);
  EXPECT_EQ(next.get(), (Answer{0, 1}));
}

// After a call gave up, the connection's next call connects afresh: the incoming side goes on taking
// the instrument's calls, the handle stays, and the connection lets go of everything when destroyed.
TEST_F(LateReplyTest, TheIncomingSideAndTheHandleOutliveANewConnection) {
  for (uint16_t protocol : {3, 2, 1}) {
    SCOPED_TRACE("protocol " + std::to_string(protocol));
    offerProtocolsUpTo(protocol);
    numberTheAnswers();
    delayNextReply(kLateByMs);
    const int connectionsBefore = sim_.connections();
    const int handle = connect();
    std::shared_ptr<RAPIConnection> connection = registry_.getConnection(handle);
    connection->setCallHandler(std::make_shared<TwiceHandler>());
    EXPECT_EQ(get(handle, kShortWaitMs).result, -25);
    EXPECT_EQ(get(handle, kAmpleWaitMs), (Answer{0, 2}));
    EXPECT_EQ(sim_.connections(), connectionsBefore + 2) << "the first call's connection was made again";

    // The instrument calls in on the incoming side, in the protocol the handshakes agreed.
    t790sim::ClientReply reply =
        t790sim::callClient(connection->listeningPort(), protocol, "Twice", {Value::int32(21)}, 3);
    ASSERT_TRUE(reply.connected);
    if (protocol == 1) {
      EXPECT_EQ(reply.raw, "Twice=" + t790sim::itemP1("n", Value::int32(0)) + t790sim::itemP1("n", Value::int32(42)));
    } else {
      EXPECT_EQ(reply.values, (std::vector<Value>{Value::str("Twice"), Value::int32(0), Value::int32(42)}));
    }
    EXPECT_EQ(registry_.getConnection(handle), connection) << "the same connection under the same handle";
    connection.reset();
    EXPECT_EQ(registry_.destroyConnect(handle), 1);
    EXPECT_TRUE(sim_.waitForConnectionEnd(connectionsBefore + 2, 5000)) << "the new connection is closed";
    sim_.clearFaults();
  }
}

// A server that is gone when the connection is to be made again: the call fails at once with -23,
// the link counts as lost (so a shutdown drops the connection), and no later call waits.
TEST_F(LateReplyTest, AConnectionThatCannotBeMadeAgainIsLost) {
  numberTheAnswers();
  delayNextReply(kLateByMs);
  const int handle = connect();
  EXPECT_EQ(get(handle, kShortWaitMs).result, -25);
  EXPECT_FALSE(registry_.linkLost(handle)) << "a link that is to be made again is not lost";
  sim_.stop();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(get(handle, kAmpleWaitMs).result, -23);
  EXPECT_EQ(get(handle, kAmpleWaitMs).result, -23);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kAmpleWaitMs));
  EXPECT_TRUE(registry_.linkLost(handle));
  EXPECT_EQ(registry_.destroyConnect(handle), 1);
}

// The calls the simulator took in on one connection.
int callsOn(const t790sim::T790Server& sim, int connection) {
  const std::vector<t790sim::RecordedCall> calls = sim.calls();
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.connection == connection; }));
}

// A connection closed while it is to be made again stays closed: the new connection the call makes
// does not stand, the call fails with -23 and nothing goes out on it. Over protocol 3 the close comes
// while the new connection's handshake waits for the server's version record. Over protocols 1 and 2
// a call's whole exchange, its new connection included, runs on the socket's thread, where a close
// waits its turn: there it comes between the call that gave up and the next one.
TEST_F(LateReplyTest, AConnectionClosedWhileItIsToBeMadeAgainStaysClosed) {
  for (uint16_t protocol : {3, 2, 1}) {
    SCOPED_TRACE("protocol " + std::to_string(protocol));
    offerProtocolsUpTo(protocol);
    numberTheAnswers();
    delayNextReply(kLateByMs);
    const int handle = connect();
    std::shared_ptr<RAPIConnection> connection = registry_.getConnection(handle);
    EXPECT_EQ(get(handle, kShortWaitMs).result, -25);
    const int renewed = sim_.connections() + 1;
    Answer next{0, -1};
    if (protocol == 3) {
      t790sim::Handshake held;
      held.highest = protocol;
      held.holdRecord = true;
      sim_.setHandshake(held);
      std::future<Answer> call = std::async(std::launch::async, [&] { return get(handle, kAmpleWaitMs); });
      EXPECT_TRUE(sim_.waitForHandshakes(static_cast<size_t>(renewed), 5000)) << "no new connection was made";
      connection->terminateConnection();
      sim_.release();
      next = call.get();
    } else {
      connection->terminateConnection();
      next = get(handle, kAmpleWaitMs);
    }
    EXPECT_EQ(next.result, -23);
    EXPECT_TRUE(sim_.waitForConnectionEnd(renewed, 5000)) << "the new connection is left open";
    EXPECT_EQ(callsOn(sim_, renewed), 0);
    EXPECT_TRUE(registry_.linkLost(handle));
    connection.reset();
    registry_.destroyConnect(handle);
    sim_.clearFaults();
  }
}

// A connection made again whose handshake comes to another protocol version than the first one's is
// refused: the call fails at once with -23, nothing goes out on the new connection, which is closed,
// and the link is lost.
TEST_F(LateReplyTest, AConnectionMadeAgainInAnotherProtocolVersionIsRefused) {
  struct Case {
    uint16_t first, then;  // the highest version the server offers to the first connection, then
  };
  for (const Case c : {Case{3, 2}, Case{2, 3}, Case{2, 1}, Case{1, 2}}) {
    SCOPED_TRACE("protocol " + std::to_string(c.first) + ", then " + std::to_string(c.then));
    offerProtocolsUpTo(c.first);
    numberTheAnswers();
    delayNextReply(kLateByMs);
    const int handle = connect();
    EXPECT_EQ(get(handle, kShortWaitMs).result, -25);
    const int renewed = sim_.connections() + 1;
    offerProtocolsUpTo(c.then);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(get(handle, kAmpleWaitMs).result, -23);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kAmpleWaitMs));
    EXPECT_TRUE(sim_.waitForHandshakes(static_cast<size_t>(renewed), 5000)) << "no new connection was made";
    EXPECT_TRUE(sim_.waitForConnectionEnd(renewed, 5000)) << "the new connection is left open";
    EXPECT_EQ(callsOn(sim_, renewed), 0);
    EXPECT_TRUE(sim_.strayValues().empty());
    EXPECT_TRUE(registry_.linkLost(handle));
    registry_.destroyConnect(handle);
    sim_.clearFaults();
  }
}

}  // namespace
}  // namespace rapitest
