#pragma once
// What the exports of cellwire share: the library's connections and logger, the one remote-call frame
// and the table of the instrument's calls back.
#include "callbackregistry.h"
#include "connectionregistry.h"
#include "rapilogger.h"

namespace cellwire {

ConnectionRegistry& connections();
RapiLogger& logger();
int32_t remoteCall(int32_t handle, const RemoteCall& call);
const CallbackDispatchEntry* dispatchTable();

}  // namespace cellwire
