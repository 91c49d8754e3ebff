#pragma once
// The TD-SCDMA command set of the T610: the operations' routines (TdscdmaOperations.cpp), the cell
// (TdscdmaCell.cpp, MT610 members), registration, calls and loopback (TdscdmaCalls.cpp), UE
// information and RSCP (TdscdmaUeInfo.cpp), BER and BLER (TdscdmaRx.cpp), open-loop power
// (TdscdmaOpenLoop.cpp), handover to GSM (TdscdmaHandover.cpp), uplink power (TdscdmaPower.cpp),
// modulation and code-domain error (TdscdmaModulation.cpp), ACLR and emission mask
// (TdscdmaSpectrum.cpp), inner-loop power control (TdscdmaInnerLoop.cpp), and the pure rules they
// apply (TdscdmaRules.cpp). Every routine runs its body inside the standard exception translation.
#include <string>
#include <vector>

#include "MT610.h"
#include "TechnologyRoutines.h"

namespace tdscdma {

// Runs a routine body under the module's catch-only wrapper, logged as the TD-SCDMA technology's.
template <class Body>
auto tdWrap(MT610& m, const char* name, Body&& body) {
  return m.wrapped(WrapForm::CatchOnly, name, "TDSCDMATechnology", __LINE__, body);
}

using vs = std::vector<std::string>;

// ---- Pure rules ----
// The failure code "<group>-<band-8>," of a TD-SCDMA band 33 to 40; "" for another band.
std::string bandCode(int group, int band);
// The BLER failure code: "2-25," to "2-29," for bands 33 to 37, "8-30," to "8-32," for 38 to 40.
std::string blerCode(int band);
// The UL target of a power class (1: 30, 2: 24, 3: 21, 4: 10 dBm); 99 for another class.
double ulTargetOfClass(int powerClass);
// The RSCP in dBm of a reported index (0 to 91 give -116 to -25 dBm).
double rscpDbm(double index);
// The level magnitude L of a cell level (the level is -L dBm).
int levelMagnitude(double level);
// True when a cell level takes the extreme-condition RSCP limits (above -70 dBm once rounded).
bool rscpExtreme(double level);
// The minimum-power correction in dB of band 34 for a coupling value: 0.35 dB for each threshold
// 15 to 22 dB the value reaches.
double band34Correction(double coupling);
// The coupling value (0 low, 1 mid, 2 high) of the minimum-power correction for channel u; -1: none.
int couplingIndex(double u, double low, double mid, double high);
// The answer fields of the four ACLR items in their order (-1.6, +1.6, -3.2, +3.2 MHz).
extern const size_t kAclrFields[4];
// One range of the emission-mask check: points at or above the limit line fail it. log receives
// each point before its test.
bool semRangePasses(const std::vector<float>& trace, double innerHz, double outerHz, float innerLimit, float outerLimit,
                    void (*log)(void*, float), void* context);
// The standard mask limit in dBc at an offset in kHz; -999 outside 800 to 2399 kHz.
float calcPowerLimit(int offsetKhz);
// The GSM band named in a network type ("850", then "1900", "900", "1800"); 0 when none is named.
int gsmBandOf(const std::string& networkType);

// The modulation items in their order (EVM RMS first).
struct ModulationItem {
  int bit;
  const char* dataTag;
  const char* item;
  const char* unit;
  int limitDecimals;  // -1: shortest form
};
extern const ModulationItem kModulationItems[10];
// The item indices a selection judges (0 selects all ten), in the items' order.
std::vector<size_t> selectedModulationItems(int selection);

// The step statistics of one inner-loop sequence; used tells how many pairs made them.
struct InnerLoopStats {
  double maximum = -9999.99;
  double minimum = -9999.99;
  double mean = 0.0;
  double firstPower = 0.0;
  double lastPower = 0.0;
  size_t used = 0;
};
// Evaluates one sequence's answer fields (power, step pairs; an unpaired last field is dropped) on
// top of the previous sequence's statistics, which an answer of two fields or fewer leaves as they are.
InnerLoopStats innerLoopStats(char sequence, const std::vector<double>& fields, InnerLoopStats previous);

// ---- Shared by the routines ----
// A data line: tag, resultPrefix completed by one comma, the run time and the value.
std::string dataLine(MT610& m, const std::string& tag, const std::string& value);
// Fills the UE power class while none is set: from the phone record, else from the operator.
void fillPowerClass(MT610& m);
// The "TDSCDMA Power MAX (Class n)" limits of the power class; false for a class outside 1 to 4.
bool powerClassLimits(MT610& m, double& lower, double& upper);

// ---- Registration, calls and loopback ----
void registerTDUe(MT610& m, int timeOutSeconds, vs& results);
void unregisterTDUe(MT610& m);
int svTDEstablishCallByNB(MT610& m, const std::string& timeOut, vs& results);
int svTDEstablishCallByUe(MT610& m, vs& results);
int svEstablishTDLoopbackByNB(MT610& m, const std::string& timeOut, vs& results);
void svTDTerminateLoopbackByNB(MT610& m);

// ---- UE information, receiver, open loop, handover ----
void svGetTDUeInfo(MT610& m, vs& results);
void svGetTDUeReport(MT610& m, vs& results);
void svGetTDRscp(MT610& m, vs& results);
void svMeasureTDScdmaBer(MT610& m, int count, double level, vs& results);
void svMeasureTdscdmaBler(MT610& m, int count, double level, vs& results);
void svMeasureTDSCDmaOpenLoop(MT610& m, vs& results);
void svTdscdmaHandoverGsm(MT610& m, const std::string& networkType, double bsLevel, double msLevel, double tchChannel,
                          const std::string& kind, const std::string& timeOut, vs& results);

// ---- Transmitter ----
void svMeasureTDULPowerMean(MT610& m, int count, vs& results);
void svMeasureTDULPowerMax(MT610& m, int count, vs& results);
void svMeasureTDULPowerMin(MT610& m, int count, vs& results);
void svMeasureTDUlPowOff(MT610& m, int count, vs& results);
void svMeasureTDOnOff(MT610& m, vs& results);
void svMeasureTDUlModulationAll(MT610& m, int count, int selection, vs& results);
void svMeasureTDUlObw(MT610& m, int count, vs& results);
void svMeasureTDPcde(MT610& m, const std::string& codeConfiguration, int count, vs& results);
void svMeasureTDAclr(MT610& m, int count, vs& results);
void svMeasureTDSEM(MT610& m, int count, vs& results);
void svMeasureTDInnerLoop(MT610& m, const std::string& sequence, vs& results);

}  // namespace tdscdma

// The TD-SCDMA operations (TdscdmaOperations.cpp).
#define MT610_TDSCDMA_ROUTINE(op, ...)                             \
  template <>                                                      \
  struct TechRoutine<TechOp::op> {                                 \
    static void run(MT610& m, const char* operation, __VA_ARGS__); \
  };
MT610_TDSCDMA_ROUTINE(TDSCDMA_TDScdmaType, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_SetChannel, std::string& arg)
MT610_TDSCDMA_ROUTINE(TDSCDMA_configCh, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_Registration, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_OpenLoop, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_CallByNb, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_CallByUe, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_TermByNb, std::string& arg)
MT610_TDSCDMA_ROUTINE(TDSCDMA_TdscdmaBer, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_TdscdmaBler, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_Audio, std::vector<std::string>& args, std::vector<std::string>& results,
                      std::vector<std::string>& audioArgs, void* handle)
MT610_TDSCDMA_ROUTINE(TDSCDMA_MsInfo, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_Rscp, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_UlPowerMean, std::string& arg, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_UlPowerMax, std::string& arg, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_UlPowerMin, std::string& arg, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_Pcde, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_Sem, std::string& arg, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_ModulationAll, std::string& arg, int value, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_Aclr, std::string& arg, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_InnerLoop, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_TdscdmaHandoverToGsm, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_UEReport, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_OnOff, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_TDSCDMA_ROUTINE(TDSCDMA_UlPowOff, std::vector<std::string>& args, std::vector<std::string>& results)
#undef MT610_TDSCDMA_ROUTINE
