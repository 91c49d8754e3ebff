#include "rapitestseam.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace {
std::mutex seamMutex;
RapiTestSeam seam;
// The scale alone, read by every wait of every call without taking the seam's lock.
std::atomic<double> waitScale{1.0};
}  // namespace

void setRapiTestSeam(const RapiTestSeam& value) {
  std::lock_guard<std::mutex> lock(seamMutex);
  seam = value;
  waitScale.store(value.waitScale, std::memory_order_relaxed);
}

RapiTestSeam rapiTestSeam() {
  std::lock_guard<std::mutex> lock(seamMutex);
  return seam;
}

int rapiScaledWait(int milliseconds) {
  if (milliseconds <= 0) return milliseconds;
  const double scale = waitScale.load(std::memory_order_relaxed);
  if (scale == 1.0) return milliseconds;
  double scaled = std::lround(milliseconds * scale);
  return scaled < 1 ? 1 : static_cast<int>(scaled);
}
