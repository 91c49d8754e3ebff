#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rapierrortext.h"
#include "rapilogtext.h"
#include "rapiportmap.h"

namespace rapicommontest {

TEST(RapiLogText, MakesControlCharactersVisibleAndLeavesTheRest) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Fn", "Fn"},
      {"a\r\nb", "a\\r\\nb"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x1b[2J\x7f\x1f", "\\x1B[2J\\x7F\\x1F"},
      {"C:\\Data \xc2\xb5 (s=1)", "C:\\Data \xc2\xb5 (s=1)"},  // backslash and bytes above 0x7F stay
      // Longer texts are looked at eight bytes at a time: a byte to escape anywhere in a word is found.
      {"01234567\xff\x80\x7e !~ \x7f"
       "9abcdef\n",
       "01234567\xff\x80\x7e !~ \\x7F9abcdef\\n"},
      {"0123456\x1f"
       "89abcdef01234\t",
       "0123456\\x1F89abcdef01234\\t"},
      {std::string("f=(n=00000000)(s=") + std::string(40, 'x') + "\r)",
       "f=(n=00000000)(s=" + std::string(40, 'x') + "\\r)"},
  };
  for (const Case& c : cases) EXPECT_EQ(rapiLogText(c.in), c.out) << c.in;
}

TEST(RapiErrorText, GivesTheFixedTextOfEachCode) {
  EXPECT_STREQ(rapiErrorText(0), "No Error");
  EXPECT_STREQ(rapiErrorText(-1), "An unknown error has occurred");
  EXPECT_STREQ(rapiErrorText(-15), "Remote Message Error - Invalid client handle");
  EXPECT_STREQ(rapiErrorText(-30), "Remote Message Error - Unknown exception in client");
  EXPECT_STREQ(rapiErrorText(2),
               "Remote Message Warning - Server library version is greater than client version; not all "
               "functionality will be available");
  EXPECT_STREQ(rapiErrorText(-31), "");
  EXPECT_STREQ(rapiErrorText(3), "");
}

class RapiPortMap : public ::testing::Test {
 protected:
  ~RapiPortMap() override { setRapiPortMap(nullptr); }
};

TEST_F(RapiPortMap, MovesTheNamedPortsOnly) {
  ASSERT_TRUE(setRapiPortMap("6011=41234,6001=41235"));
  EXPECT_EQ(rapiMappedPort(6011), 41234);
  EXPECT_EQ(rapiMappedPort(6001), 41235);
  EXPECT_EQ(rapiMappedPort(6024), 6024);
  ASSERT_TRUE(setRapiPortMap(" 6070 = 0 , 6071=65535,"));
  EXPECT_EQ(rapiMappedPort(6070), 0);
  EXPECT_EQ(rapiMappedPort(6071), 65535);
  EXPECT_EQ(rapiMappedPort(6011), 6011) << "a new map replaces the old one";
  ASSERT_TRUE(setRapiPortMap(""));
  EXPECT_EQ(rapiMappedPort(6070), 6070);
}

TEST_F(RapiPortMap, ABadEntryLeavesEveryPortItsOwn) {
  const struct {
    const char* text;
    const char* named;
  } cases[] = {
      {"6011=41234,6001", "\"6001\""}, {"6011=41234,6001=65536", "\"6001=65536\""},
      {"6011=-1", "\"6011=-1\""},      {"6011=4x", "\"6011=4x\""},
      {"=41234", "\"=41234\""},        {"6011=41234,,6001=1", "\"\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(setRapiPortMap(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(rapiMappedPort(6011), 6011) << c.text;
  }
}

std::string probe(const std::string& environment) {
  std::string command = environment + " '" RAPIPORTMAP_PROBE "' 6011 6001 6024 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

TEST(RapiPortMapAtLoad, ComesFromTheEnvironment) {
  EXPECT_EQ(probe("TALVIR_RAPI_PORT_MAP='6011=41234,6001=41235'"), "6011>41234 6001>41235 6024>6024\n");
  EXPECT_EQ(probe("env -u TALVIR_RAPI_PORT_MAP"), "6011>6011 6001>6001 6024>6024\n");
  EXPECT_EQ(probe("TALVIR_RAPI_PORT_MAP='6011=41234,6001=x'"),
            "TALVIR_RAPI_PORT_MAP: bad entry \"6001=x\" (want from=to, ports 0..65535); the library's own ports "
            "are used\n6011>6011 6001>6001 6024>6024\n");
}

}  // namespace rapicommontest
