// The AFLT pilot-phase performance report.
#include "report/reportframe.h"

namespace pdreport {
namespace {

using com::E_NOTIMPL;

class PilotPhasePerformance final : public ReportFrame<_PilotPhasePerformance> {
 public:
  HRESULT put_UseMSTO(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_UseMSTO(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT InsertParametersForCompleteRun(int16_t, double, double, int16_t, VariantArray*, VariantArray*,
                                         VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT CheckStatus(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ContinueRuns(int16_t) override { return E_NOTIMPL; }
  HRESULT CheckPassOrFail(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Initialize(VariantArray*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT CreateRecordsetIfNecessary() override { return E_NOTIMPL; }
  HRESULT UpdateFrontPage() override { return E_NOTIMPL; }
  HRESULT GetNoErrorIndCount(int16_t*) override { return E_NOTIMPL; }
  HRESULT PerformSigma1Sigma2TypeTests() override { return E_NOTIMPL; }
  HRESULT CheckSigma1Sigma2Limits(VariantArray*, double, double, double*, double*, VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT CheckOtherValues() override { return E_NOTIMPL; }
  HRESULT SetupSectorInfo(VariantArray*) override { return E_NOTIMPL; }
  HRESULT SetMSLocation(double, double, double, double, double, double) override { return E_NOTIMPL; }
  HRESULT InsertLocationInformation() override { return E_NOTIMPL; }
};

}  // namespace

HRESULT createPilotPhasePerformance(const com::IID& iid, void** object) {
  com::Ptr<_PilotPhasePerformance> instance(new PilotPhasePerformance);
  return instance->QueryInterface(iid, object);
}

}  // namespace pdreport
