#pragma once
// What the exports of bsewire share: the library's connections and logger, the one remote-call frame,
// the result handles and the table of the instrument's calls back.
#include "callbackregistry.h"
#include "connectionregistry.h"
#include "rapilogger.h"

namespace bsewire {

ConnectionRegistry& connections();
RapiLogger& logger();
// Runs the remote-call frame on the handle's connection.
int32_t remoteCall(int32_t handle, const RemoteCall& call);
// The calls the instrument makes into bsewire, ended by an empty entry.
const CallbackDispatchEntry* dispatchTable();
// The plug-in's settling wait after a full protocol reset, logged before and after.
void fullResetWait(RapiLogger& logger);

}  // namespace bsewire
