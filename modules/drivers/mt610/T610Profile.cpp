// The T610's profile: what the driver core and the family's routines read of the model.
#include "MT610.h"

namespace {

const char* const kTechnologies[] = {"GSM", "CDMA", "GPRS", "EDGE", "WCDMA", "EVDO", "AMPS", "TDSCDMA"};
const char* const kTransports[] = {"TCP", "USB/RS232", "GPIB"};

}  // namespace

const ProductProfile& t610Profile() {
  static const ProductProfile profile{"T610", "0.1", "T610", "T610", kTechnologies, kTransports, {}};
  return profile;
}
