// The GSM, WCDMA and TD-SCDMA coupler operations: each hands its arguments to its routine.
#include "CouplingRoutines.h"

// The finder reads the set-up words from couplingSetupText, not from its argument.
bool TechRoutine<TechOp::CPL_GSM_positionFinder>::run(MT610& m, const char*, std::string) {
  return coupling::gsmPositionFinder(m);
}

// Reached from the GSM finder, which has checked the transport; called without one it says so.
bool TechRoutine<TechOp::CPL_GSM_positionFinderXY>::run(MT610& m, const char*, int row) {
  if (m.transport == nullptr) throw m.getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  m.transport->connect_();
  return coupling::gsmPositionFinderXY(m, row);
}

#define MT610_GSM_REFERENCE_COUPLING(op, variant)                               \
  void TechRoutine<TechOp::op>::run(MT610& m, const char*, std::string& imei) { \
    coupling::gsmReferenceCoupling(m, variant, imei);                           \
  }
MT610_GSM_REFERENCE_COUPLING(CPL_GSM_meas9001800, "9001800")
MT610_GSM_REFERENCE_COUPLING(CPL_GSM_meas900, "900")
MT610_GSM_REFERENCE_COUPLING(CPL_GSM_meas1800, "1800")
MT610_GSM_REFERENCE_COUPLING(CPL_GSM_meas8501900, "8501900")
MT610_GSM_REFERENCE_COUPLING(CPL_GSM_meas850, "850")
MT610_GSM_REFERENCE_COUPLING(CPL_GSM_meas1900, "1900")
#undef MT610_GSM_REFERENCE_COUPLING

void TechRoutine<TechOp::CPL_WCDMA_measWcdma>::run(MT610& m, const char*, std::string& imei) {
  coupling::wcdmaReferenceCoupling(m, imei);
}

bool TechRoutine<TechOp::CPL_WCDMA_positionFinder>::run(MT610& m, const char*, std::string arg) {
  return coupling::wcdmaPositionFinder(m, arg, coupling::FinderKind::Full);
}

bool TechRoutine<TechOp::CPL_WCDMA_positionFinderYOnly>::run(MT610& m, const char*, std::string arg) {
  return coupling::wcdmaPositionFinder(m, arg, coupling::FinderKind::YOnly);
}

bool TechRoutine<TechOp::CPL_WCDMA_positionFinderBestXY>::run(MT610& m, const char*, std::string arg) {
  return coupling::wcdmaPositionFinder(m, arg, coupling::FinderKind::BestXY);
}

void TechRoutine<TechOp::CPL_TDSCDMA_measTdscdma>::run(MT610& m, const char*, std::string& imei) {
  coupling::tdscdmaReferenceCoupling(m, imei);
}

bool TechRoutine<TechOp::CPL_TDSCDMA_positionFinder>::run(MT610& m, const char*, std::string arg) {
  return coupling::tdscdmaPositionFinder(m, arg);
}
