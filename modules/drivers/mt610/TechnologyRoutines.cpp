/*
 * Forwards the coupling operations to two shared MT610 methods and the CDMA limits operation to
 * its function in the cdma namespace. The technology only selects the slot; the arguments pass
 * through unchanged and the operation name goes unused.
 */
#include "TechnologyRoutines.h"

void TechRoutine<TechOp::CDMA_cdmaVzwLimits>::run(MT610& module, const char*, std::string arg) {
  cdma::CDMA_cdmaVzwLimits(module, arg);
}

// ---- The coupling commands of the technologies ----

#define MT610_COUPLING_AUTO(op)                                                                                       \
  void TechRoutine<TechOp::op>::run(MT610& module, const char*, std::string arg, std::vector<std::string>& results) { \
    module.couplingAuto(arg, results);                                                                                \
  }
#define MT610_COUPLING_MODEL(op)                                                                                      \
  void TechRoutine<TechOp::op>::run(MT610& module, const char*, std::string arg, std::vector<std::string>& results) { \
    module.couplingModel(arg, results);                                                                               \
  }
// Each line needs its MT610_COUPLING_ROUTINE declaration in the header, because run can be defined
// out of class only for a specialisation that declares it. CDMA and EVDO appear in the auto form
// only.
MT610_COUPLING_AUTO(GSM_couplingAuto)
MT610_COUPLING_AUTO(GPRS_CouplingAuto)
MT610_COUPLING_AUTO(EDGE_CouplingAuto)
MT610_COUPLING_AUTO(WCDMA_CouplingAuto)
MT610_COUPLING_AUTO(CDMA_CouplingAuto)
MT610_COUPLING_AUTO(EVDO_CouplingAuto)
MT610_COUPLING_AUTO(TDSCDMA_CouplingAuto)
MT610_COUPLING_MODEL(GSM_CouplingModel)
MT610_COUPLING_MODEL(GPRS_CouplingModel)
MT610_COUPLING_MODEL(EDGE_CouplingModel)
MT610_COUPLING_MODEL(WCDMA_CouplingModel)
MT610_COUPLING_MODEL(TDSCDMA_CouplingModel)
