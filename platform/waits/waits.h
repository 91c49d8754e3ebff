#pragma once

namespace platform {

// The fixed waits of the device links (time-outs, pauses between tries) are multiplied by this
// process-wide scale: 1.0 in the product; tests shorten the waits without changing the logic.
void setWaitScale(double scale);
double waitScale();
// milliseconds times the scale, at least 1 when milliseconds is positive.
int scaledWaitMs(int milliseconds);

}  // namespace platform
