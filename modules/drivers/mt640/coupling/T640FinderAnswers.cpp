// The T640's Y-only and best-XY CDMA finders do not search (its finder runs with the reference
// coupling): each answers whether the last reference coupling or auto position ran to its end and
// sends nothing.
#include "CdmaCouplingRoutines.h"
#include "T640Routines.h"

bool T640Routine<T640Op::CPL_CDMA_positionFinderYOnly>::run(MT640& m, const char*, std::string) {
  return coupling::couplingRanToEnd(m);
}

bool T640Routine<T640Op::CPL_CDMA_positionFinderBestXY>::run(MT640& m, const char*, std::string) {
  return coupling::couplingRanToEnd(m);
}
