#pragma once
// The clock the paired benchmarks time each side's exchange with.
#include <chrono>

namespace benchclock {

using Clock = std::chrono::steady_clock;

inline double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace benchclock
