#pragma once
// cellwire: the client library of the T790's RRC library (test scripts, cell state, measurements of
// the phone under test). Every export returns a remote result code (0 success, 1 and 2 warnings,
// negative errors, a server's own code unchanged); all but cellwire_Initialise, cellwire_Shutdown and
// cellwire_GetServerVersion are one remote call, and every one takes the connection handle from
// cellwire_Initialise first.
#include <cstdint>

#include "rapiexportkinds.h"

#define CELLWIRE_EXPORT extern "C" __attribute__((visibility("default")))

// The handler of CallboxState: (key given at installation, first value, second value).
typedef void (*cellwire_CallboxState_Handler_t)(int32_t key, int32_t value1, int32_t value2);

#define CELL_EXPORT(Name, Form, Wait, ...) \
  CELLWIRE_EXPORT int32_t cellwire_##Name(int32_t handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__));
#define CELL_INSTALL(Kind, Form)                                                    \
  CELLWIRE_EXPORT int32_t cellwire_Install_##Kind##_HandlerCallback(int32_t handle, \
                                                                    cellwire_##Kind##_Handler_t handler, int32_t key);
#define CELL_CUSTOM(Name, Form, Params) CELLWIRE_EXPORT int32_t cellwire_##Name Params;
#include "cellexports.def"
