#pragma once
// bsewire: the client library of the T790's base-station-emulator plug-in. Every export returns a
// remote result code (0 success, 1 and 2 warnings, negative errors, a server's own code unchanged);
// all but bsewire_Initialise, bsewire_Shutdown and bsewire_GetServerVersion are one remote call. The
// exports take the connection handle from bsewire_Initialise first, except the result calls, which
// take a result handle from bsewire_Protocol_Results_GetHandle or bsewire_LTE_Results_GetHandle.
#include <cstdint>

#include "bseparams.h"

#define BSEWIRE_EXPORT extern "C" __attribute__((visibility("default")))

// The handler of ProtocolLogs_MessageCountChanged: (key given at installation, message count).
typedef void (*bsewire_ProtocolLogs_MessageCountChanged_Handler_t)(int32_t key, int32_t count);

#define BSE_EXPORT(Name, Form, Wait, Handle, ...) \
  BSEWIRE_EXPORT int32_t bsewire_##Name(BSE_HANDLE_PARAM_##Handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__));
#define BSE_INSTALL(Kind, Form)                                                                                       \
  BSEWIRE_EXPORT int32_t bsewire_Install_##Kind##_HandlerCallback(int32_t handle, bsewire_##Kind##_Handler_t handler, \
                                                                  int32_t key);
#define BSE_CUSTOM(Name, Form, Params) BSEWIRE_EXPORT int32_t bsewire_##Name Params;
#include "bseexports.def"
