// The one call the instrument makes into cellwire, CallboxState: its installation export, the guarded
// registry of handlers by key, and its dispatcher.
#include "cellcore.h"
#include "cellwire.h"

namespace {

CallbackRegistry<cellwire_CallboxState_Handler_t> cellStateHandlers;

// Reads the callback id and the two values, then calls the handler of the id's key with them. An id
// never issued, or a key without a handler, fails the call with -15 and calls nothing.
void cellDispatchCallboxState(RapiStreamBase& s) {
  RapiLogger& logger = cellwire::logger();
  const QByteArray name("cellwire_CallboxState_Handler_t");
  logger.log("Unmarshalling " + name, 2);
  qint32 id = 0;
  s.readInt32(&id);
  const int key = callbackKeyOf(id);
  qint32 value1 = 0;
  qint32 value2 = 0;
  s.readInt32(&value1);
  s.readInt32(&value2);
  logger.log("Executing " + name, 2);
  auto handler = cellStateHandlers.find(key);
  if (handler == nullptr) throwRapiCode(-15);
  handler(key, value1, value2);
  logger.log("Completed " + name, 2);
}

const CallbackDispatchEntry cellDispatchTable[] = {{"cellwire_CallboxState_Handler_t", cellDispatchCallboxState},
                                                   {nullptr, nullptr}};

}  // namespace

const CallbackDispatchEntry* cellwire::dispatchTable() { return cellDispatchTable; }

int32_t cellwire_Install_CallboxState_HandlerCallback(int32_t handle, cellwire_CallboxState_Handler_t handler,
                                                      int32_t key) {
  RemoteCall call;
  call.name = "cellwire_Install_CallboxState_HandlerCallback";
  call.arguments = installationArguments(key, [key, handler] { cellStateHandlers.set(key, handler); });
  return cellwire::remoteCall(handle, call);
}
