// The T630's profile: the T610 family without CDMA, EV-DO and AMPS.
#include "MT630.h"

namespace {

const char* const kTechnologies[] = {"GSM", "GPRS", "EDGE", "WCDMA", "TDSCDMA"};
const char* const kTransports[] = {"TCP", "USB/RS232", "GPIB"};

}  // namespace

const ProductProfile& t630Profile() {
  static const ProductProfile profile{
      .moduleName = "T630",
      .moduleVersion = "0.1",
      .loggerName = "T630",
      .instrumentName = "T630",
      .technologies = kTechnologies,
      .transports = kTransports,
      .cdmaBands = {},
      .nanAnswerInvalid = true,
  };
  return profile;
}
