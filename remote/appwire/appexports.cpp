// The remote-call exports, each generated from its row of appexports.def.
#include "rapiexportbodies.h"
#include "appcore.h"
#include "appwire.h"

// The wait of a row and the text its "Executing" entry carries (null: "with default timeout").
#define APP_WAIT_MS_Default rapi::kDefaultCallTimeoutMs
#define APP_WAIT_TEXT_Default nullptr
#define APP_WAIT_MS_Fixed(ms) ms
#define APP_WAIT_TEXT_Fixed(ms) #ms

#define APP_EXPORT(Name, Form, Wait, ...)                                             \
  int32_t appwire_##Name(int32_t handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)) {     \
    RemoteCall call;                                                                  \
    call.name = "appwire_" #Name;                                                     \
    call.timeoutMs = APP_WAIT_MS_##Wait;                                              \
    call.timeoutText = APP_WAIT_TEXT_##Wait;                                          \
    RAPI_CALL_SETUP(0, , __VA_ARGS__)                                                 \
    return appwire::remoteCall(handle, call);                                         \
  }
#include "appexports.def"

#undef APP_WAIT_MS_Default
#undef APP_WAIT_TEXT_Default
#undef APP_WAIT_MS_Fixed
#undef APP_WAIT_TEXT_Fixed
