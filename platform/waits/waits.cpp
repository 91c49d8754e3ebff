#include "platform/waits/waits.h"

namespace platform {

namespace detail {
std::atomic<double> g_waitScale{1.0};
}

void setWaitScale(double scale) { detail::g_waitScale = scale > 0 ? scale : 1.0; }
double waitScale() { return detail::g_waitScale; }

}  // namespace platform
