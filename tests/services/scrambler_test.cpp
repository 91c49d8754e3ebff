#include "scrambler.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/tempdir.h"

namespace {

using testsupport::ProgramFolderScope;
using testsupport::TempDir;

// Known answers worked out by hand from the keystream rule. "Brumvax" has the low five bits
// 02 12 15 0D 16 01 18; lowered by one 01 11 14 0C 15 00 17; by two ('B' - 2 = 0x40) 00.
TEST(DataFileScrambler, KnownAnswers) {
  struct Case {
    std::string text, key, expected;
  } cases[] = {
      {"AAAAAAAAA", "Brumvax", "CSTLW@Y@P"},
      // The second block is the key lowered by one, the third by two.
      {std::string(15, 'A'), "Brumvax", "CSTLW@Y@PUMTAVA"},
      // Codes wrap within the byte: 0x01, 0x00, 0xFF, 0xFE.
      {"@@@@", std::string("\x01", 1), "A@_^"},
      // A control character equal to the key's low bits becomes code 0; the length stays.
      {std::string("\x02x", 2), "Brumvax", std::string("\0j", 2)},
      {"", "Brumvax", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(descrambleText(c.text, c.key), c.expected) << c.text;
    EXPECT_EQ(descrambleText(c.expected, c.key), c.text) << "round trip of " << c.text;
  }
}

TEST(DataFileScrambler, RoundTripsEveryByteValue) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
  for (const std::string key : {"Brumvax", "k", "\xff\x80 long key text"}) {
    std::string once = descrambleText(text, key);
    ASSERT_EQ(once.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i)  // only the low five bits may change
      EXPECT_EQ(once[i] & 0xE0, text[i] & 0xE0);
    EXPECT_EQ(descrambleText(once, key), text);
  }
}

TEST(DataFileScrambler, LinesDropCarriageReturnsAndTheUnterminatedTail) {
  EXPECT_EQ(descrambleTextLines("ab\r\ncd\nrest", "Brumvax"), "cp\nav\n");
  EXPECT_EQ(descrambleTextLines("\n\n", "Brumvax"), "\n\n");
  EXPECT_EQ(descrambleTextLines("no line feed", "Brumvax"), "");
  // Each line starts the keystream anew.
  EXPECT_EQ(descrambleTextLines("AAAAAAAAA\nAAAAAAAAA\n", "Brumvax"), "CSTLW@Y@P\nCSTLW@Y@P\n");
}

TEST(DataFileScrambler, KeysComeFromTheSettingsWithTheirDefaults) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  EXPECT_EQ(dataFileKey(), "Brumvax");
  EXPECT_EQ(lockKey(), "LANTERNS");
  EXPECT_EQ(descrambleTextLines("ab\n"), "cp\n");
  dir.write("Data/Init/updatesetting.ini", "[Security]\r\nDataFileKey=\x01\r\nLockKey=OtherKey\r\n");
  EXPECT_EQ(dataFileKey(), "\x01");
  EXPECT_EQ(descrambleTextLines("@@@@\n"), "A@_^\n");
  EXPECT_EQ(lockKey(), "OtherKey");
}

// "LANTERNS" has the low five bits 0C 01 0E 14 05 12 0E 13; each further block is the key rotated
// left by one more character.
TEST(LockPasswordScrambler, KnownAnswers) {
  struct Case {
    std::string entry, expected;
  } cases[] = {
      {"password", "|`}gr}|w"},
      // Blocks two and three: "ANTERNSL", then "NTERNSLA".
      {std::string(17, 'A'), "M@OUDSOR@OUDSORMO"},
      // '!' ^ 0x01 = 0x20 is below 33 and is raised by 33.
      {" !", ",A"},
      // Characters of 128 and above count as negative and are always raised.
      {"\x80", "\xAD"},  // -128 ^ 12 = -116, + 33 = -83
      {"\xC0", "\xED"},  // -64 ^ 12 = -52, + 33 = -19
      {"\xE0", "\x0D"},  // -32 ^ 12 = -20, + 33 = 13
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ScrambleLockPassword(c.entry, "LANTERNS"), c.expected);
}

TEST(LockPasswordScrambler, NoControlCharactersForAsciiAndLowCodesForTheTopRow) {
  std::string ascii, top;
  for (int i = 0; i < 128; ++i) ascii += static_cast<char>(i);
  for (int i = 224; i < 256; ++i) top += static_cast<char>(i);
  for (unsigned char c : ScrambleLockPassword(ascii, "LANTERNS")) EXPECT_GE(c, 33);
  for (unsigned char c : ScrambleLockPassword(top, "LANTERNS")) {
    EXPECT_GE(c, 1);
    EXPECT_LE(c, 32);
  }
}

TEST(LockPasswordScrambler, CheckPassesWithoutPasswordOrWithTheRightEntry) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  EXPECT_TRUE(LockPasswordAccepted("", "anything"));
  EXPECT_TRUE(LockPasswordAccepted("|`}gr}|w", "password"));
  EXPECT_FALSE(LockPasswordAccepted("|`}gr}|w", "Password"));
  EXPECT_FALSE(LockPasswordAccepted("|`}gr}|w", ""));
}

}  // namespace
