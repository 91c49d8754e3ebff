// The read rules of the value stream, on the binary protocols.
#include <memory>

#include "runtimefixture.h"

namespace rapitest {
namespace {

using t790sim::Reply;
using t790sim::Value;

// The parameter is the highest protocol the simulator offers, so each TEST_P body states rules
// that hold on both binary protocols.
class ValueRead : public RuntimeTest, public ::testing::WithParamInterface<int> {
 protected:
  int connectWithProtocol() {
    // The offer has to be in place before connect(), because the handshake takes place there.
    t790sim::Handshake handshake;
    handshake.highest = static_cast<uint16_t>(GetParam());
    sim_.setHandshake(handshake);
    return connect();
  }
  // One call of "Get" whose reply carries the result 0 and `outs`; `read` reads them.
  int get(int handle, std::vector<Value> outs, std::function<void(RapiStreamBase&)> read) {
    sim_.onCall("Get", 0, Reply::result(0, std::move(outs)));
    return call(handle, "Get", {}, std::move(read));
  }
};

TEST_P(ValueRead, ScalarReadsCheckTagsAndWidenOrNarrowIntegers) {
  int handle = connectWithProtocol();
  qint32 narrowed = 0;
  // Narrowing keeps the low 32 bits and reports no error: 0x100000005 loses its upper half and
  // arrives as 5.
  EXPECT_EQ(get(handle, {Value::int64(0x100000005LL)}, [&](RapiStreamBase& s) { s.readInt32(&narrowed); }), 0);
  EXPECT_EQ(narrowed, 5);
  qint64 widened = 0;
  EXPECT_EQ(get(handle, {Value::int32(-3)}, [&](RapiStreamBase& s) { s.readInt64(&widened); }), 0);
  EXPECT_EQ(widened, -3);
  bool flag = false;
  // A bool travels as an int16, and a value other than 0 and 1 still counts as true, here 2.
  EXPECT_EQ(get(handle, {Value::int16(2)}, [&](RapiStreamBase& s) { s.readBool(&flag); }), 0);
  EXPECT_TRUE(flag);
  float single = 0;
  EXPECT_EQ(get(handle, {Value::float32(-0.75f)}, [&](RapiStreamBase& s) { s.readFloat(&single); }), 0);
  EXPECT_EQ(single, -0.75f);

  struct Mismatch {
    const char* what;
    Value sent;
    std::function<void(RapiStreamBase&)> read;
  };
  // Integer conversion is confined to int32 and int64: an int16 read as int32 is refused with -5,
  // just as a text is. The reads pass null destinations because a refused value has nothing to
  // store.
  const std::vector<Mismatch> mismatches = {
      {"int32 read as double", Value::int32(1), [](RapiStreamBase& s) { s.readDouble(nullptr); }},
      {"double read as float", Value::float64(1), [](RapiStreamBase& s) { s.readFloat(nullptr); }},
      {"int32 read as short", Value::int32(1), [](RapiStreamBase& s) { s.readShort(nullptr); }},
      {"int16 read as int32", Value::int16(1), [](RapiStreamBase& s) { s.readInt32(nullptr); }},
      {"text read as int32", Value::str("x"), [](RapiStreamBase& s) { s.readInt32(nullptr); }},
      {"int32 read as text", Value::int32(1), [](RapiStreamBase& s) {
         char* text = nullptr;
         int capacity = 0;
         s.readText(&text, &capacity);
       }}};
  for (const Mismatch& mismatch : mismatches) {
    EXPECT_EQ(get(handle, {mismatch.sent}, mismatch.read), -5) << mismatch.what;
  }
  // Each failure was flushed: the connection still works.
  EXPECT_EQ(get(handle, {Value::int32(9)}, [&](RapiStreamBase& s) { s.readInt32(&narrowed); }), 0);
  EXPECT_EQ(narrowed, 9);
}

TEST_P(ValueRead, TextReadsHonourTheCallersCapacity) {
  int handle = connectWithProtocol();
  const Value text = Value::str("hello");

  // A null buffer with capacity 0 asks the runtime for a new array, which the caller then owns and
  // frees with delete[]. The capacity comes back as 6, five characters and the terminator.
  char* allocated = nullptr;
  int capacity = 0;
  EXPECT_EQ(get(handle, {text}, [&](RapiStreamBase& s) { s.readText(&allocated, &capacity); }), 0);
  std::unique_ptr<char[]> owned(allocated);
  ASSERT_NE(allocated, nullptr);
  EXPECT_STREQ(allocated, "hello");
  EXPECT_EQ(capacity, 6);

  // The capacity counts the terminator, so six bytes are just enough for "hello".
  char exact[6] = "-----";
  char* buffer = exact;
  capacity = 6;
  EXPECT_EQ(get(handle, {text}, [&](RapiStreamBase& s) { s.readText(&buffer, &capacity); }), 0);
  EXPECT_STREQ(exact, "hello");

  // One byte less is refused as a whole: the result is -13 and the buffer keeps its dashes, with
  // no shortened text written.
  char small[5] = "----";
  buffer = small;
  capacity = 5;
  EXPECT_EQ(get(handle, {text}, [&](RapiStreamBase& s) { s.readText(&buffer, &capacity); }), -13);
  EXPECT_EQ(std::string(small), "----");
  // Capacity 0 asks for an allocation only together with a null pointer; with a real buffer it
  // means no room, hence -13.
  capacity = 0;
  EXPECT_EQ(get(handle, {text}, [&](RapiStreamBase& s) { s.readText(&buffer, &capacity); }), -13);

  // An empty text is still allocated: the holder gets one byte for the terminator, not a null
  // pointer.
  RapiCString holder;
  EXPECT_EQ(get(handle, {Value::str("")}, [&](RapiStreamBase& s) { s.readText(holder); }), 0);
  ASSERT_NE(holder.text, nullptr);
  EXPECT_STREQ(holder.text, "");
  EXPECT_EQ(holder.capacity, 1);
}

TEST_P(ValueRead, ArrayReadsHonourTheCallersCapacity) {
  int handle = connectWithProtocol();
  double* allocated = nullptr;
  int capacity = 0;
  // Unlike an empty text, an empty array allocates nothing. The pointer stays null, so the next
  // read can ask for a new array through the same variable.
  EXPECT_EQ(get(handle, {Value::doubleArray({})}, [&](RapiStreamBase& s) { s.readDoubleArray(&allocated, &capacity); }),
            0);
  EXPECT_EQ(allocated, nullptr);

  EXPECT_EQ(get(handle, {Value::doubleArray({1.5, 2.5})},
                [&](RapiStreamBase& s) { s.readDoubleArray(&allocated, &capacity); }),
            0);
  std::unique_ptr<double[]> owned(allocated);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(allocated[0], 1.5);
  EXPECT_EQ(allocated[1], 2.5);

  // A buffer larger than the array is accepted. The capacity stays 3 after two elements, so it
  // does not tell the caller how many were stored.
  qint32 three[3] = {0, 0, 0};
  qint32* buffer = three;
  capacity = 3;
  EXPECT_EQ(
      get(handle, {Value::integerArray(4, {4, -4})}, [&](RapiStreamBase& s) { s.readLongArray(&buffer, &capacity); }),
      0);
  EXPECT_EQ(three[0], 4);
  EXPECT_EQ(three[1], -4);
  EXPECT_EQ(capacity, 3);
  // Two elements do not fit a capacity of 1: arrays too are refused with -13.
  capacity = 1;
  EXPECT_EQ(
      get(handle, {Value::integerArray(4, {4, -4})}, [&](RapiStreamBase& s) { s.readLongArray(&buffer, &capacity); }),
      -13);

  char bytes[4] = {};
  char* byteBuffer = bytes;
  capacity = 4;
  EXPECT_EQ(get(handle, {Value::integerArray(1, {1, 2, 3})},
                [&](RapiStreamBase& s) { s.readInt8Array(&byteBuffer, &capacity); }),
            0);
  // Byte arrays carry no terminator, so the comparison names its length of 3 instead of relying on
  // a closing zero.
  EXPECT_EQ(std::string(bytes, 3), std::string("\1\2\3", 3));
}

INSTANTIATE_TEST_SUITE_P(BinaryProtocols, ValueRead, ::testing::Values(3, 2));

// Here the sent element type differs from the requested one. Floats read as doubles and 16-bit
// integers read as 32-bit ones are converted, while a double array read as integers crosses
// families and gives -5.
TEST_F(RuntimeTest, ProtocolTwoConvertsArraysWithinAFamily) {
  t790sim::Handshake handshake;
  handshake.highest = 2;
  sim_.setHandshake(handshake);
  int handle = connect();
  sim_.onCall("Get", 0, Reply::result(0, {Value::floatArray({0.5, -1.25})}));
  double* converted = nullptr;
  int capacity = 0;
  EXPECT_EQ(call(handle, "Get", {}, [&](RapiStreamBase& s) { s.readDoubleArray(&converted, &capacity); }), 0);
  std::unique_ptr<double[]> owned(converted);
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted[0], 0.5);
  EXPECT_EQ(converted[1], -1.25);

  sim_.onCall("Get", 0, Reply::result(0, {Value::integerArray(2, {300, -2})}));
  qint32 longs[2] = {};
  qint32* longBuffer = longs;
  capacity = 2;
  EXPECT_EQ(call(handle, "Get", {}, [&](RapiStreamBase& s) { s.readLongArray(&longBuffer, &capacity); }), 0);
  EXPECT_EQ(longs[0], 300);
  EXPECT_EQ(longs[1], -2);

  // The buffer still has room for two elements and one is sent, so the -5 comes from the type and
  // not from the capacity.
  sim_.onCall("Get", 0, Reply::result(0, {Value::doubleArray({1.0})}));
  EXPECT_EQ(call(handle, "Get", {}, [&](RapiStreamBase& s) { s.readLongArray(&longBuffer, &capacity); }), -5);
  // A scalar is no array, whatever its family.
  sim_.onCall("Get", 0, Reply::result(0, {Value::float64(1.0)}));
  EXPECT_EQ(call(handle, "Get", {}, [&](RapiStreamBase& s) { s.readDoubleArray(&converted, &capacity); }), -5);
}

// The counterpart of the conversion on protocol 2: the same kind of float array read as doubles
// gives -5 here, and no array is allocated.
TEST_F(RuntimeTest, ProtocolThreeArraysMustCarryTheirExactTag) {
  int handle = connect();
  sim_.onCall("Get", 0, Reply::result(0, {Value::floatArray({0.5})}));
  double* buffer = nullptr;
  int capacity = 0;
  EXPECT_EQ(call(handle, "Get", {}, [&](RapiStreamBase& s) { s.readDoubleArray(&buffer, &capacity); }), -5);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(RuntimeTest, RefusedTextsOnProtocolThree) {
  int handle = connect();
  // A reply text marked -1: the client answers -13 on the same stream and fails with -13.
  sim_.onCall("Get", 0, Reply::result(0, {Value::refusedText()}));
  char* text = nullptr;
  int capacity = 0;
  EXPECT_EQ(call(handle, "Get", {}, [&](RapiStreamBase& s) { s.readText(&text, &capacity); }), -13);
  EXPECT_EQ(text, nullptr);
  // The refused reply must have been recorded as the first call, since the checks below address
  // the calls by position.
  ASSERT_TRUE(sim_.waitForCalls(1, 5000));

  // A text argument longer than its buffer: length -1 and no bytes, the server's answer, then -22.
  sim_.onCall("Put", 1, Reply::result(0));
  const char* twenty = "abcdefghijklmnopqrst";
  // The length given to writeText does not count a terminator: 20 characters are refused at 19 and
  // pass at 20. The refused call still reaches the server, whose result 0 is replaced by -22.
  EXPECT_EQ(call(handle, "Put", [&](RapiStreamBase& s) { s.writeText(twenty, 19); }), -22);
  EXPECT_EQ(call(handle, "Put", [&](RapiStreamBase& s) { s.writeText(twenty, 20); }), 0);
  auto calls = sim_.calls();
  ASSERT_EQ(calls.size(), 3u);
  // The tag 0x1301 with its low byte first, then the length -1 as eight bytes of ff, and no text
  // after it.
  EXPECT_EQ(t790sim::hex(calls[1].argBytes.at(0)), "0113ffffffffffffffff");
  EXPECT_EQ(calls[2].args.at(0), Value::str(twenty));
  // The client's -13 about the refused reply text belongs to no call, so the simulator lists it
  // apart; it must be the sole such value.
  EXPECT_EQ(sim_.strayValues(), std::vector<Value>{Value::int32(-13)});
}

TEST_F(RuntimeTest, AnnouncedLengthsBeyondTheCapFailWithoutAllocating) {
  int handle = connect();
  // A text and an array announcing 1 GiB, of which nothing follows.
  const std::string hugeText = t790sim::fromHex("0113 0000004000000000");
  const std::string hugeArray = t790sim::fromHex("0812 0000004000000000");
  for (const std::string& announced : {hugeText, hugeArray}) {
    t790sim::Reply reply;
    reply.raw = t790sim::encodeP3(Value::str("Get")) + t790sim::encodeP3(Value::int32(0)) + announced;
    sim_.onCall("Get", 0, reply);
    char* text = nullptr;
    double* values = nullptr;
    int capacity = 0;
    int result = call(handle, "Get", {}, [&](RapiStreamBase& s) {
      if (announced == hugeText) {
        s.readText(&text, &capacity);
      } else {
        s.readDoubleArray(&values, &capacity);
      }
    });
    EXPECT_EQ(result, -13);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(values, nullptr);
  }
  // The handle stays usable after both refusals: the next reply's result 4 comes back unchanged.
  sim_.onCall("Get", 0, Reply::result(4));
  EXPECT_EQ(call(handle, "Get"), 4);
}

}  // namespace
}  // namespace rapitest
