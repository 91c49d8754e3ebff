// The remote-call frame, the connection registry and protocol 3's transport failures.
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <stdexcept>
#include <thread>

#include "calllink.h"
#include "rapiconnection.h"
#include "runtimefixture.h"
#include "socketio.h"
#include "tests/support/windowthread.h"

namespace rapitest {
namespace {

// The simulator holds the call's reply once, until the test releases it.
t790sim::Fault heldOnce() {
  t790sim::Fault hold;
  hold.hold = true;
  hold.times = 1;
  return hold;
}

using t790sim::Reply;
using t790sim::Value;

// The entries of the call that starts with `first`, leaving out what the incoming thread logs meanwhile.
std::vector<std::string> callEntries(const std::vector<std::string>& entries, const std::string& first) {
  std::vector<std::string> found;
  auto start = std::find(entries.begin(), entries.end(), first);
  std::copy_if(start, entries.end(), std::back_inserter(found),
               [](const std::string& entry) { return entry.rfind("RAPIIncoming::", 0) != 0; });
  return found;
}

TEST_F(RuntimeTest, ACompleteCallLogsEachStepAndReturnsTheServersResult) {
  sim_.onCall("fddmeter_Level_Get", 1, Reply::result(2, {Value::float64(-12.5)}));
  int handle = connect();
  double level = 0;
  int result = call(
      handle, "fddmeter_Level_Get", [](RapiStreamBase& s) { s.writeInt32(7); },
      [&](RapiStreamBase& s) { s.readDouble(level); });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(level, -12.5);
  auto calls = sim_.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, std::vector<Value>{Value::int32(7)});

  EXPECT_EQ(callEntries(log(), "fddmeter_Level_Get -> Start"),
            (std::vector<std::string>{
                "fddmeter_Level_Get -> Start",
                "UnBufferedBinaryRAPIProtocol::beginStream Started -> strFunctionName = fddmeter_Level_Get",
                "UnBufferedBinaryRAPIProtocol::beginStream finished -> returning ptrStream",
                "Marshalling fddmeter_Level_Get", "Executing fddmeter_Level_Get with default timeout",
                "Unmarshalling fddmeter_Level_Get", "Completed fddmeter_Level_Get", "fddmeter_Level_Get -> End"}));
}

TEST_F(RuntimeTest, ACallWithoutValuesLogsNoMarshallingSteps) {
  sim_.onCall("Reset", 0, Reply::result(0));
  int handle = connect();
  RemoteCall remote;
  remote.name = "Reset";
  remote.timeoutMs = 200000;
  remote.timeoutText = "200000";
  EXPECT_EQ(runRemoteCall(registry_, *logger_, handle, remote), 0);
  EXPECT_EQ(callEntries(log(), "Reset -> Start"),
            (std::vector<std::string>{"Reset -> Start",
                                      "UnBufferedBinaryRAPIProtocol::beginStream Started -> strFunctionName = Reset",
                                      "UnBufferedBinaryRAPIProtocol::beginStream finished -> returning ptrStream",
                                      "Executing Reset with timeout 200000", "Completed Reset", "Reset -> End"}));
}

TEST_F(RuntimeTest, ThePostResultStepRunsWhileTheCallHoldsItsConnectionAndNotAfterAFailure) {
  sim_.onCall("Reset", 0, Reply::result(3));
  int handle = connect();
  RemoteCall remote;
  remote.name = "Reset";
  int steps = 0;
  // While the step runs, the call still holds the connection: another call cannot begin.
  std::future<int> other;
  remote.afterResult = [&](RapiLogger& logger) {
    ++steps;
    logger.log("settling", 2);
    other = std::async(std::launch::async, [&] { return call(handle, "Reset"); });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  };
  EXPECT_EQ(runRemoteCall(registry_, *logger_, handle, remote), 3) << "the step keeps the server's result";
  EXPECT_EQ(other.get(), 3);
  EXPECT_EQ(steps, 1);
  auto entries = callEntries(log(), "Executing Reset with default timeout");
  auto settling = std::find(entries.begin(), entries.end(), "settling");
  EXPECT_EQ(settling - entries.begin(), 1);
  EXPECT_NE(std::find(settling, entries.end(), "Completed Reset"), entries.end());

  t790sim::Fault silent;
  silent.silent = true;
  sim_.setFault("Reset", silent);
  setWaitScale(0.001);
  remote.afterResult = [&](RapiLogger&) { ++steps; };
  EXPECT_EQ(runRemoteCall(registry_, *logger_, handle, remote), -25);
  EXPECT_EQ(steps, 1);
}

TEST_F(RuntimeTest, HandlesCountFromOneAndAreNeverReused) {
  EXPECT_EQ(connect(), 1);
  EXPECT_EQ(registry_.destroyConnect(1), 1);
  EXPECT_EQ(connect(), 2);
  EXPECT_EQ(registry_.destroyConnect(1), 0);
  EXPECT_EQ(registry_.destroyConnect(7), 0);
  EXPECT_NO_THROW(registry_.getConnection(2));
}

TEST_F(RuntimeTest, AnUnknownHandleFailsWithOneExceptionEntry) {
  int handle = connect();
  for (int unknown : {0, handle + 1}) {
    std::filesystem::remove(logFile_);
    EXPECT_EQ(call(unknown, "Get"), -15);
    EXPECT_EQ(callEntries(log(), "Get -> Start"),
              (std::vector<std::string>{
                  "Get -> Start", "RAPI exception -15 (Remote Message Error - Invalid client handle) thrown in Get",
                  "Get -> End"}));
  }
  EXPECT_TRUE(sim_.calls().empty());
}

TEST_F(RuntimeTest, AServerResultOutlivesALaterReadFailure) {
  sim_.onCall("Get", 0, Reply::result(-17, {Value::int32(3)}));
  int handle = connect();
  EXPECT_EQ(call(handle, "Get", {}, [](RapiStreamBase& s) { s.readDouble(nullptr); }), -17);
  auto entries = log();
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "RAPI exception -5 (Remote Message Error - Parameter type mismatch) thrown in Get"),
            entries.end());
}

TEST_F(RuntimeTest, AWrongEchoFailsAndTheRestOfTheReplyIsDrained) {
  Reply wrong = Reply::result(0, {Value::int32(1), Value::str("left over")});
  wrong.echo = "Other";
  sim_.onCall("Get", 0, wrong);
  int handle = connect();
  EXPECT_EQ(call(handle, "Get"), -10);
  sim_.onCall("Get", 0, Reply::result(5));
  EXPECT_EQ(call(handle, "Get"), 5);
}

TEST_F(RuntimeTest, AnEchoedNameIsComparedWhole) {
  for (uint16_t protocol : {3, 2}) {
    SCOPED_TRACE(protocol);
    offerProtocolsUpTo(protocol);
    Reply trailing = Reply::result(0);
    trailing.echo = std::string("Get\0tail", 8);
    sim_.onCall("Get", 0, trailing);
    int handle = connect();
    EXPECT_EQ(call(handle, "Get"), -10);
    sim_.onCall("Get", 0, Reply::result(4));
    EXPECT_EQ(call(handle, "Get"), 4);
    registry_.destroyConnect(handle);
  }
}

// A name longer than the pieces the echo is compared in: a difference in its last byte still counts.
TEST_F(RuntimeTest, ALongEchoedNameIsComparedToItsLastByte) {
  const std::string name(700, 'G');
  Reply offByOne = Reply::result(0);
  offByOne.echo = name.substr(0, name.size() - 1) + "H";
  sim_.onCall(name, 0, offByOne);
  int handle = connect();
  EXPECT_EQ(call(handle, name.c_str()), -10);
  sim_.onCall(name, 0, Reply::result(6));
  EXPECT_EQ(call(handle, name.c_str()), 6);
}

// The bytes of a small call as the protocol lays them out, handshake included: however the client
// hands its values to the socket, these bytes and their order stay.
TEST_F(RuntimeTest, ASmallCallPutsExactlyItsBytesOnTheWire) {
  sim_.onCall("Get", 3, Reply::result(0, {Value::float32(2.5f)}));
  int handle = connect();
  float value = 0;
  EXPECT_EQ(call(
                handle, "Get", [](RapiStreamBase& s) { s.writeInt32(7).writeText("ab", 2).writeDouble(1.5); },
                [&](RapiStreamBase& s) { s.readFloat(value); }),
            0);
  EXPECT_EQ(value, 2.5f);
  EXPECT_EQ(t790sim::hex(sim_.rawReceived(1)),
            "2452415049485324"            // "$RAPIHS$"
            "0100"                        // handshake version 1
            "0300"                        // protocol 3
            "01130300000000000000476574"  // "Get"
            "040107000000"                // 7
            "011302000000000000006162"    // "ab"
            "0802000000000000f83f");      // 1.5
}

// Bytes that arrive together with the handshake's last answer answer no call: the calls take over
// what the socket has received, and the first call drops it (and logs that) before it goes out.
TEST_F(RuntimeTest, BytesThatArriveWithTheHandshakeAnswerNoCall) {
  t790sim::Handshake early;
  early.afterRecord = t790sim::encodeP3(Value::str("Get")) + t790sim::encodeP3(Value::int32(6));
  sim_.setHandshake(early);
  sim_.onCall("Get", 0, Reply::result(7));
  int handle = connect();
  EXPECT_EQ(call(handle, "Get"), 7);
  EXPECT_EQ(call(handle, "Get"), 7);
  const auto entries = log();
  EXPECT_EQ(std::count(entries.begin(), entries.end(),
                       "Dropped " + std::to_string(early.afterRecord.size()) +
                           " unread bytes before the call of Get: they came after the previous call had its reply"),
            1);
}

// An instrument that answers call n with n and, after the first call's reply, sends one stale copy
// of a reply, which has reached the client's socket before the second call starts: it is dropped
// (and logged) when that call starts, and every call returns its own value, in every protocol.
TEST_F(RuntimeTest, AStaleReplyNeverAnswersALaterCall) {
  const std::vector<Value> stale{Value::str("CellID_Get"), Value::int32(0), Value::int32(77)};
  for (uint16_t protocol : {3, 2, 1}) {
    SCOPED_TRACE(protocol);
    offerProtocolsUpTo(protocol);
    std::vector<Reply> earlier;
    for (int n = 1; n <= 4; ++n) earlier.push_back(Reply::result(0, {Value::int32(n)}));
    sim_.onCallAfter("CellID_Get", 1, earlier, Reply::result(0, {Value::int32(5)}));
    std::string staleBytes;
    for (const Value& value : stale) {
      staleBytes += protocol == 3   ? t790sim::encodeP3(value)
                    : protocol == 2 ? t790sim::encodeP2(value)
                                    : t790sim::itemP1(t790sim::defaultCodeP1(value), value);
    }
    if (protocol == 2) staleBytes = t790sim::frameP2(staleBytes);
    if (protocol == 1) staleBytes = "CellID_Get=" + staleBytes.substr(staleBytes.find(')') + 1);
    const int handle = connect();
    const size_t logBefore = log().size();
    std::vector<qint32> values;
    for (int n = 1; n <= 5; ++n) {
      qint32 value = 0;
      EXPECT_EQ(call(
                    handle, "CellID_Get", [](RapiStreamBase& s) { s.writeInt32(3); },
                    [&](RapiStreamBase& s) { s.readInt32(&value); }),
                0)
          << "call " << n;
      values.push_back(value);
      if (n == 1) {
        sim_.sendRaw(staleBytes);
        ASSERT_TRUE(sim_.waitUntilDelivered(5000));
      }
    }
    EXPECT_EQ(values, (std::vector<qint32>{1, 2, 3, 4, 5}));
    const auto entries = log();
    const std::string dropped = "Dropped " + std::to_string(staleBytes.size()) + " unread bytes before ";
    EXPECT_EQ(std::count_if(entries.begin() + static_cast<long>(logBefore), entries.end(),
                            [&](const std::string& entry) { return entry.rfind(dropped, 0) == 0; }),
              1);
    registry_.destroyConnect(handle);
  }
}

// A request far beyond what the socket buffers hold goes out whole while the server takes it in.
TEST_F(RuntimeTest, ARequestLargerThanTheSocketBuffersGoesOutWhole) {
  std::vector<qint32> values(1 << 20);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<qint32>(i * 7 - 5);
  sim_.onCall("Put", 1, Reply::result(0));
  int handle = connect();
  EXPECT_EQ(
      call(handle, "Put", [&](RapiStreamBase& s) { s.writeLongArray(values.data(), static_cast<int>(values.size())); }),
      0);
  auto calls = sim_.calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].args.size(), 1u);
  EXPECT_EQ(calls[0].args[0], Value::integerArray(4, std::vector<int64_t>(values.begin(), values.end())));
}

// Destroying a connection while another thread is inside a call on it: the link closes, the call ends
// with its error code at its next exchange, and only then is the connection destroyed.
TEST_F(RuntimeTest, DestroyingAConnectionWaitsForTheCallInFlight) {
  for (uint16_t protocol : {3, 2}) {
    SCOPED_TRACE(protocol);
    offerProtocolsUpTo(protocol);
    sim_.onCall("Get", 1, Reply::result(0));
    int handle = connect();
    const int simConnection = sim_.connections();
    std::promise<void> inCall;
    std::promise<void> goOn;
    std::shared_future<void> goOnSignal = goOn.get_future().share();
    int result = 0;
    std::thread caller([&] {
      result = call(handle, "Get", [&](RapiStreamBase& s) {
        inCall.set_value();
        goOnSignal.wait();
        s.writeInt32(1);
      });
    });
    inCall.get_future().wait();
    std::promise<void> destroyedSignal;
    std::future<void> destroyed = destroyedSignal.get_future();
    std::thread destroyer([&] {
      registry_.destroyConnect(handle);
      destroyedSignal.set_value();
    });
    EXPECT_TRUE(sim_.waitForConnectionEnd(simConnection, 5000));
    // While the call is held inside, the destruction must not finish; a destruction that does not wait
    // for it is over within this bound.
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    goOn.set_value();
    caller.join();
    destroyer.join();
    EXPECT_EQ(result, -23);
    EXPECT_THROW(registry_.getConnection(handle), long);
  }
}

TEST_F(RuntimeTest, AReplyAfterTheTimeoutFailsAndAnswersNoLaterCall) {
  sim_.onCall("Slow", 0, Reply::result(0));
  sim_.setFault("Slow", heldOnce());
  int handle = connect();
  setWaitScale(0.001);  // the call's 60000 ms become 60 ms
  EXPECT_EQ(call(handle, "Slow"), -25);
  setWaitScale(1.0);
  // The late reply goes out after the call gave up and before the next call: it never reaches that
  // call (the connection it was due on has been given up).
  sim_.release();
  ASSERT_TRUE(sim_.waitUntilReplied(5000));
  sim_.onCall("Next", 0, Reply::result(0));
  EXPECT_EQ(call(handle, "Next"), 0);
  EXPECT_EQ(call(handle, "Next"), 0);
}

// A flush (the recovery of a failed call on another thread) while another call is in flight neither
// takes that call's reply off the connection nor waits for that call's exchange.
TEST_F(RuntimeTest, AFlushLeavesTheCallInFlightAloneAndDoesNotWaitForIt) {
  for (uint16_t protocol : {3, 2, 1}) {
    SCOPED_TRACE(protocol);
    offerProtocolsUpTo(protocol);
    sim_.onCall("Slow", 0, Reply::result(4));
    sim_.setFault("Slow", heldOnce());
    int handle = connect();
    const size_t callsBefore = sim_.calls().size();
    std::future<int> slow = std::async(std::launch::async, [&] { return call(handle, "Slow"); });
    ASSERT_TRUE(sim_.waitForCalls(callsBefore + 1, 5000));
    std::shared_ptr<RAPIProtocol> connectionProtocol = registry_.getConnection(handle)->protocol();
    std::future<int> flushed = std::async(std::launch::async, [&] { return connectionProtocol->flush(); });
    // The held reply goes on only once the flush has had ample time to end by itself.
    const bool flushEnded = flushed.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    sim_.release();
    EXPECT_TRUE(flushEnded) << "the flush waited for the call in flight";
    EXPECT_EQ(slow.get(), 4);
    EXPECT_EQ(flushed.get(), 0) << "no pass over a link a call holds";
    EXPECT_EQ(connectionProtocol->flush(), 10) << "an idle link is flushed";
    connectionProtocol.reset();
    registry_.destroyConnect(handle);
  }
}

// Signals that reach the caller while it waits for its reply: the wait goes on (a reply that comes
// in time is read), and it still ends with the call's time-out however often it is interrupted.
TEST_F(RuntimeTest, SignalsDuringTheWaitNeitherFailTheCallNorStretchItsTimeout) {
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &quiet, &previous), 0);
  // Interrupts the caller every few milliseconds until its call has ended; returns the signals sent.
  auto interrupt = [](std::thread& caller, std::future<int>& ended, int atMost) {
    int sent = 0;
    while (sent < atMost && ended.wait_for(std::chrono::milliseconds(5)) == std::future_status::timeout) {
      pthread_kill(caller.native_handle(), SIGUSR1);
      ++sent;
    }
    return sent;
  };
  sim_.onCall("Slow", 0, Reply::result(4));
  sim_.setFault("Slow", heldOnce());
  int handle = connect();
  setWaitScale(0.1);  // 6 s
  std::promise<int> done;
  std::future<int> result = done.get_future();
  std::thread caller([&] { done.set_value(call(handle, "Slow")); });
  ASSERT_TRUE(sim_.waitForCalls(1, 5000));
  EXPECT_EQ(interrupt(caller, result, 10), 10);
  sim_.release();
  caller.join();
  EXPECT_EQ(result.get(), 4);

  t790sim::Fault silent;
  silent.silent = true;
  sim_.setFault("Slow", silent);
  setWaitScale(0.005);  // 300 ms, against signals for up to 400 x 5 ms
  std::promise<int> silentDone;
  std::future<int> silentResult = silentDone.get_future();
  std::thread silentCaller([&] { silentDone.set_value(call(handle, "Slow")); });
  EXPECT_LT(interrupt(silentCaller, silentResult, 400), 400) << "the wait started again at every signal";
  silentCaller.join();
  EXPECT_EQ(silentResult.get(), -25);
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(RuntimeTest, ClosingTheConnectionWakesACallWaitingForItsReply) {
  sim_.onCall("Slow", 0, Reply::result(0));
  sim_.setFault("Slow", heldOnce());
  int handle = connect();
  std::promise<int> done;
  std::future<int> result = done.get_future();
  // The call waits for its reply with its full time-out of a minute.
  std::thread caller([&] { done.set_value(call(handle, "Slow")); });
  ASSERT_TRUE(sim_.waitForCalls(1, 5000));
  registry_.getConnection(handle)->terminateConnection();
  const bool woken = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  sim_.release();  // lets a caller that was not woken finish before the join
  caller.join();
  ASSERT_TRUE(woken);
  EXPECT_EQ(result.get(), -25);  // no reply came
}

TEST_F(RuntimeTest, APeerThatClosesInTheMiddleOfAReplyFailsTheRead) {
  std::string whole = t790sim::encodeP3(Value::str("Get")) + t790sim::encodeP3(Value::int32(0)) +
                      t790sim::encodeP3(Value::doubleArray({1, 2, 3}));
  Reply cut;
  cut.raw = whole.substr(0, whole.size() - 5);
  sim_.onCall("Get", 0, cut);
  t790sim::Fault closeAfter;
  closeAfter.closeAfter = true;
  sim_.setFault("Get", closeAfter);
  int handle = connect();
  double* values = nullptr;
  int capacity = 0;
  EXPECT_EQ(call(handle, "Get", {}, [&](RapiStreamBase& s) { s.readDoubleArray(&values, &capacity); }), -23);
  delete[] values;
  EXPECT_EQ(call(handle, "Get"), -23);
}

TEST_F(RuntimeTest, ATerminatedConnectionStaysRegisteredAndItsCallsFail) {
  int handle = connect();
  registry_.getConnection(handle)->terminateConnection();
  EXPECT_EQ(call(handle, "Get"), -23);
  EXPECT_NO_THROW(registry_.getConnection(handle));
}

TEST_F(RuntimeTest, AnythingButAResultCodeGivesMinus30WithoutAFlush) {
  sim_.onCall("Get", 0, Reply::result(0, {Value::int32(1)}));
  int handle = connect();
  EXPECT_EQ(call(handle, "Get", {}, [](RapiStreamBase&) { throw std::runtime_error("client fault"); }), -30);
  auto entries = log();
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "RAPI exception -30 (Remote Message Error - Unknown exception in client) thrown in Get"),
            entries.end());
  // Not flushed: the unread out value is still there when the next call starts, which drops it.
  EXPECT_EQ(call(handle, "Get"), 0);
  entries = log();
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "Dropped " + std::to_string(t790sim::encodeP3(Value::int32(1)).size()) +
                          " unread bytes before the call of Get: they came after the previous call had its reply"),
            entries.end());
}

TEST_F(RuntimeTest, TwoThreadsOnOneConnectionTakeTurnsOnTheWire) {
  constexpr int kValues = 300;
  sim_.onCall("First", kValues, Reply::result(0));
  sim_.onCall("Second", 1, Reply::result(0));
  int handle = connect();
  std::thread second;
  int firstResult = call(handle, "First", [&](RapiStreamBase& s) {
    // The second call starts while the first is writing; it must wait for the whole first call.
    second = std::thread([&] { EXPECT_EQ(call(handle, "Second", [](RapiStreamBase& t) { t.writeInt32(-1); }), 0); });
    for (int i = 0; i < kValues; ++i) s.writeInt32(i);
  });
  second.join();
  EXPECT_EQ(firstResult, 0);
  auto calls = sim_.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "First");
  ASSERT_EQ(calls[0].args.size(), static_cast<size_t>(kValues));
  for (int i = 0; i < kValues; ++i) EXPECT_EQ(calls[0].args[i], Value::int32(i)) << i;
  EXPECT_EQ(calls[1].name, "Second");
}

TEST_F(RuntimeTest, AFlushDrainsTheRestOfAFailedReply) {
  sim_.onCall("Get", 0, Reply::result(3));
  int handle = connect();
  EXPECT_EQ(registry_.getConnection(handle)->protocol()->flush(), 10);  // idle
  // A text too long for the caller's buffer is left unread; the flush takes it off the socket.
  sim_.onCall("Bulky", 0, Reply::result(0, {Value::str(std::string(20000, 't'))}));
  char small[8];
  char* buffer = small;
  int capacity = sizeof small;
  EXPECT_EQ(call(handle, "Bulky", {}, [&](RapiStreamBase& s) { s.readText(&buffer, &capacity); }), -13);
  EXPECT_EQ(call(handle, "Get"), 3);
}

TEST(FlushSocket, PassesGoOnWhileBytesAreWaiting) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
  QTcpSocket client;
  client.connectToHost(QHostAddress(QHostAddress::LocalHost), server.serverPort());
  ASSERT_TRUE(client.waitForConnected(5000));
  ASSERT_TRUE(server.waitForNewConnection(5000));
  QTcpSocket* peer = server.nextPendingConnection();
  EXPECT_EQ(flushSocket(&client), 10);
  peer->write(QByteArray(100000, 'x'));
  while (peer->bytesToWrite() > 0 && peer->waitForBytesWritten(5000)) {
  }
  while (client.bytesAvailable() < 100000 && client.waitForReadyRead(5000)) {
  }
  ASSERT_EQ(client.bytesAvailable(), 100000);
  EXPECT_EQ(flushSocket(&client), 13);  // 8192 bytes a pass
  EXPECT_EQ(client.bytesAvailable(), 0);
}

// A reply wait ends on time whatever the kernel's timer makes of a socket's receive time-out (on a
// 250 Hz kernel it ends one of 2.5 s up to 256 ms late, one of 180 s up to 16 s late). Eight silent
// links wait 2.5 s each, started 40 ms apart, so that their ends fall on every phase of that timer.
TEST(CallLinkWait, AReplyWaitEndsOnTimeAtEveryPhaseOfTheKernelsTimer) {
  constexpr int kLinks = 8;
  constexpr int kWaitMs = 2500;
  std::vector<int> peers;
  std::vector<std::thread> waits;
  std::vector<qint64> results(kLinks, 99);
  std::vector<long long> waitedMs(kLinks, -1);
  for (int i = 0; i < kLinks; ++i) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    peers.push_back(ends[1]);
    waits.emplace_back([&, i, own = ends[0]] {
      std::this_thread::sleep_for(std::chrono::milliseconds(40 * i));
      CallLink link(own, QByteArray());
      rapiwire::Bytes received;
      const auto start = std::chrono::steady_clock::now();
      results[i] = link.receive(received, kWaitMs);
      waitedMs[i] =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    });
  }
  for (std::thread& wait : waits) wait.join();
  for (int peer : peers) ::close(peer);
  for (int i = 0; i < kLinks; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i], 0);
    EXPECT_GE(waitedMs[i], kWaitMs);
    EXPECT_LE(waitedMs[i], kWaitMs + 100);
  }
}

TEST_F(RuntimeTest, AFailedConnectionRegistersNothing) {
  sim_.stop();
  int handle = -1;
  int result = 0;
  EXPECT_THROW(registry_.createConnection(QHostAddress(QHostAddress::LocalHost), *logger_, &handle, &result), long);
  EXPECT_EQ(result, -14);
  EXPECT_EQ(handle, -1);
  EXPECT_THROW(registry_.getConnection(1), long);
  auto entries = log();
  bool logged = std::any_of(entries.begin(), entries.end(), [](const std::string& entry) {
    return entry.rfind("RAPIOutgoing::beginConnection() Failed to establish connection cause of QT Socket error : ",
                       0) == 0;
  });
  EXPECT_TRUE(logged);
}

// On the window's thread of a program that installed the one wait's pump the connection is made
// and its handshake run on the bare descriptor through the one wait; its calls go out as they do
// elsewhere, in protocol 3 on the call link and in the older protocols on the socket's thread.
TEST_F(RuntimeTest, AConnectionOfTheWindowsThreadCarriesItsCalls) {
  windowthread::Scope window;
  for (uint16_t highest : {3, 2}) {
    SCOPED_TRACE(highest);
    offerProtocolsUpTo(highest);
    sim_.onCall("F", 0, Reply::result(7));
    const int handle = connect();
    EXPECT_EQ(call(handle, "F"), 7);
    ASSERT_FALSE(sim_.calls().empty());
    EXPECT_EQ(sim_.calls().back().protocol, highest);
    registry_.destroyConnect(handle);
  }
}

// A T790 that takes the connection and never finishes its handshake: on the window's thread the
// set-up pumps the window and a Stop ends it within a second, failed as a set-up whose handshake
// did not come (-14), where it waited half a minute.
TEST_F(RuntimeTest, AStopEndsTheSetUpOfTheWindowsThread) {
  t790sim::Handshake held;
  held.holdRecord = true;
  sim_.setHandshake(held);
  windowthread::Scope window([] {
    if (windowthread::pumps == 5) windowthread::stopped = true;
  });
  int handle = -1;
  int result = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(registry_.createConnection(QHostAddress(QHostAddress::LocalHost), *logger_, &handle, &result), long);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(result, -14);
  EXPECT_EQ(windowthread::pumps, 5);
  sim_.release();
}

// A T790 that takes the call and never answers: on the window's thread the reply wait pumps the
// window and a Stop ends the call within a second, failed as a call whose reply did not come in
// time (-25, its connection given up, the next call on a new one); off that thread the same call
// keeps its time-out whatever the Stop.
TEST_F(RuntimeTest, AStopEndsTheReplyWaitOfTheWindowsThreadAsItsTimeOut) {
  t790sim::Fault silent;
  silent.silent = true;
  silent.times = 2;
  sim_.onCall("Slow", 0, Reply::result(0));
  sim_.setFault("Slow", silent);
  const int handle = connect();
  {
    windowthread::Scope window([] {
      if (windowthread::pumps == 5) windowthread::stopped = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call(handle, "Slow"), -25);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(windowthread::pumps, 5);
    EXPECT_LT(windowthread::Scope::longestGapMs(), 500);
  }
  windowthread::Scope window;
  windowthread::stopped = true;
  setWaitScale(0.005);  // the call's 60000 ms become 300 ms
  int result = 0;
  std::chrono::steady_clock::duration waited{};
  windowthread::runOffTheWindowsThread([&] {
    const auto start = std::chrono::steady_clock::now();
    result = call(handle, "Slow");
    waited = std::chrono::steady_clock::now() - start;
  });
  EXPECT_EQ(result, -25);
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  setWaitScale(1.0);
  windowthread::stopped = false;
  EXPECT_EQ(call(handle, "Slow"), 0) << "the next call, on a new connection";
}

// A T790 that sends the first part of a reply and holds the rest: on the window's thread the wait
// for the rest pumps the window and a Stop ends the call within a second, failed as a call whose
// reply did not come in time (-25, its connection given up), and the next call goes out on a new
// connection.
TEST_F(RuntimeTest, AStopEndsTheWaitForTheRestOfAReplyAsItsTimeOut) {
  const std::string whole = t790sim::encodeP3(Value::str("Get")) + t790sim::encodeP3(Value::int32(0)) +
                            t790sim::encodeP3(Value::doubleArray({1, 2, 3}));
  Reply cut;
  cut.raw = whole.substr(0, whole.size() - 5);
  sim_.onCall("Get", 0, cut);
  sim_.onCall("F", 0, Reply::result(7));
  const int handle = connect();
  {
    windowthread::Scope window([] {
      if (windowthread::pumps == 5) windowthread::stopped = true;
    });
    double* values = nullptr;
    int capacity = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call(handle, "Get", {}, [&](RapiStreamBase& s) { s.readDoubleArray(&values, &capacity); }), -25);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    delete[] values;
    EXPECT_EQ(windowthread::pumps, 5);
    EXPECT_LT(windowthread::Scope::longestGapMs(), 500);
  }
  EXPECT_EQ(call(handle, "F"), 7) << "the next call, on a new connection";
}

}  // namespace
}  // namespace rapitest
