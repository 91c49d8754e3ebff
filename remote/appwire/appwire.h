#pragma once
// appwire: the client library of the T790's application-control service (plug-ins, versions, serial
// number, external losses, output mode, reference clock, multi-box operation). Every export returns
// a remote result code (0 success, 1 and 2 warnings, negative errors, a server's own code unchanged);
// all but appwire_Initialise, appwire_Shutdown and appwire_GetServerVersion are one remote call, and
// every one takes the connection handle from appwire_Initialise first.
#include <cstdint>

#include "rapiexportkinds.h"

#define APPWIRE_EXPORT extern "C" __attribute__((visibility("default")))

// The output mode of a dual card set.
constexpr int32_t appctl_omHandover = 2;

#define APP_EXPORT(Name, Form, Wait, ...) \
  APPWIRE_EXPORT int32_t appwire_##Name(int32_t handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__));
#define APP_CUSTOM(Name, Form, Params) APPWIRE_EXPORT int32_t appwire_##Name Params;
#include "appexports.def"
