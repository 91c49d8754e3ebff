#include "platform/waits/waits.h"

#include <atomic>
#include <cmath>

namespace platform {

namespace {
std::atomic<double> g_scale{1.0};
}

void setWaitScale(double scale) { g_scale = scale > 0 ? scale : 1.0; }
double waitScale() { return g_scale; }

int scaledWaitMs(int milliseconds) {
  if (milliseconds <= 0) return milliseconds;
  double scaled = std::ceil(milliseconds * g_scale.load());
  return scaled < 1 ? 1 : static_cast<int>(scaled);
}

}  // namespace platform
