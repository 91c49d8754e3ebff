#pragma once
// What the exports of appwire share: the library's connections and logger and the one remote-call
// frame.
#include "connectionregistry.h"
#include "rapilogger.h"

namespace appwire {

ConnectionRegistry& connections();
RapiLogger& logger();
int32_t remoteCall(int32_t handle, const RemoteCall& call);

}  // namespace appwire
