// The staged library exports exactly the names the simulator knows, and the simulator's table is
// complete and free of duplicates.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "fddsignatures.h"

TEST(FddmeterExports, TheLibraryExportsExactlyItsNames) {
  std::set<std::string> expected;
  for (const auto& s : t790sim::fddmeter::signatures()) expected.insert(s.exportName);
  EXPECT_EQ(t790sim::fddmeter::signatures().size(), 227u);
  EXPECT_EQ(expected.size(), 227u);

  std::set<std::string> exported;
  FILE* pipe = popen("nm -D --defined-only --format=posix '" FDDMETER_LIBRARY "'", "r");
  ASSERT_NE(pipe, nullptr);
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    exported.insert(text.substr(0, text.find(' ')));
  }
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(exported, expected);
}
