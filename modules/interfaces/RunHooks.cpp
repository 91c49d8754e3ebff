#include "RunHooks.h"

#include <atomic>

#include "platform/clock/clock.h"

namespace runhooks {
namespace {
std::atomic<PumpFunction> pumpHook{nullptr};
std::atomic<SleepFunction> sleepHook{nullptr};
std::atomic<ClockFunction> clockHook{nullptr};
std::atomic<StopQueryFunction> stopHook{nullptr};
std::atomic<int> pumpedReplyWaits{0};
}  // namespace

void setMessagePump(PumpFunction pump) { pumpHook = pump; }
void pumpMessages() {
  if (PumpFunction pump = pumpHook.load()) pump();
}

void setSleeper(SleepFunction sleeper) { sleepHook = sleeper; }
void sleepMs(int milliseconds) {
  if (SleepFunction sleeper = sleepHook.load())
    sleeper(milliseconds);
  else if (milliseconds > 0)
    platform::sleepMs(static_cast<uint32_t>(milliseconds));
}

void setClock(ClockFunction clock) { clockHook = clock; }
int64_t msSinceStart() {
  if (ClockFunction clock = clockHook.load()) return clock();
  return platform::msSinceStart();
}

void setStopQuery(StopQueryFunction query) { stopHook = query; }
bool stopRequested() {
  StopQueryFunction query = stopHook.load();
  return query && query();
}

PumpedReplyWaits::PumpedReplyWaits() { ++pumpedReplyWaits; }
PumpedReplyWaits::~PumpedReplyWaits() { --pumpedReplyWaits; }
bool replyWaitsPump() { return pumpedReplyWaits.load() > 0; }

}  // namespace runhooks
