// Connecting and disconnecting, and the version appwire answers itself. appwire serves no calls from
// the instrument. A failed set-up gives the thrown code (-15), not the set-up's own one.
#include "appcore.h"
#include "appwire.h"
#include "coreapplicationguard.h"
#include "lifecycleframe.h"

namespace {

CoreApplicationGuard appApplicationGuard;
// appwire listens on 6003 and calls the instrument on 6013.
ConnectionRegistry appRegistry({6003, 6013});

qint32 appRemoteModeStep(qint32 handle, qint32 mode) {
  return rapiRemoteModeStep(appRegistry, appwire::logger(), "appwire_RemoteConnection_Set", handle, mode);
}

const RapiLifecycle& appLifecycle() {
  static const RapiLifecycle frame{&appRegistry, &appwire::logger(), "appctl", appRemoteModeStep, nullptr, true};
  return frame;
}

}  // namespace

namespace appwire {

ConnectionRegistry& connections() { return appRegistry; }
RapiLogger& logger() { return RapiLogger::instance(); }
int32_t remoteCall(int32_t handle, const RemoteCall& call) {
  return runRemoteCall(appRegistry, logger(), handle, call);
}

}  // namespace appwire

int32_t appwire_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4, int32_t* handle) {
  return rapiInitialise(appLifecycle(), "appwire_Initialise", o1, o2, o3, o4, handle);
}

int32_t appwire_Shutdown(int32_t handle) { return rapiShutdown(appLifecycle(), "appwire_Shutdown", handle); }

int32_t appwire_GetServerVersion(int32_t /*handle*/, int32_t* version) { return rapiWriteVersion(version, 2); }
