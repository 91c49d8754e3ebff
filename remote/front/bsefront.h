#pragma once
// bsefront's exports: every plain-named bsewire export without its leading connection handle (the
// result calls keep their result handle first), and the lifecycle exports the front answers around
// its stored handle. The callback installer is not declared here.
#include "bsewire.h"
#include "frontgen.h"

#define BSE_FRONT_DECLARE_Connection(...) FRONT_STRIP(RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__))
#define BSE_FRONT_DECLARE_Result(...) int32_t resultHandle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)
#define BSE_EXPORT(Name, Form, Wait, Handle, ...) \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t bsefront_##Name(BSE_FRONT_DECLARE_##Handle(__VA_ARGS__));)
#include "bseexports.def"
#undef BSE_FRONT_DECLARE_Connection
#undef BSE_FRONT_DECLARE_Result

FRONT_EXPORT int32_t bsefront_GetServerVersion(int32_t* version);
FRONT_EXPORT int32_t bsefront_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4);
FRONT_EXPORT int32_t bsefront_Shutdown();
