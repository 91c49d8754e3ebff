#include "platform/waits/onewait.h"

#include <cxxabi.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/waits/waits.h"

namespace platform::waits {
namespace {

std::atomic<PumpFunction> g_pump{nullptr};
std::atomic<StopQueryFunction> g_stopQuery{nullptr};
std::atomic<std::thread::id> g_windowThread{};
std::atomic<PumpObserver> g_pumpObserver{nullptr};
std::atomic<int> g_generation{0};
// The pumping waits alive on the window's thread, outside the pump's events (a watch reads it from
// another thread).
std::atomic<int> g_windowWaits{0};
// A second Stop or the close has ended the resets of the stopped run (endResets).
std::atomic<bool> g_resetsEnded{false};
// The C++ ABI's per-thread exception data, its first two members as the ABI lays them out: the
// exceptions caught and the count of those thrown and not yet caught, which std::uncaught_exceptions
// gives through a lookup of the runtime's thread-local data on every call.
struct EhGlobals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

// The calling thread's waits, reset scopes and errand, in one block of static TLS: every Wait
// reads them, and the library is loaded with the program, so no lookup is needed to reach them.
struct ThreadWaits {
  int waitsHere = 0;
  int resetScopes = 0;
  // How deep the thread is in what its pump runs.
  int pumping = 0;
  // The errand the calling worker runs for the window's thread, if any.
  const Errand* errand = nullptr;
  // The thread's exception data, looked up once.
  const EhGlobals* eh = nullptr;
};
thread_local ThreadWaits t_here __attribute__((tls_model("initial-exec")));

// std::uncaught_exceptions() of the calling thread, read from its exception data.
int uncaughtExceptionsHere() {
  if (t_here.eh == nullptr) [[unlikely]]
    t_here.eh = reinterpret_cast<const EhGlobals*>(abi::__cxa_get_globals());
  return static_cast<int>(t_here.eh->uncaughtExceptions);
}
// Read and written on the window's thread only.
int64_t g_lastPumpUs = 0;
bool g_lastReplyMissing = false;

constexpr int64_t kSliceUs = int64_t{kSliceMs} * 1000;

}  // namespace

int64_t steadyUs() {
  // The steady clock's own source, read without the library's wrapper around it.
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

void setPump(PumpFunction pump) {
  g_windowThread = pump != nullptr ? std::this_thread::get_id() : std::thread::id();
  g_pump = pump;
  g_lastPumpUs = steadyUs();
  // A new window's thread has had no reply wait yet.
  g_lastReplyMissing = false;
  if (PumpObserver observer = g_pumpObserver.load()) observer(pump != nullptr);
}

void setPumpObserver(PumpObserver observer) { g_pumpObserver = observer; }

void setStopQuery(StopQueryFunction query) { g_stopQuery = query; }

bool stopRequested() {
  StopQueryFunction query = g_stopQuery.load();
  return query != nullptr && query();
}

bool onWindowThread() { return g_pump.load() != nullptr && g_windowThread.load() == std::this_thread::get_id(); }

void pumpNow() {
  if (!onWindowThread()) return;
  if (PumpFunction pump = g_pump.load()) {
    // What the pump runs is no part of the waits it runs inside.
    const int waits = g_windowWaits.exchange(0, std::memory_order_relaxed);
    struct Pumping {
      Pumping() { ++t_here.pumping; }
      ~Pumping() { --t_here.pumping; }
      Pumping(const Pumping&) = delete;
      Pumping& operator=(const Pumping&) = delete;
    } pumping;
    pump();
    g_windowWaits.fetch_add(waits, std::memory_order_relaxed);
    g_lastPumpUs = steadyUs();
  }
}

void endWaits() { ++g_generation; }

bool inPump() { return t_here.pumping > 0; }
bool windowThreadInAWait() { return g_windowWaits.load(std::memory_order_relaxed) > 0; }
void endResets() { g_resetsEnded = true; }
void resumeResets() { g_resetsEnded = false; }
bool resetsEnded() { return g_resetsEnded.load(); }

ResetScope::ResetScope() { ++t_here.resetScopes; }
ResetScope::~ResetScope() { --t_here.resetScopes; }
bool ResetScope::active() { return t_here.resetScopes > 0; }

Wait::Wait(For what)
    : pumps_(onWindowThread()),
      for_(what),
      resets_(what == For::Reset || (what != For::Idle && t_here.resetScopes > 0)) {
  if (what != For::Idle) ++t_here.waitsHere;
  if (!pumps_) {
    errand_ = t_here.errand;
    return;
  }
  g_windowWaits.fetch_add(1, std::memory_order_relaxed);
  if (what == For::Reply) exceptionsAtStart_ = uncaughtExceptionsHere();
  stoppedAtStart_ = !resets_ && stopRequested();
  generation_ = g_generation.load();
  // A reset that was ended waits no more: its read fails at once, as a silent device's.
  if (resets_ && g_resetsEnded.load()) ended_ = true;
  // Only a wait begun after a Stop is bounded from its start.
  if (stoppedAtStart_) startUs_ = steadyUs();
}

Wait::~Wait() {
  if (for_ != For::Idle) --t_here.waitsHere;
  if (pumps_) g_windowWaits.fetch_sub(1, std::memory_order_relaxed);
  // Left by an exception passing through it: the exchange got no reply.
  if (pumps_ && for_ == For::Reply) g_lastReplyMissing = uncaughtExceptionsHere() > exceptionsAtStart_;
}

int Wait::sliceOf(int wantMs) const {
  if (errand_ != nullptr) return wantMs < 0 ? kSliceMs : std::min(wantMs, kSliceMs);
  if (!pumps_) return wantMs;
  const int64_t dueUs = g_lastPumpUs + kSliceUs - steadyUs();
  const int dueMs = static_cast<int>(std::clamp<int64_t>((dueUs + 999) / 1000, 1, kSliceMs));
  return wantMs < 0 ? dueMs : std::min(wantMs, dueMs);
}

bool Wait::decide() {
  if (g_generation.load() != generation_) return ended_ = true;
  if (resets_) return ended_ = g_resetsEnded.load();
  if (!stoppedAtStart_) return ended_ = stopRequested();
  return ended_ = steadyUs() - startUs_ >= int64_t{scaledWaitMs(kStoppedMs)} * 1000;
}

bool Wait::checkSliced() {
  if (errand_ != nullptr) return ended_ = ended_ || errand_->givenUp();
  if (ended_) return true;
  if (steadyUs() - g_lastPumpUs >= kSliceUs) pumpNow();
  return decide();
}

bool Wait::pumpAndCheck() {
  if (errand_ != nullptr) return check();
  if (!pumps_) return false;
  if (ended_) return true;
  pumpNow();
  return decide();
}

bool Wait::checkBeforePump(int blockMs, int64_t nowUs) {
  if (ended_) return true;
  // The call may last blockMs and about as long again by the timer tick: the window's next pump
  // is made now unless it is due at least that late.
  if (nowUs - g_lastPumpUs <= kSliceUs - 2 * int64_t{blockMs} * 1000) return false;
  pumpNow();
  return decide();
}

bool Wait::underWay() { return t_here.waitsHere > 0; }
bool Wait::lastReplyMissing() { return g_lastReplyMissing; }

Ready pollFd(int fd, short events, int timeoutMs, Wait& wait, short* revents) {
  const int64_t endUs = steadyUs() + int64_t{std::max(timeoutMs, 0)} * 1000;
  for (;;) {
    if (wait.ended()) return Ready::Ended;
    int leftMs = -1;
    if (timeoutMs >= 0) leftMs = static_cast<int>(std::max<int64_t>(0, (endUs - steadyUs() + 999) / 1000));
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, wait.sliceOf(leftMs));
    const int error = errno;
    // Asked whatever the call brought, so a peer that keeps the descriptor ready cannot hold the
    // window or outlast a Stop. An event that came is still taken: the caller's next wait ends.
    const bool ended = wait.check();
    if (n > 0) {
      if (revents != nullptr) *revents = p.revents;
      if (p.revents & POLLNVAL) {
        errno = EBADF;
        return Ready::Failed;
      }
      return Ready::Yes;
    }
    if (ended) return Ready::Ended;
    if (n < 0 && error != EINTR) {
      errno = error;
      return Ready::Failed;
    }
    if (timeoutMs >= 0 && steadyUs() >= endUs) return Ready::TimedOut;
  }
}

bool pause(int milliseconds, Wait& wait) {
  if (wait.check() || (wait.endsOnStop() && stopRequested())) return false;
  if (milliseconds <= 0) return true;
  const int64_t endUs = steadyUs() + int64_t{milliseconds} * 1000;
  for (;;) {
    const int64_t leftUs = endUs - steadyUs();
    if (leftUs <= 0) return true;
    const int64_t sliceUs = wait.sliced() ? std::min<int64_t>(leftUs, int64_t{wait.sliceOf(-1)} * 1000) : leftUs;
    std::this_thread::sleep_for(std::chrono::microseconds(sliceUs));
    if (wait.check()) return false;
  }
}

bool pause(int milliseconds) {
  Wait wait;
  return pause(milliseconds, wait);
}

bool writeFd(int fd, const char* data, size_t size, int timeoutMs, Wait& wait) {
  const int64_t endUs = steadyUs() + int64_t{std::max(timeoutMs, 0)} * 1000;
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::write(fd, data + sent, size - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      if (sent < size && wait.check()) {
        errno = ECANCELED;
        return false;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The output is held: wait until the descriptor takes more, the time passes or the wait ends.
      int leftMs = -1;
      if (timeoutMs >= 0) {
        leftMs = static_cast<int>(std::max<int64_t>(0, (endUs - steadyUs() + 999) / 1000));
        if (leftMs == 0) {
          errno = ETIMEDOUT;
          return false;
        }
      }
      const Ready ready = pollFd(fd, POLLOUT, leftMs, wait);
      if (ready == Ready::Failed) return false;
      if (ready == Ready::Ended) {
        errno = ECANCELED;
        return false;
      }
      continue;
    }
    if (n == 0) errno = EIO;
    return false;
  }
  return true;
}

Errand::Errand() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
Errand::~Errand() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

Errand::Scope::Scope(const Errand& errand) : outer_(t_here.errand) { t_here.errand = &errand; }
Errand::Scope::~Scope() { t_here.errand = outer_; }

void Errand::finish() {
  finished_.store(true, std::memory_order_release);
  // The counter only grows: the descriptor stays readable from now on.
  const uint64_t one = 1;
  while (descriptor_ >= 0 && ::write(descriptor_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}
bool Errand::finished() const { return finished_.load(std::memory_order_acquire); }
void Errand::giveUp() { givenUp_.store(true, std::memory_order_release); }
bool Errand::givenUp() const { return givenUp_.load(std::memory_order_acquire); }

Ready Errand::waitFor(int timeoutMs, Wait& wait) const {
  if (finished()) return Ready::Yes;
  if (descriptor_ < 0) {
    errno = EMFILE;
    return Ready::Failed;
  }
  const Ready ready = pollFd(descriptor_, POLLIN, timeoutMs, wait);
  return ready == Ready::Yes || finished() ? Ready::Yes : ready;
}

}  // namespace platform::waits
