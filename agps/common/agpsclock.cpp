/*
 * Sends clock reads and waits through two process-wide hooks, with the platform's functions as the
 * fallback while a hook is null. The hooks are atomic, so one thread may set them while another
 * reads.
 */
#include "agpsclock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "numberhelpers.h"
#include "platform/com/callcancel.h"

namespace agps {

namespace {
std::atomic<TimeOfDayFunction> timeOfDayHook{nullptr};
std::atomic<SleepFunction> sleepHook{nullptr};
}  // namespace

void setTimeOfDay(TimeOfDayFunction function) { timeOfDayHook = function; }
void setSleeper(SleepFunction function) { sleepHook = function; }

SYSTEMTIME timeOfDay() {
  // Loaded once, so the pointer tested is the pointer called even if the hook is reset in between.
  TimeOfDayFunction f = timeOfDayHook;
  return f ? f() : GetLocalSystemTime();
}

// The default pause takes an int, so longer waits are cut to INT32_MAX instead of turning
// negative.
void sleepMs(uint32_t milliseconds) {
  SleepFunction f = sleepHook;
  if (f)
    f(milliseconds);
  else
    com::cancellablePause(static_cast<int>(std::min<uint32_t>(milliseconds, INT32_MAX)));
}

}  // namespace agps
