// Connection set-up, the handshake in both roles, and the incoming side.
#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "callbackidtable.h"
#include "coreapplicationguard.h"
#include "rapiconnection.h"
#include "rapiportmap.h"
#include "runtimefixture.h"

extern CoreApplicationGuard testApplication;

namespace rapitest {
namespace {

using t790sim::Reply;
using t790sim::Value;

struct HandshakeCase {
  const char* what;
  t790sim::Handshake offer;
  int expectedResult;
  std::optional<uint16_t> answered;  // the handshake version the client gave back
  std::optional<uint16_t> chosen;    // the protocol version it asked for
};

t790sim::Handshake offering(uint16_t offered, uint16_t lowest, uint16_t highest) {
  t790sim::Handshake handshake;
  handshake.offeredVersion = offered;
  handshake.lowest = lowest;
  handshake.highest = highest;
  return handshake;
}

TEST_F(RuntimeTest, TheHandshakeSettlesTheProtocolVersion) {
  t790sim::Handshake noRecord;
  noRecord.sendVersionRecord = false;
  t790sim::Handshake closing;
  closing.closeAfterMagic = true;
  const HandshakeCase cases[] = {
      {"handshake version 2 offered", offering(2, 1, 3), 0, 1, 3},
      {"protocols up to 5", offering(1, 1, 5), 0, 1, 3},
      {"protocols 0 to 5", offering(1, 0, 5), 0, 1, 3},
      {"protocols up to 2", offering(1, 1, 2), 0, 1, 2},
      {"protocol 1 only", offering(1, 1, 1), 0, 1, 1},
      {"no protocol at all", offering(1, 0, 0), -14, 1, std::nullopt},
      {"handshake version 0", offering(0, 1, 3), -14, 0, std::nullopt},
      {"no version record", noRecord, -14, 1, 3},
      {"closed in the middle", closing, -14, std::nullopt, std::nullopt},
  };
  int connection = 0;
  for (const HandshakeCase& c : cases) {
    SCOPED_TRACE(c.what);
    sim_.setHandshake(c.offer);
    // Only the missing record is waited for: its 30000 ms become 60 ms.
    setWaitScale(c.offer.sendVersionRecord ? 1.0 : 0.002);
    int result = -99;
    std::unique_ptr<RAPIConnection> made(
        RAPIConnection::create(QHostAddress(QHostAddress::LocalHost), 0, sim_.port(), 3, logger_.get(), true, &result));
    EXPECT_EQ(result, c.expectedResult);
    if (c.expectedResult == 0) {
      ASSERT_NE(made->protocol(), nullptr);
      EXPECT_EQ(made->protocol()->version(), *c.chosen);
    } else {
      EXPECT_THROW(made->protocol(), long);
    }
    made.reset();
    ASSERT_TRUE(sim_.waitForConnectionEnd(++connection, 5000));
    auto seen = sim_.handshakes().at(connection - 1);
    EXPECT_TRUE(seen.magic);
    EXPECT_EQ(seen.answered, c.answered);
    EXPECT_EQ(seen.chosenVersion, c.chosen);
  }
  auto entries = log();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "RAPIOutgoing::beginConnection() Handshake Failure"), 4);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "RAPIOutgoing: Handshaking version not supported"), 1);
}

TEST_F(RuntimeTest, TheServerVersionRecordIsLogged) {
  t790sim::Handshake handshake;
  handshake.serverVersion = {4, 3, 2, -1};
  sim_.setHandshake(handshake);
  connect();
  auto entries = log();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "RAPIOutgoing: Server version received : 4.3.2.-1"),
            entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "RAPIConnection::commonConstruction Started -> nIncomingPort = 0, nOutgoingPort = " +
                          std::to_string(sim_.port()) + ", bServer = false"),
            entries.end());
}

// Answers "Ping" with its argument doubled, and fails "Fail" with -8.
class Doubler : public IncomingCallHandler {
 public:
  void handleCall(const QString& name, RapiStreamPtr stream) override {
    if (name == "Fail") throwRapiCode(-8);
    qint32 value = 0;
    stream->readInt32(&value);
    stream->writeInt32(2 * value);
  }
};

TEST_F(RuntimeTest, TheInstrumentCallsIntoTheClient) {
  int handle = connect();
  auto connection = registry_.getConnection(handle);
  uint16_t port = connection->listeningPort();
  ASSERT_NE(port, 0);

  auto unanswered = t790sim::callClient(port, 3, "Ping", {}, 1);
  EXPECT_EQ(unanswered.values, std::vector<Value>{Value::str("Ping")});
  EXPECT_EQ(unanswered.raw, t790sim::encodeP3(Value::str("Ping")));

  connection->setCallHandler(std::make_shared<Doubler>());
  auto answered = t790sim::callClient(port, 3, "Ping", {Value::int32(21)}, 2);
  EXPECT_EQ(answered.values, (std::vector<Value>{Value::str("Ping"), Value::int32(42)}));

  auto failed = t790sim::callClient(port, 3, "Fail", {}, 3);
  EXPECT_EQ(failed.values, (std::vector<Value>{Value::str("Fail"), Value::str(""), Value::int32(-8)}));
  auto entries = log();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Fail threw with error code = -8"), entries.end());
}

// Turns every call away as unknown (-8).
class Refuser : public IncomingCallHandler {
 public:
  void handleCall(const QString&, RapiStreamPtr) override { throwRapiCode(-8); }
};

TEST_F(RuntimeTest, AnIncomingCallsNameCannotForgeLogEntries) {
  int handle = connect();
  auto connection = registry_.getConnection(handle);
  connection->setCallHandler(std::make_shared<Refuser>());
  const std::string name = "Bogus\r\nThu Dec 17 10:00:00 2026: Forged entry\x1b[2J";
  auto refused = t790sim::callClient(connection->listeningPort(), 3, name, {}, 3);
  EXPECT_EQ(refused.values, (std::vector<Value>{Value::str(name), Value::str(""), Value::int32(-8)}));
  auto entries = log();
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "Bogus\\r\\nThu Dec 17 10:00:00 2026: Forged entry\\x1B[2J threw with error code = -8"),
            entries.end());
  for (const std::string& entry : entries) EXPECT_EQ(entry.rfind("Forged entry", 0), std::string::npos) << entry;
}

TEST_F(RuntimeTest, AClosedIncomingConnectionFreesItsSocket) {
  int handle = connect();
  auto connection = registry_.getConnection(handle);
  auto heldBecomes = [&](int count) {
    for (int i = 0; i < 1000 && connection->heldIncomingConnections() != count; ++i) QThread::msleep(5);
    return connection->heldIncomingConnections() == count;
  };
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(t790sim::callClient(connection->listeningPort(), 3, "Ping", {}, 1).values,
              std::vector<Value>{Value::str("Ping")});
  }
  EXPECT_TRUE(heldBecomes(0));
  // A connection that stays open keeps its socket.
  QTcpSocket open;
  open.connectToHost(QHostAddress(QHostAddress::LocalHost), connection->listeningPort());
  ASSERT_TRUE(open.waitForConnected(5000));
  EXPECT_TRUE(heldBecomes(1));
  open.disconnectFromHost();
  EXPECT_TRUE(heldBecomes(0));
}

TEST_F(RuntimeTest, TheIncomingSideSpeaksTheNegotiatedProtocol) {
  for (uint16_t protocol : {2, 1}) {
    SCOPED_TRACE(protocol);
    offerProtocolsUpTo(protocol);
    int handle = connect();
    auto connection = registry_.getConnection(handle);
    connection->setCallHandler(std::make_shared<Doubler>());
    // The chosen version reached the incoming thread as a queued event, ahead of the handler, which is
    // handed over on that thread too.
    auto reply = t790sim::callClient(connection->listeningPort(), protocol, "Ping", {Value::int32(4)}, 2);
    if (protocol == 2) {
      EXPECT_EQ(reply.values, (std::vector<Value>{Value::str("Ping"), Value::int32(8)}));
    } else {
      EXPECT_EQ(reply.raw, "Ping=(n=08000000)");
    }
    registry_.destroyConnect(handle);
  }
}

TEST_F(RuntimeTest, CallsBeforeTheHandshakeGetProtocolThree) {
  std::unique_ptr<RAPIConnection> idle(
      RAPIConnection::create(QHostAddress(QHostAddress::LocalHost), 0, sim_.port(), 3, logger_.get(), false, nullptr));
  EXPECT_EQ(sim_.connections(), 0);
  idle->startIncoming();
  auto reply = t790sim::callClient(idle->listeningPort(), 3, "Ping", {}, 1);
  EXPECT_EQ(reply.values, std::vector<Value>{Value::str("Ping")});
}

TEST_F(RuntimeTest, TheStandAloneSimulatorAnswersACall) {
  QProcess program;
  program.start(T790SIM_PROGRAM, {"--reply", "Ping:1:5"});
  ASSERT_TRUE(program.waitForReadyRead(10000));
  QByteArray first = program.readLine().trimmed();
  ASSERT_TRUE(first.startsWith("t790sim listening on 127.0.0.1:")) << first.toStdString();
  RapiTestSeam seam = rapiTestSeam();
  seam.outgoingPort = first.mid(first.lastIndexOf(':') + 1).toInt();
  setRapiTestSeam(seam);
  int handle = connect();
  EXPECT_EQ(call(handle, "Ping", [](RapiStreamBase& s) { s.writeInt32(12); }), 5);
  registry_.destroyConnect(handle);
  program.closeWriteChannel();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(program.readAll().contains("connection 1 protocol 3: Ping (tag 0x104 12)"));
}

TEST_F(RuntimeTest, ThePortMapMovesTheLibrarysPortsAndTheSeamStillWins) {
  struct MapReset {
    ~MapReset() { setRapiPortMap(nullptr); }
  } mapReset;
  ConnectionRegistry product({6001, 6011});
  setRapiTestSeam(RapiTestSeam{});
  ASSERT_TRUE(setRapiPortMap(("6011=" + std::to_string(sim_.port()) + ",6001=0").c_str()));
  EXPECT_EQ(product.ports().outgoing, sim_.port());
  EXPECT_EQ(product.ports().incoming, 0);
  int handle = 0;
  int result = -99;
  EXPECT_NO_THROW(product.createConnection(QHostAddress(QHostAddress::LocalHost), *logger_, &handle, &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(handle, 1);
  EXPECT_EQ(sim_.connections(), 1);
  product.destroyConnect(handle);
  RapiTestSeam seam;
  seam.outgoingPort = 7;
  setRapiTestSeam(seam);
  EXPECT_EQ(product.ports().outgoing, 7);
  EXPECT_EQ(product.ports().incoming, 0);
  setRapiTestSeam(RapiTestSeam{});
  setRapiPortMap(nullptr);
  EXPECT_EQ(product.ports().incoming, 6001);
}

TEST_F(RuntimeTest, OnlyTheInstrumentMayCallIn) {
  int handle = connect();
  uint16_t port = registry_.getConnection(handle)->listeningPort();
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto reply = t790sim::callClient(port, 3, "Ping", {}, 1, 5000, "127.0.0.2");
    EXPECT_TRUE(reply.connected);
    EXPECT_TRUE(reply.closedByPeer);
    EXPECT_TRUE(reply.raw.empty());
  }
  auto entries = log();
  EXPECT_EQ(std::count(entries.begin(), entries.end(),
                       "RAPIIncoming: connection from 127.0.0.2 refused, it is not the instrument"),
            1);
  EXPECT_EQ(t790sim::callClient(port, 3, "Ping", {}, 1).values, std::vector<Value>{Value::str("Ping")});
}

// The server role, driven by a raw client socket.
class ServerRole : public RuntimeTest {
 protected:
  ServerRole() {
    connection_ =
        std::make_unique<RAPIConnection>(QHostAddress(QHostAddress::LocalHost), 0, backPort(), logger_.get(), true);
    connection_->startIncoming();
  }
  quint16 backPort() {
    back_.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return back_.serverPort();
  }
  // Sends bytes and returns what comes back before the server closes or `want` bytes have arrived.
  QByteArray exchange(QTcpSocket& socket, const QByteArray& bytes, int want) {
    socket.write(bytes);
    socket.flush();
    QByteArray received;
    while (received.size() < want && socket.waitForReadyRead(5000)) received += socket.readAll();
    return received;
  }
  bool closedByServer(QTcpSocket& socket) {
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) socket.readAll();
    return socket.state() != QAbstractSocket::ConnectedState;
  }
  QTcpServer back_;
  std::unique_ptr<RAPIConnection> connection_;
};

TEST_F(ServerRole, AcceptsAClientThatShakesHandsAndConnectsBack) {
  QTcpSocket client;
  client.connectToHost(QHostAddress(QHostAddress::LocalHost), connection_->listeningPort());
  ASSERT_TRUE(client.waitForConnected(5000));
  EXPECT_EQ(exchange(client, "$RAPIHS$", 2), QByteArray::fromHex("0100"));
  EXPECT_EQ(exchange(client, QByteArray::fromHex("0100"), 4), QByteArray::fromHex("01000300"));
  EXPECT_EQ(exchange(client, QByteArray::fromHex("0200"), 16), QByteArray(16, '\xff'));
  // The server connects back to the peer's address at its outgoing port, speaking version 2.
  for (int i = 0; i < 1000 && !back_.hasPendingConnections(); ++i) {
    QCoreApplication::processEvents();
    back_.waitForNewConnection(5);
  }
  EXPECT_TRUE(back_.hasPendingConnections());
  ASSERT_NE(connection_->protocol(), nullptr);
  EXPECT_EQ(connection_->protocol()->version(), 2);
}

TEST_F(ServerRole, RejectsClientsThatDoNotShakeHands) {
  struct Rejected {
    QByteArray opening;
    QByteArray handshakeAnswer;
    const char* logged;
  };
  const Rejected cases[] = {
      {"ABCDEFGH", {}, "RAPIIncoming: Handshaking failure; no initial handshake established."},
      {"$RAPIHS$", QByteArray::fromHex("0000"),
       "RAPIIncoming: Handshaking failure. The client requested a 0 handshake version."},
      {"$RAPIHS$", QByteArray::fromHex("0200"),
       "RAPIIncoming: Handshaking failure. The client requested too high a handshake version."},
  };
  for (const Rejected& c : cases) {
    SCOPED_TRACE(c.logged);
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), connection_->listeningPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(c.opening + c.handshakeAnswer);
    client.flush();
    EXPECT_TRUE(closedByServer(client));
    auto entries = log();
    EXPECT_NE(std::find(entries.begin(), entries.end(), c.logged), entries.end());
  }
  // The rejection is logged after the socket is closed: wait for the third one.
  auto rejections = [this] {
    auto entries = log();
    return std::count(entries.begin(), entries.end(), "Client connection REJECTED : Handshake FAILED");
  };
  for (int i = 0; i < 1000 && rejections() < 3; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  EXPECT_EQ(rejections(), 3);
}

TEST_F(ServerRole, RejectsProtocolVersionsItDoesNotSpeak) {
  for (const char* requested : {"0400", "ffff"}) {
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), connection_->listeningPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    exchange(client, "$RAPIHS$", 2);
    exchange(client, QByteArray::fromHex("0100"), 4);
    client.write(QByteArray::fromHex(requested));
    client.flush();
    EXPECT_TRUE(closedByServer(client));
  }
  auto entries = log();
  EXPECT_NE(
      std::find(entries.begin(), entries.end(), "RAPIIncoming: Requested protocol version not supported by server."),
      entries.end());
  EXPECT_NE(
      std::find(entries.begin(), entries.end(), "RAPIIncoming: Minimum protocol version not supported by client."),
      entries.end());
}

TEST(CallbackIdTable, IssuesIdsFrom1001AndKeepsThemPerKey) {
  CallbackIdTable table;
  EXPECT_EQ(table.idOf(0xAB), 1001);
  EXPECT_EQ(table.idOf(0xCD), 1002);
  EXPECT_EQ(table.idOf(0xAB), 1001);
  EXPECT_EQ(table.keyOf(1002), 0xCDu);
  EXPECT_THROW(table.keyOf(1003), long);
  table.clear();
  EXPECT_EQ(table.idOf(0xCD), 1001);
}

TEST(CoreApplicationGuard, CreatesAnApplicationOnlyWhenThereIsNone) {
  // The test program's own guard ran first, when no application existed.
  EXPECT_TRUE(testApplication.created());
  QCoreApplication* existing = QCoreApplication::instance();
  ASSERT_NE(existing, nullptr);
  {
    CoreApplicationGuard second;
    EXPECT_FALSE(second.created());
  }
  EXPECT_EQ(QCoreApplication::instance(), existing);
}

}  // namespace
}  // namespace rapitest
