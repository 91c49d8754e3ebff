#pragma once
// The GPS interface proxy (libgpsproxy.so): the class GpsProxyMain (agps/common/gpsproxymain.h),
// registered when the library loads, runs one assisted-GPS position test: it starts the GPS
// simulator's scenario through gnssvc, synchronises with the test set's GPS data pipe, and relays an
// IS-801 session between pdstack and the phone. Objects of one process share a server instance
// that lives from the first GpsProxyMain to the last.
#include <cstdint>
#include <string>

#include "gpsproxymain.h"
#include "platform/com/com.h"

namespace gpsproxy {

constexpr com::GUID LIBID_GpsProxy = com::makeGuid("4D2DF539-F69B-477A-B01D-AF07E36E8ED5");

// The wait between two turns of the session loop while nothing has arrived: by default until the
// data pipe is readable, at most the given milliseconds. Tests with a fake clock install their own
// (null restores the default).
using PipeWait = void (*)(int socket, int milliseconds);
void setPipeWait(PipeWait wait);

// Bytes written to data pipes by this process so far (lets a simulated peer's test wait until it
// has seen them).
uint64_t dataPipeBytesSent();

// The simulator's TCP port: 5025, or $TALVIR_VEXOR_PORT when it is set.
int16_t simulatorPort();

com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object);
com::HRESULT DllRegisterServer();
com::HRESULT DllUnregisterServer();
com::HRESULT DllCanUnloadNow();

}  // namespace gpsproxy
