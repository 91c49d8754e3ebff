#pragma once
// The texts and flags in which the models of the T610 family differ inside the family's shared
// routines: one constant record per model, read where the routine differs. The T610's record keeps
// the T610's own behaviour.

struct FamilyRows {
  // Phone information: the WCDMA UE's identity query, and the item of the dialled-number result.
  const char* ueInfoQuery;
  const char* dialedNumberItem;
  // The GSM signalling condition that the release by the base station polls.
  const char* releaseConditionQuery;

  // WCDMA and HSDPA measurements: the data-line tags of the HSDPA occupied bandwidth and leakage;
  // whether the reference channel's result waits for a clean error queue; the BER repeats of a
  // reading above the limit and the pause before each; the open-loop trace lines.
  const char* hsdpaObwTag;
  const char* hsdpaAclrTag;
  bool rmcChecksErrorsFirst;
  int berRepeats;
  int berRepeatPauseMs;
  bool openLoopTrace;
  // WCDMA calls: the loopback set-ups read back the authentication and test mode they set; a lost
  // origination waits a second before the poll's own wait; the HSDPA attach polls without a script
  // argument; a failed handover to GSM adds the band's "8-" code; the handover always takes its
  // number argument (else only while no call by the UE was started).
  bool loopbackReadBacks;
  bool originationWait;
  int hsdpaAttachPolls;
  bool handoverGroup8Codes;
  bool handoverNumberAlways;
  // The speech loop-back of the GSM and WCDMA audio steps is always the two-button test, with no
  // phone commands.
  bool twoButtonSpeechOnly;

  // Coupler position finders. GSM: the finder connects the transport before it starts; the 850/1900
  // pass shows the phone's IMEI; a finder without an XY coupler closes with "Test finished." and a
  // dashed line before the slider box. WCDMA: the first connection waits 60 s and a failed one is
  // recovered by a new registration, as the coupling measurement does (else 120 s and one repeat
  // with loopback authentication).
  bool gsmFinderConnectsFirst;
  bool gsmFinderImeiLine;
  bool gsmFinderClosingLines;
  bool wcdmaFinderReregisters;
  // The GSM band to which the 850 coupling measurement hands a WCDMA call over.
  const char* meas850HandoverBand;

  // Channel configuration and band look-up: a channel step with fewer than three words gets the
  // parameter-error report (else error 10101); the code of an empty CDMA band that the test set's
  // answer does not fill.
  bool configChParameterReport;
  int emptyCdmaBandCode;

  // CDMA calls and measurements.
  // Registration: the step's second band, channel and SID and the "Null Call" retry (else at most
  // two numbers, and the first time-out fails); an already registered phone has its identity read
  // (else the routine ends at once).
  bool cdmaRegistrationSecondChannel;
  bool cdmaRegisteredReadsIdentity;
  // Call by the base station: the wait's bound in time-outs; the share of it after which a voice
  // call's completion "0" ends the wait; the completion query and the re-page command of a voice
  // call; the phone's application registration restarts the wait every time (else once).
  double callByBsBound;
  double callByBsVoiceBound;
  const char* callByBsCompletionQuery;
  const char* callByBsRepage;
  bool callByBsAppsRestartEveryTime;
  // TX quality: the maximum-power box (the step's extra word) and the maximum-power check of each
  // reading; the power-only fetch; the restart of a test set stuck in its low-rho state.
  bool txqMaxPowerBox;
  bool txqMaxPowerReadingCheck;
  const char* txqPowerFetch;
  bool txqLowRhoRecovery;
  // The user coupling table adds the splitter losses to the offsets.
  bool userCouplingSplitterLoss;
  // EV-DO and reference coupling. The session opening retries once after a "Null Call" box when
  // asked, and reports its polls to the automatic coupling too; the mobile-ID word takes a
  // check-digit mode; the mobile information reports the phone's identity a second time on every
  // call (else only when it has just built it from the decimal ID). TX quality: status-register
  // waits during the passes, another pass for a maximum power outside its limits, and the
  // maximum-power failure box (whose switch the auto position passes as a sixth word). Reference
  // coupling: the band's splitter losses correct the coupling losses; the entry leaves the
  // automatic-coupling progress off on every exit; the CDMA position finders search (else they
  // report the last coupling's outcome and send nothing).
  bool evdoNullCallRetry;
  bool evdoSessionCouplingProgress;
  bool evdoMobileIdCheckDigit;
  bool evdoIdentityEveryCall;
  bool evdoTxqStatusWaits;
  bool evdoTxqMaxPowerRepeat;
  bool evdoTxqInfoBox;
  bool crefSplitterCorrection;
  bool crefEntryEndsProgress;
  bool cdmaFinderSearch;
};

// The models' rows (FamilyRows.cpp).
const FamilyRows& t610Rows();
const FamilyRows& t620Rows();
