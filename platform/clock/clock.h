#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since the process started, from a steady wall clock (the system's "clock()" runs
// on this; the C library's clock() measures CPU time on Linux and must not be used).
int64_t msSinceStart();

// A millisecond tick count from the steady clock that wraps at 2^32, like GetTickCount.
uint32_t tickCount();

// Blocks the calling thread for the given milliseconds.
void sleepMs(uint32_t milliseconds);

// The Windows C runtime's rand(): RAND_MAX 32767 and the same sequence for the same seed, for code
// whose results depend on that range (values divided by 32767) or sequence.
class WinRand {
 public:
  static constexpr int kMax = 32767;
  explicit WinRand(uint32_t seed = 1) : state_(seed) {}
  void seed(uint32_t seed) { state_ = seed; }
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fff);
  }

 private:
  uint32_t state_;
};

// The process-wide generator behind the system's srand()/rand() calls.
void winSrand(uint32_t seed);
int winRand();

}  // namespace platform
