#include "txmessages.h"

#include <cstdio>

#include "pdstack.h"

namespace pdstack {

namespace {

void dump(PdStack& stack, std::initializer_list<std::pair<const char*, const std::string*>> lines) {
  if (stack.debugLevel.load() < 3) return;
  for (const auto& [label, value] : lines) stack.Log(label + *value);
}

}  // namespace

std::string encodeReqLocationResp(PdStack& stack) {
  IS801_ReqLocationRespParams& p = stack.locationRespReq;
  // AFLT tests ask for the response quality the AFLT measurements can give; the record keeps it.
  if (stack.testType == 2 || stack.testType == 3) p.PREF_RESP_QUAL = "010";
  std::string bits =
      p.PREF_RESP_QUAL + p.NUM_FIXES + p.T_BETW_FIXES + p.HEIGHT_REQ + p.CLK_COR_GPS_REQ + p.VELOCITY_REQ + "00";
  dump(stack, {{"PREF_RESP_QUAL = ", &p.PREF_RESP_QUAL},
               {"NUM_FIXES = ", &p.NUM_FIXES},
               {"T_BETW_FIXES = ", &p.T_BETW_FIXES},
               {"HEIGHT_REQ = ", &p.HEIGHT_REQ},
               {"CLK_COR_GPS_REQ = ", &p.CLK_COR_GPS_REQ},
               {"VELOCITY_REQ = ", &p.VELOCITY_REQ}});
  return bits;
}

std::string encodeReqPilotPhase(PdStack& stack) {
  const IS801_ReqPilotPhaseParams& p = stack.pilotPhaseReq;
  std::string bits = p.PREF_RESP_QUAL + p.NUM_FIXES + p.T_BETW_FIXES + p.OFFSET_REQ + p.DESI_PIL_PH_RES + "000";
  dump(stack, {{"PREF_RESP_QUAL = ", &p.PREF_RESP_QUAL},
               {"NUM_FIXES = ", &p.NUM_FIXES},
               {"T_BETW_FIXES = ", &p.T_BETW_FIXES},
               {"OFFSET_REQ = ", &p.OFFSET_REQ},
               {"DESI_PIL_PH_RES = ", &p.DESI_PIL_PH_RES}});
  return bits;
}

std::string encodeReqPseudorange(PdStack& stack) {
  const IS801_ReqPseudorangeParams& p = stack.pseudoRangeReq;
  std::string bits = p.PREF_RESP_QUAL + p.NUM_FIXES + p.T_BETW_FIXES + p.OFFSET_REQ + "0000";
  char level[48];
  std::snprintf(level, sizeof level, "Value of debug level: %d\n", stack.debugLevel.load());
  stack.Log(level);
  dump(stack, {{"PREF_RESP_QUAL = ", &p.PREF_RESP_QUAL},
               {"NUM_FIXES = ", &p.NUM_FIXES},
               {"T_BETW_FIXES = ", &p.T_BETW_FIXES},
               {"OFFSET_REQ = ", &p.OFFSET_REQ}});
  return bits;
}

std::string encodeRespBSCapabilities(PdStack& stack) {
  const IS801_BSCapabilitiesParams& p = stack.bsCapabilities;
  std::string bits =
      "000"
      "0"
      "0010"
      "00000010" +
      p.BS_LS_REV + p.GPSCID + p.AFLTC_ID + p.APDC_ID;
  dump(stack, {{"BS_LS_REV = ", &p.BS_LS_REV},
               {"GPSCID = ", &p.GPSCID},
               {"AFLTC_ID = ", &p.AFLTC_ID},
               {"APDC_ID = ", &p.APDC_ID}});
  return bits;
}

std::string encodeRespReject(PdStack& stack, const IS801_RxReqUnsupportedMsg& request) {
  std::string bits =
      "000"
      "0"
      "0000"
      "00000001" +
      request.getREJ_REQ_TYPE() + request.getREJ_REASON() + "0";
  dump(stack, {{"RespRejectMsg = ", &bits}});
  return bits;
}

}  // namespace pdstack
