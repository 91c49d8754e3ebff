#pragma once
// What every report class shares: the object frame (reference counting, the two interfaces), the
// header texts and their set-up flags, the test name and the run counters.
#include <filesystem>
#include <string>

#include "pdreport.h"
#include "server/classes.h"

namespace pdreport {

// A Variant as text by the standard conversion (a reference is read through); fails for a value
// without a text form.
inline HRESULT variantText(const Variant& value, std::string* out) {
  Variant converted;
  if (HRESULT hr = value.changeType(com::VT_BSTR, &converted); com::FAILED(hr)) return hr;
  *out = converted.text();
  return com::S_OK;
}

// The header texts of the front page and the flags that tell they were given.
struct HeaderTexts {
  std::string testName, testDescription, correctValues;
  bool bseInfoSet = false, msInfoSet = false, mpsInfoSet = false;
  std::string bseManufacturer, bseModel, bsePRev, bseSoftware, bseUpperSerialNumber, bseLowerSerialNumber;
  std::string msManufacturer, msModel, msSoftware, msEsn, msBandClass, msChannelFrequency, msNid, msSid, msMobPRev;
  std::string mpsTitle, mpsVersion, mpsCommExcep;
};

template <class I>
class ReportFrame : public com::Object<I, IReportObject> {
 public:
  ReportFrame() : com::Object<I, IReportObject>(module()) {}

  HRESULT SetupBSEInfo(Variant* Manufacturer, Variant* Model, Variant* P_REV, Variant* Software,
                       Variant* UpperSerialNumber, Variant* LowerSerialNumber) override {
    return storeTexts({{Manufacturer, &h_.bseManufacturer},
                       {Model, &h_.bseModel},
                       {P_REV, &h_.bsePRev},
                       {Software, &h_.bseSoftware},
                       {UpperSerialNumber, &h_.bseUpperSerialNumber},
                       {LowerSerialNumber, &h_.bseLowerSerialNumber}},
                      &h_.bseInfoSet);
  }
  HRESULT SetupMSInfo(Variant* Manufacturer, Variant* Model, Variant* Software, Variant* ESN, Variant* BandClass,
                      Variant* ChannelFrequency, Variant* NID, Variant* SID, Variant* MOB_P_REV) override {
    return storeTexts({{Manufacturer, &h_.msManufacturer},
                       {Model, &h_.msModel},
                       {Software, &h_.msSoftware},
                       {ESN, &h_.msEsn},
                       {BandClass, &h_.msBandClass},
                       {ChannelFrequency, &h_.msChannelFrequency},
                       {NID, &h_.msNid},
                       {SID, &h_.msSid},
                       {MOB_P_REV, &h_.msMobPRev}},
                      &h_.msInfoSet);
  }
  HRESULT SetupMPSInfo(Variant* Title, Variant* Version, Variant* CommExcep) override {
    return storeTexts({{Title, &h_.mpsTitle}, {Version, &h_.mpsVersion}, {CommExcep, &h_.mpsCommExcep}},
                      &h_.mpsInfoSet);
  }
  HRESULT put_Name(const Variant& value) override { return variantText(value, &h_.testName); }
  HRESULT put_SetCorrectValues(const Variant& value) override { return variantText(value, &h_.correctValues); }

  const ReportTable* reportTable() const override { return nullptr; }
  std::filesystem::path traceFile() const override { return {}; }
  HRESULT GenerateReport() override { return com::E_NOTIMPL; }
  std::filesystem::path lastReportFile() const override { return {}; }

 protected:
  struct TextSlot {
    Variant* value;
    std::string* member;
  };
  // Converts the arguments in order; a failing one ends the call with the members before it
  // replaced and the flag unchanged.
  HRESULT storeTexts(std::initializer_list<TextSlot> slots, bool* flag) {
    for (const TextSlot& slot : slots) {
      if (slot.value == nullptr) return com::E_POINTER;
      if (HRESULT hr = variantText(*slot.value, slot.member); com::FAILED(hr)) return hr;
    }
    *flag = true;
    return com::S_OK;
  }

  HeaderTexts h_;
};

}  // namespace pdreport
