#pragma once
// The clock the paired benchmarks time each side's exchange with, and the order they take turns in.
#include <chrono>

namespace benchclock {

using Clock = std::chrono::steady_clock;

inline double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Runs the two sides' exchanges of one iteration, each side first in every other iteration: what
// one exchange leaves behind for the next (caches, a peer's thread just woken) falls on both alike.
template <class A, class B>
void inTurns(bool& aFirst, A&& a, B&& b) {
  if (aFirst) {
    a();
    b();
  } else {
    b();
    a();
  }
  aFirst = !aFirst;
}

}  // namespace benchclock
