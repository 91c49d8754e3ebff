#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

using testsupport::ProgramFolderScope;
using testsupport::readFile;
using testsupport::TempDir;

// A file as Windows tools leave it: CR LF, mixed case, blanks around "=", a comment, a quoted value.
const char* kWindowsIni =
    "; station settings\r\n"
    "[Section1]\r\n"
    "UpdateMethod = 2\r\n"
    "updatepath=C:\\Update\r\n"
    "Quoted = \"  spaced  \"\r\n"
    "Empty=\r\n"
    "\r\n"
    "[SYNCSETTINGS]\r\n"
    "  TimeCycle  =  3  \r\n"
    "Negative=-5\r\n"
    "\r\n";

std::string get(const char* section, const char* key, const char* def, const std::string& file, uint32_t size = 80,
                uint32_t* result = nullptr) {
  std::vector<char> buffer(size + 1, 'X');
  uint32_t n = platform::GetPrivateProfileString(section, key, def, buffer.data(), size, file.c_str());
  if (result) *result = n;
  return std::string(buffer.data(), n);
}

// Reads a '\0'-separated list out of a buffer.
std::vector<std::string> splitList(const char* buffer, uint32_t n) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < n;) {
    out.emplace_back(buffer + i);
    i += static_cast<uint32_t>(out.back().size()) + 1;
  }
  return out;
}

TEST(Profile, ReadsValuesAsWindowsDoes) {
  TempDir dir;
  std::string file = dir.write("settings.ini", kWindowsIni).string();
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    std::string expected;
  } cases[] = {
      {"Section1", "UpdateMethod", "0", "2"},
      {"section1", "UPDATEMETHOD", "0", "2"},  // case-insensitive names
      {"Section1", "UpdatePath", "", "C:\\Update"},
      {"Section1", "Quoted", "", "  spaced  "},    // quotes removed, inside kept
      {"Section1", "Empty", "dflt", ""},           // present but empty: not the default
      {"Section1", "Missing", "dflt   ", "dflt"},  // default loses trailing blanks
      {"Section1", "Missing", nullptr, ""},
      {"SyncSettings", "timecycle", "0", "3"},  // blank-padded key and value
      {"NoSuchSection", "TimeCycle", "7", "7"},
      {" Section1 ", " UpdateMethod ", "0", "2"},  // blanks around the asked names ignored
  };
  for (const Case& c : cases) EXPECT_EQ(get(c.section, c.key, c.def, file), c.expected) << c.section << "/" << c.key;
  EXPECT_EQ(get("Section1", "UpdateMethod", "x", dir.path().string() + "/missing.ini"), "x");
}

TEST(Profile, CutsValuesAndListsToTheBufferWithWindowsResults) {
  TempDir dir;
  std::string file = dir.write("s.ini", "[A]\r\nKey=abcdefghij\r\n[Bee]\r\nk=v\r\n").string();
  uint32_t n = 0;
  EXPECT_EQ(get("A", "Key", "", file, 5, &n), "abcd");
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(get("A", "Key", "", file, 11, &n), "abcdefghij");
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(get("A", "Missing", "123456", file, 4, &n), "123");
  EXPECT_EQ(n, 3u);

  char buffer[32];
  std::memset(buffer, 'X', sizeof buffer);
  n = platform::GetPrivateProfileSectionNames(buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(n, 6u);  // "A\0Bee\0" without the final '\0'
  EXPECT_EQ(std::string(buffer, 8), std::string("A\0Bee\0\0X", 8));
  // Too small: the list is cut, ended by two '\0', and the result is size - 2.
  std::memset(buffer, 'X', sizeof buffer);
  n = platform::GetPrivateProfileSectionNames(buffer, 5, file.c_str());
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(std::string(buffer, 6), std::string("A\0B\0\0X", 6));
  // Key names of a section (key NULL).
  n = platform::GetPrivateProfileString("a", nullptr, "ignored", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(splitList(buffer, n), std::vector<std::string>{"Key"});
}

TEST(Profile, ReadsIntegersLikeWindows) {
  TempDir dir;
  std::string file = dir.write("s.ini", kWindowsIni).string();
  EXPECT_EQ(platform::GetPrivateProfileInt("Section1", "UpdateMethod", 9, file.c_str()), 2u);
  EXPECT_EQ(platform::GetPrivateProfileInt("SyncSettings", "TimeCycle", 9, file.c_str()), 3u);
  EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileInt("SyncSettings", "Negative", 9, file.c_str())), -5);
  EXPECT_EQ(platform::GetPrivateProfileInt("Section1", "Empty", 9, file.c_str()), 9u);
  EXPECT_EQ(platform::GetPrivateProfileInt("Section1", "UpdatePath", 9, file.c_str()), 0u);
  EXPECT_EQ(platform::GetPrivateProfileInt("Section1", "Missing", -999, file.c_str()), static_cast<uint32_t>(-999));
}

TEST(Profile, WritesInPlaceKeepingEveryOtherByte) {
  TempDir dir;
  std::string file = dir.write("s.ini", kWindowsIni).string();
  // An existing key: only its line changes; its spelling and line break stay.
  ASSERT_TRUE(platform::WritePrivateProfileString("SECTION1", "updatemethod", "1", file.c_str()));
  std::string expected = kWindowsIni;
  expected.replace(expected.find("UpdateMethod = 2"), 16, "UpdateMethod=1");
  EXPECT_EQ(readFile(file), expected);
  // A new key goes after the section's last entry, before the blank line.
  ASSERT_TRUE(platform::WritePrivateProfileString("Section1", "NewKey", "x y", file.c_str()));
  expected.insert(expected.find("Empty=\r\n") + 8, "NewKey=x y\r\n");
  EXPECT_EQ(readFile(file), expected);
  // A new section goes at the end.
  ASSERT_TRUE(platform::WritePrivateProfileString("Talvir_Start", "Left", "-999", file.c_str()));
  expected += "[Talvir_Start]\r\nLeft=-999\r\n";
  EXPECT_EQ(readFile(file), expected);
  EXPECT_EQ(get("talvir_start", "left", "", file), "-999");
}

TEST(Profile, DeletesKeysAndSections) {
  TempDir dir;
  std::string file = dir.write("s.ini", kWindowsIni).string();
  ASSERT_TRUE(platform::WritePrivateProfileString("section1", "quoted", nullptr, file.c_str()));
  std::string expected = kWindowsIni;
  expected.erase(expected.find("Quoted"), std::strlen("Quoted = \"  spaced  \"\r\n"));
  EXPECT_EQ(readFile(file), expected);
  ASSERT_TRUE(platform::WritePrivateProfileString("Section1", nullptr, nullptr, file.c_str()));
  expected.erase(expected.find("[Section1]"), expected.find("[SYNCSETTINGS]") - expected.find("[Section1]"));
  EXPECT_EQ(readFile(file), expected);
  // Deleting what is not there changes nothing.
  ASSERT_TRUE(platform::WritePrivateProfileString("Nope", "x", nullptr, file.c_str()));
  EXPECT_EQ(readFile(file), expected);
}

TEST(Profile, CreatesAMissingFileAndHandlesAFileWithoutFinalLineBreak) {
  TempDir dir;
  std::string file = (dir.path() / "new.ini").string();
  ASSERT_TRUE(platform::WritePrivateProfileString("S", "K", "V", file.c_str()));
  EXPECT_EQ(readFile(file), "[S]\r\nK=V\r\n");

  std::string open = dir.write("open.ini", "[S]\r\nA=1").string();
  ASSERT_TRUE(platform::WritePrivateProfileString("S", "B", "2", open.c_str()));
  EXPECT_EQ(readFile(open), "[S]\r\nA=1\r\nB=2\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileString("T", "C", "3", open.c_str()));
  EXPECT_EQ(readFile(open), "[S]\r\nA=1\r\nB=2\r\n[T]\r\nC=3\r\n");

  // A folder that does not exist: the write fails.
  std::string nowhere = (dir.path() / "no" / "such.ini").string();
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "V", nowhere.c_str()));
}

TEST(Profile, ResolvesNamesUnderTheProgramFolderCaseInsensitively) {
  TempDir dir;
  dir.write("Data/Init/updatesetting.ini", "[Section1]\r\nStartupCheck=1\r\n");
  ProgramFolderScope scope(dir.path());
  EXPECT_EQ(get("Section1", "StartupCheck", "0", "Data\\init\\UPDATESETTING.INI"), "1");
  ASSERT_TRUE(platform::writeProfileString("Section1", "PeriodicCheck", "1", "Data\\Init\\updatesetting.ini"));
  EXPECT_EQ(readFile(dir.path() / "Data/Init/updatesetting.ini"),
            "[Section1]\r\nStartupCheck=1\r\nPeriodicCheck=1\r\n");
  EXPECT_EQ(platform::getProfileString("Section1", "PeriodicCheck", "0", "Data\\Init\\updatesetting.ini", 3), "1");
}

TEST(Profile, ReadsAndReplacesWholeSections) {
  TempDir dir;
  std::string file = dir.write("s.ini", "[A]\r\nx = 1\r\n; note\r\nbare line\r\ny=2\r\n\r\n[B]\r\nz=3\r\n").string();
  char buffer[64];
  uint32_t n = platform::GetPrivateProfileSection("a", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(splitList(buffer, n), (std::vector<std::string>{"x=1", "bare line", "y=2"}));
  n = platform::GetPrivateProfileSection("missing", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buffer[0], '\0');

  ASSERT_TRUE(platform::WritePrivateProfileSection("A", "p=9\0q=8\0", file.c_str()));
  EXPECT_EQ(readFile(file), "[A]\r\np=9\r\nq=8\r\n\r\n[B]\r\nz=3\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileSection("C", "r=7\0", file.c_str()));
  EXPECT_EQ(readFile(file), "[A]\r\np=9\r\nq=8\r\n\r\n[B]\r\nz=3\r\n[C]\r\nr=7\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileSection("b", nullptr, file.c_str()));
  EXPECT_EQ(readFile(file), "[A]\r\np=9\r\nq=8\r\n\r\n[C]\r\nr=7\r\n");
}

TEST(Profile, UsesTheFirstSectionAndKeyOfAName) {
  TempDir dir;
  std::string file = dir.write("s.ini", "[S]\nk=first\nK=second\n[s]\nk=third\n").string();
  EXPECT_EQ(get("S", "k", "", file), "first");
  ASSERT_TRUE(platform::WritePrivateProfileString("S", "K", "new", file.c_str()));
  // A file with LF line ends keeps them on the lines it already has.
  EXPECT_EQ(readFile(file), "[S]\nk=new\nK=second\n[s]\nk=third\n");
}

}  // namespace
