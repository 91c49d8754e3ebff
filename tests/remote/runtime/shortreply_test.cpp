// Replies and incoming calls whose text ends before its announced length: the runtime allocates the
// announced text, the rest never comes, and nothing of it may stay allocated.
#include <malloc.h>

#include <QTcpSocket>
#include <QThread>

#include "rapiconnection.h"
#include "runtimefixture.h"

// Defined when the address sanitizer is linked in; its allocator is the one in use then.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace rapitest {
namespace {

using t790sim::Reply;
using t790sim::Value;

// Bytes the allocator has handed out and not taken back (large blocks are mapped on their own).
size_t heapInUse() {
  if (&__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// 8 MiB are announced, 5 bytes follow; a leak keeps the 8 MiB, anything else stays far below 1 MiB.
constexpr uint64_t kAnnounced = 8u << 20;
constexpr size_t kLeakFloor = 1u << 20;

std::string le(uint64_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}
std::string be(uint64_t value, int size) {
  std::string bytes = le(value, size);
  return std::string(bytes.rbegin(), bytes.rend());
}
// A text value that announces kAnnounced bytes and carries five.
std::string shortTextP3() { return le(0x1301, 2) + le(kAnnounced, 8) + "trunc"; }
std::string shortTextP2() { return be(0x1301, 2) + be(kAnnounced, 8) + "trunc"; }

using ShortText = RuntimeTest;

TEST_F(ShortText, ARepliedTextThatStopsShortLeavesNothingAllocated) {
  const struct {
    const char* what;
    uint16_t protocol;
    std::string reply;
    int expected;
  } cases[] = {
      // Protocol 3: the server drops the connection in the middle of the text.
      {"echoed name, protocol 3", 3, shortTextP3(), -23},
      {"text out value, protocol 3", 3,
       t790sim::encodeP3(Value::str("Get")) + t790sim::encodeP3(Value::int32(0)) + shortTextP3(), -23},
      // Protocol 2: the reply frame ends inside the text.
      {"echoed name, protocol 2", 2, t790sim::frameP2(shortTextP2()), -28},
      {"text out value, protocol 2", 2,
       t790sim::frameP2(t790sim::encodeP2(Value::str("Get")) + t790sim::encodeP2(Value::int32(0)) + shortTextP2()),
       -28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    offerProtocolsUpTo(c.protocol);
    Reply cut;
    cut.raw = c.reply;
    sim_.onCall("Get", 0, cut);
    t790sim::Fault drop;
    drop.closeAfter = true;
    drop.times = 1;
    sim_.setFault("Get", drop);
    int handle = connect();
    char* text = nullptr;
    const size_t before = heapInUse();
    // As the exports read a text into a null buffer: the runtime's new array is theirs once the read is done.
    EXPECT_EQ(call(handle, "Get", {},
                   [&](RapiStreamBase& s) {
                     int capacity = 0;
                     s.readText(&text, &capacity);
                     delete[] text;
                   }),
              c.expected);
    EXPECT_LT(heapInUse(), before + kLeakFloor);
    EXPECT_EQ(text, nullptr);
    registry_.destroyConnect(handle);
  }
}

TEST_F(ShortText, AnIncomingCallWhoseNameStopsShortLeavesNothingAllocated) {
  for (uint16_t protocol : {3, 2}) {
    SCOPED_TRACE(protocol);
    offerProtocolsUpTo(protocol);
    int handle = connect();
    auto connection = registry_.getConnection(handle);
    const size_t before = heapInUse();
    QTcpSocket instrument;
    instrument.connectToHost(QHostAddress(QHostAddress::LocalHost), connection->listeningPort());
    ASSERT_TRUE(instrument.waitForConnected(5000));
    if (protocol == 3) {
      // The instrument goes away in the middle of the name; the client is done once it lets the socket go.
      instrument.write(QByteArray::fromStdString(shortTextP3()));
      instrument.waitForBytesWritten(5000);
      instrument.disconnectFromHost();
      for (int i = 0; i < 1000 && connection->heldIncomingConnections() > 0; ++i) QThread::msleep(5);
      EXPECT_EQ(connection->heldIncomingConnections(), 0);
    } else {
      // A whole frame whose name is longer than the frame: the client answers with an error reply.
      instrument.write(QByteArray::fromStdString(t790sim::frameP2(shortTextP2())));
      QByteArray reply;
      while (reply.size() < 8 && instrument.waitForReadyRead(5000)) reply += instrument.readAll();
      EXPECT_GE(reply.size(), 8);
    }
    EXPECT_LT(heapInUse(), before + kLeakFloor);
    registry_.destroyConnect(handle);
  }
}

}  // namespace
}  // namespace rapitest
