// The server module: its class table (registered in the automation layer's class table when the
// library loads), the class factories, the module's count of live objects and locks, and the
// generators' debug-log hook.
#include <locale.h>
#include <log4cxx/logger.h>

#include <atomic>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "generators.h"

namespace assistgen {

com::Module& module() {
  static com::Module m;
  return m;
}

void debugLog(const std::string& text) {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("assistgen");
  LOG4CXX_DEBUG(logger, text);
}

std::string formatText(const char* format, ...) {
  // Numbers in the C locale whatever locale the process runs in.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const locale_t previous = uselocale(cLocale);
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  uselocale(previous);
  return text;
}

namespace {

struct ClassRow {
  const char* name;
  com::Creator create;
};

// In registration order.
const std::vector<ClassRow>& classRows() {
  static const std::vector<ClassRow> rows = {
      {"Acquisition", &createAcquisition},
      {"Sensitivity", &createSensitivity},
      {"TruthData", &createTruthData},
      {"Almanac", &createAlmanac},
      {"LocationResp", &createLocationResp},
      {"Ephemeris", &createEphemeris},
      {"RefLocation", &createRefLocation},
      {"SVHealth", &createSVHealth},
      {"ScenInfo", &createScenInfo},
      {"SphericalLocAssist", &createSphericalLocAssist},
      {"CartesianLocAssist", &createCartesianLocAssist},
      {"BaseAlmanac", &createBaseAlmanac},
  };
  return rows;
}

}  // namespace

HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
  if (object == nullptr) return com::E_POINTER;
  *object = nullptr;
  for (const ClassRow& row : classRows()) {
    const GeneratorIdentity* identity = findGenerator(row.name);
    if (identity == nullptr || identity->clsid != clsid) continue;
    com::Ptr<com::IClassFactory> factory(com::NewClassFactory(row.create, module()));
    return factory->QueryInterface(iid, object);
  }
  return com::CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllRegisterServer() {
  for (const ClassRow& row : classRows()) {
    const GeneratorIdentity* identity = findGenerator(row.name);
    if (identity == nullptr) return com::E_UNEXPECTED;
    com::RegisterClass(
        {identity->clsid, progId(*identity), versionedProgId(*identity), std::string(row.name) + " Class", row.create});
  }
  return com::S_OK;
}

HRESULT DllUnregisterServer() {
  for (const ClassRow& row : classRows())
    if (const GeneratorIdentity* identity = findGenerator(row.name)) com::UnregisterClass(identity->clsid);
  return com::S_OK;
}

HRESULT DllCanUnloadNow() { return module().canUnloadNow(); }

namespace {
// The library fills the class table when it loads.
const bool registeredAtLoad = com::SUCCEEDED(DllRegisterServer());
}  // namespace

}  // namespace assistgen
