#pragma once
// The WCDMA and HSDPA measurement routines of the T610: power control (WcdmaPower.cpp), WCDMA
// transmitter (WcdmaTx.cpp), WCDMA and HSDPA receiver (WcdmaRx.cpp), HSDPA transmitter
// (HsdpaTx.cpp), and the operations of the WCDMA interface that run them (WcdmaMeasurementOps.cpp).
// Each routine judges its values against the loaded limits, raises one result line per item,
// appends its data lines to results and runs its body inside the standard exception translation.
// Answer fields are counted from 1 in the comments of these sources.
#include <string>
#include <vector>

#include "MT610.h"
#include "TechnologyRoutines.h"

// ---- Power control ----
// The open-loop power at the current cell level; starts the test loopback itself.
void svMeasureOpenLoop(MT610& m, std::vector<std::string>& results);
// The inner-loop array measurement of an "UP" or "DOWN" sequence: largest, smallest and mean step
// against the high-level-service limits (ClosedLoop), or the sum of the steps against the go/no-go
// limits (ClosedLoopII).
void svMeasureClosedLoop(MT610& m, std::string direction, int count, std::vector<std::string>& results);
void svMeasureClosedLoopII(MT610& m, std::string direction, int count, std::vector<std::string>& results);
// The inner-loop power of sequence "A" to "H", or of all eight in a row ("ALL").
void svMeasureInnerLoop(MT610& m, std::string sequence, std::vector<std::string>& results);

// ---- WCDMA transmitter (count: measurements of the test set's array measurement) ----
void svMeasureULPowerMean(MT610& m, int count, std::vector<std::string>& results);
void svMeasureULPowerMax(MT610& m, int count, std::vector<std::string>& results);
void svMeasureULPowerMin(MT610& m, int count, std::vector<std::string>& results);
void svMeasureAclr(MT610& m, int count, std::vector<std::string>& results);
void svMeasureUlObw(MT610& m, int count, std::vector<std::string>& results);
void svMeasureSEM(MT610& m, int count, std::vector<std::string>& results);
void svMeasurePcde(MT610& m, int count, std::vector<std::string>& results);
// itemMask: the modulation item bits below (0: all ten).
void svMeasureUlModulationAll(MT610& m, int count, int itemMask, std::vector<std::string>& results);

// ---- WCDMA and HSDPA receiver ----
void svMeasureWcdmaBer(MT610& m, int arrayLength, double level, std::vector<std::string>& results);
void svMeasureWcdmaBler(MT610& m, int n, double level, std::vector<std::string>& results);
// Lowers the cell level by levelStep dB until the BER exceeds berLimit percent.
void svMeasureWcdmaSens(MT610& m, int levelStep, double berLimit, std::vector<std::string>& results);
void svMeasureThroughput(MT610& m, int n, std::vector<std::string>& results);
void svMeasureHsdpaBler(MT610& m, int n, double level, std::vector<std::string>& results);

// ---- HSDPA transmitter ----
void svMeasureHsdpaAclr(MT610& m, int count, std::vector<std::string>& results);
void svMeasureHsdpaObw(MT610& m, int count, std::vector<std::string>& results);
void svMeasureHsdpaPowerMax(MT610& m, int count, std::vector<std::string>& results);
void svMeasureHsdpaModulationAll(MT610& m, int count, int itemMask, std::vector<std::string>& results);

// Modulation item bits.
enum WcdmaModulationItem {
  kPhaseErrRms = 1,
  kPhaseErrPeak = 2,
  kFrequencyError = 4,
  kMagErrRms = 8,
  kMagErrPeak = 16,
  kEvmRms = 32,
  kEvmPeak = 64,
  kRho = 128,
  kIqOffset = 256,
  kIqImbalance = 512,
};

// Helpers shared by the WCDMA and HSDPA measurement sources.
namespace wcdmameasure {

struct Limits {
  double lower;
  double upper;
};

// Adds the tag group + "6," .. "15," of the WCDMA band 1 to 10 (WCDMA_Band); no tag for another band.
void addBandTag(MT610& m, const std::string& group);
// Field n (counted from 1) of a split answer; empty when the answer holds fewer fields.
std::string field(const std::vector<std::string>& fields, size_t n);
// A number in shortest form, or empty when it is not a number (an unreadable value).
std::string shown(double value);
// A number with the given decimals, or empty when it is not a number.
std::string shownFixed(double value, int decimals);
// The cell level, UE target power and UL/DL channels of the current WCDMA set-up.
double cellLevel(MT610& m);
double ueTargetPower(MT610& m);
double ulChannel(MT610& m);
double dlChannel(MT610& m);
// Fills the UE power class while none is set: from the phone record when it gives one, else from
// the operator's choice.
void fillPowerClass(MT610& m);
// The same, asking for the power class of the technology's name ("WCDMA", "TDSCDMA").
void fillPowerClass(MT610& m, const std::string& technology);
// The pair of the UE power class from a table indexed by class 1 to 4; false (with an ERROR record)
// for another class, which fails the item.
bool powerClassLimits(MT610& m, const double* lower, const double* upper, Limits& limits);
// The ask-force-measure-release sequence of the maximum and minimum power; the ":CALC:MAV?" answer.
// system is the command word of the technology ("WCDMa" unless given, "TDSCdma").
std::string forcedPowerSequence(MT610& m, const std::string& force, int count);
std::string forcedPowerSequence(MT610& m, const std::string& system, const std::string& force, int count);
// Logs an ERROR record of the measurement routines.
void logError(MT610& m, const std::string& text);

// The frames that the WCDMA and HSDPA transmitter routines share (WcdmaTx.cpp).
// The four ACLR lines of an answer (fields 1, 2, 4, 5: -10, -5, +5, +10 MHz); true when one failed.
bool reportAclr(MT610& m, const std::string& answer, Limits fiveMhz, Limits tenMhz);
// The occupied bandwidth after its queries: nothing more when the error queue held errors.
void occupiedBandwidth(MT610& m, int count, const std::string& dataKey, Limits limits, const std::string& tagGroup,
                       std::vector<std::string>& results);
// The modulation items in their order (EVM RMS first) with the data-key prefix ("" or "HSDPA_"),
// their limits in that order (the frequency error's chosen by band), and the tag group of a failure.
// wcdmaFatalPath: an averaged answer of "-9999.0" is a failed measurement that stops the run.
void modulationAll(MT610& m, int count, int itemMask, const std::string& keyPrefix, const Limits (&limits)[10],
                   const std::string& tagGroup, bool wcdmaFatalPath, std::vector<std::string>& results);

}  // namespace wcdmameasure

// The WCDMA operations that run these routines (WcdmaMeasurementOps.cpp).
#define MT610_WCDMA_MEASUREMENT_ROUTINE(op, ...)                        \
  template <>                                                           \
  struct TechRoutine<TechOp::op> {                                      \
    static void run(MT610& module, const char* operation, __VA_ARGS__); \
  };
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_OpenLoop, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_ClosedLoop, std::vector<std::string> args, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_ClosedLoopII, std::vector<std::string> args, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_InnerLoop, std::vector<std::string> args, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_UlPowerMean, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_UlPowerMax, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_UlPowerMin, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_Pcde, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_Sem, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_Obw, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_Aclr, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_ModulationAll, std::string arg, int value, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_WcdmaBer, std::vector<std::string> args, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_WcdmaBler, std::vector<std::string> args, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_WcdmaSens, std::vector<std::string> args, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_HsdpaBler, std::vector<std::string> args, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_HsdpaThroughput, int value, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_HsdpaAclr, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_HsdpaObw, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_HsdpaPowerMax, std::string arg, std::vector<std::string>& results)
MT610_WCDMA_MEASUREMENT_ROUTINE(WCDMA_HsdpaModulationAll, std::string arg, int value, std::vector<std::string>& results)
#undef MT610_WCDMA_MEASUREMENT_ROUTINE
