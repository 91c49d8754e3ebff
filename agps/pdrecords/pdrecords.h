#pragma once
// The record objects of the IS-801 measurements that a mobile station reports: plain property bags
// that scripts fill and the protocol stack's report adapters read back. Every property stores
// exactly what was put (0 until then); the two parents keep their children in the order added.
// Members keep their slot order; the dispatch identifiers are the DISPID_ constants.
#include <cstdint>

#include "platform/com/com.h"

namespace pdrecords {

using com::HRESULT;
using com::IDispatch;

constexpr com::GUID LIBID_PDRECORDSLib = com::makeGuid("C25B271D-7C51-4172-B26D-E10778F742B6");

constexpr com::CLSID CLSID_ProvidePseudoRange = com::makeGuid("9463C0D4-9005-4042-AFF7-B67588F3BBA1");
constexpr com::CLSID CLSID_ProvidePseudoRangeRecords = com::makeGuid("8A78910E-6988-4479-99C2-3517E8AB8AE8");
constexpr com::CLSID CLSID_ProvidePilotPhase = com::makeGuid("8EA76E70-1C06-430C-B314-9CA2AD12313F");
constexpr com::CLSID CLSID_ProvidePilotPhaseRecords = com::makeGuid("3F3B03F6-7FFB-4086-B5F9-0439B46FE554");
constexpr com::CLSID CLSID_ProvideLocationResp = com::makeGuid("DB10ADB9-FF3C-4550-BA9E-88E826C7DD51");

class IProvidePseudoRange : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("A481E32A-E5B1-4895-A318-B3DF7EDE4125");
  enum Dispid {
    DISPID_TIME_REF = 1,
    DISPID_MSMsgRcvdTime = 2,
    DISPID_AddPseudorangeRecords = 4,
    DISPID_MOB_SYS_T_OFFSET = 6,
    DISPID_T2 = 7,
    DISPID_getRecord = 8,
    DISPID_RecordCount = 9
  };
  virtual HRESULT get_TIME_REF(float* value) = 0;
  virtual HRESULT put_TIME_REF(float value) = 0;
  virtual HRESULT get_MSMsgRcvdTime(float* value) = 0;
  virtual HRESULT put_MSMsgRcvdTime(float value) = 0;
  // A new ProvidePseudoRangeRecords child, appended; the caller owns the returned reference.
  virtual HRESULT AddPseudorangeRecords(int32_t intVal, IDispatch** record) = 0;
  virtual HRESULT get_MOB_SYS_T_OFFSET(float* value) = 0;
  virtual HRESULT put_MOB_SYS_T_OFFSET(float value) = 0;
  virtual HRESULT get_RecordCount(uint32_t* count) = 0;
  // The child at RecordIdx (from 0, in the order added); E_INVALIDARG at or beyond RecordCount.
  virtual HRESULT getRecord(uint32_t RecordIdx, IDispatch** record) = 0;
  virtual HRESULT get_T2(uint32_t* value) = 0;
  virtual HRESULT put_T2(uint32_t value) = 0;

 protected:
  ~IProvidePseudoRange() = default;
};

class IProvidePseudoRangeRecords : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("6654B696-24A4-4C47-9785-4F8DE1235BC2");
  enum Dispid {
    DISPID_SV_PRN_NUM = 1,
    DISPID_SV_CNO = 2,
    DISPID_PS_DOPPLER = 3,
    DISPID_SV_CODE_PH = 4,
    DISPID_PS_RANGE_RMS_ER = 6
  };
  virtual HRESULT get_SV_PRN_NUM(uint32_t* value) = 0;
  virtual HRESULT put_SV_PRN_NUM(uint32_t value) = 0;
  virtual HRESULT get_SV_CNO(float* value) = 0;
  virtual HRESULT put_SV_CNO(float value) = 0;
  virtual HRESULT get_PS_DOPPLER(float* value) = 0;
  virtual HRESULT put_PS_DOPPLER(float value) = 0;
  virtual HRESULT get_SV_CODE_PH(float* value) = 0;
  virtual HRESULT put_SV_CODE_PH(float value) = 0;
  virtual HRESULT get_PS_RANGE_RMS_ER(uint32_t* value) = 0;
  virtual HRESULT put_PS_RANGE_RMS_ER(uint32_t value) = 0;

 protected:
  ~IProvidePseudoRangeRecords() = default;
};

class IProvidePilotPhase : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("CA6643EF-0074-4943-9F51-AD0A56096EF6");
  enum Dispid {
    DISPID_MOB_SYS_T_OFFSET = 1,
    DISPID_REF_PILOT_STRENGTH = 2,
    DISPID_ADD_TOTAL_RX_PWR = 3,
    DISPID_AddPilotPhaseRecord = 4,
    DISPID_getRecord = 5,
    DISPID_T2 = 6,
    DISPID_RecordCount = 7
  };
  virtual HRESULT get_MOB_SYS_T_OFFSET(float* value) = 0;
  virtual HRESULT put_MOB_SYS_T_OFFSET(float value) = 0;
  virtual HRESULT get_REF_PILOT_STRENGTH(float* value) = 0;
  virtual HRESULT put_REF_PILOT_STRENGTH(float value) = 0;
  virtual HRESULT get_ADD_TOTAL_RX_PWR(float* value) = 0;
  virtual HRESULT put_ADD_TOTAL_RX_PWR(float value) = 0;
  // A new ProvidePilotPhaseRecords child, appended; the caller owns the returned reference.
  virtual HRESULT AddPilotPhaseRecord(int32_t intVal, IDispatch** record) = 0;
  virtual HRESULT getRecord(uint32_t RecordIdx, IDispatch** record) = 0;
  virtual HRESULT get_T2(uint32_t* value) = 0;
  virtual HRESULT put_T2(uint32_t value) = 0;
  virtual HRESULT get_RecordCount(uint32_t* count) = 0;

 protected:
  ~IProvidePilotPhase() = default;
};

class IProvidePilotPhaseRecords : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("1C233A5E-D16C-483E-8B4D-EE6DFAF5F579");
  enum Dispid { DISPID_PILOT_PN_PHASE = 1, DISPID_PILOT_STRENGTH = 2, DISPID_RMS_ERR_PHASE = 3 };
  virtual HRESULT get_PILOT_PN_PHASE(uint32_t* value) = 0;
  virtual HRESULT put_PILOT_PN_PHASE(uint32_t value) = 0;
  virtual HRESULT get_PILOT_STRENGTH(float* value) = 0;
  virtual HRESULT put_PILOT_STRENGTH(float value) = 0;
  virtual HRESULT get_RMS_ERR_PHASE(uint32_t* value) = 0;
  virtual HRESULT put_RMS_ERR_PHASE(uint32_t value) = 0;

 protected:
  ~IProvidePilotPhaseRecords() = default;
};

class IProvideLocationResp : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("88EEDB17-E762-4EEF-BB6A-9338664135DA");
  enum Dispid {
    DISPID_LAT = 1,
    DISPID_LONG = 2,
    DISPID_LOC_UNCRTNTY_A = 3,
    DISPID_LOC_UNCRTNTY_P = 4,
    DISPID_HEIGHT = 5,
    DISPID_T2 = 6,
    DISPID_TIME_REF_CDMA = 7
  };
  virtual HRESULT get_LAT(double* value) = 0;
  virtual HRESULT put_LAT(double value) = 0;
  virtual HRESULT get_LONG(double* value) = 0;
  virtual HRESULT put_LONG(double value) = 0;
  virtual HRESULT get_LOC_UNCRTNTY_A(double* value) = 0;
  virtual HRESULT put_LOC_UNCRTNTY_A(double value) = 0;
  virtual HRESULT get_LOC_UNCRTNTY_P(double* value) = 0;
  virtual HRESULT put_LOC_UNCRTNTY_P(double value) = 0;
  virtual HRESULT get_HEIGHT(int32_t* value) = 0;
  virtual HRESULT put_HEIGHT(int32_t value) = 0;
  virtual HRESULT get_T2(uint32_t* value) = 0;
  virtual HRESULT put_T2(uint32_t value) = 0;
  virtual HRESULT get_TIME_REF_CDMA(double* value) = 0;
  virtual HRESULT put_TIME_REF_CDMA(double value) = 0;

 protected:
  ~IProvideLocationResp() = default;
};

// The module's entry points (in this namespace: every server library has its own). Loading the
// library registers its five classes in the class table (DllRegisterServer does so again,
// DllUnregisterServer removes them); DllCanUnloadNow answers S_OK only while the module holds no
// objects and no locks.
HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object);
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
HRESULT DllCanUnloadNow();

}  // namespace pdrecords
