#pragma once
// What the generator classes of the server share inside the library: the module that counts their
// objects, their creators for the class table, and the debug-log hook.
#include <string>

#include "assistgen.h"
#include "generatorprotocol.h"

namespace assistgen {

com::Module& module();

// The server's entry points.
HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object);
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
HRESULT DllCanUnloadNow();

// The generators' debug-log hook: their diagnostic texts go to the "assistgen" logger at DEBUG.
void debugLog(const std::string& text);
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

HRESULT createAcquisition(const com::IID& iid, void** object);
HRESULT createSensitivity(const com::IID& iid, void** object);
HRESULT createEphemeris(const com::IID& iid, void** object);
HRESULT createAlmanac(const com::IID& iid, void** object);
HRESULT createSVHealth(const com::IID& iid, void** object);
HRESULT createTruthData(const com::IID& iid, void** object);
HRESULT createScenInfo(const com::IID& iid, void** object);
HRESULT createRefLocation(const com::IID& iid, void** object);
HRESULT createLocationResp(const com::IID& iid, void** object);
HRESULT createSphericalLocAssist(const com::IID& iid, void** object);
HRESULT createCartesianLocAssist(const com::IID& iid, void** object);
HRESULT createBaseAlmanac(const com::IID& iid, void** object);

// A double truncated toward zero into 32 bits; a value beyond them fits no field.
inline int32_t truncatedInt(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) throw agps::BitConversionError("value out of range");
  return static_cast<int32_t>(v);
}

template <class T>
HRESULT createObject(const com::IID& iid, void** object) {
  try {
    com::Ptr<T> instance(new T);
    return instance->QueryInterface(iid, object);
  } catch (const std::bad_alloc&) {
    return com::E_OUTOFMEMORY;
  }
}

}  // namespace assistgen
