// The watch of the window's thread (tests/support/windowwatch.h): a thread asleep in the kernel
// outside the one wait fails the test and names the place; a thread that computes, that waits for a
// processor or that waits in the one wait does not, nor does a place the page names.
#include "tests/support/windowwatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/waits/onewait.h"
#include "tests/support/windowthread.h"

namespace {

// Longer than the bound by far: a watch that a loaded machine starts late still sees it.
constexpr int kLongSleepUs = 600 * 1000;

// A watch that a loaded machine holds back may sample a sleep too seldom to find it, or find it
// only as it ends, too late to read its place: a sleep that should be found is slept again, one
// after another, until the watch has a finding, at most kTries times.
constexpr int kTries = 20;

bool notFoundYet(int tries) { return tries < kTries && windowwatch::findingCount() == 0; }

__attribute__((noinline)) void sleepOutsideTheOneWait() {
  windowthread::Scope scope;
  for (int k = 0; notFoundYet(k); ++k) ::usleep(kLongSleepUs);
}

void computeFor300Ms() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  volatile unsigned long sum = 0;
  while (std::chrono::steady_clock::now() < end) sum = sum + 1;
}

}  // namespace

// Functions named as docs/waits.md names places where the rule is not kept: one called, one inlined
// into its caller (an optimised build keeps no frame of it).
namespace watched {
__attribute__((noinline)) void waitEnded() { ::usleep(kLongSleepUs); }
__attribute__((always_inline)) inline void sendDirect() { ::usleep(kLongSleepUs); }
__attribute__((noinline)) void callsSendDirect() {
  sendDirect();
  std::atomic_signal_fence(std::memory_order_seq_cst);
}
// A place the page names whose function returns a string: its symbol carries an ABI tag.
struct GpibLink {
  __attribute__((noinline)) std::string receiveMessage() {
    ::usleep(kLongSleepUs);
    return std::string(40, 'x');
  }
};
}  // namespace watched

namespace {

TEST(WindowWatch, ASleepOutsideTheOneWaitFailsTheTestAndNamesThePlace) {
  EXPECT_NONFATAL_FAILURE(sleepOutsideTheOneWait(), "outside the one wait: system call ");
  EXPECT_NONFATAL_FAILURE(sleepOutsideTheOneWait(), "\n    usleep");
  EXPECT_NONFATAL_FAILURE(sleepOutsideTheOneWait(), "sleepOutsideTheOneWait()");
}

// Every thread that installs a pump is watched, however it installs it.
TEST(WindowWatch, EveryPumpInstalledStartsAWatch) {
  auto ownPump = [] {
    platform::waits::setPump(&windowthread::pump);
    for (int k = 0; notFoundYet(k); ++k) ::usleep(kLongSleepUs);
    platform::waits::setPump(nullptr);
  };
  EXPECT_NONFATAL_FAILURE(ownPump(), "outside the one wait");
  // Off the window's thread nothing is watched.
  ::usleep(300 * 1000);
}

// Sleeps each shorter than the bound, one after another outside the one wait: their sum is found,
// and where they are; the same pauses through the one wait pass (below). Each is long enough for
// two samples of a watch held back to a few times its interval: the sum is told where the thread
// sleeps on, at a sample that finds the sleep the one before found.
constexpr int kShortSleepMs = 150;
__attribute__((noinline)) std::vector<std::string> shortSleepsOutsideTheOneWait() {
  windowthread::Scope scope;
  for (int round = 0; notFoundYet(round); ++round)
    for (int k = 0; k < 10; ++k) ::usleep(kShortSleepMs * 1000);
  return windowwatch::takeFindings();
}

// The same sleeps in what the pump runs inside a wait: outside the wait as well.
__attribute__((noinline)) std::vector<std::string> shortSleepsInThePump() {
  windowthread::Scope scope;
  platform::waits::setPump([] { ::usleep(kShortSleepMs * 1000); });
  platform::waits::Wait wait;
  for (int round = 0; notFoundYet(round); ++round)
    for (int k = 0; k < 10; ++k) platform::waits::pause(kShortSleepMs, wait);
  return windowwatch::takeFindings();
}

TEST(WindowWatch, ShortSleepsOutsideTheOneWaitFailTheTestAndNameThePlace) {
  const std::vector<std::string> inLoop = shortSleepsOutsideTheOneWait();
  ASSERT_FALSE(inLoop.empty());
  EXPECT_THAT(inLoop.front(), ::testing::HasSubstr("ms (its sleeps summed) outside the one wait: system call "));
  EXPECT_THAT(inLoop.front(), ::testing::HasSubstr("\n    usleep"));
  EXPECT_THAT(inLoop.front(), ::testing::HasSubstr("shortSleepsOutsideTheOneWait"));
  const std::vector<std::string> inPump = shortSleepsInThePump();
  ASSERT_FALSE(inPump.empty());
  EXPECT_THAT(inPump.front(), ::testing::HasSubstr("shortSleepsInThePump"));
}

TEST(WindowWatch, AThreadThatComputesOrWaitsInTheOneWaitPasses) {
  windowthread::Scope scope;
  computeFor300Ms();
  platform::waits::Wait wait;
  EXPECT_TRUE(platform::waits::pause(300, wait));
  EXPECT_GT(windowthread::pumps.load(), 0);
  EXPECT_TRUE(windowwatch::takeFindings().empty());
}

// A loaded machine: the window's thread shares one processor with three threads that compute, so
// most of the time it waits for the processor (state R), and now and then it is asleep briefly.
TEST(WindowWatch, AThreadThatWaitsForAProcessorPasses) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  std::atomic<bool> done{false};
  std::vector<std::thread> load;
  for (int k = 0; k < 3; ++k)
    load.emplace_back([&] {
      while (!done) {
      }
    });
  {
    windowthread::Scope scope;
    computeFor300Ms();
    platform::waits::Wait wait;
    for (int k = 0; k < 20; ++k) platform::waits::pause(20, wait);
    EXPECT_TRUE(windowwatch::takeFindings().empty());
  }
  done = true;
  for (std::thread& t : load) t.join();
  sched_setaffinity(0, sizeof saved, &saved);
}

// The parent of a death test waits in the framework for its child, which takes its time.
TEST(WindowWatch, ADeathTestsParentWaitingForItsChildPasses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  windowthread::Scope scope;
  EXPECT_EXIT(
      {
        ::usleep(kLongSleepUs);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(windowwatch::takeFindings().empty());
}

TEST(WindowWatch, ThePlacesThePageNamesPassByName) {
  const auto& places = windowwatch::allowedPlaces();
  EXPECT_NE(std::find(places.begin(), places.end(), "GpibLink::receiveMessage"), places.end());
  EXPECT_NE(std::find(places.begin(), places.end(), "FolderLock::holdWhileRunning"), places.end());
  ASSERT_NE(std::find(places.begin(), places.end(), "waitEnded"), places.end());
  ASSERT_NE(std::find(places.begin(), places.end(), "sendDirect"), places.end());
  windowthread::Scope scope;
  watched::waitEnded();
  watched::callsSendDirect();
  EXPECT_EQ(watched::GpibLink().receiveMessage().size(), 40u);
  EXPECT_TRUE(windowwatch::takeFindings().empty());
}

}  // namespace
