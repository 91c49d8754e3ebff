#pragma once
#include "platform/waits/waits.h"

namespace testsupport {

// The links' waits in the station fixtures: a serial read ends only after a pause of silence, a
// run exchanges hundreds of lines and a TCP link pauses after it closes, so the fixtures run the
// links at a tenth of the product's waits. Whether a reply is missing is still decided by the count
// of empty reads or read attempts.
constexpr double kStationWaitScale = 0.1;

// Sets the links' wait scale for the scope's lifetime; the scale found comes back at the end.
class WaitScaleScope {
 public:
  explicit WaitScaleScope(double scale) : saved_(platform::waitScale()) { platform::setWaitScale(scale); }
  ~WaitScaleScope() { platform::setWaitScale(saved_); }
  WaitScaleScope(const WaitScaleScope&) = delete;
  WaitScaleScope& operator=(const WaitScaleScope&) = delete;

 private:
  double saved_;
};

}  // namespace testsupport
