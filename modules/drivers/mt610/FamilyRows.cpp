/*
 * Supplies one constant table per model with the command texts, result tags, limits and switches
 * in which the models differ. The T610 and T620 tables are written out in full, while the T630
 * table starts as a copy of the T610's and overwrites single members. Each table is built at the
 * first call of its function and then shared by all callers as a const reference. A changed T610
 * value therefore reaches the T630 as well, unless the T630 sets that member itself.
 */
#include "FamilyRows.h"

const FamilyRows& t610Rows() {
  // Designated initialisers must follow the order in which FamilyRows declares its members. A
  // member not named here, such as networkSwitchByFirmware, takes the default from that
  // declaration.
  static const FamilyRows rows{
      .ueInfoQuery = ":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?",
      .dialedNumberItem = "Dialed No .,",
      .releaseConditionQuery = ":STATus:OPERation:SIGNalling:GSM:CONDition?",
      .hsdpaObwTag = "HSDPA_OBW,",
      .hsdpaAclrTag = "HSDPA_ACLR,",
      .rmcChecksErrorsFirst = true,
      .berRepeats = 4,
      .berRepeatPauseMs = 200,
      .openLoopTrace = true,
      .loopbackReadBacks = true,
      .originationWait = true,
      .hsdpaAttachPolls = 140,
      .handoverGroup8Codes = true,
      .handoverNumberAlways = false,
      .twoButtonSpeechOnly = false,
      .gsmFinderConnectsFirst = false,
      .gsmFinderImeiLine = true,
      .gsmFinderClosingLines = false,
      .wcdmaFinderReregisters = false,
      .meas850HandoverBand = "1900",
      .configChParameterReport = false,
      .emptyCdmaBandCode = 10101,
      // CDMA calls and measurements
      .cdmaRegistrationSecondChannel = true,
      .cdmaRegisteredReadsIdentity = true,
      .callByBsBound = 1.3,
      .callByBsVoiceBound = 1.0,
      .callByBsCompletionQuery = "STAT:OPER:COMP:COND?",
      .callByBsRepage = ":CALL:CDMA:BSORiginate",
      .callByBsAppsRestartEveryTime = true,
      .txqMaxPowerBox = true,
      .txqMaxPowerReadingCheck = true,
      .txqPowerFetch = ":FETC:CDMA:RFTX:POW?",
      .txqLowRhoRecovery = true,
      .txqDroppedConditionLog = nullptr,
      .userCouplingSplitterLoss = true,
      // EV-DO and reference coupling
      .evdoNullCallRetry = true,
      .evdoSessionCouplingProgress = true,
      .evdoMobileIdCheckDigit = true,
      .evdoIdentityEveryCall = false,
      .evdoTxqStatusWaits = true,
      .evdoTxqMaxPowerRepeat = true,
      .evdoTxqInfoBox = true,
      .crefSplitterCorrection = true,
      .crefEntryEndsProgress = false,
      .cdmaFinderSearch = true,
  };
  // The static table lives until the program ends, so callers may keep the reference and must not
  // free anything.
  return rows;
}

// Takes nothing from the T610: a value that both models need has to be entered in both tables.
const FamilyRows& t620Rows() {
  static const FamilyRows rows{
      .ueInfoQuery = "CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?",
      .dialedNumberItem = "Dialed No.,",
      .releaseConditionQuery = ":STAT:OPER:SIGN:COND?",
      .hsdpaObwTag = "WCDMA_OBW,",
      .hsdpaAclrTag = "ACLR,",
      .rmcChecksErrorsFirst = false,
      .berRepeats = 1,
      .berRepeatPauseMs = 0,
      .openLoopTrace = false,
      .loopbackReadBacks = false,
      .originationWait = false,
      .hsdpaAttachPolls = 120,
      .handoverGroup8Codes = false,
      .handoverNumberAlways = true,
      .twoButtonSpeechOnly = true,
      .gsmFinderConnectsFirst = true,
      .gsmFinderImeiLine = false,
      .gsmFinderClosingLines = true,
      .wcdmaFinderReregisters = true,
      .meas850HandoverBand = "850",
      .configChParameterReport = true,
      .emptyCdmaBandCode = 10100,
      // CDMA calls and measurements
      .cdmaRegistrationSecondChannel = false,
      .cdmaRegisteredReadsIdentity = false,
      .callByBsBound = 1.0,
      .callByBsVoiceBound = 0.7,
      .callByBsCompletionQuery = ":STAT:OPER:COMP:COND?",
      .callByBsRepage = ":CALL:CDMA:BSOR",
      .callByBsAppsRestartEveryTime = false,
      .txqMaxPowerBox = false,
      .txqMaxPowerReadingCheck = false,
      .txqPowerFetch = ":FETCH:CDMA:RFTX:POW?",
      .txqLowRhoRecovery = false,
      .txqDroppedConditionLog = "Dropped Call during TX Quality Tests; StopTest",
      .userCouplingSplitterLoss = false,
      // EV-DO and reference coupling
      .evdoNullCallRetry = false,
      .evdoSessionCouplingProgress = false,
      .evdoMobileIdCheckDigit = false,
      .evdoIdentityEveryCall = true,
      .evdoTxqStatusWaits = false,
      .evdoTxqMaxPowerRepeat = false,
      .evdoTxqInfoBox = false,
      .crefSplitterCorrection = false,
      .crefEntryEndsProgress = true,
      .cdmaFinderSearch = false,
  };
  return rows;
}

// T630: the T610's rows with the T630's differences.
const FamilyRows& t630Rows() {
  // The lambda runs once, at the first call. It lets the copy be changed member by member while
  // the finished table stays const.
  static const FamilyRows rows = [] {
    // What is not overwritten below stays as on the T610, for example hsdpaAttachPolls at 140,
    // emptyCdmaBandCode at 10101 and the CDMA and EV-DO members.
    FamilyRows r = t610Rows();
    r.ueInfoQuery = "CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?";
    r.dialedNumberItem = "Dialed No.,";
    r.openLoopTrace = false;
    // t610Rows does not name this member, so the value replaced here is the default of FamilyRows.
    // The same holds for others below, such as msReportFullTries and rxSyncWord.
    r.networkSwitchByFirmware = false;
    r.testModeSetsMultislot = false;
    r.gprsTestModeWait = false;
    r.msReportFullTries = true;
    r.infoMissingFieldFails = true;
    // Same text as dialedNumberItem but a member of its own: changing one leaves the other as it
    // is.
    r.msInfoAllDialedItem = "Dialed No.,";
    r.gsmSetupOnGsmNetworkOnly = false;
    r.multislotFirstLabel = "MS_1: ";
    r.multislotSecondLabel = " ; MS_2: ";
    r.gprsSlots34RepeatLevels = false;
    r.berLoopConditionQuery = ":STATus:OPERation:SIGNalling:GSM:CONDition?";
    r.berLoopResidualType1 = false;
    r.berLoopWaitsForClose = true;
    r.berLoopRxMeasResets = false;
    // Replaces the T610's 4 repeats and 200 ms pause; the pair now equals the T620's.
    r.berRepeats = 1;
    r.berRepeatPauseMs = 0;
    r.loopbackReadBacks = false;
    r.wcdmaSystemOffFirst = true;
    r.rxSyncWord = "Synchronisation";
    r.rscpReadsCellLevel = true;
    r.handoverFirmware = 2.0;
    r.handoverNeedsOption = true;
    r.handoverTimeSlot = false;
    r.handoverStatusFailResets = false;
    r.handoverBlindGuarded = true;
    r.finderNoPositionFails = true;
    r.finderSkipsLostRscp = true;
    r.tdAclrReadsMav = true;
    r.tdRxStops = true;
    // From here to meas850HandoverBand the five values equal the T620's, not the T610's. They are
    // copies, so a change in t620Rows does not carry over.
    r.gsmFinderConnectsFirst = true;
    r.gsmFinderImeiLine = false;
    r.gsmFinderClosingLines = true;
    r.wcdmaFinderReregisters = true;
    r.meas850HandoverBand = "850";
    r.packetSlotResults = false;
    r.gprsBurstDetection = false;
    r.gprsSecondLevelSlot2Only = true;
    return r;
  }();
  return rows;
}
