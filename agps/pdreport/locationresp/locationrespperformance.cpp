// The location-response performance report.
#include "report/reportframe.h"

namespace pdreport {
namespace {

using com::E_NOTIMPL;

class LocationRespPerformance final : public ReportFrame<_LocationRespPerformance> {
 public:
  HRESULT SetupGPSSimulatorInfo(VariantArray*) override { return E_NOTIMPL; }
  HRESULT SetupSectorInfo(VariantArray*) override { return E_NOTIMPL; }
  HRESULT InsertParametersForCompleteRun(double, double, int16_t, double, VariantArray*, VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT put_Description(const Variant&) override { return E_NOTIMPL; }
  HRESULT CheckPassOrFail(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Initialize(VariantArray*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT CreateRecordsetIfNecessary() override { return E_NOTIMPL; }
  HRESULT UpdateFrontPage() override { return E_NOTIMPL; }
  HRESULT CheckOtherValues() override { return E_NOTIMPL; }
  HRESULT PerformSigma1Sigma2TypeTests() override { return E_NOTIMPL; }
  HRESULT GetNoErrorIndCount(int16_t*) override { return E_NOTIMPL; }
  HRESULT CheckSigma1Sigma2Limits(VariantArray*, double, double, double*, double*, VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT ContinueRuns(int16_t) override { return E_NOTIMPL; }
};

}  // namespace

HRESULT createLocationRespPerformance(const com::IID& iid, void** object) {
  com::Ptr<_LocationRespPerformance> instance(new LocationRespPerformance);
  return instance->QueryInterface(iid, object);
}

}  // namespace pdreport
