#include "t790codec.h"

#include <gtest/gtest.h>

namespace t790sim {
namespace {

struct Encoded {
  const char* what;
  Value value;
  const char* p3;  // hexadecimal, blanks ignored
  const char* p2;
};

// Bytes worked out by hand from the wire rules, one row per layout rule.
const Encoded kEncoded[] = {
    {"int8", Value::int8(-2), "0101 fe", "0101 fe"},
    {"int16", Value::int16(1), "0201 0100", "0102 0001"},
    {"int32", Value::int32(1), "0401 01000000", "0104 00000001"},
    {"int64", Value::int64(-1), "0801 ffffffffffffffff", "0108 ffffffffffffffff"},
    {"float scalar: raw little-endian on both", Value::float32(1.0f), "0402 0000803f", "0204 0000803f"},
    {"double", Value::float64(1.5), "0802 000000000000f83f", "0208 3ff8000000000000"},
    {"text", Value::str("fn"), "0113 0200000000000000 666e", "1301 0000000000000002 666e"},
    {"refused text", Value::refusedText(), "0113 ffffffffffffffff", "1301 ffffffffffffffff"},
    {"short array", Value::integerArray(2, {1, 2}), "0211 0200000000000000 0100 0200",
     "1102 0000000000000002 0001 0002"},
    {"float array: doubles on protocol 2", Value::floatArray({1.0}), "0412 0100000000000000 0000803f",
     "1204 0000000000000001 3ff0000000000000"},
    {"double array", Value::doubleArray({-2.0}), "0812 0100000000000000 00000000000000c0",
     "1208 0000000000000001 c000000000000000"},
};

TEST(T790Codec, EncodesEachLayoutAndDecodesItBack) {
  for (const Encoded& row : kEncoded) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(encodeP3(row.value), fromHex(row.p3));
    EXPECT_EQ(encodeP2(row.value), fromHex(row.p2));
    size_t used = 0;
    EXPECT_EQ(decodeP3(fromHex(row.p3), &used), row.value);
    EXPECT_EQ(used, fromHex(row.p3).size());
    EXPECT_EQ(decodeP2(fromHex(row.p2), &used), row.value);
    EXPECT_EQ(used, fromHex(row.p2).size());
  }
}

TEST(T790Codec, IncompleteValuesDecodeToNothing) {
  std::string whole = encodeP3(Value::str("Ping"));
  size_t used = 0;
  for (size_t size : {size_t{0}, size_t{1}, size_t{9}, whole.size() - 1}) {
    EXPECT_FALSE(decodeP3(whole.substr(0, size), &used)) << size;
  }
}

TEST(T790Codec, FramesProtocolTwoWithALittleEndianLength) {
  EXPECT_EQ(frameP2("abc"), fromHex("0300000000000000") + "abc");
}

TEST(T790Codec, WritesProtocolOneItems) {
  EXPECT_EQ(itemP1("sh", Value::int16(1)), "(sh=0100)");
  EXPECT_EQ(itemP1("b", Value::int16(1)), "(b=true)");
  EXPECT_EQ(itemP1("sa", Value::integerArray(2, {1, 2})), "(sa=2[0100,0200])");
  EXPECT_EQ(itemP1("s", Value::str("a(b)")), "(s=a(b))");
  EXPECT_EQ(itemP1("da", Value::doubleArray({})), "(da=0[])");
}

TEST(T790Codec, SplitsProtocolOneMessagesOnBalancedParentheses) {
  std::string name;
  std::vector<std::string> items;
  splitP1("Fn=(s=a(b)c)(sh=0100)(n=0", &name, &items);
  EXPECT_EQ(name, "Fn");
  EXPECT_EQ(items, (std::vector<std::string>{"(s=a(b)c)", "(sh=0100)"}));
}

}  // namespace
}  // namespace t790sim
