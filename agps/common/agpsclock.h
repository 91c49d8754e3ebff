#pragma once
// The clock and the sleep of the A-GPS libraries: the time of day their sessions and logs read and
// the waits they make. Tests install a fake; by default the local time and a real sleep, which a
// cancel of the thread's call ends at once (platform/com/callcancel.h).
#include <cstdint>

#include "platform/clock/systemtime.h"

namespace agps {

using TimeOfDayFunction = SYSTEMTIME (*)();
using SleepFunction = void (*)(uint32_t milliseconds);

// Null restores the default.
void setTimeOfDay(TimeOfDayFunction function);
void setSleeper(SleepFunction function);

SYSTEMTIME timeOfDay();
void sleepMs(uint32_t milliseconds);

}  // namespace agps
