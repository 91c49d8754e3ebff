#include "FamilyRows.h"

const FamilyRows& t610Rows() {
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
  return rows;
}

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
