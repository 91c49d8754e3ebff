#include "RunHooks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/waits/waits.h"

namespace runhooks {
namespace detail {
std::atomic<PumpFunction> pumpHook{nullptr};
}  // namespace detail
using detail::pumpHook;
namespace {
std::atomic<SleepFunction> sleepHook{nullptr};
std::atomic<ClockFunction> clockHook{nullptr};
std::atomic<StopQueryFunction> stopHook{nullptr};
std::atomic<std::thread::id> pumpThread{};
std::atomic<int> replyWaitGeneration{0};
thread_local int replyWaitsHere = 0;
// Written and read on the window's thread only (the waits that pump, and the pump's installation).
bool lastReplyWasMissing = false;
std::mutex endMutex;
std::condition_variable endWoken;
}  // namespace

void setMessagePump(PumpFunction pump) {
  pumpThread = pump != nullptr ? std::this_thread::get_id() : std::thread::id();
  pumpHook = pump;
  // A new window's thread has had no reply wait yet.
  lastReplyWasMissing = false;
}
bool detail::pumpThreadIsThisOne() { return pumpThread.load() == std::this_thread::get_id(); }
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

bool waitForEnd(const std::atomic<bool>& ended, int milliseconds) {
  const SleepFunction sleeper = sleepHook.load();
  const int realMs = std::max(0, sleeper != nullptr ? std::min(milliseconds, kTestSliceMs) : milliseconds);
  {
    std::unique_lock<std::mutex> lock(endMutex);
    if (endWoken.wait_for(lock, std::chrono::milliseconds(realMs),
                          [&] { return ended.load(std::memory_order_acquire); }))
      return true;
  }
  if (sleeper != nullptr && milliseconds > 0) sleeper(milliseconds);
  return ended.load(std::memory_order_acquire);
}

void wakeEndWaits() {
  // Taking the lock orders the wake after a waiter's check of its flag: a waiter that saw the
  // flag clear is already waiting when the notice comes.
  { std::lock_guard<std::mutex> lock(endMutex); }
  endWoken.notify_all();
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

void endReplyWaits() { ++replyWaitGeneration; }

void ReplyWait::begin() {
  ++replyWaitsHere;
  exceptionsAtStart_ = std::uncaught_exceptions();
  stoppedAtStart_ = stopRequested();
  generation_ = replyWaitGeneration.load();
  startMs_ = platform::msSinceStart();
}

void ReplyWait::end() {
  --replyWaitsHere;
  // Ended by an exception passing through it: the exchange got no reply.
  if (forReply_) lastReplyWasMissing = std::uncaught_exceptions() > exceptionsAtStart_;
}

bool ReplyWait::pumpAndCheckEnded() {
  if (!pumps_) return false;
  pumpMessages();
  if (replyWaitGeneration.load() != generation_) return true;
  if (!stoppedAtStart_) return stopRequested();
  return platform::msSinceStart() - startMs_ >= platform::scaledWaitMs(kStoppedReplyMs);
}

bool ReplyWait::underWay() { return replyWaitsHere > 0; }
bool ReplyWait::lastReplyMissing() { return lastReplyWasMissing; }

namespace {
// The pumped pause of the window's thread, told to the sleeper given (a test's, for a module's
// pause) or, without one, taking its real time.
bool pumpedPause(int milliseconds, SleepFunction sleeper) {
  if (milliseconds <= 0 || !pumpsOnThisThread()) {
    if (sleeper != nullptr)
      sleeper(milliseconds);
    else if (milliseconds > 0)
      platform::sleepMs(static_cast<uint32_t>(milliseconds));
    return true;
  }
  if (stopRequested()) return false;
  ReplyWait wait(ReplyWait::For::Pause);
  if (sleeper != nullptr) {
    int passed = 0;
    bool ended = false;
    while (passed < milliseconds && !ended) {
      passed += std::min(milliseconds - passed, ReplyWait::kSliceMs);
      ended = wait.pumpAndCheckEnded();
    }
    sleeper(passed);
    return !ended;
  }
  // A clock finer than milliseconds: the pause lasts at least its whole time.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return true;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(ReplyWait::kSliceMs)));
    if (wait.pumpAndCheckEnded()) return false;
  }
}
}  // namespace

bool pauseMs(int milliseconds) { return pumpedPause(milliseconds, sleepHook.load()); }
bool linkPauseMs(int milliseconds) { return pumpedPause(milliseconds, nullptr); }

bool scriptWaitMs(int milliseconds) {
  if (!pumpsOnThisThread()) {
    sleepMs(milliseconds);
    return true;
  }
  for (int left = milliseconds; left > 0; left -= kScriptWaitSliceMs) {
    sleepMs(std::min(left, kScriptWaitSliceMs));
    pumpMessages();
    if (stopRequested()) return false;
  }
  return true;
}

}  // namespace runhooks
