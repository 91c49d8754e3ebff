// The driver's text, number, settings-line, file and box-text helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "DriverUtils.h"
#include "MT610.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

TEST(DriverUtils, Slicing) {
  EXPECT_EQ(stringRight("abcdef", 6), "");
  EXPECT_EQ(stringRight("abcdef", 2), "ef");
  EXPECT_EQ(stringRight("abcdef", 0), "");
  EXPECT_EQ(stringRight("abcdef", -1), "");
  EXPECT_EQ(stringLeft("abc", 5), "abc");
  EXPECT_EQ(stringLeft("abc", 2), "ab");
  EXPECT_EQ(stringLeft("abc", -2), "");
  EXPECT_EQ(stringMid("abcdef", 6, 2), "");
  EXPECT_EQ(stringMid("abcdef", 4, 5), "ef");
  EXPECT_EQ(stringMid("abcdef", -1, 2), "");
  EXPECT_EQ(stringMid("abcdef", 1, 2), "bc");
}

TEST(DriverUtils, Cleaning) {
  EXPECT_EQ(keepPrintable("-50.0\r\n"), "-50.0");
  EXPECT_EQ(keepPrintable(std::string("a\tb\x7f\xb5~", 6)), "ab~");
  EXPECT_EQ(removeAllSpaces(" a b\tc "), "ab\tc");
  EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(replaceAll("a.b.c", ".", ".."), "a..b..c");
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
  vs parts{"old"};
  tokenize("a,,b,", ",", parts);
  EXPECT_EQ(parts, (vs{"a", "b"}));
  tokenize(",,;", ",;", parts);
  EXPECT_TRUE(parts.empty());
  tokenize("x=1;y", "=;", parts);
  EXPECT_EQ(parts, (vs{"x", "1", "y"}));
}

TEST(DriverUtils, NumberText) {
  struct Case {
    double x;
    const char* text;
  };
  for (Case c : {Case{2.5, "2.5"}, Case{3.0, "3"}, Case{10.0, "10"}, Case{-0.25, "-0.25"}, Case{0.0, "0"},
                 Case{100.0, "100"}, Case{1.000001, "1.000001"}, Case{123456789.5, "123456789.5"}})
    EXPECT_EQ(doubleToString(c.x), c.text) << c.x;
  EXPECT_EQ(doubleToFixedString(1.23456, 3), "1.235");
  EXPECT_EQ(doubleToFixedString(1.23456, 12), "1");
  EXPECT_EQ(doubleToFixedString(-2.5, 0), "-2");
  EXPECT_EQ(doubleToFixedString(2.0, 9), "2.000000000");
}

TEST(DriverUtils, NumberParsingWithUnits) {
  EXPECT_DOUBLE_EQ(stringToDouble("915.2", 4), 915.2e6);
  EXPECT_DOUBLE_EQ(stringToDouble("5", 1), 0.05);
  EXPECT_DOUBLE_EQ(stringToDouble("  -3dBm", 9), -3e-3);
  EXPECT_DOUBLE_EQ(stringToDouble("2", 3), 2e3);
  EXPECT_DOUBLE_EQ(stringToDouble("2", 5), 2e9);
  EXPECT_DOUBLE_EQ(stringToDouble("2", 8), 2e-6);
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42}) EXPECT_EQ(stringToDouble("dBm", code), 0.0) << code;
  EXPECT_DOUBLE_EQ(stringToDouble("7", 2), 7);
  // Measured answers: a leading number, or NaN where stringToDouble would read 0.
  struct Answer {
    const char* text;
    double value;  // NaN: no number
  };
  for (Answer a : {Answer{"-3.456", -3.456}, Answer{" 12dB", 12.0}, Answer{"0", 0.0}, Answer{"1e2,5", 100.0},
                   Answer{"", std::nan("")}, Answer{"ERROR", std::nan("")}, Answer{" ,5", std::nan("")}}) {
    if (std::isnan(a.value))
      EXPECT_TRUE(std::isnan(numberOrNaN(a.text))) << a.text;
    else
      EXPECT_DOUBLE_EQ(numberOrNaN(a.text), a.value) << a.text;
  }
  struct Case {
    double x;
    int r;
  };
  for (Case c : {Case{2.5, 2}, Case{2.51, 3}, Case{-2.7, -2}, Case{0.5, 0}, Case{0.5000001, 1}, Case{-0.5, 0}})
    EXPECT_EQ(roundToInt(c.x), c.r) << c.x;
  EXPECT_EQ(roundToInt(std::nan("")), 0);
  EXPECT_EQ(absValue(-1.5), 1.5);
  for (int i = 0; i < 100; ++i) {
    double r = randomUnit();
    EXPECT_TRUE(r >= 0.0 && r <= 1.0);
  }
  std::string now = currentTimeText();
  EXPECT_EQ(now.size(), 8u);
  EXPECT_EQ(now[2], ':');
}

// The checked conversion every routine uses to turn a number into an integer: the whole part when it
// fits, nothing for the instruments' "no value", a magnitude beyond a double's range (an infinity)
// and out-of-range numbers. Text that is no decimal number ("NaN", "inf", hexadecimal) reads 0.
TEST(DriverUtils, WholeNumbersAreCheckedBeforeTheyBecomeIntegers) {
  struct Case {
    const char* text;
    std::optional<int> asInt;
    std::optional<unsigned long long> asUnsigned;
  };
  const Case cases[] = {
      {"9.91E+37", std::nullopt, std::nullopt},
      {"-9.91E+37", std::nullopt, std::nullopt},
      {"1e999", std::nullopt, std::nullopt},
      {"-1e999", std::nullopt, std::nullopt},
      {"inf", 0, 0},
      {"-inf", 0, 0},
      {"NaN", 0, 0},
      {"0x1A", 0, 0},
      {"-66", -66, std::nullopt},
      {"66.9", 66, 66},
      {"-0.9", 0, 0},
      {"2147483647.9", 2147483647, 2147483647ULL},
      {"2147483648", std::nullopt, 2147483648ULL},
      {"-2147483648", -2147483647 - 1, std::nullopt},
      {"-2147483649", std::nullopt, std::nullopt},
      {"2701131776", std::nullopt, 2701131776ULL},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"", 0, 0},
      {"12abc", 12, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wholeNumberOf(c.text), c.asInt) << c.text;
    EXPECT_EQ(wholeNumber<unsigned long long>(stringToDouble(c.text, 0)), c.asUnsigned) << c.text;
  }
  EXPECT_EQ(wholeAnswer("+4", ":STAT?"), 4);
  try {
    wholeAnswer("9.91E+37\r\n", ":STAT:OPER:SIGN:EVDO:COND?");
    ADD_FAILURE() << "no exception";
  } catch (std::exception* e) {
    EXPECT_STREQ(e->what(), "Answer '9.91E+37' to :STAT:OPER:SIGN:EVDO:COND? is no whole number");
    delete e;
  }
}

TEST(DriverUtils, SettingsLines) {
  EXPECT_EQ(settingKey("=5"), "");
  EXPECT_EQ(settingKey("RX900=1,2"), "RX900");
  EXPECT_EQ(settingKey("no key"), "");
  EXPECT_EQ(settingValue("A,5"), "5");
  EXPECT_EQ(settingValue("A="), "");
  EXPECT_EQ(settingValue("A=1,2"), "1,2");
  EXPECT_EQ(settingValue("plain"), "");
  vs values;
  splitSettingValues("K=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", values);
  ASSERT_EQ(values.size(), 15u);
  EXPECT_EQ(values.back(), "15");
  splitSettingValues("1,,2", values);
  EXPECT_EQ(values, (vs{"1", "2"}));
}

TEST(DriverUtils, DescrambleLine) {
  const std::string key = "Brumvax";
  EXPECT_EQ(descrambleLine("", key), "");
  std::string plain = "Phase Error RMS=-5,5,deg";
  std::string once = descrambleLine(plain, key);
  EXPECT_NE(once, plain);
  EXPECT_EQ(once.size(), plain.size());
  EXPECT_EQ(descrambleLine(once, key), plain);
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(once[i]) & 0xE0, static_cast<unsigned char>(plain[i]) & 0xE0);
  // Character i is XORed with the low five bits of key[i mod 7] - (i div 7).
  std::string zeros(15, '\0');
  std::string stream = descrambleLine(zeros, key);
  for (size_t i = 0; i < zeros.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(stream[i]), static_cast<unsigned char>(key[i % 7] - i / 7) & 0x1F) << i;
}

TEST(DriverUtils, FoldersAndFiles) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope(dir.path());
  dir.write("Data/Init/SpecialUserEntries.ini",
            "[InformationBoxes]\r\nClose C733 Box=**Please, ** close the RF Shield **to continue testing.\r\n"
            "Stars=***\r\n");
  std::string folder = getModuleDirectory();
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(getInitFilePath("x.ini"), folder + "Data\\Init\\x.ini");
  EXPECT_EQ(getSpecialUserEntry("InformationBoxes", "Close C733 Box", "default"),
            "Please, \n close the RF Shield \nto continue testing.\n");
  EXPECT_EQ(getSpecialUserEntry("InformationBoxes", "Stars", "default"), "");
  EXPECT_EQ(getSpecialUserEntry("InformationBoxes", "Switch Phone on", "Please * switch the phone (off and) on."),
            "Please \n switch the phone (off and) on.\n");
  EXPECT_EQ(getSpecialUserEntry("NoSection", "x", "a*b"), "a\nb\n");

  EXPECT_TRUE(fileExists(folder + "Data\\init\\", "specialuserentries.ini"));
  EXPECT_TRUE(fileExists(folder + "Data", "Init"));  // a folder counts like a file
  EXPECT_TRUE(fileExists(folder + "Data", "In*"));   // also when a wildcard finds it
  EXPECT_TRUE(fileExists(folder + "Data\\Init", "*.ini"));
  EXPECT_FALSE(fileExists(folder + "Data\\Init", "*.lim"));
  EXPECT_FALSE(fileExists(folder + "Missing", "x"));
}

TEST(DriverUtils, StripTrailingSeparators) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (Case c : {Case{"C:\\a\\b\\\\", "C:\\a\\b"}, Case{"/x/y//", "/x/y"}, Case{"C:\\a\\b/", "C:\\a\\b/"},
                 Case{"C:\\a\\ ", "C:\\a"}, Case{"C:\\a ", "C:\\a "}, Case{"name", "name"}}) {
    std::string path = c.in;
    stripTrailingSeparators(path);
    EXPECT_EQ(path, c.out) << c.in;
  }
}

TEST(DriverUtils, IsNumericAndRemoveSpaces) {
  MT610 m;
  for (auto [text, expected] : std::vector<std::pair<const char*, int>>{
           {"", 1}, {"1-2 .3+", 1}, {"-50.5", 1}, {"12e3", 0}, {"0x10", 0}, {"1,5", 0}})
    EXPECT_EQ(m.isNumeric(text), expected) << text;
  EXPECT_EQ(m.removeSpaces("  a b \t"), "a b");
  EXPECT_EQ(m.removeSpaces(" \t "), "");
}

}  // namespace
