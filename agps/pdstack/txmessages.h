#pragma once
// The settings the base station sends as they are (its requests, its capabilities) with their
// defaults, the holders of the response settings, and the encoders of those elements and of Reject.
#include <string>

namespace pdstack {

class PdStack;
class IS801_RxReqUnsupportedMsg;

struct IS801_ReqLocationRespParams {
  std::string PREF_RESP_QUAL = "011", NUM_FIXES = "00000000", T_BETW_FIXES = "00010000", HEIGHT_REQ = "1",
              CLK_COR_GPS_REQ = "1", VELOCITY_REQ = "1";
};

struct IS801_ReqPilotPhaseParams {
  std::string PREF_RESP_QUAL = "011", NUM_FIXES = "00000000", T_BETW_FIXES = "00010000", OFFSET_REQ = "1",
              DESI_PIL_PH_RES = "1";
};

struct IS801_ReqPseudorangeParams {
  std::string PREF_RESP_QUAL = "011", NUM_FIXES = "00000000", T_BETW_FIXES = "00010000", OFFSET_REQ = "1";
};

struct IS801_BSCapabilitiesParams {
  std::string BS_LS_REV = "000000", GPSCID = "1", AFLTC_ID = "1", APDC_ID = "00000000";
};

struct IS801_EphemerisParams {
  virtual ~IS801_EphemerisParams() = default;
  int AB_PAR_INCL = 0;
};

struct IS801_SensitivityParams {
  virtual ~IS801_SensitivityParams() = default;
  int DR_SIZE = 255;
};

struct IS801_AcquisitionParams {
  virtual ~IS801_AcquisitionParams() = default;
  std::string PILOT_PN = "0000000000";
  int DOPP_INCL = 0, ADD_DOPP_INCL = 0, CODE_PH_PAR_INCL = 0, AZ_EL_INCL = 0;
  float DOPP_WIN = 0, SV_CODE_PH_WIN = 0;
};

// Parameter bits (24) of the three requests the base station sends.
std::string encodeReqLocationResp(PdStack& stack);
std::string encodeReqPilotPhase(PdStack& stack);
std::string encodeReqPseudorange(PdStack& stack);
// Whole response elements.
std::string encodeRespBSCapabilities(PdStack& stack);                                    // 32 bits
std::string encodeRespReject(PdStack& stack, const IS801_RxReqUnsupportedMsg& request);  // 24 bits

}  // namespace pdstack
