// Connecting and disconnecting, the version bsewire answers itself, and the full protocol reset's
// settling wait.
#include <chrono>
#include <memory>
#include <thread>

#include "bsecore.h"
#include "bsewire.h"
#include "coreapplicationguard.h"
#include "lifecycleframe.h"
#include "rapiconnection.h"
#include "rapitestseam.h"

namespace {

CoreApplicationGuard bseApplicationGuard;
// bsewire listens on 6002 for the instrument's calls and calls the instrument on 6009.
ConnectionRegistry bseRegistry({6002, 6009});

// Remote mode on (-1) or off (0) inside initialise and shutdown: a failure reaches their frame.
qint32 bseRemoteModeStep(qint32 handle, qint32 mode) {
  return rapiRemoteModeStep(bseRegistry, bsewire::logger(), "bsewire_RemoteConnection_Set", handle, mode);
}

void bseAnswerCallsBack(RAPIConnection& connection) {
  connection.setIncomingCallHandler(std::make_shared<DispatchTableHandler>(bsewire::dispatchTable()));
}

const RapiLifecycle& bseLifecycle() {
  static const RapiLifecycle frame{&bseRegistry, &bsewire::logger(), "bsectl", bseRemoteModeStep, bseAnswerCallsBack};
  return frame;
}

}  // namespace

namespace bsewire {

ConnectionRegistry& connections() { return bseRegistry; }
RapiLogger& logger() { return RapiLogger::instance(); }

int32_t remoteCall(int32_t handle, const RemoteCall& call) {
  return runRemoteCall(bseRegistry, logger(), handle, call);
}

void fullResetWait(RapiLogger& logger) {
  logger.log("Wait for GUI to complete the FPR!! ", 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(rapiScaledWait(15000)));
  logger.log("Wait for GUI DONE.", 2);
}

}  // namespace bsewire

int32_t bsewire_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4, int32_t* handle) {
  return rapiInitialise(bseLifecycle(), "bsewire_Initialise", o1, o2, o3, o4, handle);
}

int32_t bsewire_Shutdown(int32_t handle) { return rapiShutdown(bseLifecycle(), "bsewire_Shutdown", handle); }

int32_t bsewire_GetServerVersion(int32_t /*handle*/, int32_t* version) { return rapiWriteVersion(version, 7); }
