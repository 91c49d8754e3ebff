#pragma once
#include <atomic>
#include <cmath>

namespace platform {

// The fixed waits of the device links (time-outs, pauses between tries) are multiplied by this
// process-wide scale: 1.0 in the product; tests shorten the waits without changing the logic.
void setWaitScale(double scale);
double waitScale();

namespace detail {
extern std::atomic<double> g_waitScale;
}

// milliseconds times the scale, at least 1 when milliseconds is positive. Inline: the links work
// out their waits on every exchange.
inline int scaledWaitMs(int milliseconds) {
  if (milliseconds <= 0) return milliseconds;
  const double scale = detail::g_waitScale.load(std::memory_order_relaxed);
  if (scale == 1.0) return milliseconds;
  const double scaled = std::ceil(milliseconds * scale);
  return scaled < 1 ? 1 : static_cast<int>(scaled);
}

}  // namespace platform
