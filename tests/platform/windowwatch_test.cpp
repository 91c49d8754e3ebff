// The watch of the window's thread (tests/support/windowwatch.h): a thread asleep in the kernel
// outside the one wait fails the test and names the place; a thread that computes, or that waits
// in the one wait, does not.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/waits/onewait.h"
#include "tests/support/windowthread.h"

namespace {

void sleepOutsideTheOneWait() {
  windowthread::Scope scope;
  ::usleep(300 * 1000);
}

void computeFor300Ms() {
  windowthread::Scope scope;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  volatile unsigned long sum = 0;
  while (std::chrono::steady_clock::now() < end) sum = sum + 1;
}

void waitInTheOneWait() {
  windowthread::Scope scope;
  platform::waits::Wait wait;
  EXPECT_TRUE(platform::waits::pause(300, wait));
}

TEST(WindowWatch, ASleepOutsideTheOneWaitFailsTheTestAndNamesThePlace) {
  EXPECT_NONFATAL_FAILURE(sleepOutsideTheOneWait(), "\n    usleep");
  EXPECT_NONFATAL_FAILURE(sleepOutsideTheOneWait(), "outside the one wait: system call ");
}

TEST(WindowWatch, AThreadThatComputesOrWaitsInTheOneWaitPasses) {
  computeFor300Ms();
  waitInTheOneWait();
  EXPECT_GT(windowthread::pumps.load(), 0);
}

TEST(WindowWatch, ThePlacesThePageNamesArePassedByName) {
  const auto& places = windowwatch::allowedPlaces();
  EXPECT_NE(std::find(places.begin(), places.end(), "GpibLink::receiveMessage"), places.end());
  EXPECT_NE(std::find(places.begin(), places.end(), "FolderLock::holdWhileRunning"), places.end());
}

}  // namespace
