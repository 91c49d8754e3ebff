// The text codec's forms and failure codes, as a table of texts.
#include <gtest/gtest.h>

#include <cmath>

#include "legacytextcodec.h"

namespace {

TEST(LegacyTextCodec, EncodesLittleEndianHexGroups) {
  EXPECT_EQ(LegacyTextCodec::encodeInt32(300), "(n=2c010000)");
  EXPECT_EQ(LegacyTextCodec::encodeInt32(0), "(n=00000000)");
  EXPECT_EQ(LegacyTextCodec::encodeInt32(-8), "(n=f8ffffff)");
  EXPECT_EQ(LegacyTextCodec::encodeBool32(-1), "(n=ffffffff)");
  EXPECT_EQ(LegacyTextCodec::encodeFloat(-20.0f), "(f=0000a0c1)");
  EXPECT_EQ(LegacyTextCodec::encodeDouble(-2.5), "(d=00000000000004c0)");
  EXPECT_EQ(LegacyTextCodec::encodeDouble(2595000000.0), "(d=000000d89155e341)");
  const int32_t ints[] = {1, 300};
  EXPECT_EQ(LegacyTextCodec::encodeInt32Array(ints, 2), "(na=2[01000000,2c010000])");
  const float floats[] = {1.0f};
  EXPECT_EQ(LegacyTextCodec::encodeFloatArray(floats, 1), "(fa=1[0000803f])");
  const double doubles[] = {1.0, 2.0};
  EXPECT_EQ(LegacyTextCodec::encodeDoubleArray(doubles, 2), "(da=2[000000000000f03f,0000000000000040])");
  EXPECT_EQ(LegacyTextCodec::encodeDoubleArray(nullptr, 0), "(da=0[])");
  EXPECT_EQ(LegacyTextCodec::encodeText("abc", 3), "(s=abc)");
  EXPECT_EQ(LegacyTextCodec::encodeText("abcd", 3), "");
  EXPECT_EQ(LegacyTextCodec::encodeText(nullptr, 3), "(s=NULL)");
}

struct Int32Case {
  const char* group;
  int32_t status;
  int32_t value;  // when status is 0
};

TEST(LegacyTextCodec, DecodesInt32OrNamesTheFault) {
  const Int32Case cases[] = {
      {"(n=2c010000)", 0, 300}, {"(n=FFFFFFFF)", 0, -1},  {"(n=0100000)", -6, 0},  {"(n=010000000)", -6, 0},
      {"(f=00000000)", -5, 0},  {"(n=01000000", -2, 0},   {"(n=-1000000)", -6, 0}, {"(n= f000000)", -6, 0},
      {"(n=0g000000)", -6, 0},  {" (n=01000000)", -5, 0},
  };
  for (const Int32Case& c : cases) {
    int32_t value = 12345;
    EXPECT_EQ(LegacyTextCodec::decodeInt32(c.group, &value), c.status) << c.group;
    if (c.status == 0) {
      EXPECT_EQ(value, c.value) << c.group;
    }
  }
}

TEST(LegacyTextCodec, DecodesRealsByTheirOwnTagOnly) {
  float f = 0;
  EXPECT_EQ(LegacyTextCodec::decodeFloat("(f=000020c1)", &f), 0);
  EXPECT_EQ(f, -10.0f);
  double d = 7;
  EXPECT_EQ(LegacyTextCodec::decodeDouble("(f=00000000)", &d), -5);
  EXPECT_EQ(d, 7);
  EXPECT_EQ(LegacyTextCodec::decodeDouble("(d=00000000)", &d), -6);
  EXPECT_EQ(LegacyTextCodec::decodeDouble("(d=00000000000004C0)", &d), 0);
  EXPECT_EQ(d, -2.5);
}

struct ArrayCase {
  const char* group;
  int32_t status;
  std::vector<double> values;
};

TEST(LegacyTextCodec, DecodesArraysOrNamesTheFault) {
  const ArrayCase cases[] = {
      {"(da=2[000000000000f03f,0000000000000440])", 0, {1.0, 2.5}},
      {"(da=0[])", 0, {}},
      {"(da=3[000000000000f03f,0000000000000040])", -4, {}},
      {"(da=x[000000000000f03f])", -3, {}},
      {"(da=[000000000000f03f])", -3, {}},
      {"(da=1[0000f03f])", -6, {}},
      {"(fa=1[0000803f])", -5, {}},
      {"(da=1[000000000000f03f]", -2, {}},
      {"(da=1[])", -4, {}},
  };
  for (const ArrayCase& c : cases) {
    std::vector<double> values{99};
    EXPECT_EQ(LegacyTextCodec::decodeDoubleArray(c.group, &values), c.status) << c.group;
    if (c.status == 0) {
      EXPECT_EQ(values, c.values) << c.group;
    } else {
      EXPECT_EQ(values, std::vector<double>{99}) << c.group;
    }
  }
  std::vector<int32_t> ints;
  EXPECT_EQ(LegacyTextCodec::decodeInt32Array("(na=2[01000000,2c010000])", &ints), 0);
  EXPECT_EQ(ints, (std::vector<int32_t>{1, 300}));
  std::vector<float> floats;
  EXPECT_EQ(LegacyTextCodec::decodeFloatArray("(fa=1[0000803f])", &floats), 0);
  EXPECT_EQ(floats, std::vector<float>{1.0f});
}

TEST(LegacyTextCodec, SplitsRepliesIntoBalancedGroups) {
  std::string name;
  std::vector<std::string> groups;
  LegacyTextCodec::splitReply("tddmeter_CellID_Get=(n=00000000)(n=05000000)", &name, &groups);
  EXPECT_EQ(name, "tddmeter_CellID_Get");
  EXPECT_EQ(groups, (std::vector<std::string>{"(n=00000000)", "(n=05000000)"}));
  LegacyTextCodec::splitReply("tddmeter_CellID_Get=(n=00000000)(n=0500", &name, &groups);
  EXPECT_EQ(groups, std::vector<std::string>{"(n=00000000)"});
  LegacyTextCodec::splitReply("f=(n=00000000)(s=a(b)c)", &name, &groups);
  ASSERT_EQ(groups.size(), 2u);
  std::optional<std::string> text;
  EXPECT_EQ(LegacyTextCodec::decodeText(groups[1], &text), 0);
  EXPECT_EQ(text, "a(b)c");
  LegacyTextCodec::splitReply("f=", &name, &groups);
  EXPECT_TRUE(groups.empty());
  LegacyTextCodec::splitReply("nothing", &name, &groups);
  EXPECT_EQ(name, "nothing");
  // A stray character before a group stays in front of it, so the group's tag check fails.
  LegacyTextCodec::splitReply("f=(n=00000000)x(n=01000000)", &name, &groups);
  ASSERT_EQ(groups.size(), 2u);
  int32_t value = 0;
  EXPECT_EQ(LegacyTextCodec::decodeInt32(groups[1], &value), -5);
}

// The groups as findGroup gives them on what is left of the reply, one group after the other.
std::vector<std::string> groupsByFindGroup(const std::string& reply) {
  size_t equals = reply.find('=');
  std::string rest = equals == std::string::npos ? reply : reply.substr(equals + 1);
  std::vector<std::string> groups;
  while (!rest.empty()) {
    long start = 0;
    long end = 0;
    LegacyTextCodec::findGroup(rest, &start, &end);
    if (end < 0) break;
    groups.push_back(rest.substr(0, static_cast<size_t>(end)));
    rest.erase(0, static_cast<size_t>(end));
  }
  return groups;
}

TEST(LegacyTextCodec, SplittingOddRepliesFollowsFindGroup) {
  for (const std::string reply : {"f=)))", "f=a)b)(c", "f=((a)(b))(c)x", "f=(a))(b", "x)(y)", "f=(a)=(b)",
                                  "f=((((n=1))))((", "f=)(", "=()", "f=(s=a(b)c)tail)", "f=x(y)z)w"}) {
    std::string name;
    std::vector<std::string> groups;
    LegacyTextCodec::splitReply(reply, &name, &groups);
    EXPECT_EQ(groups, groupsByFindGroup(reply)) << reply;
  }
}

TEST(LegacyTextCodec, DecodesTexts) {
  std::optional<std::string> text = "old";
  EXPECT_EQ(LegacyTextCodec::decodeText("(s=NULL)", &text), 0);
  EXPECT_FALSE(text.has_value());
  EXPECT_EQ(LegacyTextCodec::decodeText("(s=)", &text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(LegacyTextCodec::decodeText("(n=00000000)", &text), -5);
  EXPECT_EQ(LegacyTextCodec::decodeText("(s=abc", &text), -2);
}

struct ReplyCase {
  const char* reply;
  int32_t result;
};

TEST(LegacyReply, EvaluatesNameGroupsAndResult) {
  const ReplyCase cases[] = {
      {"", -14},
      {"tddmeter_cellid_get=(n=00000000)", -10},
      {"tddmeter_CellID_Set=(n=00000000)", -10},
      {"tddmeter_CellID_Get=", -11},
      {"tddmeter_CellID_Get=(f=00000000)", -12},
      {"tddmeter_CellID_Get=(n=e0bfffff)", -16416},
      {"tddmeter_CellID_Get=(n=02000000)", 2},
  };
  for (const ReplyCase& c : cases) {
    LegacyReply reply(c.reply, "tddmeter_CellID_Get");
    EXPECT_EQ(reply.result(), c.result) << c.reply;
    EXPECT_EQ(reply.readable(), c.result >= 0) << c.reply;
  }
}

TEST(LegacyReply, ReadsValuesInOrderAndGuardsBuffers) {
  LegacyReply reply("f=(n=00000000)(f=0000803f)(na=3[01000000,02000000,03000000])(s=abcd)", "f");
  float level = 0;
  EXPECT_EQ(reply.next(&level), 0);
  EXPECT_EQ(level, 1.0f);
  int32_t small[2] = {-1, -1};
  EXPECT_EQ(reply.nextArray(small, 2), -13);
  EXPECT_EQ(small[0], -1);
  char text[5] = "....";
  EXPECT_EQ(reply.nextText(text, 4), -13);
  EXPECT_STREQ(text, "....");
  double missing = 3;
  EXPECT_EQ(reply.next(&missing), -11);
  EXPECT_EQ(missing, 3);

  LegacyReply fits("f=(n=00000000)(na=2[01000000,02000000])(s=abcd)", "f");
  int32_t buffer[3] = {-1, -1, -1};
  EXPECT_EQ(fits.nextArray(buffer, 3), 0);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[2], -1);
  EXPECT_EQ(fits.nextText(text, 5), 0);
  EXPECT_STREQ(text, "abcd");
}

// A reply reads each value as the codec's decoder reads the same group of splitReply, however odd the
// groups: stray text in front, nesting, a missing closing parenthesis.
TEST(LegacyReply, ReadsEachValueAsTheDecoderReadsItsGroup) {
  for (const char* text : {"f=(n=00000000)(n=2c010000)(f=0000803f)", "f=(n=00000000)x(n=01000000)(f=0000)",
                           "f=(n=00000000)(n=0100(0000))(f=(0000803f))", "f=(n=00000000)(n=01)(f=0000803f",
                           "f=(n=00000000)(n=)(f=)", "f=(n=00000000)n=01000000)(f=0000803f)x"}) {
    SCOPED_TRACE(text);
    std::string name;
    std::vector<std::string> groups;
    LegacyTextCodec::splitReply(text, &name, &groups);
    for (size_t i = 1; i < groups.size(); ++i) {
      LegacyReply asInt(text, "f");
      LegacyReply asFloat(text, "f");
      for (size_t skip = 1; skip < i; ++skip) {
        int32_t ignored = 0;
        asInt.next(&ignored);
        asFloat.next(&ignored);
      }
      int32_t fromReply = -1;
      int32_t fromCodec = -1;
      EXPECT_EQ(asInt.next(&fromReply), LegacyTextCodec::decodeInt32(groups[i], &fromCodec)) << groups[i];
      EXPECT_EQ(fromReply, fromCodec) << groups[i];
      float floatFromReply = -1;
      float floatFromCodec = -1;
      EXPECT_EQ(asFloat.next(&floatFromReply), LegacyTextCodec::decodeFloat(groups[i], &floatFromCodec)) << groups[i];
      EXPECT_EQ(floatFromReply, floatFromCodec) << groups[i];
    }
  }
}

}  // namespace
