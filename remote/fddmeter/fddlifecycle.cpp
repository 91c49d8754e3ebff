// Connecting and disconnecting, measurement objects and results sets, the remote-connection flag,
// the version and the server's error texts.
#include <deque>
#include <mutex>

#include "fddcore.h"

using namespace fddmeter;

namespace {

int32_t remoteConnectionSet(int32_t handle, int32_t value) {
  return handleCall("fddmeter_RemoteConnection_Set", handle, [value](RapiStreamBase& s) { s.writeInt32(value); }, {});
}

// A new record for a server object. Records live until the process ends: they sit in one store
// that is never freed and never moves its elements.
FddObjectRecord* newRecord(int32_t remoteId, int32_t handle) {
  static std::mutex storeMutex;
  static auto* store = new std::deque<FddObjectRecord>;
  std::lock_guard<std::mutex> lock(storeMutex);
  FddObjectRecord& record = store->emplace_back(FddObjectRecord{remoteId, handle, nullptr});
  record.self = &record;
  return &record;
}

// The body shared by the two forms that create a record in the older frame.
void createRecord(const char* exportName, const char* wireName, int32_t handle, const StreamStep& arguments,
                  FddObjectRecord** object, int32_t& result) {
  const QByteArray name(exportName);
  connections().getConnection(handle);
  RapiStreamPtr stream = connections().beginRemoteCall(handle, wireName);
  logger().log("Marshalling " + name, 2);
  arguments(*stream);
  logger().log("Executing " + name + " with default timeout", 2);
  stream->execute(kTimeoutMs);
  stream->readInt32(&result);
  logger().log("Unmarshalling " + name, 2);
  int32_t remoteId = 0;
  stream->readInt32(&remoteId);
  *object = newRecord(remoteId, handle);
  logger().log("Completed " + name, 2);
}

const RapiLifecycle& lifecycle() {
  static const RapiLifecycle frame{&connections(), &logger(), "fddctl", remoteConnectionSet, {}};
  return frame;
}

}  // namespace

int32_t fddmeter::stores::Instrument_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4, int32_t* handle) {
  return rapiInitialise(lifecycle(), "fddmeter_Instrument_Initialise", o1, o2, o3, o4, handle);
}

int32_t fddmeter_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4) {
  return fddmeter_Instrument_Initialise(o1, o2, o3, o4, &moduleConnectionHandle);
}

int32_t fddmeter_Instrument_Shutdown(int32_t handle) {
  return rapiShutdown(lifecycle(), "fddmeter_Instrument_Shutdown", handle);
}

int32_t fddmeter_Shutdown(void) { return fddmeter_Instrument_Shutdown(moduleConnectionHandle); }

int32_t fddmeter::stores::Instrument_CreateObject(int32_t handle, int32_t kind, FddObjectRecord** object) {
  return olderFrame(logger(), "fddmeter_Instrument_CreateObject", [&](int32_t& result) {
    createRecord(
        "fddmeter_Instrument_CreateObject", "fddmeter_CreateObject", handle,
        [kind](RapiStreamBase& s) { s.writeInt32(kind); }, object, result);
  });
}

int32_t fddmeter::stores::CreateObject(int32_t kind, FddObjectRecord** object) {
  return fddmeter_Instrument_CreateObject(moduleConnectionHandle, kind, object);
}

int32_t fddmeter::stores::ResultsSet_Get(FddObjectRecord* record, FddObjectRecord** results) {
  // The record is looked at for its id only: an invalid one sends 0 and is not refused.
  int32_t remoteId = 0;
  int32_t unusedHandle = 0;
  checkRecord(record, &remoteId, &unusedHandle);
  return olderFrame(logger(), "fddmeter_ResultsSet_Get", [&](int32_t& result) {
    createRecord(
        "fddmeter_ResultsSet_Get", "fddmeter_ResultsSet_Get", moduleConnectionHandle,
        [remoteId](RapiStreamBase& s) { s.writeInt32(remoteId); }, results, result);
  });
}

int32_t fddmeter_RemoteConnection_Set(int32_t value) { return remoteConnectionSet(moduleConnectionHandle, value); }

int32_t fddmeter::stores::GetServerVersion(int32_t* version) {
  version[0] = 1;
  version[1] = 0;
  version[2] = 0;
  version[3] = 0;
  return 0;
}

int32_t fddmeter_GetErrorMsgLength(int32_t code, int32_t* length) {
  return handleCall(
      "fddmeter_GetErrorMsgLength", moduleConnectionHandle, [code](RapiStreamBase& s) { s.writeInt32(code); },
      [length](RapiStreamBase& s) { s.readInt32(length); });
}

int32_t fddmeter_GetErrorMsg(int32_t code, char* buffer, int32_t capacity) {
  return handleCall(
      "fddmeter_GetErrorMsg", moduleConnectionHandle,
      [code, capacity](RapiStreamBase& s) {
        s.writeInt32(code);
        s.writeInt32(capacity);
      },
      [buffer, capacity](RapiStreamBase& s) { rapi::readOutText(s, buffer, capacity); });
}
