// The T630's profile: the T610 family without CDMA, EV-DO and AMPS, with its own answers, error
// check, option and firmware checks and COMMON refusals.
#include "MT630.h"

namespace {

const char* const kTechnologies[] = {"GSM", "GPRS", "EDGE", "WCDMA", "TDSCDMA"};
const char* const kTransports[] = {"TCP", "USB/RS232", "GPIB"};
// The T610's limit items that the T630's limit table lacks.
const char* const kExcludedLimitKeys[] = {
    "CDMA AWS Power Class 1",     "CDMA AWS Power Class 2",     "CDMA AWS Power Class 3",
    "CDMA AWS Power Class 4",     "CDMA AWS Power Class 5",     "CDMA IMT2000 Power Class 1",
    "CDMA IMT2000 Power Class 2", "CDMA IMT2000 Power Class 3", "CDMA IMT2000 Power Class 4",
    "CDMA IMT2000 Power Class 5", "CDMA Freq. Error AWS",       "CDMA Freq. Error IMT2000",
    "CDMA AGPS Latitude",         "CDMA AGPS Longitude",        "CDMA AGPS Altitude",
    "CDMA AGPS 2D Error",         "EVDO Freq. Error AWS",       "EVDO Freq. Error IMT2000",
    "TDSCDMA SEM Range1",         "TDSCDMA SEM Range2",         "TDSCDMA SEM Range3",
};
// Phone-record keys of bands and services the T630 does not measure.
const char* const kExcludedRecordKeys[] = {
    "RXAWS", "TXAWS", "RXIMT2000", "TXIMT2000", "EVDORXAWS", "EVDOTXAWS", "EVDORXIMT2000", "EVDOTXIMT2000", "AGPS",
};
const CommonRefusal kRefusals[] = {
    {"COMMON_powSupply", RefusalKind::ContinueBox, "POW_SUPPLY is not supported by T630."},
    {"COMMON_powVolt", RefusalKind::ContinueBox, "POW_VOLT is not supported by T630."},
};
// The battery test knows GSM and WCDMA calls only, asked in the long form.
const BatterySystemRow kBatterySystems[] = {
    {"\"GSM\"", ":STATus:OPERation:SIGNalling:GSM:CONDition?", 4, false},
    {"\"WCDM\"", ":STATus:OPERation:SIGNalling:WCDMA:CONDition?", 8, false},
};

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
      .excludedLimitKeys = kExcludedLimitKeys,
      .combinedFrequencyErrorSetsBandVII = false,
      .excludedRecordKeys = kExcludedRecordKeys,
      .tckOffersXyShuttle = true,
      .rereadsRecordAfterShuttleSwitch = true,
      .nanAnswerInvalid = true,
      .systemErrorRestartAdvice = true,
      .resetAudioDefaults = false,
      .readsHandoverOption = true,
      .disconnectAfterOptions = false,
      .calibrationYearMonthDay = true,
      .versionCheckThirdArgument = true,
      .commonRefusals = kRefusals,
      .batterySystems = kBatterySystems,
      .localAfterPreload = true,
      .tdscdmaCouplingTriples = true,
      .couplingModelTdscdma = true,
      .noCdmaUserCouplingData = true,
      .bluetoothBaud = "115200",
      .bluetoothProgress = {10, 20, 30, 40, 50},
  };
  return profile;
}
