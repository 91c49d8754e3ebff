// The T620's profile: the T610 family without TD-SCDMA and without the IMT-2000 band class.
#include "MT620.h"

namespace {

// These arrays sit at namespace scope, so they outlive the profile that is built from them.
const char* const kTechnologies[] = {"GSM", "CDMA", "GPRS", "EDGE", "WCDMA", "EVDO", "AMPS"};
const char* const kTransports[] = {"TCP", "USB/RS232", "GPIB"};
// The number in a row is not its position: 4 is skipped, so "AWS" is the fifth row but carries 6.
// Look a band up by its fields, not by index.
const CdmaBandRow kCdmaBands[] = {
    {"US800", 1, "US 800", "16", "RXUS800", "TXUS800"}, {"USPC", 2, "US PCS", "17", "RXUSPCS", "TXUSPCS"},
    {"KPCS", 3, "Korean", "19", "RXKPCS", "TXKPCS"},    {"NMT450", 5, "NMT-450", "18", "RXNMT450", "TXNMT450"},
    {"AWS", 6, "AWS", "20", "RXAWS", "TXAWS"},
};
// The IMT2000 items belong here because kCdmaBands has no IMT2000 row; a change to one list calls
// for a look at the other.
const char* const kExcludedLimitKeys[] = {
    "CDMA IMT2000 Power Class 1", "CDMA IMT2000 Power Class 2", "CDMA IMT2000 Power Class 3",
    "CDMA IMT2000 Power Class 4", "CDMA IMT2000 Power Class 5", "CDMA Freq. Error IMT2000",
    "CDMA AGPS Latitude",         "CDMA AGPS Longitude",        "CDMA AGPS Altitude",
    "CDMA AGPS 2D Error",         "EVDO Freq. Error IMT2000",   "TDSCDMA SEM Range1",
    "TDSCDMA SEM Range2",         "TDSCDMA SEM Range3",
};
const char* const kExcludedRecordKeys[] = {
    "RXIMT2000",   "TXIMT2000",   "EVDORXIMT2000", "EVDOTXIMT2000", "AGPS",        "DLTDSCDMA33",
    "ULTDSCDMA33", "DLTDSCDMA34", "ULTDSCDMA34",   "DLTDSCDMA35",   "ULTDSCDMA35", "DLTDSCDMA36",
    "ULTDSCDMA36", "DLTDSCDMA37", "ULTDSCDMA37",   "DLTDSCDMA39",   "ULTDSCDMA39",
};
// The trailing "&" is part of the key text.
const char* const kExcludedSettingsKeys[] = {"EVDO POWER CLASS IMT2000&"};
}  // namespace

const ProductProfile& t620Profile() {
  // Built once, on the first call, and valid until the process ends, so the MT620 constructor can
  // use it at any time. Designated initialisers must keep the member order of ProductProfile;
  // members not named take their defaults.
  static const ProductProfile profile{
      .moduleName = "T620",
      .moduleVersion = "0.1",
      .loggerName = "T620",
      .instrumentName = "T620",
      .technologies = kTechnologies,
      .transports = kTransports,
      .cdmaBands = kCdmaBands,
      .excludedLimitKeys = kExcludedLimitKeys,
      .combinedFrequencyErrorSetsBandVII = false,
      .excludedRecordKeys = kExcludedRecordKeys,
      .excludedSettingsKeys = kExcludedSettingsKeys,
      .evdoTextFailPopup = false,
      .transportRequired = true,
      .tckOffersXyShuttle = true,
      .rereadsRecordAfterShuttleSwitch = true,
      .parameterErrorLogLine = false,
  };
  return profile;
}
