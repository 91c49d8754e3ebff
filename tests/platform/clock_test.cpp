#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/dynlib/dynlib.h"

namespace {

TEST(Clock, MillisecondsSinceStartFollowWallTimeNotCpuTime) {
  int64_t before = platform::msSinceStart();
  platform::sleepMs(30);  // a sleeping thread uses no CPU time; a CPU clock would not move
  int64_t after = platform::msSinceStart();
  EXPECT_GE(after - before, 30);
  EXPECT_GE(before, 0);
}

TEST(WinRand, MatchesTheWindowsRuntimeSequence) {
  // The first values of the Windows C runtime's rand() after srand(1) and srand(42).
  platform::WinRand one(1);
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(one.next());
  EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  // A second generator with its own seed; the draws from it do not disturb the sequence of the
  // first.
  platform::WinRand fortyTwo(42);
  EXPECT_EQ(fortyTwo.next(), 175);
  EXPECT_EQ(fortyTwo.next(), 400);
  EXPECT_EQ(fortyTwo.next(), 17869);
  // The first generator goes on from its sixth value here, and both ends of the range, 0 and kMax,
  // are allowed.
  for (int i = 0; i < 10000; ++i) {
    int v = one.next();
    ASSERT_TRUE(v >= 0 && v <= platform::WinRand::kMax);
  }
  // The free functions keep a state apart from the objects above: seeded with 1, they start again
  // at 41 although one is thousands of values further.
  platform::winSrand(1);
  EXPECT_EQ(platform::winRand(), 41);
}

TEST(DynLib, MissingLibraryAndSymbolAreReported) {
  EXPECT_EQ(platform::loadLibrary("/nonexistent/folder/nothing.dll"), nullptr);
  EXPECT_FALSE(platform::libraryError().empty());
  platform::LibraryHandle libc = platform::loadLibrary("libc.so.6");
  // Stops on a null handle, as the symbol lookups below need a loaded library.
  ASSERT_NE(libc, nullptr);
  EXPECT_NE(platform::getProcAddress(libc, "strlen"), nullptr);
  EXPECT_EQ(platform::getProcAddress(libc, "no_such_symbol_anywhere"), nullptr);
  // A null handle has to be refused before the system's lookup: glibc's dlsym takes null as the
  // default search scope and would find strlen there.
  EXPECT_EQ(platform::getProcAddress(nullptr, "strlen"), nullptr);
}

}  // namespace
