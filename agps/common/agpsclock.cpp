#include "agpsclock.h"

#include <atomic>

#include "numberhelpers.h"
#include "platform/clock/clock.h"

namespace agps {

namespace {
std::atomic<TimeOfDayFunction> timeOfDayHook{nullptr};
std::atomic<SleepFunction> sleepHook{nullptr};
}  // namespace

void setTimeOfDay(TimeOfDayFunction function) { timeOfDayHook = function; }
void setSleeper(SleepFunction function) { sleepHook = function; }

SYSTEMTIME timeOfDay() {
  TimeOfDayFunction f = timeOfDayHook;
  return f ? f() : GetLocalSystemTime();
}

void sleepMs(uint32_t milliseconds) {
  SleepFunction f = sleepHook;
  if (f)
    f(milliseconds);
  else
    platform::sleepMs(milliseconds);
}

}  // namespace agps
