#pragma once
// appfront's exports: every plain-named appwire export without its leading connection handle, and the
// exports the front answers itself.
#include "appwire.h"
#include "frontgen.h"

#define APP_EXPORT(Name, Form, Wait, ...) \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t appfront_##Name(FRONT_STRIP(RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)));)
#include "appexports.def"

FRONT_EXPORT int32_t appfront_GetServerVersion(int32_t* version);
FRONT_EXPORT int32_t appfront_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4);
FRONT_EXPORT int32_t appfront_Shutdown();
FRONT_EXPORT int32_t appfront_RemoteConnection_Set(int32_t value);
FRONT_EXPORT int32_t appfront_GetRAPIVersionLength(int32_t* length);
FRONT_EXPORT int32_t appfront_GetRAPIVersion(char* buffer, int32_t bufferLength);
