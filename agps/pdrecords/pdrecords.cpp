#include "pdrecords.h"

#include <string>
#include <utility>
#include <vector>

namespace pdrecords {

using com::E_INVALIDARG;
using com::E_POINTER;
using com::S_OK;

namespace {

com::Module& module() {
  static com::Module m;
  return m;
}

// A read-write property: the value as it was put, 0 until then.
#define PDRECORDS_PROPERTY(type, name)       \
  HRESULT get_##name(type* value) override { \
    if (value == nullptr) return E_POINTER;  \
    *value = name##_;                        \
    return S_OK;                             \
  }                                          \
  HRESULT put_##name(type value) override {  \
    name##_ = value;                         \
    return S_OK;                             \
  }                                          \
  type name##_ = 0;

// The ordered children of a parent record: the number given when each was added (kept only) and
// one reference to each.
template <class Child>
class ChildList {
 public:
  // A new child of the class, created through the class table; its IDispatch goes to record.
  HRESULT add(const com::CLSID& clsid, int32_t intVal, IDispatch** record) {
    if (record == nullptr) return E_POINTER;
    *record = nullptr;
    com::Ptr<Child> child;
    if (HRESULT hr = com::CreateInstance(clsid, Child::iid, child); com::FAILED(hr)) return hr;
    if (HRESULT hr = child->QueryInterface(com::IID_IDispatch, reinterpret_cast<void**>(record)); com::FAILED(hr))
      return hr;
    entries_.emplace_back(intVal, std::move(child));
    return S_OK;
  }
  HRESULT get(uint32_t index, IDispatch** record, const com::IID& parent) const {
    if (record == nullptr) return E_POINTER;
    *record = nullptr;
    if (index >= entries_.size())
      return com::ReportError("Record index " + std::to_string(index) + " is beyond the " +
                                  std::to_string(entries_.size()) + " records added",
                              parent, "pdrecords");
    return entries_[index].second->QueryInterface(com::IID_IDispatch, reinterpret_cast<void**>(record));
  }
  HRESULT count(uint32_t* value) const {
    if (value == nullptr) return E_POINTER;
    *value = static_cast<uint32_t>(entries_.size());
    return S_OK;
  }

 private:
  std::vector<std::pair<int32_t, com::Ptr<Child>>> entries_;
};

class ProvidePseudoRangeRecords : public com::Object<IProvidePseudoRangeRecords> {
 public:
  ProvidePseudoRangeRecords() : Object(module()) {}
  PDRECORDS_PROPERTY(uint32_t, SV_PRN_NUM)
  PDRECORDS_PROPERTY(float, SV_CNO)
  PDRECORDS_PROPERTY(float, PS_DOPPLER)
  PDRECORDS_PROPERTY(float, SV_CODE_PH)
  PDRECORDS_PROPERTY(uint32_t, PS_RANGE_RMS_ER)
};

class ProvidePseudoRange : public com::Object<IProvidePseudoRange> {
 public:
  ProvidePseudoRange() : Object(module()) {}
  PDRECORDS_PROPERTY(float, TIME_REF)
  PDRECORDS_PROPERTY(float, MSMsgRcvdTime)
  HRESULT AddPseudorangeRecords(int32_t intVal, IDispatch** record) override {
    return children_.add(CLSID_ProvidePseudoRangeRecords, intVal, record);
  }
  PDRECORDS_PROPERTY(float, MOB_SYS_T_OFFSET)
  HRESULT get_RecordCount(uint32_t* count) override { return children_.count(count); }
  HRESULT getRecord(uint32_t RecordIdx, IDispatch** record) override {
    return children_.get(RecordIdx, record, IProvidePseudoRange::iid);
  }
  PDRECORDS_PROPERTY(uint32_t, T2)

 private:
  ChildList<IProvidePseudoRangeRecords> children_;
};

class ProvidePilotPhaseRecords : public com::Object<IProvidePilotPhaseRecords> {
 public:
  ProvidePilotPhaseRecords() : Object(module()) {}
  PDRECORDS_PROPERTY(uint32_t, PILOT_PN_PHASE)
  PDRECORDS_PROPERTY(float, PILOT_STRENGTH)
  PDRECORDS_PROPERTY(uint32_t, RMS_ERR_PHASE)
};

class ProvidePilotPhase : public com::Object<IProvidePilotPhase> {
 public:
  ProvidePilotPhase() : Object(module()) {}
  PDRECORDS_PROPERTY(float, MOB_SYS_T_OFFSET)
  PDRECORDS_PROPERTY(float, REF_PILOT_STRENGTH)
  PDRECORDS_PROPERTY(float, ADD_TOTAL_RX_PWR)
  HRESULT AddPilotPhaseRecord(int32_t intVal, IDispatch** record) override {
    return children_.add(CLSID_ProvidePilotPhaseRecords, intVal, record);
  }
  HRESULT getRecord(uint32_t RecordIdx, IDispatch** record) override {
    return children_.get(RecordIdx, record, IProvidePilotPhase::iid);
  }
  PDRECORDS_PROPERTY(uint32_t, T2)
  HRESULT get_RecordCount(uint32_t* count) override { return children_.count(count); }

 private:
  ChildList<IProvidePilotPhaseRecords> children_;
};

class ProvideLocationResp : public com::Object<IProvideLocationResp> {
 public:
  ProvideLocationResp() : Object(module()) {}
  PDRECORDS_PROPERTY(double, LAT)
  PDRECORDS_PROPERTY(double, LONG)
  PDRECORDS_PROPERTY(double, LOC_UNCRTNTY_A)
  PDRECORDS_PROPERTY(double, LOC_UNCRTNTY_P)
  PDRECORDS_PROPERTY(int32_t, HEIGHT)
  PDRECORDS_PROPERTY(uint32_t, T2)
  PDRECORDS_PROPERTY(double, TIME_REF_CDMA)
};

#undef PDRECORDS_PROPERTY

// A new object asked for iid; the object goes when the query fails.
template <class T>
HRESULT create(const com::IID& iid, void** object) {
  com::Ptr<T> instance(new T);
  return instance->QueryInterface(iid, object);
}

struct ClassRow {
  com::CLSID clsid;
  const char* name;
  com::Creator create;
};

const std::vector<ClassRow>& classRows() {
  static const std::vector<ClassRow> rows = {
      {CLSID_ProvidePseudoRange, "ProvidePseudoRange", &create<ProvidePseudoRange>},
      {CLSID_ProvidePseudoRangeRecords, "ProvidePseudoRangeRecords", &create<ProvidePseudoRangeRecords>},
      {CLSID_ProvidePilotPhase, "ProvidePilotPhase", &create<ProvidePilotPhase>},
      {CLSID_ProvidePilotPhaseRecords, "ProvidePilotPhaseRecords", &create<ProvidePilotPhaseRecords>},
      {CLSID_ProvideLocationResp, "ProvideLocationResp", &create<ProvideLocationResp>},
  };
  return rows;
}

// The library fills the class table when it loads.
const bool registeredAtLoad = com::SUCCEEDED(DllRegisterServer());

}  // namespace

HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  for (const ClassRow& row : classRows()) {
    if (row.clsid != clsid) continue;
    com::Ptr<com::IClassFactory> factory(com::NewClassFactory(row.create, module()));
    return factory->QueryInterface(iid, object);
  }
  return com::CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllRegisterServer() {
  for (const ClassRow& row : classRows()) {
    const std::string progId = std::string("pdrecords.") + row.name;
    com::RegisterClass({row.clsid, progId, progId + ".1", std::string(row.name) + " Class", row.create});
  }
  return S_OK;
}

HRESULT DllUnregisterServer() {
  for (const ClassRow& row : classRows()) com::UnregisterClass(row.clsid);
  return S_OK;
}

HRESULT DllCanUnloadNow() { return module().canUnloadNow(); }

}  // namespace pdrecords
