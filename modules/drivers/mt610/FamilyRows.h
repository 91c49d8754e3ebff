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
  // Each attempt of a TX quality embedded in the FER first reads the measurement condition; "0" is
  // a dropped call, logged with this text (null: no such poll).
  const char* txqDroppedConditionLog;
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

  // T630
  // GSM and GPRS network set-ups: the system switch comes before the band type on firmware below 15
  // (else after the new location area) and brings ":CONF:MEAS:PHAS:LENG 145"; without this row it
  // always comes after the location area, alone. The EGPRS set-up orders its switch likewise (it
  // never sends the phase length).
  bool networkSwitchByFirmware = true;
  // GPRS and EGPRS test-mode starts: the step's multislot configuration is sent first ("0" read as
  // "1"); the GPRS start waits 800 ms before its error check, as the EGPRS start always does.
  bool testModeSetsMultislot = true;
  bool gprsTestModeWait = true;
  // Phone information: the measurement report always asks four times, each followed by its 200 ms
  // wait, unless a report is accepted (a Stop does not end the tries; else a Stop ends them and no
  // wait follows the fourth); a mobile-station information line whose field the answer lacks fails
  // with an empty value (else it shows an empty value); the item of its dialled-number line.
  bool msReportFullTries = false;
  bool infoMissingFieldFails = false;
  const char* msInfoAllDialedItem = "Dialed No. ,";
  // Channel and level set-ups: the traffic channel and MS level go as one ":CONF:GSM:ASSALL", and
  // the BS level, only on a GSM network; without this row as ":CONFigure:GSM:BS:TCH:ARFCn" and
  // ":CONFigure:GSM:MSTAtion:PLEVel", and the BS level, on any network. The BCCH likewise goes to
  // the GSM cell on a GSM network only, else on any network but GPRS and EGPRS.
  bool gsmSetupOnGsmNetworkOnly = true;
  // Multislot levels: the caption's labels; GPRS slots 3 and 4 repeat slots 1 and 2, else they get
  // the band's lowest level (5 dBm GSM, 0 dBm DCS).
  const char* multislotFirstLabel = "MS_1&3: ";
  const char* multislotSecondLabel = " ; MS_2&4: ";
  bool gprsSlots34RepeatLevels = true;
  // BER loop: the call-state query before it; loop type 1 closes the residual loop (else the
  // non-residual one, as type 2); the closing waits up to ten polls for the loop-closed bit; an
  // "RX Meas" error after the start resets the test set.
  const char* berLoopConditionQuery = ":STAT:OPER:SIGN:COND?";
  bool berLoopResidualType1 = true;
  bool berLoopWaitsForClose = false;
  bool berLoopRxMeasResets = true;
  // WCDMA: the cell set-up first switches the call system off and knows no protocol-stack
  // preprocessing; the receiver measurements' failure texts spell "Synchronization" (else
  // "Synchronisation"); the RSCP check reads the cell level from the test set first.
  bool wcdmaSystemOffFirst = false;
  const char* rxSyncWord = "Synchronization";
  bool rscpReadsCellLevel = false;
  // WCDMA handover to GSM: the firmware from which the call is handed over in the call (else a GSM
  // network and call are set up), and whether that also needs the HANDOVER option; the GSM cell
  // set-up names time slot 2; a handover the GSM side does not confirm resets the test set.
  double handoverFirmware = 12.0;
  bool handoverNeedsOption = false;
  bool handoverTimeSlot = true;
  bool handoverStatusFailResets = true;
  // The change-over without handover clears a failure's stop (never the operator's Stop), sets the
  // BCCH, then the channel, the network and the call only while nothing stopped, and waits the
  // script's time-out for the call (else it runs every set-up and waits 120 s).
  bool handoverBlindGuarded = false;
  // A position finder that measured no position (a GSM set-up naming no band, a WCDMA or TD-SCDMA
  // pass whose every column the operator refused) reports "Position Finder,,,,,FAIL" and counts it, instead of a
  // default.
  bool finderNoPositionFails = false;
  // A WCDMA or TD-SCDMA finder channel whose RSCP report stays "-9999" after its repeat counts in
  // none of its position's sums and the search goes on (else the search ends as on an invalid TX
  // reading).
  bool finderSkipsLostRscp = false;
  // TD-SCDMA: the ACLR result is read with "CALC:MAV?" after the measurement query (else the
  // query's own answer); the receiver measurements stop the test set's measurement at their end.
  bool tdAclrReadsMav = false;
  bool tdRxStops = false;
  // Packet transmitter measurements: the test set is told the timeslot to report, and the GPRS
  // phase error switches burst detection on; GPRS slot 2 alone is judged against the second
  // multislot level (else every slot but 1 and 3).
  bool packetSlotResults = true;
  bool gprsBurstDetection = true;
  bool gprsSecondLevelSlot2Only = false;
};

// The models' rows (FamilyRows.cpp).
const FamilyRows& t610Rows();
const FamilyRows& t620Rows();
// T630
const FamilyRows& t630Rows();
