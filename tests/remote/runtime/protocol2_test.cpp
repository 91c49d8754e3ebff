// Protocol 2: one length-prefixed frame per request and per reply.
#include "runtimefixture.h"

namespace rapitest {
namespace {

using t790sim::Reply;
using t790sim::Value;

class ProtocolTwo : public RuntimeTest {
 protected:
  ProtocolTwo() {
    t790sim::Handshake handshake;
    handshake.highest = 2;
    sim_.setHandshake(handshake);
  }
  static Reply raw(const std::string& bytes) {
    Reply reply;
    reply.raw = bytes;
    return reply;
  }
};

TEST_F(ProtocolTwo, ARequestIsOneFrameOfBigEndianValues) {
  sim_.onCall("Fn", 0, Reply::result(0));
  int handle = connect();
  EXPECT_EQ(call(handle, "Fn", [](RapiStreamBase& s) { s.writeInt32(7).writeDouble(1.5); }), 0);
  auto calls = sim_.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(t790sim::hex(calls[0].raw),
            "1c00000000000000"
            "13010000000000000002466e"
            "010400000007"
            "02083ff8000000000000");
}

TEST_F(ProtocolTwo, AReplyInPiecesIsAssembledWhileTheGapsStayUnderTheWait) {
  sim_.onCall("Get", 0, Reply::result(0, {Value::doubleArray({1, 2, 3, 4})}));
  t790sim::Fault pieces;
  pieces.splitAt = {12, 20, 40};  // the length comes whole, the body in pieces
  pieces.splitPauseMs = 20;
  sim_.setFault("Get", pieces);
  int handle = connect();
  double values[4] = {};
  double* buffer = values;
  int capacity = 4;
  EXPECT_EQ(call(handle, "Get", {}, [&](RapiStreamBase& s) { s.readDoubleArray(&buffer, &capacity); }), 0);
  EXPECT_EQ(values[3], 4.0);
}

TEST_F(ProtocolTwo, ABodyThatStopsForLongerThanTheWaitFails) {
  sim_.onCall("Get", 0, Reply::result(0, {Value::doubleArray({1, 2, 3, 4})}));
  t790sim::Fault stalled;
  stalled.splitAt = {20};
  stalled.hold = true;
  sim_.setFault("Get", stalled);
  int handle = connect();
  setWaitScale(0.03);  // the 1000 ms wait between pieces becomes 30 ms
  EXPECT_EQ(call(handle, "Get"), -25);
  sim_.release();
}

TEST_F(ProtocolTwo, MalformedRepliesFailWithTheirCodes) {
  const struct {
    const char* what;
    Reply reply;
    int expected;
  } cases[] = {
      {"length cut short", raw(std::string("\x05\x00\x00\x00\x00", 5)), -24},
      {"empty body", raw(std::string(8, '\0')), -14},
      {"length beyond the cap", raw(t790sim::fromHex("0000000000010000")), -24},
      {"negative length", raw(t790sim::fromHex("ffffffffffffffff")), -24},
      {"body without the result", raw(t790sim::frameP2(t790sim::encodeP2(Value::str("Get")))), -28},
      {"another function's reply", raw(t790sim::frameP2(t790sim::encodeP2(Value::str("Put")))), -10},
  };
  int handle = connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim_.onCall("Get", 0, c.reply);
    EXPECT_EQ(call(handle, "Get"), c.expected);
  }
  sim_.onCall("Get", 0, Reply::result(6));
  EXPECT_EQ(call(handle, "Get"), 6);
}

TEST_F(ProtocolTwo, ASilentServerFailsTheCallAfterItsTimeout) {
  sim_.onCall("Get", 0, Reply::result(0));
  t790sim::Fault silent;
  silent.silent = true;
  sim_.setFault("Get", silent);
  int handle = connect();
  setWaitScale(0.001);  // the call's 60000 ms become 60 ms
  EXPECT_EQ(call(handle, "Get"), -25);
}

TEST_F(ProtocolTwo, ATextLongerThanItsBufferIsNotSent) {
  sim_.onCall("Put", 0, Reply::result(0));
  int handle = connect();
  EXPECT_EQ(call(handle, "Put", [](RapiStreamBase& s) { s.writeText("abc", 2); }), -22);
  EXPECT_TRUE(sim_.calls().empty());
}

}  // namespace
}  // namespace rapitest
