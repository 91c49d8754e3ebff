// The remote-call exports, each generated from its row of cellexports.def.
#include "rapiexportbodies.h"
#include "cellcore.h"
#include "cellwire.h"

// The wait of a row and the text its "Executing" entry carries (null: "with default timeout").
#define CELL_WAIT_MS_Default rapi::kDefaultCallTimeoutMs
#define CELL_WAIT_TEXT_Default nullptr
#define CELL_WAIT_MS_Fixed(ms) ms
#define CELL_WAIT_TEXT_Fixed(ms) #ms

#define CELL_EXPORT(Name, Form, Wait, ...)                                                     \
  int32_t cellwire_##Name(int32_t handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)) {             \
    RemoteCall call;                                                                           \
    call.name = "cellwire_" #Name;                                                             \
    call.timeoutMs = CELL_WAIT_MS_##Wait;                                                      \
    call.timeoutText = CELL_WAIT_TEXT_##Wait;                                                  \
    RAPI_CALL_SETUP(0, , __VA_ARGS__)                                                          \
    return cellwire::remoteCall(handle, call);                                                 \
  }
#include "cellexports.def"

#undef CELL_WAIT_MS_Default
#undef CELL_WAIT_TEXT_Default
#undef CELL_WAIT_MS_Fixed
#undef CELL_WAIT_TEXT_Fixed
