#include "bitstrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "agpsclock.h"
#include "is801errors.h"

namespace {

using agps::BitConversionError;
using agps::BitConverter;
using agps::IS801_BitUtil;

TEST(BitConverter, IntToBitsTable) {
  struct Case {
    int32_t value;
    int width;
    bool isSigned;
    std::optional<std::string> bits;  // nullopt: the value does not fit
  };
  const Case cases[] = {
      {-1, 4, true, "1111"},
      {-3, 4, true, "1101"},
      {7, 3, false, "111"},
      {8, 3, false, std::nullopt},
      {-4, 3, true, std::nullopt},
      {3, 3, true, "011"},
      {4, 3, true, std::nullopt},
      {0, 5, true, "00000"},
      {-4, 3, false, "100"},
      {-8, 3, false, "000"},
      {-9, 3, false, std::nullopt},
      {5, 8, false, "00000101"},
      {2147483647, 32, false, "01111111111111111111111111111111"},
      {-2147483647 - 1, 32, false, "10000000000000000000000000000000"},
      {-2147483647 - 1, 32, true, std::nullopt},
  };
  BitConverter converter;
  for (const Case& c : cases) {
    if (c.bits) {
      EXPECT_EQ(converter.IntToBits(c.value, c.width, c.isSigned), *c.bits) << c.value << "/" << c.width;
    } else {
      EXPECT_THROW(converter.IntToBits(c.value, c.width, c.isSigned), BitConversionError) << c.value << "/" << c.width;
    }
  }
}

TEST(BitConverter, OctetsSlicesNegationAndReading) {
  BitConverter converter;
  std::string bits(29, '1');
  converter.PadToOctet(bits);
  EXPECT_EQ(bits, std::string(29, '1') + "000");
  std::string whole(16, '0');
  converter.PadToOctet(whole);
  EXPECT_EQ(whole.size(), 16u);

  EXPECT_EQ(converter.NegateBits("0110"), "1010");
  EXPECT_EQ(converter.NegateBits("1000"), "1000");
  EXPECT_EQ(converter.NegateBits("0000"), "0000");
  // A signed field read back: the negation of what IntToBits wrote.
  for (int32_t v : {-1, -3, -7, 0, 6}) EXPECT_EQ(converter.SignedBitsToInt(converter.IntToBits(v, 4, true)), v);

  EXPECT_EQ(converter.BitsToInt("101x11"), 5u);
  EXPECT_EQ(converter.BitsToInt(""), 0u);
  EXPECT_EQ(converter.BitsToInt(std::string(32, '1')), 0xFFFFFFFFu);

  EXPECT_EQ(converter.MidBits("0123456", 2, 3), "234");
  EXPECT_EQ(converter.MidBits("0123456", -4, 2), "01");
  EXPECT_EQ(converter.MidBits("0123456", 5, 10), "56");
  EXPECT_EQ(converter.MidBits("0123456", 7, 1), "");

  const uint8_t bytes[] = {0, 1, 255, 0};
  EXPECT_EQ(converter.BytesToBits(bytes, 4), "0110");
}

TEST(IS801BitUtil, UnsignedFieldsOfTheStack) {
  EXPECT_EQ(IS801_BitUtil::IntToBits(5, 3), "101");
  EXPECT_EQ(IS801_BitUtil::IntToBits(5, 8), "00000101");
  EXPECT_EQ(IS801_BitUtil::IntToBits(0, 4), "0000");
  EXPECT_THROW(IS801_BitUtil::IntToBits(8, 3), BitConversionError);
  EXPECT_THROW(IS801_BitUtil::IntToBits(-1, 8), BitConversionError);
  EXPECT_EQ(IS801_BitUtil::BitsToInt("00000101"), 5);
  EXPECT_EQ(IS801_BitUtil::BitsToInt(std::string(40, '1')), 2147483647);
}

TEST(Is801Errors, EveryCodeOnceWithItsTextByteForByte) {
  EXPECT_STREQ(agps::Is801ErrorText(0), "IS801 Error: pdreport Initialise Fail");
  EXPECT_STREQ(agps::Is801ErrorText(15), "IS801 Error:Provide MSInformation TimeOut ");
  EXPECT_STREQ(agps::Is801ErrorText(20), "IS801 Error:Invalid Parameter:VALIDATE_MAX_NUM_REC ");
  EXPECT_STREQ(agps::Is801ErrorText(68), "IS801 SESSION ESTABLISHED");
  EXPECT_STREQ(agps::Is801ErrorText(94), "Assistance Error: RefLocation:\tError During Location Calculation Loop");
  EXPECT_STREQ(agps::Is801ErrorText(102), "Assistance Error: Aquisition: No Scenario data found in path");
  EXPECT_STREQ(agps::Is801ErrorText(127),
               "IS801 Error: Inadequate number of records to calculate Location Response Message");
  int empty = 0;
  for (int code = 0; code < agps::kIs801ErrorCount; ++code) {
    const char* text = agps::Is801ErrorText(code);
    ASSERT_NE(text, nullptr) << code;
    if (*text == '\0') {
      ++empty;
      EXPECT_TRUE(code == 12 || code == 13 || code == 48 || code == 49) << code;
    } else {
      EXPECT_TRUE(std::strncmp(text, "IS801", 5) == 0 || std::strncmp(text, "Assistance Error", 16) == 0) << code;
    }
  }
  EXPECT_EQ(empty, 4);
  EXPECT_EQ(agps::Is801ErrorText(128), nullptr);
  EXPECT_EQ(agps::Is801ErrorText(-1), nullptr);
}

// The libraries' time of day and waits go through hooks a test installs; null restores the
// defaults.
SYSTEMTIME fixedTime() {
  SYSTEMTIME t;
  t.wYear = 2026, t.wMonth = 12, t.wDay = 18, t.wHour = 4, t.wMinute = 5;
  return t;
}
std::vector<uint32_t> slept;
void recordSleep(uint32_t ms) { slept.push_back(ms); }

TEST(AgpsClock, TimeOfDayAndSleepThroughTheirHooks) {
  agps::setTimeOfDay(&fixedTime);
  agps::setSleeper(&recordSleep);
  EXPECT_EQ(agps::timeOfDay().wMinute, 5);
  agps::sleepMs(1500);
  EXPECT_EQ(slept, std::vector<uint32_t>{1500});
  agps::setTimeOfDay(nullptr);
  agps::setSleeper(nullptr);
  EXPECT_GE(agps::timeOfDay().wYear, 2020);
  agps::sleepMs(0);
  EXPECT_EQ(slept.size(), 1u);
}

}  // namespace
