#include "FamilyRows.h"

const FamilyRows& t610Rows() {
  static const FamilyRows rows{
      .ueInfoQuery = ":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?",
      .dialedNumberItem = "Dialed No .,",
      .releaseConditionQuery = ":STATus:OPERation:SIGNalling:GSM:CONDition?",
  };
  return rows;
}

const FamilyRows& t620Rows() {
  static const FamilyRows rows{
      .ueInfoQuery = "CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?",
      .dialedNumberItem = "Dialed No.,",
      .releaseConditionQuery = ":STAT:OPER:SIGN:COND?",
  };
  return rows;
}
