#pragma once
// What the exports of rrcwire share: the library's connections and logger, the one remote-call frame
// and the table of the instrument's calls back.
#include "callbackregistry.h"
#include "connectionregistry.h"
#include "rapilogger.h"
#include "rrcwire.h"

namespace rrcwire {

ConnectionRegistry& connections();
RapiLogger& logger();
// Runs the remote-call frame on the handle's connection.
int32_t remoteCall(int32_t handle, const RemoteCall& call);
// The calls the instrument makes into rrcwire, one per event kind, ended by an empty entry.
const CallbackDispatchEntry* dispatchTable();

}  // namespace rrcwire
