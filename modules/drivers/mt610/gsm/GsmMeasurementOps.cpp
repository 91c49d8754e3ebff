// The GSM operations that run the transmitter, adjacent channel power and receiver measurements:
// each converts its step arguments and calls one routine (GsmMeasurements.h).
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmMeasurements.h"
#include "GsmRoutines.h"

namespace {

using Results = std::vector<std::string>;

}  // namespace

using gsm::leadingInt;

namespace {


}  // namespace

void TechRoutine<TechOp::GSM_fberAll>::run(MT610& module, const char*, Results& results) {
  svMeasureFber(module, results);
}

void TechRoutine<TechOp::GSM_mesTadv>::run(MT610& module, const char*, Results& results) {
  svMeasureTimingAdvance(module, results);
}

void TechRoutine<TechOp::GSM_msReport>::run(MT610& module, const char*, std::string arg, int value, Results& results) {
  svGetMsReport(module, stringToDouble(arg, 0), value, results);
}

void TechRoutine<TechOp::GSM_phaseMax>::run(MT610& module, const char*, std::string arg, Results& results) {
  svPhaseMax(module, leadingInt(arg), results);
}

void TechRoutine<TechOp::GSM_rberAll>::run(MT610& module, const char*, int value, Results& results) {
  svMeasureRber(module, value, results);
}

void TechRoutine<TechOp::GSM_txAll>::run(MT610& module, const char*, std::string arg, int value, Results& results) {
  svMeasureTx(module, leadingInt(arg), value, results);
}

void TechRoutine<TechOp::GSM_txPower>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureTxPower(module, leadingInt(arg), results);
}

void TechRoutine<TechOp::GSM_txPowerAvg>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureTxPower(module, leadingInt(arg), results);
}

void TechRoutine<TechOp::GSM_txTemplate>::run(MT610& module, const char*, std::string arg, Results& results) {
  svMeasureTxTemplate(module, leadingInt(arg), results);
}

void TechRoutine<TechOp::GSM_gsmSens>::run(MT610& module, const char*, Results args, Results& results) {
  svMeasureGsmSens(module, leadingInt(argumentAt(args, 0)), stringToDouble(argumentAt(args, 1), 0), results);
}

void TechRoutine<TechOp::GSM_Acpm>::run(MT610& module, const char*, Results args, int value, Results& results) {
  svMeasureACPM(module, argumentAt(args, 0), leadingInt(argumentAt(args, 1)), value, results);
}
