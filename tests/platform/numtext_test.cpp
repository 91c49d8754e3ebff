#include "platform/text/numtext.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <optional>

#include "tests/support/decimalcomma.h"

namespace {

// Switches the process to a decimal-comma locale for the test, as a Qt program does at start-up.
class DecimalCommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    if (!numbers.active()) GTEST_SKIP() << "no decimal-comma locale installed";
  }
  testsupport::DecimalCommaNumbers numbers;
};

TEST_F(DecimalCommaLocale, FormattingAndParsingStayInTheCLocale) {
  EXPECT_EQ(platform::formatC("%.2f dBm", -12.345), "-12.35 dBm");
  EXPECT_EQ(platform::formatC("%g", 1e-3), "0.001");
  EXPECT_EQ(platform::formatC("%f", 2.5), "2.500000");
  size_t used = 0;
  EXPECT_DOUBLE_EQ(platform::parseDoubleC("3.75,rest", &used), 3.75);
  EXPECT_EQ(used, 4u);
  EXPECT_DOUBLE_EQ(platform::atofC("  -0.5e1xyz"), -5.0);
}

TEST(NumText, LongOutputAndNonNumbers) {
  std::string big(1000, 'x');
  EXPECT_EQ(platform::formatC("%s|%d", big.c_str(), 7), big + "|7");
  size_t used = 99;
  EXPECT_EQ(platform::parseDoubleC("abc", &used), 0.0);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(platform::atofC(nullptr), 0.0);
}

// Integers are read as atol reads them (white space, a sign, the leading digits; 0 when there are
// none), with what overflows long long caught; a narrower type refuses what it cannot hold.
TEST(NumText, IntegersAreReadAsAtolReadsThemWithTheOverflowCaught) {
  struct Case {
    const char* text;
    std::optional<long long> value;
    std::optional<int> asInt;
  } cases[] = {
      {"1e2", 1, 1},
      {"0x1A", 0, 0},
      {"NAN", 0, 0},
      {"inf", 0, 0},
      {" 12abc", 12, 12},
      {"\t\n\v\f\r-5", -5, -5},
      {"+7", 7, 7},
      {"", 0, 0},
      {"- 5", 0, 0},
      {"+-5", 0, 0},
      {"3.9", 3, 3},
      {"-0", 0, 0},
      {"000000000000000000000000012", 12, 12},
      {"2147483647", 2147483647LL, 2147483647},
      {"-2147483648", -2147483648LL, -2147483647 - 1},
      {"2147483648", 2147483648LL, std::nullopt},
      {"-2147483649", -2147483649LL, std::nullopt},
      {"9223372036854775807", 9223372036854775807LL, std::nullopt},
      {"-9223372036854775808", -9223372036854775807LL - 1, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"-9223372036854775809", std::nullopt, std::nullopt},
      {"99999999999999999999x", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::parseLongLongC(c.text), c.value);
    EXPECT_EQ(platform::parseIntegerC<int>(c.text), c.asInt);
    // Where it fits, the number is the C library's own reading.
    if (c.value) {
      EXPECT_EQ(*c.value, std::atoll(c.text));
    }
  }
  EXPECT_EQ(platform::parseIntegerC<unsigned char>("255"), 255);
  EXPECT_EQ(platform::parseIntegerC<unsigned char>("256"), std::nullopt);
  EXPECT_EQ(platform::parseIntegerC<unsigned>("-1"), std::nullopt);
  // Only the text's own characters are read, not what follows it in memory.
  EXPECT_EQ(platform::parseLongLongC(std::string_view("123456", 2)), 12);
}

}  // namespace
