// Protocol 1: calls and replies as text items.
#include "runtimefixture.h"

namespace rapitest {
namespace {

using t790sim::Reply;

class ProtocolOne : public RuntimeTest {
 protected:
  ProtocolOne() {
    t790sim::Handshake handshake;
    handshake.highest = 1;
    sim_.setHandshake(handshake);
    handle_ = connect();
  }
  // A call of "Get" answered with the result 0 and then `items`, read with `read`.
  int get(const std::string& items, std::function<void(RapiStreamBase&)> read) {
    Reply reply;
    reply.raw = "Get=(n=00000000)" + items;
    sim_.onCall("Get", 0, reply);
    return call(handle_, "Get", {}, std::move(read));
  }
  int handle_ = 0;
};

TEST_F(ProtocolOne, ScalarsAreTheirLittleEndianBytesInHexadecimal) {
  short first = 5;
  short second = 5;
  EXPECT_EQ(get("(sh=0000)(sh=ffff)", [&](RapiStreamBase& s) { s.readShort(&first).readShort(&second); }), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, -1);
  double value = 0;
  EXPECT_EQ(get("(d=000000000000f83f)", [&](RapiStreamBase& s) { s.readDouble(value); }), 0);
  EXPECT_EQ(value, 1.5);
  bool flag = false;
  EXPECT_EQ(get("(b=true)", [&](RapiStreamBase& s) { s.readBool(&flag); }), 0);
  EXPECT_TRUE(flag);
}

TEST_F(ProtocolOne, MalformedItemsFailWithTheirCodes) {
  const struct {
    const char* items;
    std::function<void(RapiStreamBase&)> read;
    int expected;
  } cases[] = {
      {"(b=TRUE)", [](RapiStreamBase& s) { s.readBool(nullptr); }, -6},
      {"(sh=01)", [](RapiStreamBase& s) { s.readShort(nullptr); }, -6},
      {"(sh=zz00)", [](RapiStreamBase& s) { s.readShort(nullptr); }, -6},
      {"(sh0100)", [](RapiStreamBase& s) { s.readShort(nullptr); }, -2},
      {"(n=01000000)", [](RapiStreamBase& s) { s.readShort(nullptr); }, -5},
      {"", [](RapiStreamBase& s) { s.readShort(nullptr); }, -9},
      {"(sh=0100)", [](RapiStreamBase& s) { s.readShort(nullptr).readShort(nullptr); }, -9},
      {"(da=two[])",
       [](RapiStreamBase& s) {
         double* b = nullptr;
         int c = 0;
         s.readDoubleArray(&b, &c);
       },
       -3},
      {"(sa=2[0100,0200])",
       [](RapiStreamBase& s) {
         short one[1];
         short* b = one;
         int c = 1;
         s.readShortArray(&b, &c);
       },
       -13},
      {"(s=hello)",
       [](RapiStreamBase& s) {
         char five[5];
         char* b = five;
         int c = 5;
         s.readText(&b, &c);
       },
       -13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(get(c.items, c.read), c.expected) << c.items;
  }
}

TEST_F(ProtocolOne, TextsKeepBalancedParenthesesAndLoseWhatFollowsAnUnbalancedOne) {
  sim_.onCall("Put", 0, Reply::result(0));
  EXPECT_EQ(call(handle_, "Put", [](RapiStreamBase& s) { s.writeText("f(x) = (a)", 10); }), 0);
  EXPECT_EQ(sim_.calls().back().raw, "Put=(s=f(x) = (a))");

  char* text = nullptr;
  int capacity = 0;
  EXPECT_EQ(get("(s=f(x) = (a))", [&](RapiStreamBase& s) { s.readText(&text, &capacity); }), 0);
  std::unique_ptr<char[]> owned(text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "f(x) = (a)");
  EXPECT_EQ(capacity, 11);

  EXPECT_EQ(get("(s=a(b)(sh=0100)", [](RapiStreamBase& s) { s.readShort(nullptr); }), -9);
}

TEST_F(ProtocolOne, ArraysAllocateAndSetTheCapacityToTheirCount) {
  double* values = nullptr;
  int capacity = 0;
  EXPECT_EQ(get("(da=2[000000000000f03f,00000000000000c0])",
                [&](RapiStreamBase& s) { s.readDoubleArray(&values, &capacity); }),
            0);
  std::unique_ptr<double[]> owned(values);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(values[1], -2.0);
  EXPECT_EQ(capacity, 2);
}

TEST_F(ProtocolOne, RepliesForAnotherFunctionOrNoReplyAtAll) {
  Reply other;
  other.raw = "Put=(n=00000000)";
  sim_.onCall("Get", 0, other);
  EXPECT_EQ(call(handle_, "Get"), -10);
  t790sim::Fault close;
  close.closeInstead = true;
  sim_.setFault("Get", close);
  EXPECT_EQ(call(handle_, "Get"), -14);
}

}  // namespace
}  // namespace rapitest
