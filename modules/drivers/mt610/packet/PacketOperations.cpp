// The GPRS and EDGE operations that convert their step arguments and call one routine: channel
// allocation, BCCH and identity, the test mode, the GPRS transmitter and spectrum measurements over
// the USF slots, the EGPRS network, attach and mobile information. Each runs inside the wrap form
// of its operation (TechnologyOperations.cpp).
#include "DriverUtils.h"
#include "GsmMeasurements.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "PacketRoutines.h"

namespace {

using vs = std::vector<std::string>;
using gsm::requireArguments;

}  // namespace

void TechRoutine<TechOp::GPRS_SetChannel>::run(MT610& m, const char*, std::string& arg) { m.setChannelAllocation(arg); }

void TechRoutine<TechOp::GPRS_SetBCCH>::run(MT610& m, const char*, std::string& arg) { m.setBcch(arg); }

// Array count, result slot (1 when absent) and item mask (63 when absent or not numeric).
void TechRoutine<TechOp::GPRS_TxAllUsf>::run(MT610& m, const char* operation, vs& args, vs& results) {
  requireArguments(m, operation, args, 1);
  const int arrayCount = gsm::leadingInt(args[0]);
  const int resultSlot = args.size() > 1 ? gsm::leadingInt(args[1]) : 1;
  const int itemMask = args.size() > 2 && m.isNumeric(args[2]) ? gsm::leadingInt(args[2]) : 63;
  svMeasureTxAllUsf(m, arrayCount, resultSlot, itemMask, results);
}

void TechRoutine<TechOp::GPRS_Acpm>::run(MT610& m, const char* operation, vs& args, int offsetMask, vs& results) {
  requireArguments(m, operation, args, 2);
  svMeasureACPM(m, args[0], gsm::leadingInt(args[1]), offsetMask, results);
}

void TechRoutine<TechOp::GPRS_Imsi>::run(MT610& m, const char*, std::string& arg) {
  m.imsiText = arg;
  m.svSetIMSI(arg);
}

void TechRoutine<TechOp::GPRS_StartGprsTest>::run(MT610& m, const char*, std::string& multislot, vs& results) {
  m.svStartGprsTest(multislot, results);
}

void TechRoutine<TechOp::GPRS_StopGprsTest>::run(MT610& m, const char*, vs& results) { m.svStopGprsTest(results); }

// The band is stored before the network set-up judges it.
void TechRoutine<TechOp::EDGE_EgprsType>::run(MT610& m, const char*, std::string& band, vs& results) {
  m.bandNumber = gsm::leadingInt(band);
  m.svEgprsNetwork(m.bandNumber, results);
}

void TechRoutine<TechOp::EDGE_SetChannel>::run(MT610& m, const char*, std::string& arg) { m.setChannelAllocation(arg); }

void TechRoutine<TechOp::EDGE_SetBcch>::run(MT610& m, const char*, std::string& arg) { m.setBcch(arg); }

void TechRoutine<TechOp::EDGE_Imsi>::run(MT610& m, const char*, std::string& arg) {
  m.imsiText = arg;
  m.svSetIMSI(arg);
}

// The attach waits 120 one-second polls unless the step gives a number (truncated).
void TechRoutine<TechOp::EDGE_EgprsAttach>::run(MT610& m, const char*, vs& args, vs& results) {
  const int attachTimeout = args.empty() ? 120 : gsm::truncated(stringToDouble(args[0], 0));
  m.egprsAttach(attachTimeout, results);
}

void TechRoutine<TechOp::EDGE_EgprsMsInfoAll>::run(MT610& m, const char*, vs& results) {
  m.svGetEgprsMsInfoAll(results);
}

void TechRoutine<TechOp::EDGE_StartEgprsTest>::run(MT610& m, const char*, std::string& multislot, vs& results) {
  m.svStartEgprsTest(multislot, results);
}

void TechRoutine<TechOp::EDGE_StopEgprsTest>::run(MT610& m, const char*, vs& results) { m.svStopEgprsTest(results); }
