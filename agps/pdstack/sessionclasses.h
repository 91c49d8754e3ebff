#pragma once
// The five automation classes through which clients run IS-801 tests. Each is a thin facade over
// the stack object that all session objects of the process share; members keep their slot order,
// the dispatch identifiers are the DISPID_ constants.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/com.h"
#include "platform/com/variant.h"

namespace pdstack {

using com::HRESULT;
using com::IDispatch;
using com::Variant;
using VARIANT_BOOL = int16_t;

constexpr com::GUID LIBID_PDSTACKLib = com::makeGuid("332E06AA-948F-4736-9707-3C38FCA2CA0A");
constexpr com::CLSID CLSID_GPSPerformanceTest = com::makeGuid("FA8CB44C-9761-40DF-B3B3-106CADCB3B07");
constexpr com::CLSID CLSID_GPSProtocolTest = com::makeGuid("4DF3BEB5-7A30-4BA3-BD1A-FEAB7168799E");
constexpr com::CLSID CLSID_AFLTPerformanceTest = com::makeGuid("F7AE9240-0D24-47F2-807F-D2E560E4B472");
constexpr com::CLSID CLSID_AFLTProtocolTest = com::makeGuid("7F172D0D-5DFA-4F2D-80B7-B28E3EAB1C80");
constexpr com::CLSID CLSID_HYBRIDTest = com::makeGuid("A0CD01A5-ABCC-479E-B6BA-9623DB076469");

// The test set's over-the-air message object: bytes and a length in bits.
class ITestSetMessage : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("D986F725-0858-11D3-AD8B-00105AB2D448");
  virtual HRESULT getByte(int32_t index, Variant* value) = 0;
  virtual HRESULT putByte(int32_t index, const Variant& value) = 0;
  virtual HRESULT getBitLength(int16_t* bits) = 0;
  virtual HRESULT putBitLength(int32_t bits) = 0;

 protected:
  ~ITestSetMessage() = default;
};

class IGPSPerformanceTest : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("B4FD35DD-5A44-416D-ABE6-9AF3B13F155A");
  enum Dispid {
    DISPID_StartPdStack = 0x28,
    DISPID_CheckSessionStatus = 0x2A,
    DISPID_SetMsgSendTime = 0x2B,
    DISPID_GetPDDMessage = 0x2C,
    DISPID_CheckRespMsgStatus = 0x2D,
    DISPID_HandlePDDMsg = 0x2E,
    DISPID_MaxRecordNum = 0x2F,
    DISPID_MinRecordNum = 0x30,
    DISPID_CheckPassFail = 0x31,
    DISPID_Stop = 0x32,
    DISPID_Shutdown = 0x33,
    DISPID_SetReqPseudoRangeMsgParams = 0x34,
    DISPID_SetRespAcquisitionAssistanceRespMsgParams = 0x37,
    DISPID_SetMinSpecProvidePseudoRange = 0x38,
    DISPID_SetMinSpecMSInfo = 0x39,
    DISPID_SetSatSigLevel = 0x3A,
    DISPID_HandleDBMsg = 0x3B,
    DISPID_GetDBMsg = 0x3C,
    DISPID_MSInfoTimeOut = 0x3D,
    DISPID_PseudoRangeTimeOut = 0x3E,
    DISPID_AdvanceTimeFactor = 0x3F,
    DISPID_DebugLevel = 0x40,
    DISPID_SetMinSpecLocationResp = 0x45,
    DISPID_SetRepGenMSInfo = 0x46,
    DISPID_SetRepGenBSInfo = 0x47,
    DISPID_SetRepGenMPSInfo = 0x48,
    DISPID_SV_CNo = 0x49,
    DISPID_MonitorState = 0x4B,
    DISPID_SetReqLocationRespParams = 0x4C,
    DISPID_LocationRespTimeOut = 0x4D,
    DISPID_SetMSNominalPositionParams = 0x4E,
    DISPID_MSSupportsLoc = 0x4F,
    DISPID_CheckMSInfo = 0x50,
    DISPID_BSScenarioName = 0x51,
    DISPID_MSScenarioName = 0x52,
    DISPID_SetRespEphemerisMsgParams = 0x53,
    DISPID_SetRespSensitivityAssistanceMsgParams = 0x54,
    DISPID_BSTime = 0x55,
    DISPID_SetRepGenANInfo = 0x56,
    DISPID_SetRepGenATInfo = 0x57,
    DISPID_ScenarioPath = 0x58,
    DISPID_GetDB_Msg = 0x59,
    DISPID_HandleDB_Msg = 0x5A,
    DISPID_GetPDDM_Msg = 0x5B,
    DISPID_GetCalcLatitude = 0x5C,
    DISPID_GetCalcLongitude = 0x5D,
    DISPID_getTrueLongitude = 0x5E,
    DISPID_getTrueLatitude = 0x5F,
    DISPID_GetMobileCNo = 0x60
  };
  virtual HRESULT StartPdStack(int32_t aSessionType, double fltStartMilliSec, double fltCurSysTime,
                               int32_t startMode) = 0;
  virtual HRESULT CheckSessionStatus(int16_t* ablSessionStatus) = 0;
  virtual HRESULT SetMsgSendTime(uint32_t msgId) = 0;
  virtual HRESULT GetPDDMessage(std::string* bstrMessage, int32_t* msgId) = 0;
  virtual HRESULT CheckRespMsgStatus(int16_t* NumRespMsg) = 0;
  virtual HRESULT HandlePDDMsg(float afMsgRecievdTime, const std::string& bstrRespDBMsg) = 0;
  virtual HRESULT put_MaxRecordNum(int16_t value) = 0;
  virtual HRESULT put_MinRecordNum(int16_t value) = 0;
  virtual HRESULT CheckPassFail(VARIANT_BOOL* ablPassFailStatus) = 0;
  virtual HRESULT Stop(VARIANT_BOOL* apblnRepeatTest) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT SetReqPseudoRangeMsgParams(uint32_t PREF_RESP_QUAL = 3, uint32_t NUM_FIXES = 0,
                                             uint32_t T_BETW_FIXES = 16, uint32_t OFFSET_REQ = 1) = 0;
  virtual HRESULT SetRespAcquisitionAssistanceRespMsgParams(uint32_t PILOT_PN, uint32_t DOPP_INCL = 0,
                                                            uint32_t ADD_DOPP_INCL = 0, uint32_t CODE_PH_PAR_INCL = 0,
                                                            uint32_t AZ_EL_INCL = 0, float DOPP_WIN = 12.5f,
                                                            float SV_CODE_PH_WIN = 18.0f) = 0;
  virtual HRESULT SetMinSpecProvidePseudoRange(uint32_t N, uint32_t T2, float CODE1R, float CODE2R, float CODE1A,
                                               float CODE2A, uint32_t DPR1, uint32_t DPR2, uint32_t CNO1, uint32_t CNO2,
                                               float afltDeltaT, uint32_t R1, uint32_t R2) = 0;
  virtual HRESULT SetMinSpecMSInfo(uint32_t T1) = 0;
  virtual HRESULT SetSatSigLevel(uint32_t SatPRN, float satSigLevel) = 0;
  virtual HRESULT HandleDBMsg(IDispatch* msgObject, int32_t ablnACH, int32_t* intMsgType) = 0;
  virtual HRESULT GetDBMsg(uint32_t ACK_REQ, IDispatch* msgObject, int32_t blnPaging, const std::string& Address,
                           int32_t* msgId) = 0;
  virtual HRESULT get_MSInfoTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_MSInfoTimeOut(uint32_t value) = 0;
  virtual HRESULT get_PseudoRangeTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_PseudoRangeTimeOut(uint32_t value) = 0;
  virtual HRESULT get_AdvanceTimeFactor(uint32_t* value) = 0;
  virtual HRESULT put_AdvanceTimeFactor(uint32_t value) = 0;
  virtual HRESULT get_DebugLevel(uint32_t* value) = 0;
  virtual HRESULT put_DebugLevel(uint32_t value) = 0;
  virtual HRESULT SetMinSpecLocationResp(int32_t aintN, int32_t aintT2, uint32_t auitLATLONG1,
                                         uint32_t auitLATLONG2) = 0;
  virtual HRESULT SetRepGenMSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& Software,
                                  const Variant& ESN, const Variant& Band_Class, const Variant& CH_NUMBER,
                                  const Variant& NID, const Variant& SID, const Variant& P_REV) = 0;
  virtual HRESULT SetRepGenBSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& P_REV,
                                  const Variant& Software, const Variant& UpperSNo, const Variant& LowerSNo) = 0;
  virtual HRESULT SetRepGenMPSInfo(const Variant& TestcaseName, const Variant& Title, const Variant& Version,
                                   const Variant& CommExcep) = 0;
  virtual HRESULT put_SV_CNo(int16_t value) = 0;
  virtual HRESULT put_MonitorState(int32_t value) = 0;
  virtual HRESULT SetReqLocationRespParams(uint32_t PREF_RESP_QUAL = 3, uint32_t NUM_FIXES = 0,
                                           uint32_t T_BETW_FIXES = 16, uint32_t HEIGHT_REQ = 1,
                                           uint32_t CLK_COR_GPS_REQ = 1, uint32_t VELOCITY_REQ = 1) = 0;
  virtual HRESULT get_LocationRespTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_LocationRespTimeOut(uint32_t value) = 0;
  virtual HRESULT SetMSNominalPositionParams(double adblLatitude, double adblLongitude, int32_t alngHeight) = 0;
  virtual HRESULT put_MSSupportsLoc(int32_t value) = 0;
  virtual HRESULT put_CheckMSInfo(int32_t value) = 0;
  virtual HRESULT put_BSScenarioName(const std::string& value) = 0;
  virtual HRESULT put_MSScenarioName(const std::string& value) = 0;
  virtual HRESULT SetRespEphemerisMsgParams(uint32_t AB_PAR_INCL) = 0;
  virtual HRESULT SetRespSensitivityAssistanceMsgParams(uint32_t DR_SIZE) = 0;
  virtual HRESULT get_BSTime(double* dblBSTime) = 0;
  virtual HRESULT SetRepGenANInfo(const Variant& Manufacturer, const Variant& Model, const Variant& Software,
                                  const Variant& UpperSNo, const Variant& LowerSNo) = 0;
  virtual HRESULT SetRepGenATInfo(const Variant& Manufacturer, const Variant& Model, const Variant& Software,
                                  const Variant& Band_Class, const Variant& CH_NUMBER, const Variant& NID,
                                  const Variant& varSID) = 0;
  virtual HRESULT put_ScenarioPath(const std::string& value) = 0;
  virtual HRESULT GetDB_Msg(uint32_t ACK_REQ, int32_t blnPaging, std::string* DBMsg, const std::string& Address,
                            int32_t* msgId) = 0;
  virtual HRESULT HandleDB_Msg(const std::string& DBMesg, int32_t ablnACH, int32_t* intMsgType) = 0;
  virtual HRESULT GetPDDM_Msg(uint32_t ACK_REQ, std::string* bstrMessage, int32_t* msgId) = 0;
  virtual HRESULT GetCalcLatitude(double* value) = 0;
  virtual HRESULT GetCalcLongitude(double* value) = 0;
  virtual HRESULT getTrueLongitude(double* value) = 0;
  virtual HRESULT getTrueLatitude(double* value) = 0;
  virtual HRESULT GetMobileCNo(double* value) = 0;

 protected:
  ~IGPSPerformanceTest() = default;
};

class IGPSProtocolTest : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("DBA22B42-EBB1-47A9-8D3F-63B96EC0E331");
  enum Dispid {
    DISPID_SetMinSpecLocationResp = 0x2,
    DISPID_HandlePDDMsg = 0x4,
    DISPID_StartPdStack = 0x5,
    DISPID_Stop = 0x6,
    DISPID_Shutdown = 0x7,
    DISPID_CheckRespMsgStatus = 0x8,
    DISPID_CheckSessionStatus = 0x9,
    DISPID_CheckPassFail = 0xA,
    DISPID_GetDBMsg = 0xC,
    DISPID_SetMsgSendTime = 0xE,
    DISPID_SetReqPseudoRangeMsgParams = 0xF,
    DISPID_SetRespAcquisitionAssistanceRespMsgParams = 0x12,
    DISPID_GetPDDMessage = 0x15,
    DISPID_SetMinSpecProvidePseudoRange = 0x16,
    DISPID_SetSatSigLevel = 0x17,
    DISPID_MSInfoTimeOut = 0x18,
    DISPID_PseudoRangeTimeOut = 0x19,
    DISPID_AdvanceTimeFactor = 0x1A,
    DISPID_DebugLevel = 0x1B,
    DISPID_SetRepGenMSInfo = 0x1C,
    DISPID_SetRepGenBSInfo = 0x1D,
    DISPID_SetRepGenMPSInfo = 0x1E,
    DISPID_AddRecord = 0x1F,
    DISPID_DataAddedFlag = 0x21,
    DISPID_AddDataFlag = 0x22,
    DISPID_HandleDBMsg = 0x23,
    DISPID_SV_CNo = 0x24,
    DISPID_MonitorState = 0x27,
    DISPID_SetReqLocationRespParams = 0x29,
    DISPID_LocationRespTimeOut = 0x2A,
    DISPID_SetMSNominalPositionParams = 0x2B,
    DISPID_MSSupportsLoc = 0x2C,
    DISPID_CheckMSInfo = 0x2D,
    DISPID_BSScenarioName = 0x2E,
    DISPID_MSScenarioName = 0x2F,
    DISPID_SetRespEphemerisMsgParams = 0x30,
    DISPID_SetRespSensitivityAssistanceMsgParams = 0x31,
    DISPID_ScenarioPath = 0x32,
    DISPID_GetDB_Msg = 0x33,
    DISPID_HandleDB_Msg = 0x34
  };
  virtual HRESULT SetMinSpecLocationResp(uint32_t N, uint32_t T2) = 0;
  virtual HRESULT HandlePDDMsg(float afMsgRecievdTime, const std::string& bstrRespDBMsg) = 0;
  virtual HRESULT StartPdStack(int32_t aSessionType, double fltStartMilliSec, double afltOffsetTime) = 0;
  virtual HRESULT Stop(int32_t* apblnRepeatTest) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT CheckRespMsgStatus(int16_t* NumRespMsg) = 0;
  virtual HRESULT CheckSessionStatus(int16_t* ablSessionStatus) = 0;
  virtual HRESULT CheckPassFail(int32_t* ablPassFailStatus) = 0;
  virtual HRESULT GetDBMsg(uint32_t ACK_REQ, IDispatch* msgObject, int32_t blnPaging, const std::string& Address,
                           int32_t* msgId) = 0;
  virtual HRESULT SetMsgSendTime(uint32_t msgId) = 0;
  virtual HRESULT SetReqPseudoRangeMsgParams(int32_t PREF_RESP_QUAL = 3, uint32_t NUM_FIXES = 0,
                                             uint32_t T_BETW_FIXES = 16, uint32_t OFFSET_REQ = 1) = 0;
  virtual HRESULT SetRespAcquisitionAssistanceRespMsgParams(uint32_t PILOT_PN, uint32_t DOPP_INCL = 0,
                                                            uint32_t ADD_DOPP_INCL = 0, uint32_t CODE_PH_PAR_INCL = 0,
                                                            uint32_t AZ_EL_INCL = 0, float DOPP_WIN = 12.5f,
                                                            float SV_CODE_PH_WIN = 18.0f) = 0;
  virtual HRESULT GetPDDMessage(std::string* bstrMessage, int32_t* msgId) = 0;
  virtual HRESULT SetMinSpecProvidePseudoRange(uint32_t N, uint32_t T2) = 0;
  virtual HRESULT SetSatSigLevel(int16_t SatPRN, int16_t satSigLevel) = 0;
  virtual HRESULT get_MSInfoTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_MSInfoTimeOut(uint32_t value) = 0;
  virtual HRESULT get_PseudoRangeTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_PseudoRangeTimeOut(uint32_t value) = 0;
  virtual HRESULT get_AdvanceTimeFactor(uint32_t* value) = 0;
  virtual HRESULT put_AdvanceTimeFactor(uint32_t value) = 0;
  virtual HRESULT get_DebugLevel(uint32_t* value) = 0;
  virtual HRESULT put_DebugLevel(uint32_t value) = 0;
  virtual HRESULT SetRepGenMSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& Software,
                                  const Variant& ESN, const Variant& Band_Class, const Variant& CH_NUMBER,
                                  const Variant& NID, const Variant& SID, const Variant& P_REV) = 0;
  virtual HRESULT SetRepGenBSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& P_REV,
                                  const Variant& Software, const Variant& UpperSNo, const Variant& LowerSNo) = 0;
  virtual HRESULT SetRepGenMPSInfo(const Variant& TestcaseName, const Variant& Title, const Variant& Version,
                                   const Variant& CommExcep) = 0;
  virtual HRESULT AddRecord(IDispatch** ppItem) = 0;
  virtual HRESULT put_DataAddedFlag(int32_t value) = 0;
  virtual HRESULT get_AddDataFlag(int32_t* value) = 0;
  virtual HRESULT HandleDBMsg(IDispatch* msgObject, int32_t ablnACH, int32_t* intMsgType) = 0;
  virtual HRESULT put_SV_CNo(int16_t value) = 0;
  virtual HRESULT put_MonitorState(int32_t value) = 0;
  virtual HRESULT SetReqLocationRespParams(uint32_t PREF_RESP_QUAL = 3, uint32_t NUM_FIXES = 0,
                                           uint32_t T_BETW_FIXES = 16, uint32_t HEIGHT_REQ = 1,
                                           uint32_t CLK_COR_GPS_REQ = 1, uint32_t VELOCITY_REQ = 1) = 0;
  virtual HRESULT get_LocationRespTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_LocationRespTimeOut(uint32_t value) = 0;
  virtual HRESULT SetMSNominalPositionParams(double adblLatitude, double adblLongitude, int32_t alngHeight) = 0;
  virtual HRESULT get_MSSupportsLoc(int32_t* value) = 0;
  virtual HRESULT put_MSSupportsLoc(int32_t value) = 0;
  virtual HRESULT put_CheckMSInfo(int32_t value) = 0;
  virtual HRESULT put_BSScenarioName(const std::string& value) = 0;
  virtual HRESULT put_MSScenarioName(const std::string& value) = 0;
  virtual HRESULT SetRespEphemerisMsgParams(uint32_t AB_PAR_INCL) = 0;
  virtual HRESULT SetRespSensitivityAssistanceMsgParams(uint32_t DR_SIZE) = 0;
  virtual HRESULT put_ScenarioPath(const std::string& value) = 0;
  virtual HRESULT GetDB_Msg(uint32_t ACK_REQ, int32_t blnPaging, std::string* DBMsg, const std::string& Address,
                            int32_t* msgId) = 0;
  virtual HRESULT HandleDB_Msg(const std::string& DBMesg, int32_t ablnACH, int32_t* intMsgType) = 0;

 protected:
  ~IGPSProtocolTest() = default;
};

class IAFLTPerformanceTest : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("52A03070-5933-4F8A-B070-2ED7632EB228");
  enum Dispid {
    DISPID_StartPdStack = 0x4,
    DISPID_CheckSessionStatus = 0x6,
    DISPID_SetMsgSendTime = 0x7,
    DISPID_GetPDDMessage = 0x8,
    DISPID_CheckRespMsgStatus = 0x9,
    DISPID_HandlePDDMsg = 0xA,
    DISPID_CheckPassFail = 0xB,
    DISPID_Stop = 0xC,
    DISPID_Shutdown = 0xD,
    DISPID_SetMinSpecMSInfo = 0x11,
    DISPID_HandleDBMsg = 0x13,
    DISPID_GetDBMsg = 0x14,
    DISPID_MaxRecordNum = 0x16,
    DISPID_MinRecordNum = 0x17,
    DISPID_MSInfoTimeOut = 0x18,
    DISPID_PilotphaseTimeOut = 0x19,
    DISPID_DebugLevel = 0x1B,
    DISPID_SetMinSpecLocationResp = 0x1C,
    DISPID_SetMinSpecProvidePilotPhase = 0x1D,
    DISPID_SetReqPilotPhaseParams = 0x1E,
    DISPID_SetRepGenMSInfo = 0x1F,
    DISPID_SetRepGenBSInfo = 0x20,
    DISPID_SetRepGenMPSInfo = 0x21,
    DISPID_SetReqBSSignalLevel = 0x22,
    DISPID_MonitorState = 0x23,
    DISPID_SetReqLocationRespParams = 0x27,
    DISPID_SetMSNominalPositionParams = 0x28,
    DISPID_MSSupportsLoc = 0x29,
    DISPID_CheckMSInfo = 0x2A,
    DISPID_LocationRespTimeOut = 0x2B,
    DISPID_setReqBSLocation = 0x2C
  };
  virtual HRESULT StartPdStack(int32_t ashtSessionType, double fltStartMilliSec, double fltCurSysTime,
                               int32_t startMode) = 0;
  virtual HRESULT CheckSessionStatus(int16_t* ablSessionStatus) = 0;
  virtual HRESULT SetMsgSendTime(uint32_t msgId) = 0;
  virtual HRESULT GetPDDMessage(std::string* bstrMessage, int32_t* msgId) = 0;
  virtual HRESULT CheckRespMsgStatus(int16_t* NumRespMsg) = 0;
  virtual HRESULT HandlePDDMsg(float afMsgRecievdTime, const std::string& bstrMessage) = 0;
  virtual HRESULT CheckPassFail(VARIANT_BOOL* ablPassFailStatus) = 0;
  virtual HRESULT Stop(VARIANT_BOOL* apblnRepeatTest) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT SetMinSpecMSInfo(uint32_t T1) = 0;
  virtual HRESULT HandleDBMsg(IDispatch* msgObject, int32_t ablnACH, int32_t* aintMsgType) = 0;
  virtual HRESULT GetDBMsg(uint32_t ACK_REQ, IDispatch* msgObject, int32_t blnPaging, const std::string& Address,
                           int32_t* msgId) = 0;
  virtual HRESULT put_MaxRecordNum(int16_t value) = 0;
  virtual HRESULT put_MinRecordNum(int16_t value) = 0;
  virtual HRESULT get_MSInfoTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_MSInfoTimeOut(uint32_t value) = 0;
  virtual HRESULT get_PilotphaseTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_PilotphaseTimeOut(uint32_t value) = 0;
  virtual HRESULT get_DebugLevel(uint32_t* value) = 0;
  virtual HRESULT put_DebugLevel(uint32_t value) = 0;
  virtual HRESULT SetMinSpecLocationResp(int32_t aintN, int32_t aintT2, uint32_t auitLATLONG1,
                                         uint32_t auitLATLONG2) = 0;
  virtual HRESULT SetMinSpecProvidePilotPhase(int32_t aintN, int32_t aintT2, float afltPNPHASE1, float afltPNPHASE2,
                                              float afltRXPWR1, float afltRXPWR2, float afltREFPS1, float afltREFPS2,
                                              float afltPS1, float afltPS2, float afltDeltaT, int32_t aintR1,
                                              int32_t aintR2) = 0;
  virtual HRESULT SetReqPilotPhaseParams(int32_t aintPREF_RESP_QUAL = 3, int32_t aintNUM_FIXES = 0,
                                         int32_t aintT_BETW_FIXES = 16, int32_t aintOFFSET_REQ = 1,
                                         int32_t aintDESI_PIL_PH_RES = 1) = 0;
  virtual HRESULT SetRepGenMSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& Software,
                                  const Variant& ESN, const Variant& Band_Class, const Variant& CH_NUMBER,
                                  const Variant& NID, const Variant& SID, const Variant& P_REV) = 0;
  virtual HRESULT SetRepGenBSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& P_REV,
                                  const Variant& Software, const Variant& UpperSNo, const Variant& LowerSNo) = 0;
  virtual HRESULT SetRepGenMPSInfo(const Variant& TestcaseName, const Variant& Title, const Variant& Version,
                                   const Variant& CommExcep) = 0;
  virtual HRESULT SetReqBSSignalLevel(float PILOT_PN, float PilotEc_Ior, float SumofIor) = 0;
  virtual HRESULT put_MonitorState(int32_t value) = 0;
  virtual HRESULT SetReqLocationRespParams(uint32_t PREF_RESP_QUAL = 3, uint32_t NUM_FIXES = 0,
                                           uint32_t T_BETW_FIXES = 16, uint32_t HEIGHT_REQ = 1,
                                           uint32_t CLK_COR_GPS_REQ = 1, uint32_t VELOCITY_REQ = 1) = 0;
  virtual HRESULT SetMSNominalPositionParams(double adblLatitude, double adblLongitude, int32_t alngHeight) = 0;
  virtual HRESULT put_MSSupportsLoc(int32_t value) = 0;
  virtual HRESULT put_CheckMSInfo(int32_t value) = 0;
  virtual HRESULT get_LocationRespTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_LocationRespTimeOut(uint32_t value) = 0;
  virtual HRESULT setReqBSLocation(float BSPilot, double BSLat, double BSLong, double BSHeight) = 0;

 protected:
  ~IAFLTPerformanceTest() = default;
};

class IAFLTProtocolTest : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("41A72AF0-2E30-4919-84FA-F85E3B3B4AF7");
  enum Dispid {
    DISPID_SetMinSpecLocationResp = 0x1,
    DISPID_HandlePDDMsg = 0x2,
    DISPID_StartPdStack = 0x3,
    DISPID_Stop = 0x4,
    DISPID_Shutdown = 0x5,
    DISPID_CheckRespMsgStatus = 0x6,
    DISPID_CheckSessionStatus = 0x7,
    DISPID_CheckPassFail = 0x8,
    DISPID_GetDBMsg = 0xA,
    DISPID_SetMsgSendTime = 0xB,
    DISPID_GetPDDMessage = 0xF,
    DISPID_MSInfoTimeOut = 0x10,
    DISPID_PilotphaseTimeOut = 0x11,
    DISPID_DebugLevel = 0x13,
    DISPID_SetMinSpecProvidePilotPhase = 0x14,
    DISPID_SetReqPilotPhaseParams = 0x15,
    DISPID_AddRecord = 0x16,
    DISPID_SetRepGenMSInfo = 0x17,
    DISPID_SetRepGenBSInfo = 0x18,
    DISPID_SetRepGenMPSInfo = 0x19,
    DISPID_AddDataFlag = 0x1A,
    DISPID_DataAddedFlag = 0x1B,
    DISPID_SetReqBSSignalLevel = 0x1C,
    DISPID_HandleDBMsg = 0x23,
    DISPID_MonitorState = 0x24,
    DISPID_SetReqLocationRespParams = 0x28,
    DISPID_SetMSNominalPositionParams = 0x29,
    DISPID_MSSupportsLoc = 0x2A,
    DISPID_CheckMSInfo = 0x2B,
    DISPID_LocationRespTimeOut = 0x2C,
    DISPID_setReqBSLocation = 0x2D
  };
  virtual HRESULT SetMinSpecLocationResp(int16_t N, int16_t T2) = 0;
  virtual HRESULT HandlePDDMsg(float afMsgRecievdTime, const std::string& bstrRespDBMsg) = 0;
  virtual HRESULT StartPdStack(int32_t aSessionType, double fltStartMilliSec, double fltCurSysTime) = 0;
  virtual HRESULT Stop(int32_t* apblnRepeatTest) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT CheckRespMsgStatus(int16_t* NumRespMsg) = 0;
  virtual HRESULT CheckSessionStatus(int16_t* ablSessionStatus) = 0;
  virtual HRESULT CheckPassFail(int32_t* ablPassFailStatus) = 0;
  virtual HRESULT GetDBMsg(uint32_t ACK_REQ, IDispatch* msgObject, int32_t blnPaging, const std::string& Address,
                           int32_t* msgId) = 0;
  virtual HRESULT SetMsgSendTime(uint32_t msgId) = 0;
  virtual HRESULT GetPDDMessage(std::string* bstrMessage, int32_t* msgId) = 0;
  virtual HRESULT get_MSInfoTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_MSInfoTimeOut(uint32_t value) = 0;
  virtual HRESULT get_PilotphaseTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_PilotphaseTimeOut(uint32_t value) = 0;
  virtual HRESULT get_DebugLevel(uint32_t* value) = 0;
  virtual HRESULT put_DebugLevel(uint32_t value) = 0;
  virtual HRESULT SetMinSpecProvidePilotPhase(int32_t aintN, int32_t aintT2) = 0;
  virtual HRESULT SetReqPilotPhaseParams(int32_t aintPREF_RESP_QUAL = 3, int32_t aintNUM_FIXES = 0,
                                         int32_t aintT_BETW_FIXES = 16, int32_t aintOFFSET_REQ = 1,
                                         int32_t aintDESI_PIL_PH_RES = 1) = 0;
  virtual HRESULT AddRecord(IDispatch** ppItem) = 0;
  virtual HRESULT SetRepGenMSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& Software,
                                  const Variant& ESN, const Variant& Band_Class, const Variant& CH_NUMBER,
                                  const Variant& NID, const Variant& SID, const Variant& P_REV) = 0;
  virtual HRESULT SetRepGenBSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& P_REV,
                                  const Variant& Software, const Variant& UpperSNo, const Variant& LowerSNo) = 0;
  virtual HRESULT SetRepGenMPSInfo(const Variant& TestcaseName, const Variant& Title, const Variant& Version,
                                   const Variant& CommExcep) = 0;
  virtual HRESULT get_AddDataFlag(int32_t* value) = 0;
  virtual HRESULT put_DataAddedFlag(int32_t value) = 0;
  virtual HRESULT SetReqBSSignalLevel(float PILOT_PN, float PilotEc_Ior, float SumofIor) = 0;
  virtual HRESULT HandleDBMsg(IDispatch* msgObject, int32_t ablnACH, int32_t* intMsgType) = 0;
  virtual HRESULT put_MonitorState(int32_t value) = 0;
  virtual HRESULT SetReqLocationRespParams(uint32_t PREF_RESP_QUAL = 3, uint32_t NUM_FIXES = 0,
                                           uint32_t T_BETW_FIXES = 16, uint32_t HEIGHT_REQ = 1,
                                           uint32_t CLK_COR_GPS_REQ = 1, uint32_t VELOCITY_REQ = 1) = 0;
  virtual HRESULT SetMSNominalPositionParams(double adblLatitude, double adblLongitude, int32_t alngHeight) = 0;
  virtual HRESULT get_MSSupportsLoc(int32_t* value) = 0;
  virtual HRESULT put_MSSupportsLoc(int32_t value) = 0;
  virtual HRESULT put_CheckMSInfo(int32_t value) = 0;
  virtual HRESULT get_LocationRespTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_LocationRespTimeOut(uint32_t value) = 0;
  virtual HRESULT setReqBSLocation(float BSPilot, double BSLat, double BSLong, double BSHeight) = 0;

 protected:
  ~IAFLTProtocolTest() = default;
};

class IHYBRIDTest : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("61D74A0D-9992-4133-A9CC-7BCCD185FC46");
  enum Dispid {
    DISPID_StartPdStack = 0x4,
    DISPID_GetDBMsg = 0x5,
    DISPID_CheckSessionStatus = 0x6,
    DISPID_SetMsgSendTime = 0x7,
    DISPID_GetPDDMessage = 0x8,
    DISPID_CheckRespMsgStatus = 0x9,
    DISPID_HandlePDDMsg = 0xA,
    DISPID_CheckPassFail = 0xB,
    DISPID_Stop = 0xC,
    DISPID_Shutdown = 0xD,
    DISPID_SetMinSpecMSInfo = 0x11,
    DISPID_HandleDBMsg = 0x13,
    DISPID_MaxRecordNum = 0x16,
    DISPID_MinRecordNum = 0x17,
    DISPID_MSInfoTimeOut = 0x18,
    DISPID_AdvanceTimeFactor = 0x1A,
    DISPID_DebugLevel = 0x1B,
    DISPID_LocationRespTimeOut = 0x1C,
    DISPID_SetMinSpecLocationResp = 0x1D,
    DISPID_SetRepGenMSInfo = 0x1E,
    DISPID_SetRepGenBSInfo = 0x1F,
    DISPID_SetRepGenMPSInfo = 0x20,
    DISPID_SetReqBSSignalLevel = 0x21,
    DISPID_MonitorState = 0x22,
    DISPID_SetRespAcquisitionAssistanceRespMsgParams = 0x24,
    DISPID_SetReqLocationRespParams = 0x25,
    DISPID_SetSatSigLevel = 0x26,
    DISPID_SetMSNominalPositionParams = 0x27,
    DISPID_SV_CNo = 0x29,
    DISPID_BSScenarioName = 0x2A,
    DISPID_MSScenarioName = 0x2B,
    DISPID_SetRespEphemerisMsgParams = 0x2C,
    DISPID_SetRespSensitivityAssistanceMsgParams = 0x2D,
    DISPID_ScenarioPath = 0x2E,
    DISPID_setReqBSLocation = 0x2F,
    DISPID_MSSupportsLoc = 0x30,
    DISPID_CheckMSInfo = 0x31
  };
  virtual HRESULT StartPdStack(double fltStartMilliSec, double fltTimeOffset, int32_t startMode,
                               int32_t enmTestType = 4, int32_t enmsessionType = 4) = 0;
  virtual HRESULT GetDBMsg(uint32_t ACK_REQ, IDispatch* msgObject, int32_t blnPaging, const std::string& Address,
                           int32_t* msgId) = 0;
  virtual HRESULT CheckSessionStatus(int16_t* ablSessionStatus) = 0;
  virtual HRESULT SetMsgSendTime(uint32_t msgId) = 0;
  virtual HRESULT GetPDDMessage(std::string* bstrMessage, int32_t* msgId) = 0;
  virtual HRESULT CheckRespMsgStatus(int16_t* NumRespMsg) = 0;
  virtual HRESULT HandlePDDMsg(float afMsgRecievdTime, const std::string& bstrMessage) = 0;
  virtual HRESULT CheckPassFail(VARIANT_BOOL* ablPassFailStatus) = 0;
  virtual HRESULT Stop(VARIANT_BOOL* apblnRepeatTest) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT SetMinSpecMSInfo(uint32_t T1) = 0;
  virtual HRESULT HandleDBMsg(IDispatch* msgObject, int32_t ablnACH, int32_t* intMsgType) = 0;
  virtual HRESULT put_MaxRecordNum(int16_t value) = 0;
  virtual HRESULT put_MinRecordNum(int16_t value) = 0;
  virtual HRESULT get_MSInfoTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_MSInfoTimeOut(uint32_t value) = 0;
  virtual HRESULT get_AdvanceTimeFactor(uint32_t* value) = 0;
  virtual HRESULT put_AdvanceTimeFactor(uint32_t value) = 0;
  virtual HRESULT get_DebugLevel(uint32_t* value) = 0;
  virtual HRESULT put_DebugLevel(uint32_t value) = 0;
  virtual HRESULT get_LocationRespTimeOut(uint32_t* value) = 0;
  virtual HRESULT put_LocationRespTimeOut(uint32_t value) = 0;
  virtual HRESULT SetMinSpecLocationResp(int32_t aintN, int32_t aintT2, uint32_t auitLATLONG1,
                                         uint32_t auitLATLONG2) = 0;
  virtual HRESULT SetRepGenMSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& Software,
                                  const Variant& ESN, const Variant& Band_Class, const Variant& CH_NUMBER,
                                  const Variant& NID, const Variant& SID, const Variant& P_REV) = 0;
  virtual HRESULT SetRepGenBSInfo(const Variant& Manufacturer, const Variant& Model, const Variant& P_REV,
                                  const Variant& Software, const Variant& UpperSNo, const Variant& LowerSNo) = 0;
  virtual HRESULT SetRepGenMPSInfo(const Variant& TestcaseName, const Variant& Title, const Variant& Version,
                                   const Variant& CommExcep) = 0;
  virtual HRESULT SetReqBSSignalLevel(float PILOT_PN, float PilotEc_Ior, float SumofIor) = 0;
  virtual HRESULT put_MonitorState(int32_t value) = 0;
  virtual HRESULT SetRespAcquisitionAssistanceRespMsgParams(uint32_t PILOT_PN, uint32_t DOPP_INCL = 0,
                                                            uint32_t ADD_DOPP_INCL = 0, uint32_t CODE_PH_PAR_INCL = 0,
                                                            uint32_t AZ_EL_INCL = 0, float DOPP_WIN = 12.5f,
                                                            float SV_CODE_PH_WIN = 18.0f) = 0;
  virtual HRESULT SetReqLocationRespParams(uint32_t PREF_RESP_QUAL = 3, uint32_t NUM_FIXES = 0,
                                           uint32_t T_BETW_FIXES = 16, uint32_t HEIGHT_REQ = 1,
                                           uint32_t CLK_COR_GPS_REQ = 1, uint32_t VELOCITY_REQ = 1) = 0;
  virtual HRESULT SetSatSigLevel(uint32_t SatPRN, float satSigLevel) = 0;
  virtual HRESULT SetMSNominalPositionParams(double altLatitude, double adblLongitude, int32_t alngHeight) = 0;
  virtual HRESULT put_SV_CNo(int16_t value) = 0;
  virtual HRESULT put_BSScenarioName(const std::string& value) = 0;
  virtual HRESULT put_MSScenarioName(const std::string& value) = 0;
  virtual HRESULT SetRespEphemerisMsgParams(uint32_t AB_PAR_INCL) = 0;
  virtual HRESULT SetRespSensitivityAssistanceMsgParams(uint32_t DR_SIZE) = 0;
  virtual HRESULT put_ScenarioPath(const std::string& value) = 0;
  virtual HRESULT setReqBSLocation(float BSPilot, double BSLat, double BSLong, double BSHeight) = 0;
  virtual HRESULT put_MSSupportsLoc(int32_t value) = 0;
  virtual HRESULT put_CheckMSInfo(int32_t value) = 0;

 protected:
  ~IHYBRIDTest() = default;
};

class PdStack;
// The stack object the session objects of the process share; null while no session object lives.
std::shared_ptr<PdStack> currentServerStack();

// The module's entry points.
HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object);
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
HRESULT DllCanUnloadNow();

}  // namespace pdstack
