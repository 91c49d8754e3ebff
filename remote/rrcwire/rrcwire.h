#pragma once
// rrcwire: the client library of the T790's RRC/NAS protocol-stack server. Every export returns a
// remote result code (0 success, 1 and 2 warnings, negative errors, a server's own code unchanged);
// all but rrcwire_Initialise, rrcwire_Shutdown and rrcwire_GetServerVersion are one remote call, and
// every one takes the connection handle from rrcwire_Initialise first.
#include <cstdint>

#include "rrcparams.h"

#define RRCWIRE_EXPORT extern "C" __attribute__((visibility("default")))

// The handler types of the event kinds: void (int32_t key, the group's arguments).
#define RRC_GROUP(Group, ...) typedef void (*rrcwire_Group##Group##_Handler_t)(int32_t key __VA_OPT__(, ) __VA_ARGS__);
#include "rrccallbacks.def"

#define RRC_EXPORT(Name, Form, Wait, ...) \
  RRCWIRE_EXPORT int32_t rrcwire_##Name(int32_t handle RRC_FOR_EACH(RRC_PARAM, __VA_ARGS__));
#define RRC_INSTALL(Kind, Form, Group)                                                                                \
  typedef rrcwire_Group##Group##_Handler_t rrcwire_##Kind##_Handler_t;                                                \
  RRCWIRE_EXPORT int32_t rrcwire_Install_##Kind##_HandlerCallback(int32_t handle, rrcwire_##Kind##_Handler_t handler, \
                                                                  int32_t key);
#define RRC_CUSTOM(Name, Form, Params) RRCWIRE_EXPORT int32_t rrcwire_##Name Params;
#include "rrcexports.def"
