// The server's module and class table: the six report classes by class identifier and ProgID.
#include <string>
#include <vector>

#include "pdreport.h"
#include "server/classes.h"

namespace pdreport {

// The static is built on first use, so callers do not depend on the order of static
// initialization. DllGetClassObject hands this one instance to the factories and DllCanUnloadNow
// asks the same one.
com::Module& module() {
  static com::Module m;
  return m;
}

namespace {

struct ClassRow {
  com::CLSID clsid;
  const char* name;
  com::Creator create;
};

const std::vector<ClassRow>& classRows() {
  // Also built on first use, since registeredAtLoad below already walks the rows during static
  // initialization.
  static const std::vector<ClassRow> rows = {
      {CLSID_PilotPhasePerformance, "PilotPhasePerformance", &createPilotPhasePerformance},
      {CLSID_PilotPhaseProtocol, "PilotPhaseProtocol", &createPilotPhaseProtocol},
      {CLSID_PseudorangePerformance, "PseudorangePerformance", &createPseudorangePerformance},
      {CLSID_PseudorangeProtocol, "PseudorangeProtocol", &createPseudorangeProtocol},
      {CLSID_LocationRespPerformance, "LocationRespPerformance", &createLocationRespPerformance},
      {CLSID_LocationRespProtocol, "LocationRespProtocol", &createLocationRespProtocol},
  };
  return rows;
}

// The library fills the class table when it loads.
const bool registeredAtLoad = com::SUCCEEDED(DllRegisterServer());

}  // namespace

HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
  if (object == nullptr) return com::E_POINTER;
  *object = nullptr;
  for (const ClassRow& row : classRows()) {
    if (row.clsid != clsid) continue;
    // The local Ptr drops its own reference on return, so what the caller holds is the reference
    // QueryInterface gave. An interface the factory lacks comes back as that call's result.
    com::Ptr<com::IClassFactory> factory(com::NewClassFactory(row.create, module()));
    return factory->QueryInterface(iid, object);
  }
  return com::CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllRegisterServer() {
  for (const ClassRow& row : classRows()) {
    // The row PilotPhasePerformance gives pdreport.PilotPhasePerformance, the versioned
    // pdreport.PilotPhasePerformance.1 and the title "PilotPhasePerformance Class".
    const std::string progId = std::string("pdreport.") + row.name;
    com::RegisterClass({row.clsid, progId, progId + ".1", std::string(row.name) + " Class", row.create});
  }
  return com::S_OK;
}

HRESULT DllUnregisterServer() {
  for (const ClassRow& row : classRows()) com::UnregisterClass(row.clsid);
  return com::S_OK;
}

HRESULT DllCanUnloadNow() { return module().canUnloadNow(); }

}  // namespace pdreport
