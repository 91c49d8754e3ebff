// Connecting and disconnecting, and the version rrcwire answers itself.
#include <memory>

#include "coreapplicationguard.h"
#include "lifecycleframe.h"
#include "rapiconnection.h"
#include "rrccore.h"

namespace {

CoreApplicationGuard applicationGuard;
// rrcwire listens on 6001 for the instrument's calls and calls the instrument on 6011.
ConnectionRegistry registry({6001, 6011});

// Remote mode on (-1) or off (0) inside initialise and shutdown: a failure reaches their frame.
qint32 remoteModeStep(qint32 handle, qint32 mode) {
  return rapiRemoteModeStep(registry, rrcwire::logger(), "rrcwire_RemoteConnection_Set", handle, mode);
}

void answerCallsBack(RAPIConnection& connection) {
  connection.setIncomingCallHandler(std::make_shared<DispatchTableHandler>(rrcwire::dispatchTable()));
}

const RapiLifecycle& lifecycle() {
  static const RapiLifecycle frame{&registry, &rrcwire::logger(), "rrcctl", remoteModeStep, answerCallsBack};
  return frame;
}

}  // namespace

namespace rrcwire {

ConnectionRegistry& connections() { return registry; }
RapiLogger& logger() { return RapiLogger::instance(); }

int32_t remoteCall(int32_t handle, const RemoteCall& call) { return runRemoteCall(registry, logger(), handle, call); }

}  // namespace rrcwire

int32_t rrcwire_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4, int32_t* handle) {
  return rapiInitialise(lifecycle(), "rrcwire_Initialise", o1, o2, o3, o4, handle);
}

int32_t rrcwire_Shutdown(int32_t handle) { return rapiShutdown(lifecycle(), "rrcwire_Shutdown", handle); }

int32_t rrcwire_GetServerVersion(int32_t /*handle*/, int32_t* version) { return rapiWriteVersion(version, 2); }
