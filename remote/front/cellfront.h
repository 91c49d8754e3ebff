#pragma once
// cellfront's exports: every plain-named cellwire export without its leading connection handle, and
// the exports the front answers itself. The callback installer is not declared here.
#include "cellwire.h"
#include "frontgen.h"

#define CELL_EXPORT(Name, Form, Wait, ...) \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t cellfront_##Name(FRONT_STRIP(RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)));)
#include "cellexports.def"

FRONT_EXPORT int32_t cellfront_GetServerVersion(int32_t* version);
FRONT_EXPORT int32_t cellfront_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4);
FRONT_EXPORT int32_t cellfront_Shutdown();
FRONT_EXPORT int32_t cellfront_RemoteConnection_Set(int32_t value);
