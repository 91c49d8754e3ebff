#include "platform/clock/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace platform {
namespace {
const auto processStart = std::chrono::steady_clock::now();
std::mutex randMutex;
WinRand processRand;
}  // namespace

int64_t msSinceStart() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart)
      .count();
}

uint32_t tickCount() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void sleepMs(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void winSrand(uint32_t seed) {
  std::lock_guard<std::mutex> lock(randMutex);
  processRand.seed(seed);
}

int winRand() {
  std::lock_guard<std::mutex> lock(randMutex);
  return processRand.next();
}

}  // namespace platform
