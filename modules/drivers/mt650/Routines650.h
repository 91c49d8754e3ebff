#pragma once
// The routines behind the family's GSM and GPRS interface operations. Every operation has a slot,
// Routine650<Op650::name>, which its routine specialises with
// static run(MT650&, const char* operation, arguments...); the slot itself is only declared, so an
// operation without a routine does not compile.
#include <string>
#include <vector>

#include "MT650.h"

using vs = std::vector<std::string>;

enum class Op650 {
#define MT650_OP_ENUM(name, pattern) name,
  TECHNOLOGY_OPS_GSM(MT650_OP_ENUM) TECHNOLOGY_OPS_GPRS(MT650_OP_ENUM)
#undef MT650_OP_ENUM
};

template <Op650 op>
struct Routine650;

// The operations that every model of the family offering their technology refuses (its profile's
// refusal row ends the operation first). Should a profile lack the row, the operation fails with the
// module's error for an operation it has no routine for.
struct RefusedOnly650 {
  template <class... A>
  [[noreturn]] static void run(MT650& m, const char* operation, A&&...) {
    m.noRoutine(operation);
  }
};
#define MT650_REFUSED_ONLY(op) \
  template <>                  \
  struct Routine650<Op650::op> : RefusedOnly650 {};
MT650_REFUSED_ONLY(GSM_setTslot)
MT650_REFUSED_ONLY(GSM_WorldhandoverPrepare)
MT650_REFUSED_ONLY(GSM_gsmSens)
MT650_REFUSED_ONLY(GSM_Acpm)
MT650_REFUSED_ONLY(GSM_SendSMS)
MT650_REFUSED_ONLY(GPRS_Acpm)
#undef MT650_REFUSED_ONLY

#define MT650_ROUTINE(op, ...)                                       \
  template <>                                                        \
  struct Routine650<Op650::op> {                                     \
    static void run(MT650& m, const char* operation, ##__VA_ARGS__); \
  };

// GSM (gsm/GsmOperations.cpp)
MT650_ROUTINE(GSM_Attach, vs& args, vs& results)
MT650_ROUTINE(GSM_audio, vs& args, vs& results, vs& more, void*& handle)
MT650_ROUTINE(GSM_berLoop, vs& args, vs& results)
MT650_ROUTINE(GSM_callByBs, vs& args, vs& results)
MT650_ROUTINE(GSM_callByMs, vs& args, vs& results)
MT650_ROUTINE(GSM_configBsLevel, vs& args, vs& results)
MT650_ROUTINE(GSM_configCh, vs& args, vs& results)
MT650_ROUTINE(GSM_configTchMslevel, vs& args, vs& results)
MT650_ROUTINE(GSM_couplingAuto, std::string& arg, vs& results)
MT650_ROUTINE(GSM_CouplingModel, std::string& arg, vs& results)
MT650_ROUTINE(GSM_fastpower, int& value, vs& results)
MT650_ROUTINE(GSM_fastpowerArray, int& value, vs& results)
MT650_ROUTINE(GSM_gsmType, std::string& arg, vs& results)
MT650_ROUTINE(GSM_imsi, std::string& arg)
MT650_ROUTINE(GSM_setBcch, std::string& arg)
MT650_ROUTINE(GSM_setChannel, std::string& arg)
MT650_ROUTINE(GSM_setTadv, std::string& arg, vs& results)
MT650_ROUTINE(GSM_tchType, std::string& arg, vs& results)
MT650_ROUTINE(GSM_termByBs, vs& results)
MT650_ROUTINE(GSM_termByMs, vs& results)
MT650_ROUTINE(GSM_tripleband, vs& results)
MT650_ROUTINE(GSM_Worldhandover, vs& args, vs& results)
MT650_ROUTINE(GSM_txPower, std::string& arg, vs& results)
MT650_ROUTINE(GSM_txPowerAvg, std::string& arg, vs& results)
MT650_ROUTINE(GSM_txTemplate, std::string& arg, vs& results)
MT650_ROUTINE(GSM_txAll, std::string& arg, int& value, vs& results)
MT650_ROUTINE(GSM_phaseMax, std::string& arg, vs& results)
MT650_ROUTINE(GSM_mesTadv, vs& results)
MT650_ROUTINE(GSM_fberAll, vs& results)
MT650_ROUTINE(GSM_rberAll, int& value, vs& results)
MT650_ROUTINE(GSM_msReport, std::string& arg, int& value, vs& results)
MT650_ROUTINE(GSM_msInfo, vs& results)
MT650_ROUTINE(GSM_msInfoAll, int& value, vs& results)
MT650_ROUTINE(GSM_SendSmsAfterTest, std::string& a, std::string& b, std::string& c, vs& results)

// Coupling losses (coupling/CouplingLoss.cpp)
MT650_ROUTINE(CPL_GSM_meas9001800, std::string& imei)
MT650_ROUTINE(CPL_GSM_meas900, std::string& imei)
MT650_ROUTINE(CPL_GSM_meas1800, std::string& imei)
MT650_ROUTINE(CPL_GSM_meas8501900, std::string& imei)
MT650_ROUTINE(CPL_GSM_meas850, std::string& imei)
MT650_ROUTINE(CPL_GSM_meas1900, std::string& imei)

// Coupler position finders (coupling/PositionFinder.cpp)
template <>
struct Routine650<Op650::CPL_GSM_positionFinder> {
  static bool run(MT650& m, const char* operation, std::string& arg);
};
template <>
struct Routine650<Op650::CPL_GSM_positionFinderXY> {
  static bool run(MT650& m, const char* operation, int& y);
};

// GPRS (gprs/GprsOperations.cpp)
MT650_ROUTINE(GPRS_GprsType, int& value, vs& results)
MT650_ROUTINE(GPRS_SetChannel, std::string& arg)
MT650_ROUTINE(GPRS_SetBCCH, std::string& arg)
MT650_ROUTINE(GPRS_ConfigGprsChannel, vs& args, vs& results)
MT650_ROUTINE(GPRS_GprsAttach, vs& args, vs& results)
MT650_ROUTINE(GPRS_GprsDetach, vs& results)
MT650_ROUTINE(GPRS_CouplingAuto, std::string& arg, vs& results)
MT650_ROUTINE(GPRS_CouplingModel, std::string& arg, vs& results)
MT650_ROUTINE(GPRS_Imsi, std::string& arg)
MT650_ROUTINE(GPRS_StartBlerUsf, vs& args, vs& results)
MT650_ROUTINE(GPRS_StopBlerUsf, vs& results)
MT650_ROUTINE(GPRS_BlerUsf, vs& results)
MT650_ROUTINE(GPRS_TxAllUsf, vs& args, vs& results)
MT650_ROUTINE(GPRS_StartGprsTest, std::string& arg, vs& results)
MT650_ROUTINE(GPRS_StopGprsTest, vs& results)
MT650_ROUTINE(GPRS_TxAllGprs, vs& args, vs& results)
#undef MT650_ROUTINE
