#include "fddcore.h"

#include "coreapplicationguard.h"

namespace {
CoreApplicationGuard applicationGuard;
ConnectionRegistry registry({6024, 6025});
}  // namespace

namespace fddmeter {

int32_t moduleConnectionHandle = 0;

ConnectionRegistry& connections() { return registry; }
RapiLogger& logger() { return RapiLogger::instance(); }

void checkRecord(const FddObjectRecord* record, int32_t* remoteId, int32_t* handle) {
  bool valid = record != nullptr && record->self == record;
  *remoteId = valid ? record->remoteId : 0;
  *handle = valid ? record->handle : 0;
}

int32_t handleCall(const char* name, int32_t handle, StreamStep arguments, StreamStep outs) {
  RemoteCall call;
  call.name = name;
  call.arguments = std::move(arguments);
  call.outs = std::move(outs);
  call.timeoutMs = kTimeoutMs;
  return runRemoteCall(registry, logger(), handle, call);
}

int32_t objectCall(const char* name, FddObjectRecord* record, StreamStep arguments, StreamStep outs) {
  int32_t remoteId = 0;
  int32_t handle = 0;
  checkRecord(record, &remoteId, &handle);
  return handleCall(
      name, handle,
      [remoteId, arguments = std::move(arguments)](RapiStreamBase& s) {
        s.writeInt32(remoteId);
        if (arguments) arguments(s);
      },
      std::move(outs));
}

}  // namespace fddmeter
