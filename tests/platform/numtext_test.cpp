#include "platform/text/numtext.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>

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

}  // namespace
