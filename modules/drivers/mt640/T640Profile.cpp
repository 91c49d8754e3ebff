// The T640's profile: CDMA and AMPS on a serial line or GPIB, its SCPI dialect, identity rows,
// option word, error check, calibration date and COMMON refusals.
#include "MT640.h"

namespace {

const char* const kTechnologies[] = {"CDMA", "AMPS"};
const char* const kTransports[] = {"USB/RS232", "GPIB"};
// The set-up record names the traffic band by the T640's own band words.
const CdmaBandRow kCdmaBands[] = {
    {"US800", 1, "US 800", "16", "RXUS800", "TXUS800", "CELL"},
    {"USPC", 2, "US PCS", "17", "RXUSPCS", "TXUSPCS", "PCS"},
    {"KPCS", 3, "Korean", "19", "RXKPCS", "TXKPCS", "KOR"},
    {"NMT450", 5, "NMT-450", "18", "RXNMT450", "TXNMT450", "NMT450"},
};
// The items of the shared limit table that the T640's lacks (GSM sensitivity, the further EDGE
// items, TD-SCDMA, the WCDMA inner-loop sequences, HSDPA, the WCDMA frequency errors and ACLR, the
// CDMA AWS, IMT2000 and AGPS items, the EV-DO AWS and IMT2000 items, LTE): their lines change
// nothing. The 279 items left are the T640's limit table.
const char* const kExcludedLimitKeys[] = {
    "GSM Sensitivity",
    "EDGE Error Vector Magnitude 95th%",
    "EDGE Origin Offset",
    "EDGE Burst Length",
    "EDGE Burst Length Bits",
    "EDGE Phase Error RMS",
    "EDGE Phase Error Peak",
    "TDSCDMA Peak Code Domain Error",
    "TDSCDMA Open Loop Power Control (OLPC)",
    "Inner Loop (Sequence A)",
    "Inner Loop (Sequence B,D,F)",
    "Inner Loop (Sequence H)",
    "Inner Loop (Sequence C,E)",
    "Inner Loop (Sequence G)",
    "HSDPA Power MAX (Class 4)",
    "HSDPA Power MAX (Class 3)",
    "HSDPA Power MAX (Class 2)",
    "HSDPA Power MAX (Class 1)",
    "TDSCDMA Power MAX (Class 4)",
    "TDSCDMA Power MAX (Class 3)",
    "TDSCDMA Power MAX (Class 2)",
    "TDSCDMA Power MAX (Class 1)",
    "TDSCDMA Power MIN",
    "TDSCDMA Power MEAN",
    "TDSCDMA Power OFF",
    "HSDPA Occupied Bandwidth",
    "TDSCDMA Occupied Bandwidth",
    "HSDPA Error Vector Magnitude RMS",
    "TDSCDMA Error Vector Magnitude RMS",
    "HSDPA Error Vector Magnitude Peak",
    "TDSCDMA Error Vector Magnitude Peak",
    "HSDPA Magnitude Error RMS",
    "TDSCDMA Magnitude Error RMS",
    "HSDPA Magnitude Error Peak",
    "TDSCDMA Magnitude Error Peak",
    "HSDPA Phase Error RMS",
    "TDSCDMA Phase Error RMS",
    "HSDPA Phase Error Peak",
    "TDSCDMA Phase Error Peak",
    "WCDMA Frequency Error",
    "WCDMA Frequency Error Band I+II",
    "WCDMA Frequency Error Band III+IV+IX+X",
    "WCDMA Frequency Error Band V+VI+VIII",
    "WCDMA Frequency Error Band VII",
    "HSDPA Frequency Error",
    "HSDPA Frequency Error Band I+II",
    "HSDPA Frequency Error Band III+IV+IX+X",
    "HSDPA Frequency Error Band V+VI+VIII",
    "HSDPA Frequency Error Band VII",
    "TDSCDMA Frequency Error",
    "HSDPA Rho",
    "TDSCDMA Rho",
    "HSDPA IQ Offset",
    "HSDPA IQ Imbalance",
    "TDSCDMA IQ Offset",
    "TDSCDMA IQ Imbalance",
    "WCDMA ACLR(5MHz)",
    "WCDMA ACLR(10MHz)",
    "HSDPA ACLR(5MHz)",
    "HSDPA ACLR(10MHz)",
    "TDSCDMA ACLR(1.6MHz)",
    "TDSCDMA ACLR(3.2MHz)",
    "TDSCDMA RSCP (normal condition)",
    "TDSCDMA RSCP (extreme condition)",
    "TDSCDMA Bit Error Rate",
    "HSDPA Block Error Rate",
    "TDSCDMA Block Error Rate",
    "HSDPA Throughput Category 1 & 2",
    "HSDPA Throughput Category 3 & 4",
    "HSDPA Throughput Category 5 & 6",
    "HSDPA Throughput Category 7 & 8",
    "HSDPA Throughput Category 9",
    "HSDPA Throughput Category 10",
    "HSDPA Throughput Category 11",
    "HSDPA Throughput Category 12",
    "CDMA AWS Power Class 1",
    "CDMA AWS Power Class 2",
    "CDMA AWS Power Class 3",
    "CDMA AWS Power Class 4",
    "CDMA AWS Power Class 5",
    "CDMA IMT2000 Power Class 1",
    "CDMA IMT2000 Power Class 2",
    "CDMA IMT2000 Power Class 3",
    "CDMA IMT2000 Power Class 4",
    "CDMA IMT2000 Power Class 5",
    "CDMA Freq. Error AWS",
    "CDMA Freq. Error IMT2000",
    "CDMA AGPS Latitude",
    "CDMA AGPS Longitude",
    "CDMA AGPS Altitude",
    "CDMA AGPS 2D Error",
    "EVDO Freq. Error AWS",
    "EVDO Freq. Error IMT2000",
    "LTE Power MAX (Class 3)",
    "LTE Power MIN",
    "LTE Average Power",
    "LTE Error Vector Magnitude RMS",
    "LTE Frequency Error",
    "LTE Occupied Bandwidth (5MHz)",
    "LTE Reference Sensitivity",
    "LTE Adjacent Channel Selectivity",
    "LTE Carrier Leakage IQOffset1",
    "LTE Carrier Leakage IQOffset2",
    "LTE Carrier Leakage IQOffset3",
    "LTE Inband EmissionsForNonAllocatedRB1",
    "LTE Inband EmissionsForNonAllocatedRB2",
    "LTE Inband EmissionsForNonAllocatedRB3",
    "LTE Spectrum Flatness Normal RB1",
    "LTE Spectrum Flatness Normal RB2",
    "LTE Spectrum Flatness Extreme RB1",
    "LTE Spectrum Flatness Extreme RB2",
    "LTE Spectrum Ripple1 Upperlimit RP1",
    "LTE Spectrum Ripple2 Upperlimit RP2",
    "LTE Spectrum Ripple12 Upperlimit RP12",
    "LTE Spectrum Ripple21 Upperlimit RP21",
    "TDSCDMA SEM Range1",
    "TDSCDMA SEM Range2",
    "TDSCDMA SEM Range3",
};
// The carrier's band: the primary, secondary and control-channel bands and the band text.
const ProductProfile::CarrierBandRow kCarrierBands[] = {
    {"USPCS", "PCS", "CELL", "PCS", "PCS"}, {"US800", "CELL", "PCS", "CELL", "CELL"},
    {"KPCS", "KOR", nullptr, "KOR", "KOR"}, {"NMT450", "NMT450", nullptr, "NMT450", "NMT450"},
    {"AWS", "AWS", nullptr, "AWS", "AWS"},
};
// Phone-record keys of bands and services the T640 does not measure: the 52 coupling keys of the
// GSM, WCDMA, CDMA and EV-DO bands it knows stay.
const char* const kExcludedRecordKeys[] = {
    "RXAWS",         "TXAWS",         "RXIMT2000",   "TXIMT2000",   "EVDORXAWS",      "EVDOTXAWS",
    "EVDORXIMT2000", "EVDOTXIMT2000", "DLTDSCDMA33", "ULTDSCDMA33", "DLTDSCDMA34",    "ULTDSCDMA34",
    "DLTDSCDMA35",   "ULTDSCDMA35",   "DLTDSCDMA36", "ULTDSCDMA36", "DLTDSCDMA37",    "ULTDSCDMA37",
    "DLTDSCDMA39",   "ULTDSCDMA39",   "AGPS",        "SPECIALS",    "AUTHENTICATION",
};
// Phone-settings keys of the T610 family that the T640 does not know.
const char* const kExcludedSettingsKeys[] = {"EVDO POWER CLASS AWS&", "EVDO POWER CLASS IMT2000&", "EVDO PHONE MODE&"};
// The older sets that answer in the T640's dialect show as a T640.
const ProductProfile::IdentityRewrite kIdentityRewrites[] = {
    {"DRNW,T645", "T645", "T640"},
    {"HBX ,T645", "T645", "T640"},
    {"PZX, T690", "T690", "T640"},
    {"PZX, T695", "T695", "T640"},
};
// The T64x sets have the US PCS band unless the choice bit picks the Korean one; the T690 and
// T695 the other way round.
const ProductProfile::PcsFamilyRow kPcsFamilies[] = {
    {"T64", true},
    {"T690", false},
    {"T695", false},
};
const ProductProfile::MissingOptionText kMissingOptionTexts[] = {
    {"FEX", "FEX (PCS) Option"},
    {"DUAL_BAND", "Dual Band PCS Option"},
    {"HYPER_BAND_HANDOFF", "Hyper Band Handoff Option"},
};
const CommonRefusal kRefusals[] = {
    {"COMMON_BatteryTest", RefusalKind::FailRow, "Battery Test not implmented for T640", WrapForm::CatchOnly},
    {"COMMON_bluetooth", RefusalKind::BluetoothBox,
     "Bluetooth test isn't supported by T640.\n\nPlease, disable it in the Config Tab.", WrapForm::CatchOnly},
};

}  // namespace

const ProductProfile& t640Profile() {
  static const ProductProfile profile{
      .moduleName = "T640",
      .moduleVersion = "0.1",
      .loggerName = "T640",
      .instrumentName = "T640",
      .technologies = kTechnologies,
      .transports = kTransports,
      .cdmaBands = kCdmaBands,
      .excludedLimitKeys = kExcludedLimitKeys,
      .excludedRecordKeys = kExcludedRecordKeys,
      .excludedSettingsKeys = kExcludedSettingsKeys,
      .evdoTextFailPopup = false,
      .tckOffersXyShuttle = true,
      .rereadsRecordAfterShuttleSwitch = true,
      .systemErrorRestartAdvice = true,
      .resetAudioDefaults = false,
      .commonRefusals = kRefusals,
      .cdmaResultsBufferAlwaysOn = true,
      .cdmaVoiceShieldBox = false,
      .colonPrefix = true,
      .gpibCarriageReturn = true,
      .serialQueryTimeout = 10,
      .commandReadsReply = false,
      .emptyAnswerReadAgain = true,
      .errorQueueQuery = "SYST:ERR?",
      .systemErrorFatalText =
          "FATAL ERROR !\nPlease restart the program\nand reboot your test equipment!\nThe test will be stopped ...",
      .systemErrorEntryLog = "SYSTEM:ERR.Queue: ",
      .systemErrorResets = false,
      .autoCouplingErrorStops = false,
      .identifyClearsStatus = true,
      .identityRewrites = kIdentityRewrites,
      .firmwareDropsLastCharacter = true,
      .identityAddressLine = false,
      .optionWordQuery = "DIAG:OPT:STAT?",
      .pcsFamilies = kPcsFamilies,
      .missingOptionTexts = kMissingOptionTexts,
      .calibrationMonthName = true,
      .carrierBandRows = kCarrierBands,
      .plainInitProgram = true,
  };
  return profile;
}
