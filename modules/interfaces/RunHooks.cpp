#include "RunHooks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/waits/onewait.h"

namespace runhooks {
namespace {
std::atomic<SleepFunction> sleepHook{nullptr};
std::atomic<ClockFunction> clockHook{nullptr};
std::atomic<StopQueryFunction> stepStopHook{nullptr};
}  // namespace

void setMessagePump(PumpFunction pump) { platform::waits::setPump(pump); }
void pumpMessages() { platform::waits::pumpNow(); }

void setSleeper(SleepFunction sleeper) { sleepHook = sleeper; }
void sleepMs(int milliseconds) {
  if (SleepFunction sleeper = sleepHook.load())
    sleeper(milliseconds);
  else if (milliseconds > 0)
    platform::sleepMs(static_cast<uint32_t>(milliseconds));
}

platform::waits::Ready waitForErrand(const platform::waits::Errand& errand, int milliseconds,
                                     platform::waits::Wait& wait) {
  const SleepFunction sleeper = sleepHook.load();
  const int realMs = sleeper != nullptr ? std::min(milliseconds, kTestSliceMs) : milliseconds;
  const platform::waits::Ready ready = errand.waitFor(realMs, wait);
  if (ready == platform::waits::Ready::TimedOut && sleeper != nullptr && milliseconds > 0) sleeper(milliseconds);
  return ready;
}

void setClock(ClockFunction clock) { clockHook = clock; }
int64_t msSinceStart() {
  if (ClockFunction clock = clockHook.load()) return clock();
  return platform::msSinceStart();
}

void setStopQuery(StopQueryFunction query) { platform::waits::setStopQuery(query); }
bool stopRequested() { return platform::waits::stopRequested(); }

void setStepStopQuery(StopQueryFunction query) { stepStopHook = query; }
bool stepStopped() {
  platform::waits::Wait wait(platform::waits::Wait::For::Other);
  wait.check();
  const StopQueryFunction query = stepStopHook.load();
  return query != nullptr && query();
}

void endReplyWaits() { platform::waits::endWaits(); }

namespace {
// The pumped pause of the window's thread through the one wait. Under a test's sleeper no real
// time passes: the slices are pumps only, and the sleeper is told each slice as it passes
// (eachSlice) or the time that passed once the pause is over. Without one it takes its real time.
bool pumpedPause(int milliseconds, SleepFunction sleeper, platform::waits::Wait::For what, bool eachSlice) {
  if (milliseconds <= 0 || !pumpsOnThisThread()) {
    if (sleeper != nullptr)
      sleeper(milliseconds);
    else if (milliseconds > 0)
      platform::waits::pause(milliseconds);
    return true;
  }
  platform::waits::Wait wait(what);
  if (wait.endsOnStop() && stopRequested()) return false;
  if (sleeper == nullptr) return platform::waits::pause(milliseconds, wait);
  int passed = 0;
  bool ended = false;
  while (passed < milliseconds && !ended) {
    const int slice = std::min(milliseconds - passed, platform::waits::kSliceMs);
    passed += slice;
    if (eachSlice) sleeper(slice);
    ended = wait.pumpAndCheck();
  }
  if (!eachSlice) sleeper(passed);
  return !ended;
}
}  // namespace

bool pauseMs(int milliseconds) {
  return pumpedPause(milliseconds, sleepHook.load(), platform::waits::Wait::For::Other, false);
}
bool linkPauseMs(int milliseconds) {
  return pumpedPause(milliseconds, nullptr, platform::waits::Wait::For::Other, false);
}
bool resetPauseMs(int milliseconds) {
  return pumpedPause(milliseconds, sleepHook.load(), platform::waits::Wait::For::Reset, true);
}
bool scriptWaitMs(int milliseconds) {
  return pumpedPause(milliseconds, sleepHook.load(), platform::waits::Wait::For::Idle, true);
}

}  // namespace runhooks
