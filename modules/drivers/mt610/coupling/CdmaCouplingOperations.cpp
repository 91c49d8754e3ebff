// The CDMA and EV-DO coupler operations.
#include "CouplingRoutines.h"

// True when the reference coupling or auto position ran to its end (couplingAbortFlag 0).
bool TechRoutine<TechOp::CPL_CDMA_evSetCRefCpl>::run(MT610& m, const char*, std::string arg, unsigned char value) {
  coupling::evSetCRefCpl(m, arg, value);
  return coupling::couplingRanToEnd(m);
}

// A model whose finders do not search answers whether the last reference coupling or auto position
// ran to its end, and sends nothing.
bool TechRoutine<TechOp::CPL_CDMA_positionFinderYOnly>::run(MT610& m, const char*, std::string arg) {
  if (!m.rows().cdmaFinderSearch) return coupling::couplingRanToEnd(m);
  return coupling::cdmaPositionFinderYOnly(m, arg);
}

bool TechRoutine<TechOp::CPL_CDMA_positionFinderBestXY>::run(MT610& m, const char*, std::string arg) {
  if (!m.rows().cdmaFinderSearch) return coupling::couplingRanToEnd(m);
  return coupling::cdmaPositionFinderBestXY(m, arg);
}
