#include "TechnologyRoutines.h"

#include "DriverUtils.h"

void TechRoutine<TechOp::CDMA_cdmaVzwLimits>::run(MT610& module, const char*, std::string arg) {
  module.vzwLimits = stringToDouble(arg, 0) == 1.0 ? 1 : 0;
}
