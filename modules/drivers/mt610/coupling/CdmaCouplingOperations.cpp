// The CDMA and EV-DO coupler operations.
#include "CouplingRoutines.h"

bool TechRoutine<TechOp::CPL_CDMA_evSetCRefCpl>::run(MT610& m, const char* operation, std::string, unsigned char) {
  m.notBuilt(operation);
}

bool TechRoutine<TechOp::CPL_CDMA_positionFinderYOnly>::run(MT610& m, const char* operation, std::string) {
  m.notBuilt(operation);
}

bool TechRoutine<TechOp::CPL_CDMA_positionFinderBestXY>::run(MT610& m, const char* operation, std::string) {
  m.notBuilt(operation);
}
