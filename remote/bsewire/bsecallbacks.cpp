// The one call the instrument makes into bsewire, ProtocolLogs_MessageCountChanged: its installation
// export, the guarded registry of handlers by key, and its dispatcher.
#include "bsecore.h"
#include "bsewire.h"

namespace {

CallbackRegistry<bsewire_ProtocolLogs_MessageCountChanged_Handler_t> bseCountHandlers;

// Reads the callback id and the message count, then calls the handler of the id's key with both. An
// id never issued, or a key without a handler, fails the call with -15 and calls nothing.
void bseDispatchMessageCount(RapiStreamBase& s) {
  RapiLogger& logger = bsewire::logger();
  const QByteArray name("bsewire_ProtocolLogs_MessageCountChanged_Handler_t");
  logger.log("Unmarshalling " + name, 2);
  qint32 id = 0;
  s.readInt32(&id);
  const int key = callbackKeyOf(id);
  qint32 count = 0;
  s.readInt32(&count);
  logger.log("Executing " + name, 2);
  auto handler = bseCountHandlers.find(key);
  if (handler == nullptr) throwRapiCode(-15);
  handler(key, count);
  logger.log("Completed " + name, 2);
}

const CallbackDispatchEntry bseDispatchTable[] = {
    {"bsewire_ProtocolLogs_MessageCountChanged_Handler_t", bseDispatchMessageCount}, {nullptr, nullptr}};

}  // namespace

const CallbackDispatchEntry* bsewire::dispatchTable() { return bseDispatchTable; }

int32_t bsewire_Install_ProtocolLogs_MessageCountChanged_HandlerCallback(
    int32_t handle, bsewire_ProtocolLogs_MessageCountChanged_Handler_t handler, int32_t key) {
  RemoteCall call;
  call.name = "bsewire_Install_ProtocolLogs_MessageCountChanged_HandlerCallback";
  call.arguments = installationArguments(key, [key, handler] { bseCountHandlers.set(key, handler); });
  return bsewire::remoteCall(handle, call);
}
