#pragma once
#include <string>

#include "CommonTechnology.h"

// The run's view of the shared run data of CommonTechnology: the names the run engine uses for the
// members it reads and writes, each bound to its place in the contract's layout. One table, so the
// engine never spells a flag's index or a print name twice.
namespace rundatanames {

// Abort request of the run; every wait of the module polls it.
inline bool& stopFlag(CommonTechnology& c) { return c.stopFlag; }
// The script is being run (run flag 4); the module clears it on a "Test finished" time stamp.
inline bool& scriptActive(CommonTechnology& c) { return c.runFlags[CommonTechnology::kRunContinueFlag]; }
// A "Test finished" time stamp ended the test (run flag 3).
inline bool& testFinishedMark(CommonTechnology& c) { return c.runFlags[CommonTechnology::kCouplingMessageShown]; }
// Set while a test run is in progress; the end of the run's report clears it.
inline bool& runActive(CommonTechnology& c) { return c.hostRunFlag; }
// Run flag 2, set when a run starts.
inline bool& runStarted(CommonTechnology& c) { return c.runFlags[1]; }
// The configuration lock, copied at every run start (run flag 6).
inline bool& configLocked(CommonTechnology& c) { return c.runFlags[CommonTechnology::kConfigurationLock]; }
// The mobile settings' fail pop-up and its text.
inline bool& failPopupEnabled(CommonTechnology& c) { return c.runFlags[CommonTechnology::kEvdoFailPopup]; }
inline std::string& failPopupText(CommonTechnology& c) { return c.evdoStatusText; }
// Set beside stopFlag by the T790 session's errors (a lost link, a call drop), so that the stopped
// run may still execute its closing "TIME_STAMP" step.
inline int& systemErrorFlag(CommonTechnology& c) { return c.hostWords[0]; }
inline int& runTimeStampOnStop(CommonTechnology& c) { return c.hostWords[1]; }
// The phone's IMSI as decimal text (the LTE cell's MCC and MNC are taken from it).
inline std::string& imsiText(CommonTechnology& c) { return c.workTextsC[3]; }
// Failed results of the pass, and the run's failure codes (each ending in ",").
inline int& failCount(CommonTechnology& c) { return c.Sv_Pfc; }
inline std::string& failureCodes(CommonTechnology& c) { return c.failureCodes; }
// The operator broke the run off.
inline int& userBreakFlag(CommonTechnology& c) { return c.userbreak; }
// Platform milliseconds at the start of the pass (the module's run clock counts from it).
inline int64_t& runStartClock(CommonTechnology& c) { return c.runStartTicks; }
// Band bit sets of the couplings the run used (2G/CDMA, WCDMA, LTE).
inline int& usedCouplingBands(CommonTechnology& c) { return c.r_cpl; }
inline int& usedWcdmaCouplingBands(CommonTechnology& c) { return c.rw_cpl; }
inline int& usedLteCouplingBands(CommonTechnology& c) { return c.rLTE_cpl; }
// Every limit check passes while set.
inline bool& healthTestMode(CommonTechnology& c) { return c.RPT_FLG_HLTH_CHCK; }
inline int& x2tRunFlag(CommonTechnology& c) { return c.x2tRun; }
inline std::string& couplerTag(CommonTechnology& c) { return c.couplerType; }
inline std::string& shieldBoxModel(CommonTechnology& c) { return c.shieldType; }
inline std::string& equipmentText(CommonTechnology& c) { return c.equip; }
inline std::string& groupName(CommonTechnology& c) { return c.Group; }
inline std::string& subgroupName(CommonTechnology& c) { return c.Subgroup; }
// The phone's carriers (the catalogue entry's), offered for the carrier "VAR", and the selected one.
inline std::string& carrierChoices(CommonTechnology& c) { return c.workTextsC[0]; }
inline std::string& selectedCarrier(CommonTechnology& c) { return c.CDMA_Curr_Carrier; }
// The phone's section of mobilesettings.ini, which the carrier selection reads.
inline std::string& mobileSettingsName(CommonTechnology& c) { return c.workTextsC[1]; }
inline std::string& bluetoothText(CommonTechnology& c) { return c.bluetoothPromptText; }
inline double& agpsCouplingLoss(CommonTechnology& c) { return c.couplingHostValue; }
// The lower limit (kbps) T790_THROUGHPUT judges by; set by that step alone.
inline double& lteThroughputLimit(CommonTechnology& c) { return c.hostDouble[0]; }
inline std::string& adminPassword(CommonTechnology& c) { return c.adminPassword; }
// The network the module set up last ("GSM 900/1800", "GPRS", "WCDMA", "TETRA" ...).
inline std::string& runningNetwork(CommonTechnology& c) { return c.Sv_network_type; }
// The TETRA equipment identity and the number scanned or typed for the phone.
inline std::string& teiText(CommonTechnology& c) { return c.TEI; }
inline std::string& phoneIdentity(CommonTechnology& c) { return c.barcode_imei; }
// Result folder (ending in a backslash) and the result file-name codes.
inline std::string& resultStoragePath(CommonTechnology& c) { return c.sv_hardDriveResultsPath; }
inline int& gsmWcdmaResultFileFormat(CommonTechnology& c) { return c.GSM_FileNameFormat; }
inline int& tetraResultFileFormat(CommonTechnology& c) { return c.TETRA_FileNameFormat; }
inline int& bluetoothTestMode(CommonTechnology& c) { return c.bluetoothTestMode; }
inline std::string& barCodePrinterName(CommonTechnology& c) { return c.barcodePrinterName; }
inline std::string& preloadTechnology(CommonTechnology& c) { return c.preloadTechnology; }
// The module stopwatch: mode 1 running, 0 stopped; start and stop time in run-clock seconds.
inline int& stopwatchMode(CommonTechnology& c) { return c.stopWatchState; }
inline double& stopwatchStart(CommonTechnology& c) { return c.stopWatchStart; }
inline double& stopwatchStop(CommonTechnology& c) { return c.stopWatchPausedAt; }

// The automatic coupling measurement: the selection the program sets before a coupler operation,
// the results the operations append, the phone's identity as they read it, the folder of the user
// phone databases, the measurement under way and its progress (increment per stage, overall).
inline std::string& couplingSelection(CommonTechnology& c) { return c.couplingSetupText; }
inline std::string& couplingResults(CommonTechnology& c) { return c.couplingText; }
inline std::string& measuredImei(CommonTechnology& c) { return c.Imei; }
// The serial (IMEI) and the instrument of the coupling record being built.
inline std::string& couplingSerial(CommonTechnology& c) { return c.cplSerial; }
inline std::string& couplingInstrument(CommonTechnology& c) { return c.cplInstrument; }
inline std::string& cplDbPath(CommonTechnology& c) { return c.cplDbFolder; }
inline int& autoCouplingRunning(CommonTechnology& c) { return c.autoCouplingActive; }
inline float& autoCouplingStep(CommonTechnology& c) { return c.hostLevels[0]; }
inline float& autoCouplingProgress(CommonTechnology& c) { return c.hostLevels[1]; }
// The band of the next WCDMA (TD-SCDMA) coupling and whether another one of that technology follows
// (the measurement then keeps the phone connected); a continued measurement skips the registration
// and sets up the network again, with the power class carried over from the measurement it continues.
inline int& wcdmaCplBand(CommonTechnology& c) { return c.WCDMA_Band; }
inline int& moreWcdmaBands(CommonTechnology& c) { return c.wcdmaCplKeepConnection; }
inline int& tdscdmaCplBand(CommonTechnology& c) { return c.tdscdmaBand; }
inline int& moreTdscdmaBands(CommonTechnology& c) { return c.tdscdmaCplKeepConnection; }
inline int& cplContinued(CommonTechnology& c) { return c.wcdmaCplContinued; }
inline int& cplRenewNetwork(CommonTechnology& c) { return c.cplRenewNetwork; }
inline int& cplCarriedValue(CommonTechnology& c) { return c.PwrClass; }
inline int& wcdmaSpeechCall(CommonTechnology& c) { return c.wcdmaSpeechCallMode; }
inline int& wcdmaLoopbackMode1(CommonTechnology& c) { return c.wcdmaLoopbackMode1; }
inline int& gsmVoiceCapable(CommonTechnology& c) { return c.gsmVoiceCapable; }

// Adds a failure code ("9-0,") unless its first three characters are already in the codes.
inline void addFailureCodeOnce(CommonTechnology& c, const std::string& code) {
  if (c.failureCodes.find(code.substr(0, 3)) == std::string::npos) c.failureCodes += code;
}

}  // namespace rundatanames
