// Every value the client writes, on each protocol, against the simulator's own encoding.
#include "runtimefixture.h"

namespace rapitest {
namespace {

using t790sim::Value;

// One row makes one client write and names the simulator value whose encoding must be identical.
// Unsigned inputs are given as the signed value with the same bits.
struct WrittenValue {
  const char* what;
  std::function<void(RapiStreamBase&)> write;
  Value expected;
  const char* textCode;  // the item's type code on protocol 1
};

// The fractions used here are exact in binary, so widening a float to a double changes nothing and
// the encodings can be compared byte for byte.
const short kShorts[] = {1, -2};
const qint32 kLongs[] = {7, -1};
const float kFloats[] = {0.5f, -3.25f};
const double kDoubles[] = {1.5, -2.0};
const char kChars[] = {'a', '\x80'};

// Several writers share one binary form: 200 as an unsigned byte is 200 - 256 = -56, and 65535 in
// 16 bits is -1. Only the type code of protocol 1 keeps them apart, such as i8 and u8, or i and n
// for the two plain 32-bit writers. A new row needs that code as well as the value.
std::vector<WrittenValue> writtenValues() {
  return {
      {"writeShort", [](RapiStreamBase& s) { s.writeShort(1); }, Value::int16(1), "sh"},
      {"writeInt", [](RapiStreamBase& s) { s.writeInt(-7); }, Value::int32(-7), "i"},
      {"writeInt32", [](RapiStreamBase& s) { s.writeInt32(123456); }, Value::int32(123456), "n"},
      {"writeFloat", [](RapiStreamBase& s) { s.writeFloat(1.0f); }, Value::float32(1.0f), "f"},
      {"writeDouble", [](RapiStreamBase& s) { s.writeDouble(1.5); }, Value::float64(1.5), "d"},
      {"writeChar", [](RapiStreamBase& s) { s.writeChar('A'); }, Value::int8('A'), "c"},
      {"writeBool true", [](RapiStreamBase& s) { s.writeBool(true); }, Value::int16(1), "b"},
      {"writeBool false", [](RapiStreamBase& s) { s.writeBool(false); }, Value::int16(0), "b"},
      {"writeInt8", [](RapiStreamBase& s) { s.writeInt8(-2); }, Value::int8(-2), "i8"},
      {"writeUInt8", [](RapiStreamBase& s) { s.writeUInt8(200); }, Value::int8(-56), "u8"},
      {"writeInt16", [](RapiStreamBase& s) { s.writeInt16(-300); }, Value::int16(-300), "i16"},
      {"writeUInt16", [](RapiStreamBase& s) { s.writeUInt16(65535); }, Value::int16(-1), "u16"},
      {"writeFixedInt32", [](RapiStreamBase& s) { s.writeFixedInt32(-9); }, Value::int32(-9), "i32"},
      {"writeUInt32", [](RapiStreamBase& s) { s.writeUInt32(0xFFFFFFFEu); }, Value::int32(-2), "u32"},
      {"writeInt64", [](RapiStreamBase& s) { s.writeInt64(-5000000000LL); }, Value::int64(-5000000000LL), "i64"},
      {"writeUInt64", [](RapiStreamBase& s) { s.writeUInt64(1ULL << 40); }, Value::int64(1LL << 40), "u64"},
      {"writeText", [](RapiStreamBase& s) { s.writeText("hello", 40); }, Value::str("hello"), "s"},
      {"writeText at its buffer length", [](RapiStreamBase& s) { s.writeText("hello", 5); }, Value::str("hello"), "s"},
      {"writeShortArray", [](RapiStreamBase& s) { s.writeShortArray(kShorts, 2); }, Value::integerArray(2, {1, -2}),
       "sa"},
      {"writeLongArray", [](RapiStreamBase& s) { s.writeLongArray(kLongs, 2); }, Value::integerArray(4, {7, -1}), "na"},
      {"writeFloatArray", [](RapiStreamBase& s) { s.writeFloatArray(kFloats, 2); }, Value::floatArray({0.5, -3.25}),
       "fa"},
      {"writeDoubleArray", [](RapiStreamBase& s) { s.writeDoubleArray(kDoubles, 2); }, Value::doubleArray({1.5, -2.0}),
       "da"},
      {"writeCharArray", [](RapiStreamBase& s) { s.writeInt8Array(kChars, 2); }, Value::integerArray(1, {'a', -128}),
       "ca"},
      {"empty writeDoubleArray", [](RapiStreamBase& s) { s.writeDoubleArray(nullptr, 0); }, Value::doubleArray({}),
       "da"},
  };
}

// The parameter is the highest protocol offered. Protocol 1 takes part here, unlike in the read
// tests, because each row also carries its text code.
class ValueWire : public RuntimeTest, public ::testing::WithParamInterface<int> {};

TEST_P(ValueWire, EveryWrittenValueMatchesTheSimulatorsEncoding) {
  const int protocol = GetParam();
  t790sim::Handshake handshake;
  handshake.highest = static_cast<uint16_t>(protocol);
  sim_.setHandshake(handshake);
  sim_.onCall("Echo", 1, t790sim::Reply::result(0));
  int handle = connect();
  // The rows are built once and used for both loops, so that row i and recorded call i belong
  // together.
  auto rows = writtenValues();
  for (const WrittenValue& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(call(handle, "Echo", row.write), 0);
  }
  auto calls = sim_.calls();
  // Stops the test when a call is absent or surplus; the loop below would otherwise compare
  // shifted pairs or index past the end.
  ASSERT_EQ(calls.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    // Makes sure the connection settled on the offered protocol, as the choice of encoder below
    // depends on it.
    EXPECT_EQ(calls[i].protocol, protocol);
    EXPECT_EQ(calls[i].name, "Echo");
    ASSERT_EQ(calls[i].argBytes.size(), 1u);
    // The binary encoders derive the tag from the value alone. Protocol 1 needs the row's code
    // too, since a bool and a short are both an int16 there but are written as b and sh.
    std::string expected = protocol == 3   ? t790sim::encodeP3(rows[i].expected)
                           : protocol == 2 ? t790sim::encodeP2(rows[i].expected)
                                           : t790sim::itemP1(rows[i].textCode, rows[i].expected);
    EXPECT_EQ(t790sim::hex(calls[i].argBytes[0]), t790sim::hex(expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Protocols, ValueWire, ::testing::Values(3, 2, 1));

// The expected bytes are spelled out instead of coming from the simulator's encoder, so an error
// that client and encoder had in common would show up here.
TEST_F(RuntimeTest, ExamplesOfTheWireFormatsCrossAsWritten) {
  struct Example {
    int protocol;
    std::function<void(RapiStreamBase&)> write;
    std::string bytes;
  };
  // Protocol 3 puts the low byte first throughout. Protocol 2 has tags, counts and array elements
  // high byte first, yet a single float low byte first: 1.0 is 3f800000 and crosses as 0000803f.
  // Its float arrays carry doubles, so 0.5 takes the eight bytes 3fe0000000000000. A null text is
  // a zero length on protocol 3 and the word NULL on protocol 1.
  const std::vector<Example> examples = {
      {3, [](RapiStreamBase& s) { s.writeInt32(1); }, t790sim::fromHex("0401 01000000")},
      {3, [](RapiStreamBase& s) { s.writeText("fn", 2); }, t790sim::fromHex("0113 0200000000000000 666e")},
      {3, [](RapiStreamBase& s) { s.writeText(nullptr, 0); }, t790sim::fromHex("0113 0000000000000000")},
      {2, [](RapiStreamBase& s) { s.writeFloat(1.0f); }, t790sim::fromHex("0204 0000803f")},
      {2, [](RapiStreamBase& s) { s.writeFloatArray(kFloats, 1); },
       t790sim::fromHex("1204 0000000000000001 3fe0000000000000")},
      {1, [](RapiStreamBase& s) { s.writeShort(1); }, "(sh=0100)"},
      {1, [](RapiStreamBase& s) { s.writeBool(true); }, "(b=true)"},
      {1, [](RapiStreamBase& s) { s.writeShortArray(kShorts, 1); }, "(sa=1[0100])"},
      {1, [](RapiStreamBase& s) { s.writeText(nullptr, 0); }, "(s=NULL)"},
  };
  // The handshake fixes the protocol of a connection, so each protocol gets its own, made after
  // the offer and destroyed before the next one.
  for (int protocol : {3, 2, 1}) {
    t790sim::Handshake handshake;
    handshake.highest = static_cast<uint16_t>(protocol);
    sim_.setHandshake(handshake);
    sim_.onCall("Echo", 1, t790sim::Reply::result(0));
    int handle = connect();
    for (const Example& example : examples) {
      if (example.protocol != protocol) continue;
      // The simulator's list keeps growing over all protocols, so the check is for one call more
      // than before, and the last entry is the one just made.
      size_t before = sim_.calls().size();
      ASSERT_EQ(call(handle, "Echo", example.write), 0);
      auto calls = sim_.calls();
      ASSERT_EQ(calls.size(), before + 1);
      ASSERT_EQ(calls.back().argBytes.size(), 1u);
      EXPECT_EQ(t790sim::hex(calls.back().argBytes[0]), t790sim::hex(example.bytes)) << "protocol " << protocol;
    }
    registry_.destroyConnect(handle);
  }
}

}  // namespace
}  // namespace rapitest
