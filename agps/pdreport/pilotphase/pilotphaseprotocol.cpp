// The AFLT pilot-phase protocol report.
#include "report/reportframe.h"

namespace pdreport {
namespace {

using com::E_NOTIMPL;

class PilotPhaseProtocol final : public ReportFrame<_PilotPhaseProtocol> {
 public:
  HRESULT Initialize(VariantArray*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT InsertParametersForCompleteRun(int16_t, double, double, int16_t, VariantArray*, VariantArray*,
                                         VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT CreateRecordsetIfNecessary() override { return E_NOTIMPL; }
  HRESULT UpdateFrontPage() override { return E_NOTIMPL; }
  HRESULT CheckPassOrFail(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT SetupSectorInfo(VariantArray*) override { return E_NOTIMPL; }
  HRESULT SetMSLocation(double, double, double, double, double, double) override { return E_NOTIMPL; }
  HRESULT InsertLocationInformation() override { return E_NOTIMPL; }
};

}  // namespace

HRESULT createPilotPhaseProtocol(const com::IID& iid, void** object) {
  com::Ptr<_PilotPhaseProtocol> instance(new PilotPhaseProtocol);
  return instance->QueryInterface(iid, object);
}

}  // namespace pdreport
