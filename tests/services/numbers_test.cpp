#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <regex>
#include <string>

#include "numberhelpers.h"
#include "tests/support/decimalcomma.h"

namespace {

TEST(NumberText, DoubleToStringCutsZeros) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{2.5, "2.5"},    {3, "3"},     {0.125, "0.125"}, {1e-7, "0"},
               {-0.0, "-0"},    {100, "100"}, {-2.75, "-2.75"}, {1234567.1234564, "1234567.123456"},
               {10.05, "10.05"}};
  for (const Case& c : cases) EXPECT_EQ(DoubleToString(c.value), c.text) << c.value;
}

TEST(NumberText, DoubleToStringPrecKeepsOneDigitAboveOneDecimal) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{2.5, 3, "2.5"}, {2, 3, "2.0"},     {2, 2, "2.0"},     {2, 1, "2"},
               {2.5, 1, "2.5"}, {2.5, 0, "2"},     {2.51, 0, "3"},    {1.23456, 12, "1"},
               {1.2, 9, "1.2"}, {100, 2, "100.0"}, {-1.50, 2, "-1.5"}};
  for (const Case& c : cases)
    EXPECT_EQ(DoubleToStringPrec(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(NumberText, IgnoresTheProcessLocale) {
  testsupport::DecimalCommaNumbers numbers;
  if (!numbers.active()) GTEST_SKIP() << "no decimal-comma locale installed";
  EXPECT_EQ(DoubleToString(2.5), "2.5");
  EXPECT_DOUBLE_EQ(ParseScaledNumber("12.5", 0), 12.5);
}

TEST(NumberText, RoundingScalingAndHexIdentities) {
  struct Round {
    double value;
    int result;
  } rounds[] = {{2.6, 3}, {2.5, 2}, {-2.7, -2}, {0.5, 0}, {0.51, 1}, {-0.6, 0}, {1e12, 2147483647}};
  for (const Round& r : rounds) EXPECT_EQ(RoundToInt(r.value), r.result) << r.value;

  struct Scale {
    const char* text;
    int code;
    double result;
  } scales[] = {{"12.5", 175, 12.5e6}, {"12.5", 173, 12.5}, {"abc", 175, 0},  {"50", 172, 0.5},   {"2", 174, 2000},
                {"3", 176, 3e9},       {"7", 179, 7e-6},    {"7", 180, 7e-3}, {"-4dBm", 178, -4}, {" 1e3", 0, 1000}};
  for (const Scale& s : scales)
    EXPECT_DOUBLE_EQ(ParseScaledNumber(s.text, s.code), s.result) << s.text << " " << s.code;

  struct Hex {
    std::string text;
    int result;
  } hexes[] = {{"35209900176148", 0},     {"A1000012345678F", 0}, {"a1000012345678f", 0}, {"3520990017614", -1},
               {"35209900176148123", -1}, {"3520990017614G", -1}, {"3520990017614 ", -1}};
  for (const Hex& h : hexes) {
    int result = 5;
    IsHexNumber(h.text, result);
    EXPECT_EQ(result, h.result) << h.text;
  }
}

TEST(DateText, FormatsAndDurations) {
  EXPECT_TRUE(std::regex_match(GetTimeString(), std::regex("\\d\\d:\\d\\d:\\d\\d")));
  char buffer[11];
  GetDateOrTimeString(buffer, 97);
  EXPECT_TRUE(std::regex_match(std::string(buffer), std::regex("\\d\\d:\\d\\d:\\d\\d")));
  GetDateOrTimeString(buffer, 78);
  EXPECT_TRUE(std::regex_match(std::string(buffer), std::regex("\\d\\d\\.\\d\\d\\.\\d{4}")));
  SYSTEMTIME now = GetLocalSystemTime();
  EXPECT_GE(now.wYear, 2020);
  EXPECT_GE(now.wMonth, 1);
  EXPECT_LE(now.wMonth, 12);

  EXPECT_EQ(FormatDuration(3725.9), "01:02:05");
  EXPECT_EQ(FormatDuration(360000), "100:00:00");
  EXPECT_EQ(FormatDuration(59), "00:00:59");
}

SYSTEMTIME at(int year, int month, int day, int hour, int minute = 0, int second = 0, int millisecond = 0) {
  SYSTEMTIME t;
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  t.wMilliseconds = static_cast<uint16_t>(millisecond);
  return t;
}

TEST(Calendar, DaysBetweenCountsWholeDays) {
  struct Case {
    SYSTEMTIME start, end;
    int days;
  } cases[] = {
      {at(2008, 12, 31, 10), at(2009, 1, 1, 9), 0},
      {at(2009, 1, 1, 12), at(2009, 1, 2, 11, 59), 0},
      {at(2009, 1, 1, 12), at(2009, 1, 2, 12), 1},
      {at(2009, 1, 1, 12, 0, 0, 1), at(2009, 1, 2, 12, 0, 0, 0), 0},  // milliseconds decide
      {at(2009, 1, 1, 12), at(2008, 12, 31, 12), -1},
      {at(2009, 3, 1, 0), at(2009, 2, 1, 0), -28},  // earlier in the same year
      {at(2007, 6, 1, 0), at(2010, 6, 1, 0), 1096},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DaysBetween(c.start, c.end), c.days) << c.start.wYear << "-" << c.start.wMonth << "-" << c.start.wDay
                                                   << " to " << c.end.wYear << "-" << c.end.wMonth << "-" << c.end.wDay;
}

TEST(Calendar, MonthsAndLeapYears) {
  EXPECT_EQ(DayOfYear(1, 3, 2008), 61);
  EXPECT_EQ(DayOfYear(1, 3, 2009), 60);
  EXPECT_EQ(DayOfYear(31, 12, 2008), 366);
  EXPECT_EQ(DayOfYear(1, 0, 2009), -1);
  EXPECT_EQ(DayOfYear(1, 13, 2009), -1);
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(2, 1900), 28);
  EXPECT_EQ(DaysInMonth(2, 2024), 29);
  EXPECT_EQ(DaysInMonth(4, 2009), 30);
  EXPECT_EQ(DaysInMonth(13, 2009), 0);
  EXPECT_EQ(DaysInYear(2000), 366);
  EXPECT_EQ(DaysInYear(2100), 365);
}

TEST(TextScrambler, RoundTripsAndUsesTheThirdBlock) {
  // Key "ab": low bits 01 02, then "`a" 00 01, then "_`" 1F 00. Text "AAAAAA" (0x41 each).
  EXPECT_EQ(ScrambleText("AAAAAA", "ab"), "@CA@^A");
  EXPECT_EQ(ScrambleText("@CA@^A", "ab"), "AAAAAA");
  EXPECT_EQ(ScrambleText("", "ab"), "");
  std::string blank = ScrambleText(" ", "Z");  // a blank stays within codes 32 to 63
  EXPECT_GE(static_cast<unsigned char>(blank[0]), 32);
  EXPECT_LE(static_cast<unsigned char>(blank[0]), 63);
}

}  // namespace
