#include "rapitestseam.h"

#include <cmath>
#include <mutex>

namespace {
std::mutex seamMutex;
RapiTestSeam seam;
}  // namespace

void setRapiTestSeam(const RapiTestSeam& value) {
  std::lock_guard<std::mutex> lock(seamMutex);
  seam = value;
}

RapiTestSeam rapiTestSeam() {
  std::lock_guard<std::mutex> lock(seamMutex);
  return seam;
}

int rapiScaledWait(int milliseconds) {
  if (milliseconds <= 0) return milliseconds;
  double scaled = std::lround(milliseconds * rapiTestSeam().waitScale);
  return scaled < 1 ? 1 : static_cast<int>(scaled);
}
