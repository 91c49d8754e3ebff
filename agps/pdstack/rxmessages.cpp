#include "rxmessages.h"

#include <cmath>

#include "pdstack.h"

namespace pdstack {

namespace {

// The one-character field at pos; empty past the end.
std::string bitAt(const std::string& bits, size_t pos) { return pos < bits.size() ? bits.substr(pos, 1) : ""; }

// Reads width bits at the running position; shorter or empty past the end.
std::string next(const std::string& bits, size_t& pos, size_t width) {
  std::string field = pos < bits.size() ? bits.substr(pos, width) : "";
  pos += width;
  return field;
}

void logTo(PdStack* stack, const std::string& text) {
  if (stack) stack->Log(text);
}

IS801_Exception invalidContents(PdStack* stack) { return stack ? stack->error(50) : IS801_Exception(50); }

}  // namespace

int32_t twosComplement(const std::string& bits) {
  if (bits.empty()) return 0;
  if (bits[0] != '1') return bitsToInt(bits);
  std::string inverted = bits;
  for (char& c : inverted) c = c == '1' ? '0' : '1';
  return -(bitsToInt(inverted) + 1);
}

double uncertaintyMetres(int k) {
  double t = 0.5;
  double step = 1;
  for (int i = 1; i <= k; ++i) {
    t += 0.25 * step;
    if (i % 2 == 0) step *= 2;
  }
  return t;
}

void IS801_RxReqMsg::log(const std::string& text) const { logTo(stack_, text); }

bool IS801_RxReqMsg::dumping(int threshold) const { return stack_ && stack_->debugLevel.load() >= threshold; }

void IS801_RxReqLocationRespMsg::decode(const std::string& params) {
  if (params.size() < 8) throw invalidContents(stack_);
  heightReq_ = bitAt(params, 0);
  clkCorGpsReq_ = bitAt(params, 1);
  velocityReq_ = bitAt(params, 2);
  dumpFields(3);
}

void IS801_RxReqLocationRespMsg::dumpFields(int threshold) const {
  if (!dumping(threshold)) return;
  log("Start dumping the Request Location Response (MS) Fields");
  log("HEIGHT_REQ = " + heightReq_);
  log("CLK_COR_GPS_REQ = " + clkCorGpsReq_);
  log("VELOCITY_REQ = " + velocityReq_);
  log("TxRespMsgType = " + getTxRespMsgType());
  log("End of the dump");
}

void IS801_RxReqBSAlmanacMsg::decode(const std::string& params) {
  if (params.size() < 8) throw invalidContents(stack_);
  extBsAlm_ = bitAt(params, 0);
  dumpFields(3);
}

void IS801_RxReqBSAlmanacMsg::dumpFields(int threshold) const {
  if (!dumping(threshold)) return;
  log("EXT_BS_ALM = " + extBsAlm_);
  log("End of the dump");
}

void IS801_RxReqAcquisitionMsg::decode(const std::string& params) {
  if (params.size() < 8) throw invalidContents(stack_);
  doppReq_ = bitAt(params, 0);
  addDoppReq_ = bitAt(params, 1);
  codePhParReq_ = bitAt(params, 2);
  azElReq_ = bitAt(params, 3);
  dumpFields(3);
}

void IS801_RxReqAcquisitionMsg::dumpFields(int threshold) const {
  if (!dumping(threshold)) return;
  log("Start dumping the Request GPS Acquisition Assistance (MS) Fields");
  log("DOPP_REQ = " + doppReq_);
  log("ADD_DOPP_REQ = " + addDoppReq_);
  log("CODE_PH_PAR_REQ = " + codePhParReq_);
  log("AZ_EL_REQ = " + azElReq_);
  log("TxRespMsgType = " + getTxRespMsgType());
  log("End of the dump");
}

void IS801_RxReqLocAssistMsg::decode(const std::string& params) {
  coordType_ = bitAt(params, 0);
  txRespMsgType_ = coordType_ == "0" ? "0111" : "0110";
  dumpFields(3);
}

void IS801_RxReqLocAssistMsg::dumpFields(int threshold) const {
  if (!dumping(threshold)) return;
  log("Start dumping the Request GPS Location Assistance (MS) Fields");
  log("COORD_TYPE = " + coordType_);
  log("TxRespMsgType = " + txRespMsgType_);
  log("End of the dump");
}

void IS801_RxReqEphemerisMsg::decode(const std::string& params) {
  if (params.size() < 8) throw invalidContents(stack_);
  abParReq_ = bitAt(params, 0);
  dumpFields(3);
}

void IS801_RxReqEphemerisMsg::dumpFields(int threshold) const {
  if (!dumping(threshold)) return;
  log("Start dumping the Request GPS Ephemeris Assistance (MS) Fields");
  log("AB_PAR_REQ = " + abParReq_);
  log("TxRespMsgType = " + getTxRespMsgType());
  log("End of the dump");
}

void IS801_RxRespLocationRespMsg::decode(const std::string& params) {
  try {
    size_t pos = 0;
    TIME_REF_CDMA = next(params, pos, 14);
    LAT = next(params, pos, 25);
    LONG = next(params, pos, 26);
    LOC_UNCRTNTY_ANG = next(params, pos, 4);
    LOC_UNCRTNTY_A = next(params, pos, 5);
    LOC_UNCRTNTY_P = next(params, pos, 5);
    FIX_TYPE = next(params, pos, 1);
    VELOCITY_INCL = next(params, pos, 1);
    if (VELOCITY_INCL == "1") {
      VELOCITY_HOR = next(params, pos, 9);
      HEADING = next(params, pos, 10);
      if (FIX_TYPE == "1") VELOCITY_VER = next(params, pos, 8);
    }
    CLOCK_INCL = next(params, pos, 1);
    if (CLOCK_INCL == "1") {
      CLOCK_BIAS = next(params, pos, 18);
      CLOCK_DRIFT = next(params, pos, 16);
    }
    HEIGHT_INCL = next(params, pos, 1);
    if (HEIGHT_INCL == "1") {
      HEIGHT = next(params, pos, 14);
      LOC_UNCRTNTY_V = next(params, pos, 5);
    }
    dumpFields(3);
  } catch (...) {
    log("Unable to decode (initialise) Provide Location Response Message");
    throw;
  }
}

void IS801_RxRespLocationRespMsg::dumpFields(int threshold) const {
  if (!dumping(threshold)) return;
  log("Start dumping the Provide Location Response (MS) Fields");
  log("TIME_REF_CDMA = " + TIME_REF_CDMA);
  log("LAT = " + LAT);
  log("LONG = " + LONG);
  log("LOC_UNCRTNTY_ANG= " + LOC_UNCRTNTY_ANG);
  log("LOC_UNCRTNTY_A  = " + LOC_UNCRTNTY_A);
  log("LOC_UNCRTNTY_P = " + LOC_UNCRTNTY_P);
  log("FIX_TYPE = " + FIX_TYPE);
  log("VELOCITY_INCL = " + VELOCITY_INCL);
  log("VELOCITY_HOR = " + VELOCITY_HOR);
  log("HEADING = " + HEADING);
  log("VELOCITY_VER = " + VELOCITY_VER);
  log("CLOCK_INCL= " + CLOCK_INCL);
  log("CLOCK_BIAS  = " + CLOCK_BIAS);
  log("CLOCK_DRIFT = " + CLOCK_DRIFT);
  log("HEIGHT_INCL = " + HEIGHT_INCL);
  log("HEIGHT = " + HEIGHT);
  log("LOC_UNCRTNTY_V = " + LOC_UNCRTNTY_V);
  log("End of the dump");
}

double IS801_RxRespLocationRespMsg::getLatitude() const { return twosComplement(LAT) * 180.0 / std::ldexp(1.0, 25); }

double IS801_RxRespLocationRespMsg::getLongitude() const { return twosComplement(LONG) * 360.0 / std::ldexp(1.0, 26); }

double IS801_RxRespLocationRespMsg::getHeight() const { return bitsToInt(HEIGHT) - 500.0; }

double IS801_RxRespLocationRespMsg::getLocUncrtntyA() const { return uncertaintyMetres(bitsToInt(LOC_UNCRTNTY_A)); }

double IS801_RxRespLocationRespMsg::getLocUncrtntyP() const { return uncertaintyMetres(bitsToInt(LOC_UNCRTNTY_P)); }

void IS801_RxRespMSInfoMsg::decode(const std::string& params) {
  try {
    if (params.size() < 40) throw invalidContents(stack_);
    size_t pos = 0;
    MS_LS_REV = next(params, pos, 6);
    MS_MODE = next(params, pos, 4);
    PILOT_PH_CAP = next(params, pos, 6);
    GPS_ACQ_CAP = next(params, pos, 12);
    LOC_CALC_CAP = next(params, pos, 12);
    dumpFields(3);
  } catch (...) {
    log("Unable to decode (initialise) Provide MS Info Message");
    throw;
  }
}

void IS801_RxRespMSInfoMsg::dumpFields(int threshold) const {
  if (!dumping(threshold)) return;
  log("Start dumping the Provide MS Information (MS) Fields");
  log("MS_LS_REV  = " + MS_LS_REV);
  log("MS_MODE = " + MS_MODE);
  log("PILOT_PH_CAP = " + PILOT_PH_CAP);
  log("GPS_ACQ_CAP= " + GPS_ACQ_CAP);
  log("LOC_CALC_CAP = " + LOC_CALC_CAP);
  log("End of the dump");
}

void IS801_RxPseudorangeRecord::decode(const std::string& params, size_t start) {
  try {
    if (params.size() < 57) throw invalidContents(stack_);
    size_t pos = start;
    SV_PRN_NUM = next(params, pos, 6);
    SV_CNO = next(params, pos, 6);
    PS_DOPPLER = next(params, pos, 16);
    SV_CODE_PH_WH = next(params, pos, 10);
    SV_CODE_PH_FR = next(params, pos, 10);
    MUL_PATH_IND = next(params, pos, 3);
    PS_RANGE_RMS_ER = next(params, pos, 6);
    dumpFields(3);
  } catch (...) {
    logTo(stack_, "Unable to decode (initialise) Provide Pseudorange Measurement Record");
    throw;
  }
}

void IS801_RxPseudorangeRecord::dumpFields(int threshold) const {
  if (!stack_ || stack_->debugLevel.load() < threshold) return;
  stack_->Log("Start dumping the Provide Pseudorange Measurement Records (MS) Fields");
  stack_->Log("SV_PRN_NUM = " + SV_PRN_NUM);
  stack_->Log("SV_CNO = " + SV_CNO);
  stack_->Log("PS_DOPPLER = " + PS_DOPPLER);
  stack_->Log("SV_CODE_PH_WH  = " + SV_CODE_PH_WH);
  stack_->Log("SV_CODE_PH_FR  = " + SV_CODE_PH_FR);
  stack_->Log("MUL_PATH_IND= " + MUL_PATH_IND);
  stack_->Log("PS_RANGE_RMS_ER = " + PS_RANGE_RMS_ER);
  stack_->Log("End of the dump");
}

int IS801_RxPseudorangeRecord::getPRN() const { return bitsToInt(SV_PRN_NUM) + 1; }

int IS801_RxPseudorangeRecord::getSV_CNO() const { return bitsToInt(SV_CNO); }

double IS801_RxPseudorangeRecord::getCodePhase() const {
  return bitsToInt(SV_CODE_PH_WH) + bitsToInt(SV_CODE_PH_FR) / 1024.0;
}

float IS801_RxPseudorangeRecord::getDoppler() const { return static_cast<float>(twosComplement(PS_DOPPLER)) * 0.2f; }

double IS801_RxPseudorangeRecord::getRangeRmsError() const {
  const int y = bitsToInt(PS_RANGE_RMS_ER.substr(0, 3));
  const int x = PS_RANGE_RMS_ER.size() > 3 ? bitsToInt(PS_RANGE_RMS_ER.substr(3, 3)) : 0;
  return (1 + x / 8.0) * std::ldexp(1.0, y) * 0.5;
}

void IS801_RxRespPseudorangeMsg::decode(const std::string& params) {
  try {
    if (params.size() < 39) {
      log("inside throw");
      throw invalidContents(stack_);
    }
    size_t pos = 0;
    PART_NUM = next(params, pos, 3);
    TOTAL_PARTS = next(params, pos, 3);
    NUM_PS_RANGES_P = next(params, pos, 6);
    TIME_REF = next(params, pos, 24);
    timeRef = static_cast<float>(bitsToInt(TIME_REF));
    TIME_REF_SRC = next(params, pos, 2);
    if (TIME_REF_SRC != "00") {
      log("Time Reference of Pseudorange message other than Mobile Station is not currently supported");
      throw stack_ ? stack_->error(74) : IS801_Exception(74);
    }
    OFFSET_INCL = next(params, pos, 1);
    if (OFFSET_INCL == "1") {
      REF_PN = next(params, pos, 9);
      MOB_SYS_T_OFFSET = next(params, pos, 14);
    }
    const int count = bitsToInt(NUM_PS_RANGES_P) + 1;
    for (int k = 0; k < count; ++k) {
      // Every record must lie inside the element: a short element never reads past its end.
      if (pos + 57 > params.size()) {
        logTo(stack_, "Unable to decode (initialise) Provide Pseudorange Measurement Record");
        throw invalidContents(stack_);
      }
      auto record = std::make_unique<IS801_RxPseudorangeRecord>(stack_);
      record->decode(params, pos);
      pos += 57;
      records.push_back(std::move(record));
    }
    dumpFields(3);
  } catch (...) {
    log("Unable to decode (initialise) Provide Pseudorange Measurement Message");
    throw;
  }
}

void IS801_RxRespPseudorangeMsg::dumpFields(int threshold) const {
  if (!dumping(threshold)) return;
  log("Start dumping the Provide Pseudorange Measurement (MS) Fields");
  log("PART_NUM = " + PART_NUM);
  log("TOTAL_PARTS = " + TOTAL_PARTS);
  log("NUM_PS_RANGES_P = " + NUM_PS_RANGES_P);
  log("TIME_REF  = " + TIME_REF);
  log("TIME_REF_SRC = " + TIME_REF_SRC);
  log("OFFSET_INCL= " + OFFSET_INCL);
  log("REF_PN = " + REF_PN);
  log("MOB_SYS_T_OFFSET = " + MOB_SYS_T_OFFSET);
  log("End of the dump");
}

int IS801_RxRespPseudorangeMsg::getMobSysTOffset() const { return twosComplement(MOB_SYS_T_OFFSET); }

void IS801_RxRespRejectMsg::decode(const std::string& params) {
  if (params.size() < 8) throw invalidContents(stack_);
  size_t pos = 0;
  REJ_REQ_TYPE = next(params, pos, 4);
  REJ_REASON = next(params, pos, 3);
  RESERVED = next(params, pos, 1);
  dumpFields(3);
}

void IS801_RxRespRejectMsg::dumpFields(int threshold) const {
  if (!dumping(threshold)) return;
  log("Start dumping the Reject (MS)  Fields");
  log("REJ_REQ_TYPE = " + REJ_REQ_TYPE);
  log("REJ_REASON = " + REJ_REASON);
  log("End of the dump");
}

}  // namespace pdstack
