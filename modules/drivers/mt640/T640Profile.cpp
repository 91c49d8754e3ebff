// The T640's profile: CDMA and AMPS on a serial line or GPIB, its SCPI dialect, identity rows,
// option word, error check, calibration date and COMMON refusals.
#include "MT640.h"

namespace {

const char* const kTechnologies[] = {"CDMA", "AMPS"};
const char* const kTransports[] = {"USB/RS232", "GPIB"};
const CdmaBandRow kCdmaBands[] = {
    {"US800", 1, "US 800", "16", "RXUS800", "TXUS800"},
    {"USPC", 2, "US PCS", "17", "RXUSPCS", "TXUSPCS"},
    {"KPCS", 3, "Korean", "19", "RXKPCS", "TXKPCS"},
    {"NMT450", 5, "NMT-450", "18", "RXNMT450", "TXNMT450"},
};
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
    {"COMMON_BatteryTest", RefusalKind::FailRow, "Battery Test not implmented for T640"},
    {"COMMON_bluetooth", RefusalKind::ContinueBoxWhenEnabled,
     "Bluetooth test isn't supported by T640.\n\nPlease, disable it in the Config Tab."},
};
// The CDMA and AMPS operations whose routines come with the CDMA signalling and measurements.
const char* const kNotAvailable[] = {
    "CDMA_setCarr",
    "CDMA_cdmaNetwork",
    "CDMA_msReg",
    "CDMA_callByBs",
    "CDMA_cdmaFerSetup",
    "CDMA_cdmaFerVerr",
    "CDMA_cdmaHoffTraf",
    "CDMA_cdmaLevel",
    "CDMA_cdmaPowerControl",
    "CDMA_cdmaRelByBs",
    "CDMA_cdmaRelByMs",
    "CDMA_cdmaTraf",
    "CDMA_changeCcch",
    "CDMA_CouplingAuto",
    "CDMA_setAwgn",
    "CDMA_measurementHeaders",
    "CDMA_cdmaVzwLimits",
    "CDMA_boxNew",
    "CDMA_cdmaCallByMs",
    "CDMA_cdmaPow",
    "CDMA_cdmaTxw",
    "CDMA_cdmaVoiceCheck",
    "CDMA_cdmaVoiceCheck_3Btn",
    "CPL_CDMA_evSetCRefCpl",
    "CDMA_cdmaDRate",
    "CDMA_ESNNotZeros",
    "CDMA_ESNNotFs",
    "CDMA_CheckAreaCode",
    "CPL_CDMA_positionFinderYOnly",
    "CPL_CDMA_positionFinderBestXY",
    "AMPS_ampsHoff",
    "AMPS_ampsStdTx",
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
      .notAvailable = kNotAvailable,
      .systemErrorRestartAdvice = true,
      .resetAudioDefaults = false,
      .commonRefusals = kRefusals,
      .colonPrefix = true,
      .gpibCarriageReturn = true,
      .serialQueryTimeout = 10,
      .commandReadsReply = false,
      .emptyAnswerReadAgain = true,
      .errorQueueQuery = "SYST:ERR?",
      .systemErrorFatalText =
          "FATAL ERROR !\nPlease restart the program\nand reboot your test equipment!\nThe test will be stopped ...",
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
      .plainInitProgram = true,
  };
  return profile;
}
