// The WCDMA operations that run the power control, transmitter, receiver and HSDPA transmitter
// measurements: each converts its step arguments and calls one routine (WcdmaMeasurements.h).
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "WcdmaMeasurements.h"

namespace {

using Results = std::vector<std::string>;

}  // namespace

// The log line comes before the transport check, so this operation runs unwrapped (MT610.cpp) and
// wraps its work here.
void TechRoutine<TechOp::WCDMA_OpenLoop>::run(MT610& module, const char* operation, Results& results) {
  if (module.rows().openLoopTrace) module.logMessage("TESTING OPENLOOP");
  module.wrapped(WrapForm::Full, operation, __FILE__, __LINE__, [&] { svMeasureOpenLoop(module, results); });
}

void TechRoutine<TechOp::WCDMA_ClosedLoop>::run(MT610& module, const char*, Results args, Results& results) {
  svMeasureClosedLoop(module, argumentAt(args, 0), gsm::leadingInt(argumentAt(args, 1)), results);
}

void TechRoutine<TechOp::WCDMA_ClosedLoopII>::run(MT610& module, const char*, Results args, Results& results) {
  svMeasureClosedLoopII(module, argumentAt(args, 0), gsm::leadingInt(argumentAt(args, 1)), results);
}

void TechRoutine<TechOp::WCDMA_InnerLoop>::run(MT610& module, const char*, Results args, Results& results) {
  svMeasureInnerLoop(module, argumentAt(args, 0), results);
}

void TechRoutine<TechOp::WCDMA_UlPowerMean>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureULPowerMean(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_UlPowerMax>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureULPowerMax(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_UlPowerMin>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureULPowerMin(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_Pcde>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasurePcde(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_Sem>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureSEM(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_Obw>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureUlObw(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_Aclr>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureAclr(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_ModulationAll>::run(MT610& module, const char*, std::string arg, int value,
                                                   Results& results) {
  svMeasureUlModulationAll(module, gsm::leadingInt(arg), value, results);
}

void TechRoutine<TechOp::WCDMA_WcdmaBer>::run(MT610& module, const char*, Results args, Results& results) {
  svMeasureWcdmaBer(module, gsm::leadingInt(argumentAt(args, 0)), stringToDouble(argumentAt(args, 1), 0), results);
}

void TechRoutine<TechOp::WCDMA_WcdmaBler>::run(MT610& module, const char*, Results args, Results& results) {
  svMeasureWcdmaBler(module, gsm::leadingInt(argumentAt(args, 0)), stringToDouble(argumentAt(args, 1), 0), results);
}

void TechRoutine<TechOp::WCDMA_WcdmaSens>::run(MT610& module, const char*, Results args, Results& results) {
  svMeasureWcdmaSens(module, gsm::leadingInt(argumentAt(args, 0)), stringToDouble(argumentAt(args, 1), 0), results);
}

void TechRoutine<TechOp::WCDMA_HsdpaBler>::run(MT610& module, const char*, Results args, Results& results) {
  svMeasureHsdpaBler(module, gsm::leadingInt(argumentAt(args, 0)), stringToDouble(argumentAt(args, 1), 0), results);
}

void TechRoutine<TechOp::WCDMA_HsdpaThroughput>::run(MT610& module, const char*, int value, Results& results) {
  svMeasureThroughput(module, value, results);
}

void TechRoutine<TechOp::WCDMA_HsdpaAclr>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureHsdpaAclr(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_HsdpaObw>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureHsdpaObw(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_HsdpaPowerMax>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureHsdpaPowerMax(module, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::WCDMA_HsdpaModulationAll>::run(MT610& module, const char*, std::string arg, int value,
                                                        Results& results) {
  svMeasureHsdpaModulationAll(module, gsm::leadingInt(arg), value, results);
}
