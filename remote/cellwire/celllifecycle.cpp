// Connecting and disconnecting, and the version cellwire answers itself. A failed set-up gives the
// thrown code (-15 for a connection that could not be made), not the set-up's own one.
#include <memory>

#include "cellcore.h"
#include "cellwire.h"
#include "coreapplicationguard.h"
#include "lifecycleframe.h"
#include "rapiconnection.h"

namespace {

CoreApplicationGuard cellApplicationGuard;
// cellwire listens on 6004 for the instrument's calls and calls the instrument on 6014.
ConnectionRegistry cellRegistry({6004, 6014});

qint32 cellRemoteModeStep(qint32 handle, qint32 mode) {
  return rapiRemoteModeStep(cellRegistry, cellwire::logger(), "cellwire_RemoteConnection_Set", handle, mode);
}

void cellAnswerCallsBack(RAPIConnection& connection) {
  connection.setIncomingCallHandler(std::make_shared<DispatchTableHandler>(cellwire::dispatchTable()));
}

const RapiLifecycle& cellLifecycle() {
  static const RapiLifecycle frame{&cellRegistry,      &cellwire::logger(), "cellctl",
                                   cellRemoteModeStep, cellAnswerCallsBack, true};
  return frame;
}

}  // namespace

namespace cellwire {

ConnectionRegistry& connections() { return cellRegistry; }
RapiLogger& logger() { return RapiLogger::instance(); }
int32_t remoteCall(int32_t handle, const RemoteCall& call) {
  return runRemoteCall(cellRegistry, logger(), handle, call);
}

}  // namespace cellwire

int32_t cellwire_Initialise(int32_t a, int32_t b, int32_t c, int32_t d, int32_t* handle) {
  return rapiInitialise(cellLifecycle(), "cellwire_Initialise", a, b, c, d, handle);
}

int32_t cellwire_Shutdown(int32_t handle) { return rapiShutdown(cellLifecycle(), "cellwire_Shutdown", handle); }

int32_t cellwire_GetServerVersion(int32_t /*handle*/, int32_t* version) { return rapiWriteVersion(version, 2); }
