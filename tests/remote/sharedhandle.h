#pragma once
// Callers that share one handle of a silent server: each waits for the calls before it to end, then
// its own reply wait, so the k-th of them ends k waits after they all started.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <vector>

namespace rapitest {

// What a getter call gave: its result code and the value it read.
template <class Value>
struct Answer {
  int result;
  Value value;
  bool operator==(const Answer& other) const { return result == other.result && value == other.value; }
};

template <class Value>
std::ostream& operator<<(std::ostream& out, const Answer<Value>& answer) {
  return out << "(" << answer.result << ", " << answer.value << ")";
}

// Runs `call` on `callers` threads at once; checks that their ends (in the order they came) lie one
// wait of waitMs apart from the start, none before its due time and each within 100 ms after it for
// every hand-over up to it (the k-th caller starts its wait when the one before it has ended, so the
// latencies of a loaded machine add up; a caller that waited for another's whole wait is still far
// outside).
inline void expectCallersEndOneWaitApart(int callers, int waitMs, const std::function<void()>& call) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::future<long long>> ends;
  for (int i = 0; i < callers; ++i) {
    ends.push_back(std::async(std::launch::async, [&] {
      call();
      return static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }));
  }
  std::vector<long long> endedMs;
  for (auto& end : ends) endedMs.push_back(end.get());
  std::sort(endedMs.begin(), endedMs.end());
  for (int i = 0; i < callers; ++i) {
    EXPECT_GE(endedMs[i], (i + 1) * waitMs - 5) << "caller " << i;
    EXPECT_LE(endedMs[i], (i + 1) * (waitMs + 100)) << "caller " << i;
  }
}

}  // namespace rapitest
