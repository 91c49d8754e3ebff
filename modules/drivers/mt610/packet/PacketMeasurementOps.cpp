// The GPRS and EDGE operations that run the packet-data transmitter and output-spectrum
// measurements: each converts its step arguments and calls one routine (PacketMeasurements.h).
// An argument the step does not give reads as an empty text (a whole number of 0) unless it has a
// default of its own.
#include <string>
#include <vector>

#include "GsmMeasurements.h"
#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "PacketMeasurements.h"

namespace {

using Results = std::vector<std::string>;

// Array count, result slot (1 when absent) and item mask (the given default when absent or not
// numeric) of the TX ALL steps.
void txAllArguments(MT610& module, const Results& args, int defaultMask, int& arrayCount, int& resultSlot,
                    int& itemMask) {
  arrayCount = gsm::leadingInt(argumentAt(args, 0));
  resultSlot = args.size() > 1 ? gsm::leadingInt(args[1]) : 1;
  itemMask = args.size() > 2 && module.isNumeric(args[2]) ? gsm::leadingInt(args[2]) : defaultMask;
}

}  // namespace

void TechRoutine<TechOp::GPRS_TxAllGprs>::run(MT610& module, const char*, Results args, Results& results) {
  int arrayCount = 0, resultSlot = 0, itemMask = 0;
  txAllArguments(module, args, gprsitem::kAll, arrayCount, resultSlot, itemMask);
  svMeasureGprs(module, arrayCount, resultSlot, itemMask, results);
}

void TechRoutine<TechOp::EDGE_TxAllEgprs>::run(MT610& module, const char*, Results args, Results& results) {
  int arrayCount = 0, resultSlot = 0, itemMask = 0;
  txAllArguments(module, args, 0, arrayCount, resultSlot, itemMask);
  svMeasureEgprs(module, arrayCount, resultSlot, itemMask, results);
}

void TechRoutine<TechOp::EDGE_AcpmEgprs>::run(MT610& module, const char*, Results args, Results& results) {
  const int offsetMask = args.size() >= 3 ? gsm::leadingInt(args[2]) : 0;
  svMeasureAcpmEgprs(module, argumentAt(args, 0), gsm::leadingInt(argumentAt(args, 1)), offsetMask, results);
}
