#include "platform/text/numtext.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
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
  // A decimal comma is where the number stops, whatever the locale.
  EXPECT_DOUBLE_EQ(platform::parseDoubleC("3,75", &used), 3.0);
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(platform::parseDoubleC("0x10"), 0.0);
}

// The leading decimal number of a text: white space skipped, a sign, digits with one point, a whole
// exponent; the reading stops where the number cannot go on. Hexadecimal, "NAN" and "INF" are no
// numbers (0, nothing used); a magnitude beyond a double's range is an infinity.
TEST(NumText, NumbersAreReadAsDecimalOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double value;
    size_t used;
  } cases[] = {
      {"6", 6, 1},
      {" \t\n\v\f\r-12.5e3x", -12500, 13},
      {"+.5", 0.5, 3},
      {"5.", 5, 2},
      {"1.2.3", 1.2, 3},
      {"3,75", 3, 1},
      {"1e", 1, 1},
      {"1e+", 1, 1},
      {"2E-2", 0.02, 4},
      {"7e+1dB", 70, 4},
      {"0x10", 0, 1},
      {"0X1p3", 0, 1},
      {"-0x200", -0.0, 2},
      {"NAN", 0, 0},
      {"nan(1)", 0, 0},
      {"-nan", 0, 0},
      {"INF", 0, 0},
      {"-inf", 0, 0},
      {"Infinity", 0, 0},
      {".", 0, 0},
      {"-", 0, 0},
      {"+.e1", 0, 0},
      {"e5", 0, 0},
      {"", 0, 0},
      {"   ", 0, 0},
      {"1e999", inf, 5},
      {"-1e999", -inf, 6},
      {"1e-999", 0, 6},
      {"9.91E+37", 9.91e37, 8},
      {"0.1", 0.1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    size_t used = 99;
    const double value = platform::parseDoubleC(c.text, &used);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(platform::atofC(c.text), value);
  }
  // Only the text's own characters are read.
  EXPECT_EQ(platform::parseDoubleC(std::string_view("123e5", 3)), 123);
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
