// The location-response protocol report.
#include "report/reportframe.h"

namespace pdreport {
namespace {

using com::E_NOTIMPL;

class LocationRespProtocol final : public ReportFrame<_LocationRespProtocol> {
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
};

}  // namespace

HRESULT createLocationRespProtocol(const com::IID& iid, void** object) {
  com::Ptr<_LocationRespProtocol> instance(new LocationRespProtocol);
  return instance->QueryInterface(iid, object);
}

}  // namespace pdreport
