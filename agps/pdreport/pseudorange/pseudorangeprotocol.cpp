// The GPS pseudorange protocol report.
#include "report/reportframe.h"

namespace pdreport {
namespace {

using com::E_NOTIMPL;

class PseudorangeProtocol final : public ReportFrame<_PseudorangeProtocol> {
 public:
  HRESULT InsertParametersForCompleteRun(int16_t, double, double, int16_t, double, VariantArray*,
                                         VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT CheckPassOrFail(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Initialize(VariantArray*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT CreateRecordsetIfNecessary() override { return E_NOTIMPL; }
  HRESULT UpdateFrontPage() override { return E_NOTIMPL; }
  HRESULT CheckOtherValues() override { return E_NOTIMPL; }
  HRESULT SetupGPSSimulatorInfo(VariantArray*) override { return E_NOTIMPL; }
  HRESULT SetMSLocation(double, double, double, double, double, double) override { return E_NOTIMPL; }
  HRESULT InsertLocationInformation() override { return E_NOTIMPL; }
};

}  // namespace

HRESULT createPseudorangeProtocol(const com::IID& iid, void** object) {
  com::Ptr<_PseudorangeProtocol> instance(new PseudorangeProtocol);
  return instance->QueryInterface(iid, object);
}

}  // namespace pdreport
