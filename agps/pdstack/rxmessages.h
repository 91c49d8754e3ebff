#pragma once
// Decoders of the elements the mobile station sends: its requests (each becomes the work item of
// the answer that serves it) and its responses (location, MS information, pseudoranges, reject).
#include <memory>
#include <string>
#include <vector>

namespace pdstack {

class PdStack;

// A decoded request; the type of the response that answers it selects the encoder.
class IS801_RxReqMsg {
 public:
  explicit IS801_RxReqMsg(PdStack* stack = nullptr) : stack_(stack) {}
  virtual ~IS801_RxReqMsg() = default;
  virtual std::string getTxRespMsgType() const { return ""; }
  virtual void decode(const std::string& /*params*/) {}
  virtual void dumpFields(int /*threshold*/) const {}

 protected:
  void log(const std::string& text) const;
  bool dumping(int threshold) const;
  PdStack* stack_;
  double value_ = 0;
};

class IS801_RxReqLocationRespMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  std::string getTxRespMsgType() const override { return "0001"; }
  void decode(const std::string& params) override;
  void dumpFields(int threshold) const override;
  std::string getHEIGHT_REQ() const { return heightReq_; }
  std::string getCLK_COR_GPS_REQ() const { return clkCorGpsReq_; }
  std::string getVELOCITY_REQ() const { return velocityReq_; }

 private:
  std::string heightReq_, clkCorGpsReq_, velocityReq_;
};

class IS801_RxReqBSCapabilitiesMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  std::string getTxRespMsgType() const override { return "0010"; }
};

class IS801_RxReqBSAlmanacMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  std::string getTxRespMsgType() const override { return "0011"; }
  void decode(const std::string& params) override;
  void dumpFields(int threshold) const override;
  std::string getEXT_BS_ALM() const { return extBsAlm_; }

 private:
  std::string extBsAlm_;
};

class IS801_RxReqAcquisitionMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  std::string getTxRespMsgType() const override { return "0100"; }
  void decode(const std::string& params) override;
  void dumpFields(int threshold) const override;
  std::string getDOPP_REQ() const { return doppReq_; }
  std::string getADD_DOPP_REQ() const { return addDoppReq_; }
  std::string getCODE_PH_PAR_REQ() const { return codePhParReq_; }
  std::string getAZ_EL_REQ() const { return azElReq_; }

 private:
  std::string doppReq_, addDoppReq_, codePhParReq_, azElReq_;
};

class IS801_RxReqSensitivityMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  std::string getTxRespMsgType() const override { return "0101"; }
};

class IS801_RxReqLocAssistMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  std::string getTxRespMsgType() const override { return txRespMsgType_; }
  void decode(const std::string& params) override;
  void dumpFields(int threshold) const override;
  std::string getCOORD_TYPE() const { return coordType_; }

 private:
  std::string coordType_;
  std::string txRespMsgType_ = "0111";
};

class IS801_RxReqGPSAlmanacMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  std::string getTxRespMsgType() const override { return "1000"; }
};

class IS801_RxReqEphemerisMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  std::string getTxRespMsgType() const override { return "1001"; }
  void decode(const std::string& params) override;
  void dumpFields(int threshold) const override;
  std::string getAB_PAR_REQ() const { return abParReq_; }

 private:
  std::string abParReq_;
};

class IS801_RxReqSatHealthMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  std::string getTxRespMsgType() const override { return "1100"; }
};

// A request the stack does not serve; answered with a Reject naming it.
class IS801_RxReqUnsupportedMsg : public IS801_RxReqMsg {
 public:
  IS801_RxReqUnsupportedMsg(PdStack* stack, std::string rejReqType, std::string rejReason)
      : IS801_RxReqMsg(stack), rejReqType_(std::move(rejReqType)), rejReason_(std::move(rejReason)) {}
  std::string getTxRespMsgType() const override { return "0000"; }
  std::string getREJ_REQ_TYPE() const { return rejReqType_; }
  std::string getREJ_REASON() const { return rejReason_; }

 private:
  std::string rejReqType_, rejReason_;
};

// Provide Location Response.
class IS801_RxRespLocationRespMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  void decode(const std::string& params) override;
  void dumpFields(int threshold) const override;
  double getLatitude() const;
  double getLongitude() const;
  double getHeight() const;
  double getLocUncrtntyA() const;
  double getLocUncrtntyP() const;

  std::string TIME_REF_CDMA, LAT, LONG, LOC_UNCRTNTY_ANG, LOC_UNCRTNTY_A, LOC_UNCRTNTY_P, FIX_TYPE, VELOCITY_INCL,
      VELOCITY_HOR, HEADING, VELOCITY_VER, CLOCK_INCL, CLOCK_BIAS, CLOCK_DRIFT, HEIGHT_INCL, HEIGHT = "111110100",
                                                                                             LOC_UNCRTNTY_V;
};

// Provide MS Information.
class IS801_RxRespMSInfoMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  void decode(const std::string& params) override;
  void dumpFields(int threshold) const override;
  std::string MS_LS_REV, MS_MODE, PILOT_PH_CAP, GPS_ACQ_CAP, LOC_CALC_CAP;
};

// One satellite of a Provide Pseudorange Measurement.
class IS801_RxPseudorangeRecord {
 public:
  explicit IS801_RxPseudorangeRecord(PdStack* stack) : stack_(stack) {}
  // Decodes the 57 bits at position start of the element's parameters.
  void decode(const std::string& params, size_t start);
  void dumpFields(int threshold) const;
  int getPRN() const;
  int getSV_CNO() const;
  double getCodePhase() const;
  float getDoppler() const;
  double getRangeRmsError() const;

  std::string SV_PRN_NUM, SV_CNO, PS_DOPPLER, SV_CODE_PH_WH, SV_CODE_PH_FR, MUL_PATH_IND, PS_RANGE_RMS_ER;

 private:
  PdStack* stack_;
};

// Provide Pseudorange Measurement (one part).
class IS801_RxRespPseudorangeMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  void decode(const std::string& params) override;
  void dumpFields(int threshold) const override;
  int getRecordCount() const { return static_cast<int>(records.size()); }
  const IS801_RxPseudorangeRecord& getRecord(int i) const { return *records.at(i); }
  double getTimeRef() const { return timeRef; }
  int getMobSysTOffset() const;

  std::string PART_NUM, TOTAL_PARTS, NUM_PS_RANGES_P, TIME_REF, TIME_REF_SRC, OFFSET_INCL, REF_PN, MOB_SYS_T_OFFSET;
  float timeRef = 0;
  std::vector<std::unique_ptr<IS801_RxPseudorangeRecord>> records;
};

// Reject from the mobile station.
class IS801_RxRespRejectMsg : public IS801_RxReqMsg {
 public:
  using IS801_RxReqMsg::IS801_RxReqMsg;
  void decode(const std::string& params) override;
  void dumpFields(int threshold) const override;
  std::string REJ_REQ_TYPE, REJ_REASON, RESERVED;
};

// A pilot-phase measurement as the report adapters read it; nothing decodes one in this stack.
struct IS801_RxPilotPhaseRecord {
  int pilotPnPhase = 0;
  double strength = 0;
  double rmsError = 0;
};
struct IS801_RxRespPilotPhaseMsg {
  int timeRef = 0;
  int mobSysTOffset = 0;
  double refPilotStrength = 0;
  double totalRxPwr = 0;
  std::vector<IS801_RxPilotPhaseRecord> pilots;
  std::vector<IS801_RxPilotPhaseRecord> addPilots;
};

// Field conversions shared with the encoders and the reports.
int32_t twosComplement(const std::string& bits);
// LOC_UNCRTNTY_A/P table value for a 5-bit field value.
double uncertaintyMetres(int k);

}  // namespace pdstack
